#!/usr/bin/env bash
# Whole-process figures of the running program, for docs/performance.md, on one Xvfb display with
# the openbox window manager and SDL's dummy audio driver, in one run:
#   - the CPU time of `crescent` over the wall time during the fan (goal: at most half of what
#     ffplay takes to play the same frames in a window of the same size), and while the chirps
#     play (goal: under 3% of one core);
#   - the peer: ffplay (FFmpeg's player) playing the fan as `crescent-capture --video` records
#     it, in a 960x720 window as crescent's opens, its CPU over the same seconds of the show;
#   - for information, crescent during the fan with the GPU's scaling asked for
#     (CRESCENT_SCALING=gpu), which under Xvfb is Mesa's OpenGL in software;
#   - the peak memory (maximum resident set size) of `crescent` over one repetition of the show,
#     and of `crescent-capture` capturing one repetition.
# Usage: bench/process_figures.sh [build directory, default ./build]. Takes about three
# minutes: the show runs at its own pace. Needs Xvfb, openbox, ffmpeg (ffplay), script, bc.
set -euo pipefail
cd "$(dirname "$0")/.."
# Numbers with a decimal point, whatever the user's locale.
export LC_ALL=C

build=${1:-build}
crescent=$build/src/crescent
capture=$build/tools/capture/crescent-capture
for binary in "$crescent" "$capture"; do
    if [ ! -x "$binary" ]; then
        echo "process_figures: $binary is not built" >&2
        exit 1
    fi
done
for program in Xvfb openbox ffplay script bc; do
    if ! command -v "$program" >/dev/null; then
        echo "process_figures: $program is not installed (Debian: xvfb, openbox, ffmpeg, bsdutils, bc)" >&2
        exit 1
    fi
done

# The show's timetable on the desktop: the fan runs from about 6 s to 16 s, the chirps begin
# about 29 s in and last about 77 s, so the CPU is sampled well inside each; one repetition is
# over after about 106 s.
fan_from=7
fan_to=15
fan_end=17
chirps_from=35
chirps_to=100
repetition_end=110
# crescent's window as it opens.
window_width=960
window_height=720

