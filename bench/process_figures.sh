#!/usr/bin/env bash
# Whole-process figures of the running program, for the README:
#   - the CPU time of `crescent` over the wall time while the chirps play, on an Xvfb display
#     with SDL's dummy audio driver (goal: under 3% of one core);
#   - the peak memory (maximum resident set size) of `crescent` over one repetition of the show,
#     and of `crescent-capture` capturing one repetition.
# Usage: bench/process_figures.sh [build directory, default ./build]. Takes about two minutes:
# the show runs at its own pace.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
crescent=$build/src/crescent
capture=$build/tools/capture/crescent-capture
for binary in "$crescent" "$capture"; do
    if [ ! -x "$binary" ]; then
        echo "process_figures: $binary is not built" >&2
        exit 1
    fi
done

# The show's timetable on the desktop: the chirps begin about 29 s in and last about 77 s, so
# the CPU is sampled well inside them; one repetition is over after about 106 s.
chirps_from=35
chirps_to=100
repetition_end=110

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    exec 3>&- || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, the first free one from :99 on.
display=99
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

# Seconds of CPU (user and system) a process has used so far.
cpu_seconds() {
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / tick }' "/proc/$1/stat"
}

# The one child of a process we started.
child_of() {
    local child=
    for _ in $(seq 100); do
        child=$(pgrep -P "$1" | head -n 1 || true)
        [ -n "$child" ] && break
        sleep 0.05
    done
    echo "$child"
}

# crescent wants the console on its standard input and output: `script` gives it a
# pseudo-terminal. Its keyboard stays open and silent, since a key would cut a scene short; a
# SIGTERM at the end leaves the show in order.
mkfifo "$work/keys"
exec 3<>"$work/keys"
started=$(date +%s.%N)
DISPLAY=":$display" SDL_AUDIODRIVER=dummy \
    script -qefc "exec /usr/bin/time -v -o '$work/crescent.time' '$crescent'" /dev/null \
    <"$work/keys" >"$work/crescent.out" 2>&1 &
script_pid=$!
time_pid=$(child_of "$script_pid")
crescent_pid=$(child_of "$time_pid")
if [ -z "$crescent_pid" ]; then
    echo "process_figures: crescent did not start" >&2
    exit 1
fi

# Sleeps until `$1` seconds after the program started.
wait_until() {
    local left
    left=$(echo "$started + $1 - $(date +%s.%N)" | bc)
    if [ "$(echo "$left > 0" | bc)" = 1 ]; then sleep "$left"; fi
}

wait_until "$chirps_from"
cpu_from=$(cpu_seconds "$crescent_pid")
xvfb_from=$(cpu_seconds "$xvfb_pid")
wall_from=$(date +%s.%N)
wait_until "$chirps_to"
cpu_to=$(cpu_seconds "$crescent_pid")
xvfb_to=$(cpu_seconds "$xvfb_pid")
wall_to=$(date +%s.%N)
wait_until "$repetition_end"
kill -TERM "$crescent_pid"
wait "$script_pid" || true

/usr/bin/time -v -o "$work/capture.time" "$capture" --out "$work/capture" --repetitions 1 \
    >"$work/capture.out"

field() { sed -n "s/^\s*$1: //p" "$2"; }
percent() { echo "scale=2; 100 * ($2 - $1) / ($wall_to - $wall_from)" | bc; }

echo "| Figure | Value | Goal |"
echo "|---|---|---|"
echo "| crescent, CPU during the chirps (Xvfb, dummy audio) | $(percent "$cpu_from" "$cpu_to") % of one core | under 3 % |"
echo "| Xvfb, CPU during the chirps (for information) | $(percent "$xvfb_from" "$xvfb_to") % of one core | – |"
echo "| crescent, peak memory over one repetition | $(field "Maximum resident set size (kbytes)" "$work/crescent.time") kB | – |"
echo "| crescent, CPU time over the whole repetition | $(field "User time (seconds)" "$work/crescent.time") s user, $(field "System time (seconds)" "$work/crescent.time") s system in $(field "Elapsed (wall clock) time (h:mm:ss or m:ss)" "$work/crescent.time") | – |"
echo "| crescent-capture, peak memory for one repetition | $(field "Maximum resident set size (kbytes)" "$work/capture.time") kB | – |"
echo "| crescent-capture, time for one repetition | $(field "Elapsed (wall clock) time (h:mm:ss or m:ss)" "$work/capture.time") | – |"
