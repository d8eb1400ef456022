#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The production line against one process per file: 10 000 inputs of 50 data lines each (a
# third-order curve with noise), one `vemtra-calc --output-dir` call beside a shell loop that
# calls vemtra-calc once per file with --output, on the same files, side by side; then the
# batch call's throughput with --jobs 1 and 2. Goal: the batch call takes at most 0.1 of the
# loop's time.
#
#   bench/cli/batch_bench.sh [path/to/vemtra-calc] [number of files]
#
# Needs hyperfine (a Debian package). The files live in a temporary folder, removed at the end.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
calc="$(realpath "${1:-$here/../../build/src/cli/vemtra-calc}")"
files="${2:-10000}"
[ -x "$calc" ] || { echo "no vemtra-calc at $calc (pass its path)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in

# One awk process writes every file: probe k has its own curve and noise.
LC_ALL=C awk -v files="$files" 'BEGIN {
    srand(20261214)
    for (f = 0; f < files; f++) {
        name = sprintf("in/P%05d.CID", f)
        printf "; Probe to calibrate   : PT100-%d\r\n; Date of calibration  : 14.12.2026\r\n", f > name
        a = -40 + rand(); b = 3.19e-3 * (1 + 0.01 * rand())
        for (k = 0; k < 50; k++) {
            x = 1000 + 1200 * k + int(100 * rand())
            printf "%d %.4f\r\n", x, a + b * x + 2.1e-9 * x * x - 1.3e-14 * x * x * x + 0.002 * (rand() - 0.5) > name
        }
        close(name)
    }
}'
echo "inputs: $files files of $(grep -vc '^;' in/P00000.CID) data lines in $work"

# The loop and the batch call write the same report files.
loop="for f in in/*.CID; do n=\${f#in/}; $calc --order 3 --output out/\${n%.CID}.TXT \"\$f\" || exit 1; done"
batch="$calc --order 3 --output-dir out in/*.CID >summary.csv"
prepare='rm -rf out && mkdir out'

hyperfine --shell=bash --runs 1 --prepare "$prepare" --export-json loop.json -n "shell loop, one process per file" "$loop"
cp -r out loop-out
hyperfine --shell=bash --runs 3 --prepare "$prepare" --export-json batch.json -n "one --output-dir call (default jobs)" "$batch"
diff -r loop-out out >/dev/null || { echo "the batch reports differ from the loop's" >&2; exit 1; }
echo "reports of the batch call equal the loop's byte for byte"
hyperfine --shell=bash --runs 3 --prepare "$prepare" --export-json jobs.json \
    -n "jobs=1" "$batch --jobs 1" -n "jobs=2" "$batch --jobs 2"

mean() { LC_ALL=C awk -F'[:,]' -v i="${2:-1}" '/"mean"/ { if (++n == i) { print $2; exit } }' "$1"; }
loop_s=$(mean loop.json); batch_s=$(mean batch.json); j1=$(mean jobs.json 1); j2=$(mean jobs.json 2)
LC_ALL=C awk -v l="$loop_s" -v b="$batch_s" -v j1="$j1" -v j2="$j2" -v n="$files" 'BEGIN {
    printf "shell loop:              %8.2f s  (%6.0f files/s)\n", l, n / l
    printf "--output-dir (default):  %8.2f s  (%6.0f files/s)  = %.3f of the loop (goal <= 0.1)\n", b, n / b, b / l
    printf "--output-dir --jobs 1:   %8.2f s  (%6.0f files/s)\n", j1, n / j1
    printf "--output-dir --jobs 2:   %8.2f s  (%6.0f files/s)  speed-up %.2f\n", j2, n / j2, j1 / j2
}'
