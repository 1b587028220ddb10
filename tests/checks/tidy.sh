#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy over the program's and the tools' sources (and the
# headers of ours they include), as the build in BUILD_FOLDER compiles them: its
# compile_commands.json, which a configured build has before anything is compiled. Fails on
# any finding. The tests are left out: each pulls in all of GoogleTest, which would double
# the check's time.
#   tests/checks/tidy.sh BUILD_FOLDER [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/checks/tidy.sh BUILD_FOLDER [JOBS]}
[ -f "$build/compile_commands.json" ] || {
    echo "tidy: $build/compile_commands.json is missing; configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
    exit 2
}
ours="^$PWD/(src|tools)/"
run-clang-tidy -p "$build" -j "${2:-$(nproc)}" -quiet "$ours" >"$build/tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" |
        grep -v '^clang-tidy-14 \|warnings\? .*generated\.$\|^Suppressed \|^Use -header-filter' >&2 || true
    echo "tidy: the findings above are in $build/tidy.log" >&2
    exit 1
}
files=$(grep -cE "\"file\": \"${ours#^}" "$build/compile_commands.json")
echo "tidy: no finding in the $files files of src/ and tools/ that the build compiles"
