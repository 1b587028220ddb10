#!/usr/bin/env bash
# Lints the page's scripts and the scripts that serve, measure and test it with eslint, pinned
# in tests/web/package.json (npm ci there first). Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/web/node_modules/.bin/eslint --max-warnings 0 --config tests/web/eslint.config.mjs \
    src/backends/web/page/*.js tools/web/*.mjs tests/web/*.mjs bench/*.mjs
