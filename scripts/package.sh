#!/usr/bin/env bash
# Builds the Debian packages into dist/ (cmake/wrpPackage.cmake says which):
# a Release build for /usr in build-package/, without the tests, packed by
# CPack. Install them with `apt install ./dist/*.deb` (as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" libgstreamer1.0-dev \
  libgstreamer-plugins-base1.0-dev pybind11-dev python3-dev python3-numpy dpkg-dev file
build=build-package
# Installed under /usr, the programs find the libraries without a run path.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_RPATH=ON -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=ON -DWRP_BUILD_GSTREAMER=ON \
  -DWRP_BUILD_PYTHON=ON >/dev/null
cmake --build "$build"

# A file installed without a component would be in no package.
rm -rf "$build/unpackaged"
cmake --install "$build" --prefix "$build/unpackaged" --component Unspecified >/dev/null
if [ -n "$(find "$build/unpackaged" -type f 2>/dev/null)" ]; then
  echo "installed but in no package (give their install rules a COMPONENT of cmake/wrpPackage.cmake):" >&2
  find "$build/unpackaged" -type f >&2
  exit 1
fi

rm -f "$build"/*.deb
if ! (cd "$build" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
mkdir -p dist
rm -f dist/*.deb
mv "$build"/*.deb dist/
ls -1 dist/*.deb
