#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs from Debian's packages what the next step needs, and nothing it does not:
#   scripts/setup.sh            building and running the programs (scripts/run.sh)
#   scripts/setup.sh --package  that, and the packaging and its checks (scripts/package.sh)
#   scripts/setup.sh --test     all of the above, and the tests, sanitizers, fuzzing and
#                               benchmarks (scripts/test.sh)
set -euo pipefail

# The compiler, the libraries and the icon renderer the build needs (CMake stops without
# rsvg-convert), and the window's font.
run_packages=(
    build-essential cmake ninja-build pkg-config
    libgmp-dev libboost-dev libboost-math-dev nlohmann-json3-dev nettle-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev qt6-svg-dev
    librsvg2-bin fonts-liberation2
)
# The Debian package, its linters and the clean-chroot trial.
package_packages=(
    dpkg-dev lintian desktop-file-utils appstream shared-mime-info
    libfile-mimeinfo-perl man-db debootstrap
)
# The test and benchmark libraries, clang for the sanitizers and libFuzzer, the layout check,
# and the tools the tests drive (PDF text, a virtual display, images, timing, locales).
test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    poppler-utils xvfb xauth xdotool imagemagick hyperfine locales
)

packages=("${run_packages[@]}")
case ${1:-} in
    "") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: scripts/setup.sh [--package | --test]" >&2
        exit 64
        ;;
esac

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can prove the number texts ignore the user's locale.
if [[ ${1:-} == --test ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: de_DE.UTF-8 not generated"
fi
