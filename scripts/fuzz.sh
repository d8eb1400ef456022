#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bounded fuzz pass: builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for a fixed time, starting from the
# seed corpus in tests/fuzz/corpus/ (what a pass finds new is kept in build-fuzz/corpus/, not in
# the repository). A finding fails the pass; its input is left in build-fuzz/findings/.
#   FUZZ_SECONDS   time per target (default 30; targets run side by side, one per core)
#   FUZZ_TARGETS   a subset, e.g. "number_reader calculation_run"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VEMTRA_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
read -r -a targets <<<"${FUZZ_TARGETS:-number_reader data_line_parser calculation_run \
input_document text_output number_text command_line export_plots_options fit_evidence \
window_arguments reading_list uncertainty_file quantity_units document_units lab_profile \
certificate_data comment_fields certificate_options certificate_fields json_number}"
jobs=$(nproc)

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DVEMTRA_FUZZ=ON -DVEMTRA_BUILD_APP=OFF -DVEMTRA_BUILD_TESTS=OFF -DVEMTRA_BUILD_BENCH=OFF \
    >/dev/null
cmake --build "$dir" --target fuzz_targets -j"$jobs"

# A smaller quarantine than the default keeps memory reuse, and so speed, for these many short
# runs; use after free is still caught within one input.
export ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

max_len() {
    case $1 in
        # Lines beyond the 4096 characters that reading an editor line yields.
        calculation_run | input_document | reading_list) echo 12000 ;;
        *) echo 4096 ;;
    esac
}

run_target() {
    local target=$1 work="$dir/corpus/$1" log="$dir/logs/$1.log"
    mkdir -p "$work" "$dir/findings" "$dir/logs"
    # Inputs that take long (the texts repeated up to the limits) are picked for mutation less
    # often, so the short ones that make up most of the exploration are not starved.
    "$dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
        -max_len="$(max_len "$target")" -entropic_scale_per_exec_time=1 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target-" "$work" "$root/tests/fuzz/corpus/$target" \
        </dev/null >"$log" 2>&1
}

summary() {
    local log="$dir/logs/$1.log" runs cov
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
    printf '%-18s %10s runs  %s\n' "$1" "${runs:-?}" "${cov:-cov: ?}"
}

failed=()
pids=()
names=()
for target in "${targets[@]}"; do
    run_target "$target" &
    pids+=($!)
    names+=("$target")
    if ((${#pids[@]} >= jobs)); then
        if ! wait "${pids[0]}"; then failed+=("${names[0]}"); fi
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
done
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then failed+=("${names[$i]}"); fi
done

for target in "${targets[@]}"; do summary "$target"; done
if ((${#failed[@]})); then
    for target in "${failed[@]}"; do
        echo "=== fuzz_$target found a fault:"
        grep -v '^#[0-9]' "$dir/logs/$target.log" | tail -40
    done
    echo "Fuzz pass failed: ${failed[*]} (inputs in $dir/findings/)"
    exit 1
fi
echo "Fuzz pass: no findings."
