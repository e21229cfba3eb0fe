#!/usr/bin/env bash
# Builds the library, the tool and the tests in build/ and runs the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build pkg-config libgtest-dev \
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core ffmpeg libopencv-dev
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j"$(nproc)"
