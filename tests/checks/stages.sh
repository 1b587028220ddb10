# shellcheck shell=bash
# The test command's stages, sourced by build.sh. Each stage runs under a heading and is timed;
# one that fails is named and the others go on, but a stage whose needs did not pass is skipped,
# saying which. The run ends with a line per stage and the count of stages, and fails when any
# stage failed.
#   stage NAME [--needs 'STAGE, STAGE...'] -- COMMAND [ARGS...]
#   stage_summary
# A stage's command may write one line to the file $CRESCENT_STAGE_NOTE for the summary (what
# it counted); it exits 77 when it skipped itself, its note saying why.

stage_names=()
stage_results=()  # passed, failed or skipped
stage_notes=()    # the time taken, or why it was skipped
stage_started=$(date +%s%N)

# Nanoseconds as "4.2 s" or "3 min 07 s".
stage_time() {
    local tenths=$((($1 + 50000000) / 100000000))
    if [ "$tenths" -lt 600 ]; then
        printf '%d.%d s' $((tenths / 10)) $((tenths % 10))
    else
        printf '%d min %02d s' $((tenths / 600)) $((tenths / 10 % 60))
    fi
}

stage_result_of() {
    local i
    for i in "${!stage_names[@]}"; do
        [ "${stage_names[$i]}" = "$1" ] && echo "${stage_results[$i]}" && return
    done
    echo "not run"
}

stage() {
    local name=$1 needs=() need
    shift
    if [ "$1" = --needs ]; then
        IFS=, read -ra needs <<<"$2"
        shift 2
    fi
    [ "$1" = -- ] && shift
    echo
    echo "=== $name"
    for need in "${needs[@]}"; do
        need=${need# }
        local why
        case "$(stage_result_of "$need")" in
        passed) continue ;;
        failed) why="needs $need, which failed" ;;
        skipped) why="needs $need, which was skipped" ;;
        *) why="needs $need, which has not run" ;;
        esac
        stage_record "$name" skipped "$why"
        echo "=== $name: skipped: it $why"
        return 0
    done
    local started status note took
    started=$(date +%s%N)
    note=$(mktemp)
    # In a subshell of its own, so that a stage's failure stops that stage alone, and with -e
    # on: a stage that is a shell function stops at its first failing command.
    set +e
    (
        set -eo pipefail
        export CRESCENT_STAGE_NOTE=$note
        "$@"
    )
    status=$?
    set -e
    took=$(stage_time $(($(date +%s%N) - started)))
    local counted
    counted=$(head -n 1 "$note")
    rm -f "$note"
    if [ "$status" -eq 0 ]; then
        stage_record "$name" passed "$took${counted:+; $counted}"
        echo "=== $name: passed in $took"
    elif [ "$status" -eq 77 ]; then
        stage_record "$name" skipped "${counted:-it skipped itself}"
        echo "=== $name: skipped: ${counted:-it skipped itself}"
    else
        stage_record "$name" failed "$took, exit status $status${counted:+; $counted}"
        echo "=== $name: FAILED (exit status $status) in $took"
    fi
}

stage_record() {
    stage_names+=("$1")
    stage_results+=("$2")
    stage_notes+=("$3")
}

# One line per stage, the whole run's time, and the count; non-zero when a stage failed.
stage_summary() {
    local i passed=0 failed=0 skipped=0
    echo
    echo "=== summary"
    for i in "${!stage_names[@]}"; do
        printf '%-22s %-8s %s\n' "${stage_names[$i]}" "${stage_results[$i]}" "${stage_notes[$i]}"
        case "${stage_results[$i]}" in
        passed) passed=$((passed + 1)) ;;
        failed) failed=$((failed + 1)) ;;
        skipped) skipped=$((skipped + 1)) ;;
        esac
    done
    echo "all stages in $(stage_time $(($(date +%s%N) - stage_started)))"
    echo "stages: $passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
}
