#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (extra cmake arguments pass through).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VEMTRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
