#!/usr/bin/env bash
# Fails when a C++ file of ours is not as clang-format, with the root .clang-format, would
# leave it, and names each place. To format the tree:
#   tests/checks/format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
mapfile -d '' files < <(
    find src tools tests bench -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
clang-format "${mode[@]}" "${files[@]}" || {
    echo "format check: the files above are not formatted; tests/checks/format.sh --fix formats them" >&2
    exit 1
}
[ "${1:-}" = --fix ] || echo "format: all ${#files[@]} C++ files are as clang-format leaves them"
