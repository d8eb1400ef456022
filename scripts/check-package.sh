#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a user installs: builds the package (scripts/package.sh), stages `cmake --install`
# in a scratch folder, and validates it with the desktop's and Debian's own tools. Any finding
# fails the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
id=org.vemtra.vemtra

deb=$("$root/scripts/package.sh" | tail -n 1)
dir=$(dirname "$deb")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$dir" --strip >/dev/null
share=$stage/usr/share

fail() {
    echo "check-package: $*" >&2
    exit 1
}
step() { echo "== $*"; }

step "desktop entry"
desktop-file-validate "$share/applications/$id.desktop"

step "AppStream metainfo, alone and against the staged tree"
appstreamcli validate --no-net --pedantic "$share/metainfo/$id.metainfo.xml"
appstreamcli validate-tree --no-net --pedantic "$stage"

step "file types"
XDG_DATA_DIRS=$share update-mime-database "$share/mime"
probe=$stage/probe
mkdir "$probe"
# The input files come with upper-case extensions; every case must match, and nothing else.
while read -r name expected; do
    printf '1 2\n' >"$probe/$name"
    got=$(XDG_DATA_HOME=$share XDG_DATA_DIRS=$share mimetype --brief "$probe/$name")
    [[ $got == "$expected" ]] || fail "$name is $got, not $expected"
done <<EOF
PROBE.CID text/x-vemtra-cid
probe.cid text/x-vemtra-cid
Probe.Cid text/x-vemtra-cid
PROBE.IN text/x-vemtra-in
probe.in text/x-vemtra-in
PROBE.TXT text/plain
EOF

step "manual pages"
for page in vemtra vemtra-calc; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 \
        >/dev/null)
    [[ -z $warnings ]] || fail "man $page: $warnings"
done

step "no build paths in the installed files"
if grep -rlF -e "$root" "$stage/usr"; then fail "the files above name the build folder"; fi

step "version $version everywhere"
[[ $("$stage/usr/bin/vemtra-calc" --version) == "vemtra-calc $version" ]] ||
    fail "vemtra-calc --version"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$stage/usr/bin/vemtra" --version) == \
    "vemtra $version" ]] || fail "vemtra --version"
grep -qF "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" || fail "metainfo"
[[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "package version"
[[ $(dpkg-deb --field "$deb" Architecture) == amd64 ]] || fail "package architecture"
dpkg-deb --field "$deb" Depends | grep -qw fonts-liberation2 ||
    fail "the certificate's fonts (fonts-liberation2) are not a dependency"

step "the packaged vemtra-calc gives the expected bytes"
cases=$root/tests/fixtures/conformance
while IFS=$'\t' read -r file order me; do
    [[ $file == file ]] && continue
    name=$(basename "$file")
    name=${name%%.*}
    args=()
    [[ $order != - ]] && args+=(--order "$order")
    [[ $me == 1 ]] && args+=(--me-offset)
    status=0
    (cd "$cases" && "$stage/usr/bin/vemtra-calc" "${args[@]}" "$cases/$file" \
        >"$probe/out" 2>"$probe/err") || status=$?
    cmp -s "$probe/out" "$cases/expected/$name.out" || fail "$name: report differs"
    cmp -s "$probe/err" "$cases/expected/$name.err" || fail "$name: messages differ"
    [[ "$status" == "$(cat "$cases/expected/$name.rc")" ]] || fail "$name: exit status $status"
done <"$cases/cases.tsv"

step "lintian"
# No error and no warning passes; the README lists any tag that is kept and why.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "Package checks passed: $deb"
