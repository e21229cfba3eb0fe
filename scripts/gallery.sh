#!/usr/bin/env bash
# Builds the tool (Release, build/) and runs `wrp gallery` on the bundled
# fisheye sample: every mode as a picture in out/gallery/, and one labelled
# contact sheet. Extra arguments go to `wrp gallery` (e.g. --zoom 80).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
# build/ is shared with scripts/test.sh, whose configuration includes the tests.
need_packages cmake g++ ninja-build pkg-config libgtest-dev \
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRP_BUILD_TOOLS=ON >/dev/null
cmake --build build --target wrp_cli
build/tools/wrp gallery samples/fisheye-orthographic.jpg out/gallery "$@" >/dev/null
echo "contact sheet: $(pwd)/out/gallery/contact-sheet.png"
