#!/usr/bin/env bash
# The WebAssembly build and its page (docs/web.md).
#   scripts/web.sh         builds build-web/ (preset web): wrp.mjs, wrp_wasm.wasm, wrp.d.ts, the page and
#                          its sample video; serve the folder with any static server
#   scripts/web.sh test    also builds the native reference (preset release), installs the test's npm
#                          packages (npm ci) and runs web/tests/run.mjs: the kernels at every level and the
#                          module against the native library under Node, then the page in Debian's Chromium,
#                          headless; ends with "N passed, M failed"
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_WEB[@]}"
export NODE_PATH=/usr/share/nodejs  # acorn, for Emscripten's JavaScript optimiser
jobs=${WRP_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6

cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
[ "${1:-}" = test ] || exit 0

# The native library's output for the same settings: the reference program on
# the release build's camera library and vocabulary.
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target wrp_camera wrp_frontend >/dev/null
cc -O2 -std=c11 -Wall -Wextra -Werror web/tests/reference.c -Iinclude -Isrc/frontend -Iweb/src -Lbuild \
  -lwrp_camera build/src/frontend/libwrp_frontend.a -Wl,-rpath,"$PWD/build" -lstdc++ -lm -lpthread \
  -o build/web_reference
ffmpeg -v error -y -i samples/camera-16x9.jpg -f rawvideo -pix_fmt rgba build/web_sample.rgba

(cd web/tests && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
node web/tests/run.mjs build-web build/web_reference build/web_sample.rgba
