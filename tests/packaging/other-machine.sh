#!/usr/bin/env bash
# The same show on another processor: Crescent cross-built from amd64 for ARCH in a fresh
# Debian 12 root (tests/fresh_root.sh), its tests run under qemu's user-mode emulator, and the
# capture tool's output compared byte for byte with the amd64 package's.
#   arm64   the Debian package, as Debian's multiarch cross-builds it: crossbuild-essential-arm64,
#           `apt-get build-dep -a arm64`, `dpkg-buildpackage -a arm64`, every build-time test
#           run under qemu-aarch64, lintian on the .deb; then the capture of that .deb:
#           checkpoints, tables, raw and PNG pictures, sound.wav and a Y4M video.
#   s390x   big-endian: the core and the capture without libpng and FFmpeg (their s390x -dev
#           packages do not install beside amd64's: libc6:s390x lags the security suite's
#           libc6), with GoogleTest from Debian's sources; every test under qemu-s390x, then the
#           capture: checkpoints, tables, raw pictures, sound.wav and a Y4M video.
#
#   tests/packaging/other-machine.sh arm64|s390x [REF]
#
# The amd64 side is the package that tests/packaging/debian-build.sh left in build-debian/, so run
# that first, at the same commit. Needs root, debootstrap, git and util-linux; the root's own
# apt fetches the cross toolchain and qemu. The logs and both captures go to build-ARCH/ in the
# repository.
set -euo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
. "$here/../fresh_root.sh"
fresh_root_namespace "$script" "$@"
arch=${1:-}
case "$arch" in arm64 | s390x) ;; *) die "usage: tests/packaging/other-machine.sh arm64|s390x [REF]" ;; esac
repository=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$repository" rev-parse --verify --quiet "${2:-HEAD}^{commit}") ||
    die "${2:-HEAD} is not a commit of $repository"
version=$(git -C "$repository" show "$commit:debian/changelog" | dpkg-parsechangelog -l- -S Version)
reference=$repository/build-debian/root/crescent_${version}_amd64.deb
[ -f "$reference" ] || die "no $reference: run tests/packaging/debian-build.sh first"
out=$repository/build-$arch
rm -rf "$out"
mkdir -p "$out"
. "$here/checking.sh"

fresh_root_begin
trap 'release_mounts; rm -rf "$scratch"' EXIT
fresh_root_make "cross-$arch"
mkdir -p "$root/build"
git -C "$repository" archive --prefix="crescent-$version/" "$commit" | tar -x -C "$root/build"
source=/build/crescent-$version
step() { echo "other-machine: $* ($(date -u +%T))"; }
in_root_logged() { # LOG COMMAND
    if ! in_fresh_root sh -c "$2" >"$out/$1.log" 2>&1; then
        tail -n 40 "$out/$1.log"
        die "$1 failed; its log is $out/$1.log"
    fi
}
jobs=$(nproc)
started=$SECONDS
case "$arch" in
arm64)
    step "multiarch: the cross toolchain, qemu and the :arm64 Build-Depends"
    in_root_logged setup "dpkg --add-architecture arm64 && apt-get update -qq &&
        apt-get install -y -qq --no-install-recommends build-essential crossbuild-essential-arm64 qemu-user &&
        cd $source && apt-get build-dep -y -qq --no-install-recommends -a arm64 ./"
    step "dpkg-buildpackage -a arm64, the build's tests under qemu-aarch64"
    in_root_logged build "cd $source && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -a arm64 -us -uc -b"
    cp "$root/build/crescent_${version}_arm64.deb" "$out/"
    lintian_check "$out/crescent_${version}_arm64.deb"
    in_fresh_root dpkg-deb --extract "/build/crescent_${version}_arm64.deb" /installed
    tool=(qemu-aarch64 /installed/usr/bin/crescent-capture)
    ;;
s390x)
    step "the s390x cross toolchain, qemu, CMake and GoogleTest's sources"
    in_root_logged setup "apt-get update -qq && apt-get install -y -qq --no-install-recommends \
        build-essential crossbuild-essential-s390x qemu-user cmake libgtest-dev"
    step "the core and the capture for s390x, every test under qemu-s390x"
    in_root_logged build "cmake -S $source -B /build/s390x -DCMAKE_SYSTEM_NAME=Linux \
        -DCMAKE_SYSTEM_PROCESSOR=s390x -DCMAKE_CXX_COMPILER=s390x-linux-gnu-g++ \
        '-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-s390x;-L;/usr/s390x-linux-gnu' \
        -DCRESCENT_DESKTOP=OFF -DCRESCENT_CAPTURE_ENCODERS=OFF -DCRESCENT_GTEST_FROM_SOURCE=ON \
        -DCRESCENT_BENCHMARKS=OFF -DCRESCENT_WERROR=ON &&
        cmake --build /build/s390x -j$jobs && ctest --test-dir /build/s390x -j$jobs --output-on-failure"
    tool=(qemu-s390x -L /usr/s390x-linux-gnu /build/s390x/tools/capture/crescent-capture)
    ;;
esac
echo "other-machine: built and tested in $((SECONDS - started)) s; $(grep -E '[0-9]+% tests passed' "$out/build.log")"
in_fresh_root "${tool[@]}" --version | grep -qx "crescent-capture $version" || fail "the $arch tool's --version"

# The same captures on both machines: one plain repetition; two with keys that skip and carry
# over (Space, F1, 'q' at the first polls, then Space in the second repetition); and a clip of
# the fan and the wipe with its video.
dpkg-deb --extract "$reference" "$scratch/amd64"
runs=("plain --repetitions 1"
    "keys --repetitions 2 --key 1=32 --key 2=0:59 --key 5=113 --key 7=32"
    "clip --from fan --until wipe --video @/show.y4m")
for run in "${runs[@]}"; do
    read -r name arguments <<<"$run"
    step "capture '$name' on amd64 and under qemu on $arch"
    mkdir -p "$out/amd64" "$root/capture"
    # shellcheck disable=SC2086 # the arguments are the table's own words
    "$scratch/amd64/usr/bin/crescent-capture" --out "$out/amd64/$name" ${arguments//@/$out/amd64/$name} >/dev/null
    # shellcheck disable=SC2086
    in_fresh_root "${tool[@]}" --out "/capture/$name" ${arguments//@//capture/$name} >/dev/null
    rm -rf "${out:?}/$arch-capture-$name"
    mv "$root/capture/$name" "$out/$arch-capture-$name"
    theirs=$(cd "$out/$arch-capture-$name" && find . -type f | sort)
    ours=$(cd "$out/amd64/$name" && find . -type f | sort)
    # The PNG pictures are all that the s390x capture, without libpng, does not write.
    [ "$arch" = arm64 ] || ours=$(grep -v '\.png$' <<<"$ours")
    [ "$theirs" = "$ours" ] || fail "$name: the $arch capture wrote other files: $(diff <(echo "$ours") <(echo "$theirs") | tr '\n' ' ')"
    same=0
    while read -r file; do
        if cmp -s "$out/amd64/$name/$file" "$out/$arch-capture-$name/$file"; then
            same=$((same + 1))
        else
            fail "$name: ${file#./} differs between amd64 and $arch"
        fi
    done <<<"$theirs"
    echo "other-machine: $name: $same files identical on amd64 and $arch ($(du -sh "$out/$arch-capture-$name" | cut -f1))"
done

finish "other-machine: $arch built, tested under qemu, and its captures byte for byte amd64's"
