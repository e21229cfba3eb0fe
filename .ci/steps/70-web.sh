#!/usr/bin/env bash
# The WebAssembly build and its page in a real browser (docs/web.md):
# scripts/web.sh test builds build-web/ with Emscripten, runs the copy kernels
# at every level and the ES module against the native library under Node,
# then drives the page in Debian's Chromium, headless.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
scripts/web.sh test
echo "70-web: done in $(( $(date +%s) - start )) s"
