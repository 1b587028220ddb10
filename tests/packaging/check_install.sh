#!/usr/bin/env bash
# What `cmake --install` puts in place, read as a desktop and a user would read it: exactly the
# files in installed_files.txt; a desktop entry and an AppStream description that Debian's
# validators accept; manual pages that render without a single warning; icons of their sizes;
# and the programs running from where they were installed.
#   check_install.sh BUILD_DIR VERSION CMAKE
set -euo pipefail
build=$1 version=$2 cmake=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checking.sh"
need desktop-file-validate appstreamcli man file xmllint
stage=$scratch

DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >/dev/null
installed=$(cd "$stage" && find . ! -type d | sed 's|^\.||' | sort)
if [ "$installed" != "$(sort "$here/installed_files.txt")" ]; then
    fail "the installed files differ from installed_files.txt:"
    diff <(echo "$installed") <(sort "$here/installed_files.txt") || true
fi
share=$stage/usr/share
id=example.c_seed_bb9c27ea.crescent

# The validators' every remark counts, bar one: the id's domain is not a known one.
remarks=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
for check in "validate --pedantic --no-net $share/metainfo/$id.metainfo.xml" \
    "validate-tree --pedantic --no-net $stage"; do
    # shellcheck disable=SC2086
    remarks=$(appstreamcli $check 2>&1) || fail "appstreamcli $check: $remarks"
    if grep -E '^ *[EWP]: ' <<<"$remarks"; then fail "appstreamcli $check"; fi
done
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=crescent" "$share/applications/$id.desktop" || fail "the desktop entry starts another program"
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release is not $version"

for page in man6/crescent.6.gz man1/crescent-capture.1.gz man1/crescent-saver-setup.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings=w -E UTF-8 -l "$share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
    rendered=$(MANWIDTH=80 man -E UTF-8 -l "$share/man/$page" 2>/dev/null)
    grep -q "^NAME" <<<"$rendered" || fail "man $page has no NAME section"
    grep -q "Crescent $version" <<<"$rendered" || fail "man $page does not name version $version"
done

# The moon alone on a transparent background, at each size and as a picture of the show's own
# pixels.
for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/$id.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA," ||
        fail "$icon: $(file -b "$icon")"
done
svg=$share/icons/hicolor/scalable/apps/$id.svg
file -b "$svg" | grep -q "^SVG Scalable Vector Graphics image" || fail "$svg: $(file -b "$svg")"
[ "$(grep -c '<rect ' "$svg")" -gt 100 ] || fail "$svg draws fewer than 100 runs of pixels"

# The screen saver: the hack is the program itself, the settings file is well-formed XML, and
# MATE's entry passes the validator but for its one hint: the savers' own category is no menu's.
[ "$(readlink -f "$stage/usr/libexec/xscreensaver/crescent")" = "$stage/usr/bin/crescent" ] ||
    fail "the hack is not the installed crescent"
xmllint --noout "$share/xscreensaver/config/crescent.xml" || fail "the saver's settings file"
remarks=$(desktop-file-validate "$share/applications/screensavers/crescent.desktop" 2>&1 |
    grep -v 'hint: value "Screensaver;" for key "Categories"') || true
[ -z "$remarks" ] || fail "desktop-file-validate, MATE's screensaver entry: $remarks"
grep -qx "Exec=crescent --root" "$share/applications/screensavers/crescent.desktop" ||
    fail "MATE's screensaver entry starts another program"

answer=$("$stage/usr/bin/crescent" --version) || fail "crescent --version: status $?"
[ "$answer" = "crescent $version" ] || fail "crescent --version printed '$answer'"
answer=$("$stage/usr/bin/crescent-saver-setup" --version) || fail "crescent-saver-setup --version: status $?"
[ "$answer" = "crescent-saver-setup $version" ] || fail "crescent-saver-setup --version printed '$answer'"
if "$stage/usr/bin/crescent-capture" --out "$stage/capture" --repetitions 1 >/dev/null; then
    [ -s "$stage/capture/r1-sky.png" ] || fail "the installed crescent-capture wrote no sky"
else
    fail "the installed crescent-capture: status $?"
fi

finish "installed files, validators, manual pages, icons and programs: all as expected"
