#!/usr/bin/env bash
# Builds the tests whose code crosses threads with ThreadSanitizer into build-thread and runs
# them; any data race or lock-order fault it sees fails the run. They are the speaker's timeline
# (the show's thread to the audio thread), its playback, the desktop's audio output on SDL's own
# thread (with SDL's disk driver), and the capture tool's hand-over of the video to its
# writer's thread. Each test's output is kept in build-thread/TEST.log and shown when it fails:
# the figures a test prints when it passes are for a run of its own.
#   tests/checks/thread_sanitizer.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests=(sound_test speaker_playback_test desktop_audio_output_test capture_encoding_queue_test)
cmake -S . -B build-thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRESCENT_THREAD_SANITIZER=ON \
    -DCRESCENT_WERROR=ON -DCRESCENT_DESKTOP=OFF -DCRESCENT_BENCHMARKS=OFF >/dev/null
cmake --build build-thread -j"${1:-$(nproc)}" --target "${tests[@]}"
failed=0
ran=0
for test in "${tests[@]}"; do
    log=build-thread/$test.log
    if TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-thread/tests/$test" \
        --gtest_brief=1 >"$log" 2>&1; then
        count=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .*/\1/p' "$log")
        ran=$((ran + count))
        echo "ThreadSanitizer: $test: $count test$([ "$count" -eq 1 ] || echo s) passed, no race or lock-order fault"
    else
        cat "$log"
        echo "ThreadSanitizer: $test FAILED (its output above, and in $log)"
        failed=$((failed + 1))
    fi
done
[ -z "${CRESCENT_STAGE_NOTE:-}" ] ||
    echo "$ran tests in $((${#tests[@]} - failed)) programs passed, $failed programs failed" \
        >"$CRESCENT_STAGE_NOTE"
[ "$failed" -eq 0 ]