work=$(mktemp -d)
xvfb_pid=
openbox_pid=
cleanup() {
    if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    exec 3>&- || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, the first free one from :99 on, with a window manager as a desktop has.
display=99
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
DISPLAY=":$display" openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 1

# The capture of one repetition, for its memory and for the polls at which the fan ends; then
# the video of the show up to just after the fan, ended by Escape at the next poll.
/usr/bin/time -v -o "$work/capture.time" "$capture" --out "$work/capture" --repetitions 1 \
    >"$work/capture.out"
fan_polls=$(awk -F'\t' '$1 == "r1-fan" { print $2 }' "$work/capture/checkpoints.tsv")
"$capture" --out "$work/video" --key "$((fan_polls + 1))=27" --video "$work/fan.y4m" \
    >/dev/null 2>&1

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

. bench/sampling.sh
# Samples `$1` (a process) and Xvfb from `$2` to `$3` seconds after the start: sets
# sampled_percent and xvfb_percent, each in % of one core.
sample_with_xvfb() {
    sample "$2" "$3" "$1" "$xvfb_pid"
    sampled_percent=${percent[$1]}
    xvfb_percent=${percent[$xvfb_pid]}
}

# Starts crescent with the environment settings given as arguments. It wants the console on
# its standard input and output: `script` gives it a pseudo-terminal. Its keyboard stays open
# and silent, since a key would cut a scene short. Sets script_pid and crescent_pid.
start_crescent() {
    rm -f "$work/keys"
    mkfifo "$work/keys"
    exec 3<>"$work/keys"
    started=$(date +%s.%N)
    env DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$@" \
        script -qefc "exec /usr/bin/time -v -o '$work/crescent.time' '$crescent'" /dev/null \
        <"$work/keys" >"$work/crescent.out" 2>&1 &
    script_pid=$!
    crescent_pid=$(child_of "$(child_of "$script_pid")")
    if [ -z "$crescent_pid" ]; then
        echo "process_figures: crescent did not start" >&2
        exit 1
    fi
}

# A SIGTERM leaves the show in order.
stop_crescent() {
    kill -TERM "$crescent_pid"
    wait "$script_pid" || true
    exec 3>&-
}

# One whole repetition, scaled as the renderer suits.
start_crescent
sample_with_xvfb "$crescent_pid" "$fan_from" "$fan_to"
fan_percent=$sampled_percent
fan_xvfb=$xvfb_percent
sample_with_xvfb "$crescent_pid" "$chirps_from" "$chirps_to"
chirps_percent=$sampled_percent
chirps_xvfb=$xvfb_percent
wait_until "$repetition_end"
stop_crescent
cp "$work/crescent.time" "$work/repetition.time"

# The same fan scaled by the GPU's path, here OpenGL in software.
start_crescent CRESCENT_SCALING=gpu
sample_with_xvfb "$crescent_pid" "$fan_from" "$fan_to"
gpu_percent=$sampled_percent
gpu_xvfb=$xvfb_percent
wait_until "$fan_end"
stop_crescent

# The peer: the same frames, from the same start, in a window of the same size.
started=$(date +%s.%N)
DISPLAY=":$display" SDL_AUDIODRIVER=dummy ffplay -loglevel error -nostats -an -autoexit \
    -x "$window_width" -y "$window_height" "$work/fan.y4m" </dev/null >"$work/ffplay.out" 2>&1 &
ffplay_pid=$!
sample_with_xvfb "$ffplay_pid" "$fan_from" "$fan_to"
ffplay_percent=$sampled_percent
ffplay_xvfb=$xvfb_percent
kill -TERM "$ffplay_pid" 2>/dev/null || true
wait "$ffplay_pid" || true

field() { sed -n "s/^\s*$1: //p" "$2"; }
ratio=$(printf "%.3f" "$(echo "$fan_percent / $ffplay_percent" | bc -l)")
verdict=missed
[ "$(echo "$ratio <= 0.5" | bc)" = 1 ] && verdict=met

echo "| Figure | Value | Goal |"
echo "|---|---|---|"
echo "| crescent, CPU during the fan (seconds $fan_from–$fan_to, ${window_width}×${window_height}) | $fan_percent % of one core | ≤ 0.5 × ffplay's |"
echo "| ffplay, CPU playing the same frames (Y4M from crescent-capture, ${window_width}×${window_height}) | $ffplay_percent % of one core | – |"
echo "| crescent ÷ ffplay during the fan | $ratio ($verdict) | ≤ 0.5 |"
echo "| crescent, CPU during the fan with CRESCENT_SCALING=gpu (for information) | $gpu_percent % of one core | – |"
echo "| crescent, CPU during the chirps | $chirps_percent % of one core | under 3 % |"
echo "| Xvfb, CPU during the fan: crescent / gpu scaling / ffplay; the chirps (for information) | $fan_xvfb / $gpu_xvfb / $ffplay_xvfb; $chirps_xvfb % of one core | – |"
echo "| crescent, peak memory over one repetition | $(field "Maximum resident set size (kbytes)" "$work/repetition.time") kB | – |"
echo "| crescent, CPU time over the whole repetition | $(field "User time (seconds)" "$work/repetition.time") s user, $(field "System time (seconds)" "$work/repetition.time") s system in $(field "Elapsed (wall clock) time (h:mm:ss or m:ss)" "$work/repetition.time") | – |"
echo "| crescent-capture, peak memory for one repetition | $(field "Maximum resident set size (kbytes)" "$work/capture.time") kB | – |"
echo "| crescent-capture, time for one repetition | $(field "Elapsed (wall clock) time (h:mm:ss or m:ss)" "$work/capture.time") | – |"
