#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, builds, and starts the window (an optional input file may follow).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DVEMTRA_BUILD_TESTS=OFF -DVEMTRA_BUILD_BENCH=OFF
exec "$root/build/src/app/vemtra" "$@"
