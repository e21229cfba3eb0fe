#!/usr/bin/env bash
# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer (preset
# asan-ubsan in build-asan/); any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build libgtest-dev \
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core ffmpeg libopencv-dev \
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base \
  gstreamer1.0-plugins-good gstreamer1.0-tools
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan
ctest --preset asan-ubsan -j"$(nproc)"
