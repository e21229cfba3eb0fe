#!/usr/bin/env bash
# Builds the library, the tool and the tests in build/ and runs the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_ALL[@]}"
# The plugin and the module are built wherever their packages are, probed at
# every configure: a build/ made by scripts/gallery.sh gains them here.
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)"
