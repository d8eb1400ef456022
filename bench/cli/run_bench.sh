#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process timing and peak memory of vemtra-calc on the largest input the run takes:
# 6145 data lines at 5th order with comments (the same curve as bench/core/run_bench.cpp).
# Goals on the 2-core machine: under 30 ms per process and under 20 MB peak memory; with the
# evidence (--evidence, --format json) at most 1.5 times the CPU time of the plain run (user +
# system, the median of side-by-side runs, taken in turns so that other load hits all alike).
#
#   bench/cli/run_bench.sh [path/to/vemtra-calc]
#
# Needs hyperfine and GNU time (/usr/bin/time), both Debian packages.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
calc="${1:-$here/../../build/src/cli/vemtra-calc}"
[ -x "$calc" ] || { echo "no vemtra-calc at $calc (pass its path)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
input="$work/largest.CID"

LC_ALL=C awk 'BEGIN {
    printf "; Probe to calibrate   : PT100-7\r\n; Sensor to calibrate  : S/N 4421\r\n"
    printf "; Date of calibration  : 14.03.2021 09:41:07\r\n;  \r\n;  Rawdata    Reference\r\n"
    for (k = 0; k < 6145; k++) {
        if (k % 512 == 511) printf "; block %d\r\n", int(k / 512)
        x = 3 + 10 * k
        printf "%d %.4f\r\n", x, -40 + 3.19e-3 * x + 2.1e-9 * x * x - 1.3e-14 * x * x * x
    }
}' > "$input"

# The run must end with a report, or the figures mean nothing.
"$calc" --order 5 "$input" > "$work/report.txt"
echo "input: $(wc -l < "$input") lines, report: $(wc -l < "$work/report.txt") lines"

hyperfine --shell=none --warmup 5 --runs 100 --export-json "$work/timing.json" \
    "$calc --order 5 --output $work/out.txt $input"
mean_ms=$(LC_ALL=C awk -F'[:,]' '/"mean"/ { printf "%.1f", $2 * 1000; exit }' "$work/timing.json")

peak_kb=0
for _ in 1 2 3 4 5; do
    kb=$(/usr/bin/time -v "$calc" --order 5 --output "$work/out.txt" "$input" 2>&1 >/dev/null |
         awk '/Maximum resident set size/ { print $NF }')
    [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
done

echo "mean wall time per process: $mean_ms ms (goal under 30 ms)"
echo "peak resident memory: $((peak_kb / 1024)) MB ($peak_kb KB; goal under 20 MB)"

# The evidence against the plain report, in turns. GNU time counts in 10 ms steps, so each
# figure is the CPU time of a batch of 20 processes, divided by 20 (steps of 0.5 ms).
rounds=${VEMTRA_BENCH_ROUNDS:-15}
batch=20
declare -A cpu
variants=(plain evidence json)
for ((r = 0; r < rounds; ++r)); do
    for v in "${variants[@]}"; do
        case $v in
            plain) extra="" ;;
            evidence) extra="--evidence" ;;
            json) extra="--format json" ;;
        esac
        t=$(/usr/bin/time -f "%U %S" sh -c 'i=0; while [ $i -lt "$4" ]; do i=$((i + 1))
                "$0" --order 5 $1 --output "$2" "$3" || exit 1; done' \
            "$calc" "$extra" "$work/out.txt" "$input" "$batch" 2>&1 >/dev/null | tail -1)
        cpu[$v]+="$(LC_ALL=C awk -v n="$batch" '{ printf "%.2f", ($1 + $2) * 1000 / n }' <<<"$t") "
    done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
plain=$(median "${cpu[plain]}")
for v in evidence json; do
    m=$(median "${cpu[$v]}")
    echo "CPU per process, $v: $m ms against $plain ms plain (median of $rounds):" \
        "$(LC_ALL=C awk -v a="$m" -v b="$plain" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')" \
        "times (goal at most 1.5)"
done
