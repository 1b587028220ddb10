#!/usr/bin/env bash
# The capture tool's video figures, for docs/performance.md, side by side in one run:
#   - the chirps (`--key 1=32 --key 2=32 --key 3=32`, 85.5 s of show) straight to MP4, against
#     the two-step route of a Y4M capture and the ffmpeg command the README gave before
#     (goal: at most 0.8 times its time); the route again with ffmpeg held to the threads the
#     tool gives x264, which shows how much of the gain is the thread count;
#   - one whole repetition (106.5 s of show) to each format: time, size and peak memory
#     (goal: the MP4 under 30 MB).
# Times are the median of ROUNDS runs (default 3), the three ways taking turns.
# Usage: bench/video_figures.sh [build directory, default ./build]. Needs Debian's ffmpeg and
# about 1.5 GB of free space in the temporary folder; takes about five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
rounds=${ROUNDS:-3}
capture=$build/tools/capture/crescent-capture
if [ ! -x "$capture" ]; then
    echo "video_figures: $capture is not built" >&2
    exit 1
fi
if ! command -v ffmpeg >/dev/null; then
    echo "video_figures: ffmpeg is not installed (apt-get install ffmpeg)" >&2
    exit 1
fi

# The threads the tool gives x264 (tools/capture/encoded_video.cpp).
x264_threads=6
chirps=(--key 1=32 --key 2=32 --key 3=32)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command under /usr/bin/time; prints "seconds peak-kB".
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
        cat "$work/stderr" >&2
        exit 1
    }
    cat "$work/time"
}

direct() {
    rm -rf "$work/direct"
    measure "$capture" --out "$work/direct/out" "${chirps[@]}" --video "$work/direct/show.mp4"
}

# The two-step route; $1 is extra ffmpeg arguments (none, or a thread count).
two_step() {
    rm -rf "$work/route"
    local first second
    first=$(measure "$capture" --out "$work/route/out" "${chirps[@]}" --video "$work/route/show.y4m")
    # shellcheck disable=SC2086
    second=$(measure ffmpeg -nostdin -loglevel error -i "$work/route/show.y4m" \
        -i "$work/route/out/sound.wav" -vf scale=1600:1200:flags=neighbor,setsar=1 \
        -c:v libx264 -preset veryfast -crf 16 $1 -pix_fmt yuv420p -c:a aac -b:a 128k \
        -movflags +faststart "$work/route/show.mp4")
    echo "$(echo "${first% *} + ${second% *}" | bc) ${second#* }"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for _ in $(seq "$rounds"); do
    direct | cut -d' ' -f1 >>"$work/direct.times"
    two_step "" | cut -d' ' -f1 >>"$work/route.times"
    two_step "-threads $x264_threads" | cut -d' ' -f1 >>"$work/route-threads.times"
done
direct_time=$(median <"$work/direct.times")
route_time=$(median <"$work/route.times")
route_threads_time=$(median <"$work/route-threads.times")
ratio() { printf "%.2f" "$(echo "scale=4; $1 / $2" | bc)"; }

echo "| The chirps (85.5 s of show) to MP4, median of $rounds | Time | ÷ two-step route | Goal |"
echo "|---|---|---|---|"
echo "| \`--video show.mp4\` | $direct_time s | $(ratio "$direct_time" "$route_time") | ≤ 0.8 |"
echo "| \`--video show.y4m\`, then ffmpeg (its own threads) | $route_time s | 1 | |"
echo "| the same, ffmpeg with \`-threads $x264_threads\` | $route_threads_time s | $(ratio "$route_threads_time" "$route_time") | |"
echo
echo "With x264 on $x264_threads threads both ways, \`--video show.mp4\` takes $(ratio "$direct_time" "$route_threads_time") times the route's time."
echo
echo "| One repetition (106.5 s of show) | Time | Size | Peak memory |"
echo "|---|---|---|---|"
for extension in mp4 webm mkv y4m; do
    rm -rf "$work/format"
    read -r seconds peak < <(measure "$capture" --out "$work/format/out" \
        --video "$work/format/show.$extension")
    bytes=$(stat -c %s "$work/format/show.$extension")
    echo "| .$extension | $seconds s | $(echo "scale=1; $bytes / 1000000" | bc) MB | $((peak / 1000)) MB |"
done
