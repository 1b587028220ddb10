#!/usr/bin/env bash
# Fails when a commit after BASE (531ba3b, from which on the rule holds) has a subject longer
# than 72 characters, merges too, and names each one. With no history to read (git missing,
# not a repository, a shallow clone or one without BASE) it says so and exits 77: skipped.
#   tests/checks/commit_subjects.sh [BASE [REPOSITORY]]
set -euo pipefail
base=${1:-531ba3b}
repository=${2:-$(dirname "$0")/../..}
limit=72
# Characters, not bytes: a subject may hold a "×".
export LC_ALL=C.UTF-8

skip() {
    echo "commit subjects: not checked: $1"
    [ -z "${CRESCENT_STAGE_NOTE:-}" ] || echo "$1" >"$CRESCENT_STAGE_NOTE"
    exit 77
}
command -v git >/dev/null || skip "git is not installed"
problem=$(git -C "$repository" rev-parse --git-dir 2>&1 >/dev/null) ||
    skip "git reads no repository here (${problem%%$'\n'*})"
[ "$(git -C "$repository" rev-parse --is-shallow-repository)" = false ] || skip "a shallow clone"
git -C "$repository" cat-file -e "$base^{commit}" 2>/dev/null || skip "$base is not in this clone"

checked=0
long=0
while IFS= read -r line; do
    subject=${line#* }
    checked=$((checked + 1))
    if [ ${#subject} -gt $limit ]; then
        echo "commit ${line%% *}: its subject has ${#subject} characters, more than $limit: $subject"
        long=$((long + 1))
    fi
done < <(git -C "$repository" log --format='%h %s' "$base..HEAD")
[ -z "${CRESCENT_STAGE_NOTE:-}" ] || echo "$checked commits after $base" >"$CRESCENT_STAGE_NOTE"
if [ "$long" -gt 0 ]; then
    echo "commit subjects: $long of the $checked commits after $base have subjects over $limit characters" >&2
    exit 1
fi
echo "commit subjects: $checked commits after $base, none over $limit characters"
