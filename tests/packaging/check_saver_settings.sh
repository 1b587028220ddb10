#!/usr/bin/env bash
# The installed screen saver as XScreenSaver's own settings program reads it: under Xvfb, with
# the staged settings file where the program looks for it and the staged hack in its folder of
# hacks, which it puts before PATH (both laid there in a mount namespace of this check's own,
# so that an installed Crescent is never the one read or run), it reads the file without a
# warning, finds nothing to fault in it and starts the staged hack for its preview.
# XScreenSaver's programs refuse to run as root, so as root they run as the unprivileged uid
# 65534.
#   check_saver_settings.sh BUILD_DIR CMAKE
set -euo pipefail
build=$1 cmake=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checking.sh"
need Xvfb xscreensaver-settings unshare mount setpriv timeout
[ "$(id -u)" -eq 0 ] || { echo "needs root, to bind the settings file where XScreenSaver reads it"; exit 77; }
unshare -m true 2>/dev/null || { echo "needs a mount namespace (unshare -m)"; exit 77; }
stage=$scratch/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >/dev/null
config=/usr/share/xscreensaver/config
hacks=/usr/libexec/xscreensaver
for folder in "$config" "$hacks"; do
    [ -d "$folder" ] || { echo "needs XScreenSaver's folder $folder (xscreensaver-data)"; exit 77; }
done
# The staged hack is a relative link, which laid over the system's folder would lead to the
# system's /usr/bin/crescent: the folder laid there holds a link to it where it is staged.
mkdir "$scratch/hacks"
ln -s "$stage$hacks/crescent" "$scratch/hacks/crescent"
program=$(readlink -f "$stage/usr/bin/crescent")

home=$scratch/home
mkdir -p "$home"
# The one line a user adds to name the hack, as XScreenSaver's own hacks are named.
printf 'mode:\tone\nselected:\t0\nprograms:\tcrescent --root \\n\n' >"$home/.xscreensaver"
chmod -R a+rwX "$scratch"
chown -R 65534:65534 "$home"
setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$stage/usr/bin/crescent" ||
    { echo "uid 65534 cannot reach $stage"; exit 77; }

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=:$(cat "$scratch/display")
log=$scratch/settings.log
unshare -m sh -c 'mount --bind "$1" "$2" && mount -t overlay overlay -o "lowerdir=$3:$4" "$4" &&
    shift 4 && exec "$@"' sh "$stage$config" "$config" "$scratch/hacks" "$hacks" \
    env HOME="$home" DISPLAY="$display" \
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout 120 xscreensaver-settings --debug \
    >"$log" 2>&1 &
settings=$!
# Ready once the preview runs the staged program, by its executable, in the preview's window.
hack='' ran=''
for _ in $(seq 600); do
    hack=$(sed -n 's/.*forked \([0-9]*\) (crescent).*/\1/p' "$log" | tail -n 1)
    [ -n "$hack" ] && ran=$(readlink "/proc/$hack/exe" 2>/dev/null) && [ "$ran" = "$program" ] && break
    sleep 0.1
done
if [ -z "$hack" ]; then
    fail "xscreensaver-settings did not start the preview"
elif [ "$ran" != "$program" ]; then
    fail "the preview runs ${ran:-nothing}, not the staged $program"
fi
grep -q "reading $config/crescent.xml" "$log" || fail "xscreensaver-settings did not read crescent.xml"
if grep -iE "warning|crescent\.xml:|unparsable|not a valid option|is required" "$log"; then
    fail "xscreensaver-settings found fault with crescent.xml"
fi
kill "$settings" 2>/dev/null || true
wait "$settings" 2>/dev/null || true
kill "$server"
wait "$server" 2>/dev/null || true
[ "$failures" -eq 0 ] || sed 's/^/  settings: /' "$log"
finish "XScreenSaver's settings read crescent.xml without a fault and preview the hack"
