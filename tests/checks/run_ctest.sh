#!/usr/bin/env bash
# Runs a build's tests with ctest, a failing test's output shown, then names each test that did
# not run and why: its GoogleTest skip's message, or else the last line it printed (a script
# that exits 77 says what it needs). Writes the count to $CRESCENT_STAGE_NOTE when it is set
# (the test command's summary).
#   tests/checks/run_ctest.sh BUILD_FOLDER [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/checks/run_ctest.sh BUILD_FOLDER [JOBS]}
console=$(mktemp)
trap 'rm -f "$console"' EXIT

status=0
ctest --test-dir "$build" --output-on-failure -j"${2:-$(nproc)}" --output-log "$console" || status=$?

# The reasons, from each test's output in ctest's log; then the list of tests that did not run,
# from what ctest printed.
awk '
    FNR == NR {
        if (/^[0-9]+\/[0-9]+ Test: /) { name = substr($0, index($0, " Test: ") + 7); next }
        if (/^Output:$/) { reading = 1; message = ""; last = ""; inSkip = 0; next }
        if (!reading) next
        if (/^<end of output>$/) { reading = 0; reasons[name] = message != "" ? message : last; next }
        if (/:[0-9]+: Skipped$/) { inSkip = 1; next }
        if (inSkip && /^\[  SKIPPED \]/) inSkip = 0
        if (inSkip && message == "" && $0 != "") message = $0
        if ($0 != "" && !/^-+$/) last = $0
        next
    }
    /^The following tests did not run:$/ { listing = 1; next }
    listing && /^[ \t]+[0-9]+ - / {
        line = $0
        sub(/^[ \t]+[0-9]+ - /, "", line)
        kind = line
        sub(/ \([^()]*\)$/, "", line)
        sub(/.* \(/, "", kind)
        sub(/\)$/, "", kind)
        reason = line in reasons && reasons[line] != "" ? reasons[line] : "no reason given"
        printf "%s %s: %s\n", tolower(kind), line, reason
        next
    }
    listing { listing = 0 }
' "$build/Testing/Temporary/LastTest.log" "$console"

if [ -n "${CRESCENT_STAGE_NOTE:-}" ]; then
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$console")
    failed=$(sed -n 's/.*% tests passed, \([0-9]*\) tests failed out of .*/\1/p' "$console")
    skipped=$(sed -n '/^The following tests did not run:$/,/^$/p' "$console" | grep -c ' - ' || true)
    if [ -n "$total" ]; then
        echo "$total tests: $((total - failed - skipped)) passed, $failed failed, $skipped skipped" \
            >"$CRESCENT_STAGE_NOTE"
    fi
fi
exit "$status"
