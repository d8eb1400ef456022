#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into build-package/ (Debian's hardening flags, no tests) and prints
# its path on the last line.
#   --check  then installs it in a clean Debian 12 chroot made by debootstrap, with nothing but
#            its dependencies, and tries it there as a user would (needs root and the network;
#            a few minutes: run by hand before a release, not in every CI run).
#   VEMTRA_DEBIAN_MIRROR  the mirror for the chroot (default http://deb.debian.org/debian)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VEMTRA_PACKAGE_BUILD_DIR:-$root/build-package}
check=false
case ${1:-} in
    "") ;;
    --check) check=true ;;
    *)
        echo "usage: scripts/package.sh [--check]" >&2
        exit 64
        ;;
esac

# Debian's own compiler and linker flags (fortify, stack protector, relro, bindnow); CMake
# reads CXXFLAGS and LDFLAGS only, so the preprocessor flags join the compiler's. Run from the
# source folder, so that their file-prefix map leaves no build path in the binaries.
"$root/scripts/setup.sh" --package
cd "$root"
CXXFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DVEMTRA_WERROR=ON -DVEMTRA_BUILD_TESTS=OFF -DVEMTRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/vemtra_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/vemtra_*_amd64.deb)

if $check; then
    "$root/scripts/check-in-chroot.sh" "$deb" "$dir"
fi
echo "$deb"
