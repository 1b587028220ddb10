#!/usr/bin/env bash
# The installed screen saver as XScreenSaver's own settings program reads it: under Xvfb, with
# the staged settings file where the program looks for it (bound there in a mount namespace of
# this check's own) and the staged hack first on PATH, it reads the file without a warning,
# finds nothing to fault in it and starts the hack for its preview. XScreenSaver's
# programs refuse to run as root, so as root they run as the unprivileged uid 65534.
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
[ -d "$config" ] || { echo "needs XScreenSaver's settings folder $config (xscreensaver-data)"; exit 77; }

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
unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
    "$stage$config" "$config" \
    env HOME="$home" DISPLAY="$display" PATH="$stage/usr/libexec/xscreensaver:$PATH" \
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout 120 xscreensaver-settings --debug \
    >"$log" 2>&1 &
settings=$!
# Ready once the preview has started the hack from the staged tree, in the preview's window.
started=
for _ in $(seq 600); do
    if grep -q "forked [0-9]* (crescent)" "$log"; then started=1; break; fi
    sleep 0.1
done
[ -n "$started" ] || fail "xscreensaver-settings did not start the preview"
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
