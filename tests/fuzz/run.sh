#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and gives each a short run from its seed corpus, bounded in time. An input that breaks an
# invariant, trips a sanitizer or takes longer than the hang limit is kept as
# build-fuzz/<target>-crash-... (or -timeout-...) and fails the run; replay it with
#   build-fuzz/<target> build-fuzz/<target>-crash-...
#   tests/fuzz/run.sh [SECONDS]   SECONDS per target, 20 by default
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-20}
hangLimit=10  # seconds one input may take
build=build-fuzz
targets=(screen_services_fuzz poll_key_fuzz play_tone_fuzz capture_arguments_fuzz)

cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCRESCENT_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# New inputs go into a scratch corpus, so the seeds in the repository stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target"
    log="$scratch/$target.log"
    if "$build/$target" -max_total_time="$seconds" -timeout="$hangLimit" \
        -artifact_prefix="$build/$target-" "$scratch/$target" "tests/fuzz/corpus/$target" \
        >"$log" 2>&1; then
        echo "fuzz $target: $(grep -Eo '^Done [0-9]+ runs' "$log" | tail -1 || true), no fault"
        passed=$((passed + 1))
    else
        echo "fuzz $target: FAILED"
        tail -n 60 "$log"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ -z "${CRESCENT_STAGE_NOTE:-}" ] || echo "$passed targets passed, $failed failed" >"$CRESCENT_STAGE_NOTE"
[ "$failed" -eq 0 ]
