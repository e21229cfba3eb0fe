#!/usr/bin/env bash
# Builds the Debian packages into dist/ (cmake/wrpPackage.cmake says which):
# a Release build for /usr in build-package/, without the tests, packed by
# CPack. Install them with `apt install ./dist/*.deb` (as root, or with sudo).
#
# `scripts/package.sh --arch arm64` cross-builds the arm64 packages of the
# libraries, the development files and the tool (YUV only, as the linux-arm64
# preset builds it) with Debian's aarch64 toolchain, in build-package-arm64/,
# into dist/arm64/.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=native
if [ "${1:-}" = "--arch" ] && [ -n "${2:-}" ]; then
  arch=$2
elif [ $# -gt 0 ]; then
  echo "usage: scripts/package.sh [--arch arm64]" >&2
  exit 2
fi
source scripts/need-packages.sh
if [ "$arch" = native ]; then
  need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" libgstreamer1.0-dev \
    libgstreamer-plugins-base1.0-dev pybind11-dev python3-dev python3-numpy dpkg-dev file
  build=build-package
  dist=dist
  # Installed under /usr, the programs find the libraries without a run path.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_SKIP_INSTALL_RPATH=ON -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=ON -DWRP_BUILD_GSTREAMER=ON \
    -DWRP_BUILD_PYTHON=ON >/dev/null
elif [ "$arch" = arm64 ]; then
  need_packages cmake ninja-build g++-aarch64-linux-gnu libc6-arm64-cross dpkg-dev file
  build=build-package-arm64
  dist=dist/arm64
  # Debian's multiarch library folder, which CMake gives native builds only.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR=lib/aarch64-linux-gnu \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DWRP_DEB_ARCHITECTURE=arm64 \
    -DCMAKE_SKIP_INSTALL_RPATH=ON -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=ON -DWRP_TOOL_PICTURES=OFF \
    -DWRP_BUILD_GSTREAMER=OFF -DWRP_BUILD_PYTHON=OFF >/dev/null
else
  echo "scripts/package.sh: no packages for architecture $arch (arm64, or none for this machine's)" >&2
  exit 2
fi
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
mkdir -p "$dist"
rm -f "$dist"/*.deb
mv "$build"/*.deb "$dist"/
ls -1 "$dist"/*.deb
