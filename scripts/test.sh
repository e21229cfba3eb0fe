#!/usr/bin/env bash
# Builds the library, the tool and the tests in build/ and runs the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build pkg-config libgtest-dev \
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core ffmpeg libopencv-dev \
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base \
  gstreamer1.0-plugins-good gstreamer1.0-tools valgrind \
  pybind11-dev python3-dev python3-numpy python3-pytest python3-opencv
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)"
