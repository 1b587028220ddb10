#!/usr/bin/env bash
# Keeps the README's promise honest: makes a minimal Debian 12 (bookworm) root with debootstrap
# from this machine's own apt sources, clones the project into it, and runs the README's test
# command there as a new user would (as root, with no standard input). Its last lines and its
# exit status are the test command's.
#
#   tests/fresh-debian.sh [REF | DIR]
#
# REF is a commit of this folder's repository (HEAD by default); DIR is another repository,
# taken at its HEAD. Needs root, debootstrap, git and util-linux; a run downloads about 600 MB.
#
# The roots live in $CRESCENT_FRESH_DEBIAN (default /var/cache/crescent-fresh-debian), as
# tests/fresh_root.sh says; this run's is root/ there.
set -euo pipefail

usage() { echo "usage: tests/fresh-debian.sh [REF | DIR]" >&2; }
[ $# -le 1 ] || {
    usage
    exit 2
}
case "${1:-}" in -h | --help)
    usage
    exit 0
    ;;
esac
script=$(readlink -f "$0")
. "$(dirname "$script")/fresh_root.sh"
fresh_root_namespace "$script" "$@"

if [ -d "${1:-}" ]; then
    source_repository=$(git -C "$1" rev-parse --show-toplevel)
    ref=HEAD
else
    source_repository=$(git -C "$(dirname "$script")" rev-parse --show-toplevel)
    ref=${1:-HEAD}
fi
commit=$(git -C "$source_repository" rev-parse --verify --quiet "$ref^{commit}") ||
    die "$ref is not a commit of $source_repository"
if [ -n "$(git -C "$source_repository" status --porcelain --untracked-files=no)" ]; then
    echo "fresh-debian: note: changes not committed in $source_repository are not part of the run" >&2
fi

fresh_root_begin
fresh_root_make root
git init --quiet --initial-branch=main "$root/root/crescent"
git -C "$root/root/crescent" fetch --quiet "$source_repository" "$commit"
git -C "$root/root/crescent" checkout --quiet --detach "$commit"

echo "fresh-debian: bash .ci/run in a plain Debian 12, at $(git -C "$source_repository" log -1 --format='%h %s' "$commit")"
in_fresh_root /bin/bash -c 'cd ~/crescent && exec bash .ci/run'
