#!/usr/bin/env bash
# Builds the tool (Release, build/) and runs `wrp gallery` on the bundled
# samples: every mode on the orthographic fisheye, camera views of the
# equidistant one and a flat view through each of the four lenses, as
# pictures in out/gallery/ and two labelled contact sheets. Extra arguments
# go to `wrp gallery` (e.g. --center 540,540).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
# build/ is shared with scripts/test.sh (the same configuration), which adds
# the parts whose packages it installs: the GStreamer plugin, the module.
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}"
cmake --preset release >/dev/null
cmake --build build --target wrp_cli
lenses=()
for lens in equidistant equisolid orthographic stereographic; do
  lenses+=("$lens=samples/fisheye-$lens.jpg")
done
build/tools/wrp gallery samples/fisheye-orthographic.jpg out/gallery "${lenses[@]}" "$@" >/dev/null
echo "contact sheets: $(pwd)/out/gallery/contact-sheet.png $(pwd)/out/gallery/views-sheet.png"
