#!/usr/bin/env bash
# Builds Crescent as Debian builds it, and checks what comes out as Debian would before an
# upload. In a fresh Debian 12 root (tests/fresh_root.sh) with build-essential and debian/control's
# Build-Depends only, the source package of a commit is built twice with dpkg-buildpackage:
#   1. as root in /build, umask 022, LC_ALL=C.UTF-8, TZ=UTC, parallel=$(nproc);
#   2. later, as the user builder in /home/builder/elsewhere/deeper, umask 002, LANG=fr_FR.UTF-8,
#      TZ=Pacific/Kiritimati (UTC+14), parallel=3.
# Both run the build's tests (dh_auto_test). Then, on this machine: every package of the two
# builds must be identical byte for byte (diffoscope, if installed, says how they differ when
# not), lintian --pedantic finds no error or warning in the source package and the .debs, and
# the .deb holds what tests/packaging/check_package.sh asks for. Last, autopkgtest runs
# debian/tests against the .deb installed in a second fresh root (its chroot server).
#
#   tests/packaging/debian-build.sh [REF]
#
# REF is a commit of this repository (HEAD by default). Needs root, debootstrap, git,
# util-linux, lintian and autopkgtest. The packages, logs and autopkgtest's report go to
# build-debian/ in the repository. Exit status 0 only when every check passed.
set -euo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
. "$here/../fresh_root.sh"
fresh_root_namespace "$script" "$@"
for tool in lintian autopkgtest dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || die "$tool is missing (apt-get install lintian autopkgtest dpkg-dev)"
done

repository=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$repository" rev-parse --verify --quiet "${1:-HEAD}^{commit}") ||
    die "${1:-HEAD} is not a commit of $repository"
version=$(git -C "$repository" show "$commit:debian/changelog" | dpkg-parsechangelog -l- -S Version)
arch=$(dpkg --print-architecture)
out=$repository/build-debian
rm -rf "$out"
mkdir -p "$out/root" "$out/user"
. "$here/checking.sh"

fresh_root_begin
trap 'release_mounts; rm -rf "$scratch"' EXIT
fresh_root_make debian-build
# Each build gets the commit's files as a clone has them, in its own folder.
unpack() {
    mkdir -p "$root$1"
    git -C "$repository" archive --prefix="crescent-$version/" "$commit" | tar -x -C "$root$1"
}
unpack /build
in_fresh_root useradd --create-home --shell /bin/bash builder
unpack /home/builder/elsewhere/deeper
in_fresh_root chown -R builder: /home/builder/elsewhere

step() { echo "debian-build: $* ($(date -u +%T))"; }
step "build-essential and the Build-Depends"
in_fresh_root sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends build-essential \
    >/dev/null && cd /build/crescent-$version && apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null"
in_fresh_root dpkg-query -W -f '${Package} ${Version}\n' >"$out/installed-packages.txt"
echo "debian-build: $(wc -l <"$out/installed-packages.txt") packages in the root"

build() { # NAME FOLDER COMMAND...
    local name=$1 folder=$2 started=$SECONDS
    shift 2
    step "dpkg-buildpackage as $name in $folder"
    if ! in_fresh_root "$@" >"$out/$name-build.log" 2>&1; then
        tail -n 40 "$out/$name-build.log"
        die "the build as $name failed; its log is $out/$name-build.log"
    fi
    echo "debian-build: built as $name in $((SECONDS - started)) s; $(grep -E '^[0-9]+% tests passed' "$out/$name-build.log")"
    cp "$root$folder"/crescent*_"$version"* "$out/$name/"
}
build root /build sh -c "cd /build/crescent-$version && umask 022 &&
    LC_ALL=C.UTF-8 TZ=UTC DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc"
# The user's build in another language, which the root must first have.
in_fresh_root sh -c "apt-get install -y -qq --no-install-recommends locales >/dev/null &&
    echo 'fr_FR.UTF-8 UTF-8' >/etc/locale.gen && locale-gen >/dev/null"
build user /home/builder/elsewhere/deeper runuser -u builder -- env -i HOME=/home/builder USER=builder \
    PATH=/usr/bin:/bin LANG=fr_FR.UTF-8 TZ=Pacific/Kiritimati DEB_BUILD_OPTIONS=parallel=3 \
    sh -c "cd /home/builder/elsewhere/deeper/crescent-$version && umask 002 && dpkg-buildpackage -us -uc"

# The two builds' packages, source and binary, byte for byte (the .buildinfo files record each
# build's own surroundings, so they differ by design).
for file in "$out/root"/*.deb "$out/root"/*.dsc "$out/root"/*.tar.xz; do
    name=$(basename "$file")
    if cmp -s "$file" "$out/user/$name"; then
        echo "debian-build: $name: identical in both builds ($(sha256sum <"$file" | cut -c1-16))"
    else
        fail "$name differs between the two builds"
        if command -v diffoscope >/dev/null; then diffoscope --text - "$file" "$out/user/$name" | head -n 60 || true; fi
    fi
done

step "lintian --pedantic on the source package and the .debs"
lintian_check "$out/root/crescent_${version}_$arch.changes"
bash "$here/check_package.sh" "$out/root/crescent_${version}_$arch.deb" "$version" || fail "check_package.sh"

step "autopkgtest in a fresh root"
fresh_root_make autopkgtest
if autopkgtest --output-dir "$out/autopkgtest" "$out/root/crescent_${version}_$arch.deb" \
    "$out/root/crescent_$version.dsc" -- chroot "$root" >"$out/autopkgtest.log" 2>&1; then
    cat "$out/autopkgtest"/*-stdout "$out/autopkgtest/summary"
else
    tail -n 40 "$out/autopkgtest.log"
    fail "autopkgtest; its log is $out/autopkgtest.log"
fi

finish "debian-build: crescent $version built as root and as a user, identical, lintian-clean, autopkgtest passed"
