#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory (maximum resident set size, /usr/bin/time -v) of vemtra-calc on inputs made to
# cost memory: the production line on 8 MiB inputs of blank lines and of comment lines (goal:
# at most 64 MB for one such input), eight of them with --jobs 8, a summary of many inputs
# (goal: the same peak for 2 000 and 20 000 inputs), and --evaluate-file on a 100 MB list of
# readings (goal: the peak of a short list) and on /dev/zero and /dev/urandom (goal: an error
# within seconds, not a run for ever). Also the time per reading on the widest fit.
#
#   bench/cli/memory_bench.sh [path/to/vemtra-calc]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
calc="$(realpath "${1:-$here/../../build/src/cli/vemtra-calc}")"
fixtures="$here/../../tests/fixtures/conformance/cases"
[ -x "$calc" ] || { echo "no vemtra-calc at $calc (pass its path)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Peak resident memory in MB and wall time of one command; its exit status is shown too.
peak() {
    local label="$1"
    shift
    local status=0
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>err.txt || status=$?
    LC_ALL=C awk -v label="$label" -v status="$status" '
        /Maximum resident set size/ { kb = $NF }
        /Elapsed \(wall clock\)/ { wall = $NF }
        END { printf "%-44s %8.1f MB  %10s s  exit %d\n", label, kb / 1024, wall, status }' time.txt
}

mkdir in out
head -c $((8 * 1024 * 1024)) /dev/zero | tr '\0' '\n' >in/blank.CID
head -c $((8 * 1024 * 1024)) < <(yes ';') >in/comments.CID
for k in 1 2 3 4 5 6 7 8; do cp in/blank.CID "in/blank$k.CID"; done
# 6145 points, the most an input holds, on a smooth curve with noise.
LC_ALL=C awk 'BEGIN { srand(3); for (i = 0; i < 6145; i++) { x = 2000 + 10 * i
    printf "%d %.5f\n", x, -40 + 3.2e-3 * x + 2e-9 * x * x + 0.002 * (rand() - 0.5) } }' >in/widest.CID

echo "production line (--output-dir), peak memory:"
peak "one tiny input" "$calc" --force --output-dir out "$fixtures/c005.CID"
peak "8 MiB of blank lines" "$calc" --force --output-dir out in/blank.CID
peak "8 MiB of comment lines" "$calc" --force --output-dir out in/comments.CID
peak "8 x 8 MiB of blank lines, --jobs 8" "$calc" --force --jobs 8 --output-dir out in/blank?.CID
peak "the widest input (6145 points)" "$calc" --force --output-dir out in/widest.CID

mkdir many
for k in $(seq 1 20000); do printf '1 2\n2 4\n3 7\n' >"many/p$k.CID"; done
peak "2 000 tiny inputs" "$calc" --force --output-dir out $(ls -d many/* | head -2000)
peak "20 000 tiny inputs" "$calc" --force --output-dir out many/*

echo "--evaluate-file on the widest fit (order 5), peak memory:"
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 1000; i++) printf "%.3f\n", 2000 + 61000 * rand() }' >short.txt
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 1000000; i++) printf "%.3f\n", 2000 + 61000 * rand() }' >long.txt
echo "  long list: $(du -m long.txt | cut -f1) MB, 1 000 000 readings"
peak "1 000 readings" "$calc" --order 5 --evaluate-file short.txt in/widest.CID
peak "1 000 000 readings (9 MB)" "$calc" --order 5 --evaluate-file long.txt in/widest.CID
peak "/dev/zero (ends with an error)" "$calc" --order 5 --evaluate-file /dev/zero in/widest.CID
peak "/dev/urandom (ends with an error)" "$calc" --order 5 --evaluate-file /dev/urandom in/widest.CID
start=$(date +%s.%N)
"$calc" --order 5 --evaluate-file long.txt in/widest.CID >/dev/null 2>&1 || true
end=$(date +%s.%N)
LC_ALL=C awk -v a="$start" -v b="$end" 'BEGIN { printf "time per reading: %.2f us (1e6 readings, whole process)\n", (b - a) / 1e6 * 1e6 }'
