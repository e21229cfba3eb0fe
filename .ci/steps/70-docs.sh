#!/usr/bin/env bash
# The README's and docs' command blocks, run as written, twice in a row, on
# the build scripts/test.sh made (scripts/doc-blocks.py; the blocks that
# install into the system run only on a throwaway root:
# scripts/readme-order.sh --docs), and the README's gallery command.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_ALL[@]}"
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
scripts/gallery.sh
scripts/doc-blocks.py
echo "70-docs: done in $(( $(date +%s) - start )) s"
