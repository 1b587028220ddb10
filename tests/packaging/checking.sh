# shellcheck shell=bash
# What the packaging checks share, sourced by them: the tools they need, a scratch folder
# that goes at the end, and failures counted so that one run reports them all.

# Skips the check (status 77) when one of the tools it names is not installed.
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
    done
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Ends the check: its summary, given, when nothing failed; status 1 otherwise.
finish() {
    [ "$failures" -eq 0 ] && echo "$1"
    exit $((failures > 0))
}

# Lintian on the packages named, every remark at every level shown (pedantic ones too): an
# error or a warning fails, and so does lintian itself failing to run. It warns that it runs as
# root, which is the check's doing and not the package's.
lintian_check() {
    local remarks
    if ! remarks=$(lintian --fail-on error,warning -EvIL +pedantic "$@" 2>&1); then
        fail "lintian $*:"
        grep -v '^N: ' <<<"$remarks" | grep -v '^running with root privileges' || true
        return
    fi
    grep -E '^[IPX]: ' <<<"$remarks" || true
}
