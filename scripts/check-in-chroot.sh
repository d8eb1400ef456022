#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the package in a clean Debian 12 chroot with nothing but its dependencies and uses it
# there as a user would: `scripts/package.sh --check` calls this. Needs root and the network.
#   check-in-chroot.sh DEB BUILD-DIR
# The pristine base system (debootstrap, minbase) is kept in BUILD-DIR/chroot-base and copied
# afresh for every check; downloaded packages wait in BUILD-DIR/chroot-apt-archives. The check
# runs in its own mount and process namespaces: its mounts and every process it started end
# with it, whatever happens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$1
dir=$2
base=$dir/chroot-base
jail=$dir/chroot-check
mirror=${VEMTRA_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [[ $(id -u) -ne 0 ]]; then
    echo "check-in-chroot: debootstrap and chroot need root" >&2
    exit 1
fi

if [[ -z ${VEMTRA_CHROOT_NAMESPACE:-} ]]; then
    if [[ ! -x $base/usr/bin/apt-get ]]; then
        rm -rf "$base.partial"
        echo "== debootstrap bookworm from $mirror"
        debootstrap --variant=minbase bookworm "$base.partial" "$mirror" >"$dir/debootstrap.log"
        mv "$base.partial" "$base"
    fi
    rm -rf "$jail"
    cp -a "$base" "$jail"
    status=0
    VEMTRA_CHROOT_NAMESPACE=1 unshare --mount --propagation private --pid --fork "$0" "$@" ||
        status=$?
    # Nothing can still be mounted there: the namespace is gone.
    if ! findmnt --list --noheadings --output TARGET | grep -qF "$jail/"; then rm -rf "$jail"; fi
    exit "$status"
fi

fail() {
    echo "check-in-chroot: $*" >&2
    exit 1
}
step() { echo "== $*"; }
in_jail() {
    chroot "$jail" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

mount -t proc proc "$jail/proc"
mount --bind /dev "$jail/dev"
mount --bind /dev/pts "$jail/dev/pts"
# Downloaded packages are kept between checks; the system they go into is new every time.
mkdir -p "$dir/chroot-apt-archives/partial"
mount --bind "$dir/chroot-apt-archives" "$jail/var/cache/apt/archives"
cp /etc/resolv.conf "$jail/etc/resolv.conf"
version=$(dpkg-deb --field "$deb" Version)
mkdir "$jail/tmp/vemtra"
cp "$deb" "$jail/tmp/vemtra/"
cp -r "$root/tests/fixtures/conformance/cases" "$jail/tmp/vemtra/cases"

step "install $(basename "$deb") and its dependencies only"
in_jail apt-get update -qq
in_jail apt-get install -y -qq --no-install-recommends "/tmp/vemtra/$(basename "$deb")" \
    >"$dir/chroot-install.log"
echo "$(grep -c '^Setting up' "$dir/chroot-install.log") packages set up"

step "vemtra-calc --version"
got=$(in_jail vemtra-calc --version)
echo "$got"
[[ $got == "vemtra-calc $version" ]] || fail "vemtra-calc --version gave \"$got\""

step "reports equal to the build tree's"
count=0
while IFS=$'\t' read -r file order me; do
    [[ $file == file ]] && continue
    args=()
    [[ $order != - ]] && args+=(--order "$order")
    [[ $me == 1 ]] && args+=(--me-offset)
    name=$(basename "$file")
    want=0
    "$dir/src/cli/vemtra-calc" "${args[@]}" "$root/tests/fixtures/conformance/$file" \
        >"$jail/tmp/vemtra/want.out" 2>"$jail/tmp/vemtra/want.err" || want=$?
    got=0
    in_jail vemtra-calc "${args[@]}" "/tmp/vemtra/cases/$name" >"$jail/tmp/vemtra/got.out" \
        2>"$jail/tmp/vemtra/got.err" || got=$?
    cmp "$jail/tmp/vemtra/want.out" "$jail/tmp/vemtra/got.out" || fail "$name: report differs"
    cmp "$jail/tmp/vemtra/want.err" "$jail/tmp/vemtra/got.err" || fail "$name: messages differ"
    [[ $want == "$got" ]] || fail "$name: exit status $got, build tree $want"
    count=$((count + 1))
done <"$root/tests/fixtures/conformance/cases.tsv"
echo "$count inputs: same bytes, same messages, same exit status"

# The tools a desktop brings; installed only now, so the steps above ran without them.
step "install the desktop's tools (xdg-utils, Xvfb, ...)"
in_jail apt-get install -y -qq --no-install-recommends xdg-utils libfile-mimeinfo-perl \
    desktop-file-utils xvfb xauth x11-utils >>"$dir/chroot-install.log"

step "xdg-mime"
cp "$jail/tmp/vemtra/cases/$name" "$jail/tmp/vemtra/PROBE.CID"
got=$(in_jail xdg-mime query filetype /tmp/vemtra/PROBE.CID)
echo "PROBE.CID: $got"
[[ $got == text/x-vemtra-cid ]] || fail "xdg-mime query filetype gave \"$got\""
got=$(in_jail xdg-mime query default text/x-vemtra-cid)
echo "opens with: $got"
[[ $got == org.vemtra.vemtra.desktop ]] || fail "xdg-mime query default gave \"$got\""

step "vemtra under Xvfb"
# Xvfb picks a free display itself and names it; both run as plain background commands, so
# their process ids are theirs (the namespace ends them anyway).
: >"$dir/chroot-display"
chroot "$jail" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb -displayfd 3 -nolisten tcp \
    3>"$dir/chroot-display" >"$dir/chroot-xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [[ -s $dir/chroot-display ]] && break
    sleep 0.2
done
display=:$(head -n 1 "$dir/chroot-display")
[[ $display != : ]] || fail "Xvfb did not start: $(cat "$dir/chroot-xvfb.log")"
chroot "$jail" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 DISPLAY="$display" \
    vemtra /tmp/vemtra/PROBE.CID >"$dir/chroot-vemtra.log" 2>&1 &
vemtra=$!
title=
for _ in $(seq 100); do
    title=$(in_jail DISPLAY="$display" xwininfo -root -tree 2>/dev/null |
        grep -o "\"Vemtra $version : \"/tmp/vemtra/PROBE.CID\"\"" | head -n 1 || true)
    [[ -n $title ]] && break
    kill -0 "$vemtra" 2>/dev/null || fail "vemtra ended: $(cat "$dir/chroot-vemtra.log")"
    sleep 0.3
done
kill "$vemtra" "$xvfb"
wait "$vemtra" "$xvfb" || true
[[ -n $title ]] || fail "no vemtra window appeared within 30 s"
echo "window on $display: $title"
echo "Chroot check passed."
