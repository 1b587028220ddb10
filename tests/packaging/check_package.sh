#!/usr/bin/env bash
# The Debian package that dpkg-buildpackage made, on the machine it was made for: named for
# its version, with a maintainer, a section, a description and the screen savers it serves;
# exactly the files in installed_files.txt; Depends, found by dpkg-shlibdeps, that names SDL2,
# libpng and the package of every library the two programs load, whatever libraries they come
# to need (lintian's check of it is tests/packaging/debian-build.sh's).
#   check_package.sh DEB VERSION
set -euo pipefail
deb=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checking.sh"
need dpkg-deb readelf ldd file
work=$scratch
[ -f "$deb" ] || { echo "FAILED: no package $deb"; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = crescent ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description | sed -n 2p)" ] || fail "the description has no long text"
[ "$(field Suggests)" = "xscreensaver | mate-screensaver" ] || fail "Suggests: $(field Suggests)"

contents=$(dpkg-deb --contents "$deb" | grep -v '^d' | awk '{print $6}' | sed 's|^\.||' | sort)
if [ "$contents" != "$(sort "$here/installed_files.txt")" ]; then
    fail "the package's files differ from installed_files.txt:"
    diff <(echo "$contents") <(sort "$here/installed_files.txt") || true
fi

# The names of the packages Depends asks for, without versions or alternatives' bars.
depends=$(field Depends)
wanted=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | sort -u)
for package in libsdl2-2.0-0 libpng16-16; do
    grep -qx "$package" <<<"$wanted" || fail "Depends lacks $package: $depends"
done
dpkg-deb --extract "$deb" "$work/root"
for program in crescent crescent-capture; do
    binary=$work/root/usr/bin/$program
    file -b "$binary" | grep -q ', stripped' || fail "$program is not stripped"
    for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldd "$binary" | awk -v name="$library" '$1 == name {print $3}')
        [ -n "$path" ] || { fail "$program: $library is not found"; continue; }
        # With /lib merged into /usr/lib, dpkg knows each library under one of its two paths.
        owner=$(dpkg-query --search "$path" 2>/dev/null ||
            dpkg-query --search "$(sed 's|^/usr/lib/|/lib/|; t; s|^/lib/|/usr/lib/|' <<<"$path")" 2>/dev/null) ||
            { fail "$program: no package holds $path"; continue; }
        package=$(head -n1 <<<"$owner" | cut -d: -f1)
        grep -qx "$package" <<<"$wanted" || fail "$program needs $library from $package, which Depends lacks: $depends"
    done
done

finish "$(basename "$deb"): fields, files and Depends ($depends) as expected"
