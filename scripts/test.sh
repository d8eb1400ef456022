#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, checks the layout of the sources, builds with warnings as errors and runs
# every test; then builds the Debian package and checks it and its staged install
# (scripts/check-package.sh); then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then a bounded fuzz pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --test
export QT_QPA_PLATFORM=offscreen

# Every C++ source laid out as .clang-format says; clang-format -i on a file lays it out.
find "$root/src" "$root/tests" "$root/bench" \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

VEMTRA_BUILD_DIR="$root/build" "$root/scripts/build.sh" -DVEMTRA_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
"$root/scripts/check-package.sh"

VEMTRA_BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" -DVEMTRA_WERROR=ON \
    -DVEMTRA_SANITIZE=ON -DVEMTRA_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"
"$root/scripts/fuzz.sh"
echo "All tests passed."
