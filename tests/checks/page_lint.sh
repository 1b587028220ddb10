#!/usr/bin/env bash
# Lints every script in the tree with eslint, pinned in tests/web/package.json (npm ci there
# first): the page's scripts, the emscripten library the show calls the page through, the site's
# assembler, and the scripts that serve, measure and test the page. The config gives each its
# kind of script and globals. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -d '' scripts < <(
    find src tools tests bench -name node_modules -prune -o \( -name '*.js' -o -name '*.mjs' -o -name '*.cjs' \) -print0)
tests/web/node_modules/.bin/eslint --max-warnings 0 --config tests/web/eslint.config.mjs "${scripts[@]}"
echo "page lint: all ${#scripts[@]} scripts pass eslint"
