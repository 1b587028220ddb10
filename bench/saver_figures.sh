#!/usr/bin/env bash
# What the screen saver costs, for the README, on one Xvfb display of 960x720 (the size of the
# saver's window: `crescent --root` fills the screen), in one run:
#   - `crescent --root` (silent, as a saver starts it) during the chirps, a still picture: its
#     CPU and its wake-ups per second, beside ffplay showing that same picture (the capture
#     tool's, as a 70 frames a second video) at the same size (goal: at most 1/100 of ffplay's);
#   - `crescent --root` during the fan, beside ffplay playing the fan's frames as
#     `crescent-capture --video` records them, at the same size (goal: at most 1/20);
#   - `crescent --root --sound` through a PulseAudio server of the run's own (a null sink)
#     during the chirps, side by side with paplay playing the same chirps, cut from the capture
#     tool's sound.wav, to the same server (goal: at most twice paplay's CPU).
# Every ffplay runs with SDL's dummy audio driver and no sound (-an), and so does the silent
# crescent (which opens no device at all).
# Usage: bench/saver_figures.sh [build directory, default ./build]. Takes about four minutes:
# the show runs at its own pace. Needs Xvfb, ffmpeg (ffplay), sox, pulseaudio, paplay, bc.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

build=${1:-build}
crescent=$build/src/crescent
capture=$build/tools/capture/crescent-capture
for binary in "$crescent" "$capture"; do
    [ -x "$binary" ] || { echo "saver_figures: $binary is not built" >&2; exit 1; }
done
for program in Xvfb ffmpeg ffplay sox pulseaudio paplay bc; do
    command -v "$program" >/dev/null ||
        { echo "saver_figures: $program is not installed (Debian: xvfb, ffmpeg, sox, pulseaudio, pulseaudio-utils, bc)" >&2; exit 1; }
done

# The show's timetable on the desktop (see process_figures.sh): the fan from about 6 s to 16 s,
# the chirps from about 29 s for about 77 s.
fan_from=7
fan_to=15
chirps_from=35
chirps_to=100
width=960
height=720

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=99
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
export DISPLAY=:$display

# The peers' material: the still picture the chirps show, the fan's frames, and the chirps'
# sound, all from the capture tool.
"$capture" --out "$work/capture" --repetitions 1 >/dev/null
fan_polls=$(awk -F'\t' '$1 == "r1-fan" { print $2 }' "$work/capture/checkpoints.tsv")
"$capture" --out "$work/video" --key "$((fan_polls + 1))=27" --video "$work/fan.y4m" >/dev/null 2>&1
ffmpeg -loglevel error -loop 1 -framerate 70 -i "$work/capture/r1-chirps.png" -t 10 \
    -pix_fmt yuv420p "$work/sky.y4m"
sox "$work/capture/sound.wav" "$work/chirps.wav" trim "$((chirps_from - 10))" "$((chirps_to - chirps_from + 10))"

. bench/sampling.sh
start_crescent() {
    started=$(date +%s.%N)
    "$crescent" --root "$@" </dev/null >"$work/crescent.out" 2>&1 &
    crescent_pid=$!
    pids+=("$crescent_pid")
}
stop() {
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
# Plays `$1` in a window of the saver's size, over and over with `$2` = 0.
ffplay_at_size() {
    started=$(date +%s.%N)
    SDL_AUDIODRIVER=dummy ffplay -loglevel error -nostats -an -autoexit -loop "${2:-1}" \
        -x "$width" -y "$height" "$1" </dev/null >/dev/null 2>&1 &
    ffplay_pid=$!
    pids+=("$ffplay_pid")
}

# The silent saver through the fan and the chirps.
start_crescent
sample "$fan_from" "$fan_to" "$crescent_pid"
fan_crescent=${percent[$crescent_pid]}
sample "$chirps_from" "$chirps_to" "$crescent_pid"
chirps_crescent=${percent[$crescent_pid]}
chirps_wakeups=${per_second[$crescent_pid]}
stop "$crescent_pid"

# The peers, each on its own, over as many seconds from their start.
ffplay_at_size "$work/sky.y4m" 0
sample 5 $((5 + chirps_to - chirps_from)) "$ffplay_pid"
still_ffplay=${percent[$ffplay_pid]}
stop "$ffplay_pid"
ffplay_at_size "$work/fan.y4m"
sample "$fan_from" "$fan_to" "$ffplay_pid"
fan_ffplay=${percent[$ffplay_pid]}
stop "$ffplay_pid"

# Through PulseAudio: a server of the run's own with a null sink, the saver with sound and
# paplay side by side, paplay started as the chirps begin.
mkdir -p "$work/pulse"
export PULSE_SERVER=unix:$work/pulse/native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    -L "module-null-sink sink_name=bench rate=48000" --log-target=file:"$work/pulse/log" &
pids+=($!)
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
SDL_AUDIODRIVER=pulseaudio start_crescent --sound
wait_until $((chirps_from - 10))
paplay "$work/chirps.wav" &
paplay_pid=$!
pids+=("$paplay_pid")
sample "$chirps_from" "$chirps_to" "$crescent_pid" "$paplay_pid"
pulse_crescent=${percent[$crescent_pid]}
pulse_paplay=${percent[$paplay_pid]}
stop "$crescent_pid"
stop "$paplay_pid"

verdict() { [ "$(echo "$1 <= $2" | bc -l)" = 1 ] && echo met || echo missed; }
ratio() { printf "%.4f" "$(echo "$1 / $2" | bc -l)"; }
still_ratio=$(ratio "$chirps_crescent" "$still_ffplay")
fan_ratio=$(ratio "$fan_crescent" "$fan_ffplay")
pulse_ratio=$(ratio "$pulse_crescent" "$pulse_paplay")
echo "| Figure (Xvfb ${width}×${height}) | Value | Goal | |"
echo "|---|---|---|---|"
echo "| crescent --root, CPU during the chirps (silent: no sound device) | $chirps_crescent % of one core, $chirps_wakeups wake-ups a second | – | |"
echo "| ffplay, CPU showing the same still picture (dummy sound driver) | $still_ffplay % of one core | – | |"
echo "| crescent ÷ ffplay, still picture | $still_ratio | ≤ 0.01 | $(verdict "$still_ratio" 0.01) |"
echo "| crescent --root, CPU during the fan | $fan_crescent % of one core | – | |"
echo "| ffplay, CPU playing the same frames (dummy sound driver) | $fan_ffplay % of one core | – | |"
echo "| crescent ÷ ffplay, fan | $fan_ratio | ≤ 0.05 | $(verdict "$fan_ratio" 0.05) |"
echo "| crescent --root --sound, CPU during the chirps through PulseAudio | $pulse_crescent % of one core | – | |"
echo "| paplay, CPU playing the same chirps beside it | $pulse_paplay % of one core | – | |"
echo "| crescent ÷ paplay | $pulse_ratio | ≤ 2 | $(verdict "$pulse_ratio" 2) |"
