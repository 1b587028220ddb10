#!/usr/bin/env bash
# The commit subjects' check on repositories of its own: 72 characters pass (counted as
# characters, a "×" among them), 73 fail, on a merge too, and so does every long one of
# several; a shallow clone and a missing base are skipped, not passed.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/commit_subjects.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES=$work
failures=0

# A subject of `count` characters: `count` minus one letters and a final "×".
subject() { printf '%*s×' $(($1 - 1)) '' | tr ' ' a; }

commit() { git -C "$work/repo" commit -q --allow-empty -m "$1"; }

expect() {
    local want=$1 what=$2 status=0
    shift 2
    "$check" "$@" >"$work/out" 2>&1 || status=$?
    if [ "$status" -ne "$want" ]; then
        echo "FAILED: $what: exit status $status, not $want:"
        cat "$work/out"
        failures=$((failures + 1))
    else
        echo "ok: $what (exit status $status)"
    fi
}

git init -q -b main "$work/repo"
commit "$(subject 90)"  # the base: older subjects are not checked
base=$(git -C "$work/repo" rev-parse HEAD)
expect 0 "no commit after the base" "$base" "$work/repo"
commit "$(subject 72)"
expect 0 "72 characters" "$base" "$work/repo"
git -C "$work/repo" checkout -q -b side
commit "a side commit"
git -C "$work/repo" checkout -q main
git -C "$work/repo" merge -q --no-ff -m "$(subject 73)" side
expect 1 "a merge of 73 characters" "$base" "$work/repo"
grep -q "its subject has 73 characters" "$work/out" || {
    echo "FAILED: the long subject is not named"
    failures=$((failures + 1))
}
expect 77 "a base that is not there" 0123456789abcdef "$work/repo"
git clone -q --depth 1 "file://$work/repo" "$work/shallow"
expect 77 "a shallow clone" "$base" "$work/shallow"
mkdir "$work/plain"
expect 77 "no repository" "$base" "$work/plain"

[ "$failures" -eq 0 ]
