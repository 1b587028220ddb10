#!/usr/bin/env bash
# The Debian source package, in the seconds the test command can spare: debian/crescent.install
# and debian/not-installed between them take every file `cmake --install` stages, each line
# matching something (what dh_install and dh_missing check in a package build), and the source
# package made of the tree's tracked files draws not one error or warning from lintian, pedantic
# remarks shown. Building and checking the binary packages takes minutes:
# tests/packaging/debian-build.sh does it, in a clean root.
#   check_source_package.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source=$1 build=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checking.sh"
need git dpkg-source lintian cmake
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || { echo "needs a git checkout"; exit 77; }

stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
# Each line of a debhelper file list, without comments and blank lines.
entries() { sed 's/#.*//; /^[[:space:]]*$/d' "$source/debian/$1"; }
taken=$scratch/taken
: >"$taken"
while read -r entry; do
    [ -e "$stage/$entry" ] || { fail "debian/crescent.install: $entry is not installed"; continue; }
    (cd "$stage" && find "$entry" ! -type d) >>"$taken"
done < <(entries crescent.install)
while read -r entry; do
    [ -e "$stage/$entry" ] || fail "debian/not-installed: $entry is not installed"
    echo "$entry" >>"$taken"
done < <(entries not-installed)
left=$(comm -23 <(cd "$stage" && find . ! -type d | sed 's|^\./||' | sort) <(sort -u "$taken"))
[ -z "$left" ] || fail "installed but in neither debian/crescent.install nor debian/not-installed: $left"

# The source package of the tracked files (as a clone has them), as dpkg-source makes it.
tree=$scratch/crescent-$version
mkdir "$tree"
git -C "$source" ls-files -z | (cd "$source" && xargs -0 cp --parents -t "$tree")
(cd "$scratch" && dpkg-source --build "crescent-$version" >/dev/null)
dsc=$scratch/crescent_$version.dsc
[ -f "$dsc" ] || fail "dpkg-source made no $(basename "$dsc")"
lintian_check "$dsc"

finish "debian/ takes every installed file; crescent_$version.dsc: no lintian error or warning"
