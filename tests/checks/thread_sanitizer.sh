#!/usr/bin/env bash
# Builds the tests whose code crosses threads with ThreadSanitizer into build-thread and runs
# them; any data race or lock-order fault it sees fails the run. They are the speaker's timeline
# (the show's thread to the audio thread), its playback, and the capture tool's hand-over of
# the video to its writer's thread.
#   tests/checks/thread_sanitizer.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests=(sound_test speaker_playback_test capture_encoding_queue_test)
cmake -S . -B build-thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRESCENT_THREAD_SANITIZER=ON \
    -DCRESCENT_WERROR=ON -DCRESCENT_DESKTOP=OFF -DCRESCENT_BENCHMARKS=OFF >/dev/null
cmake --build build-thread -j"${1:-$(nproc)}" --target "${tests[@]}"
for test in "${tests[@]}"; do
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-thread/tests/$test" --gtest_brief=1
done
