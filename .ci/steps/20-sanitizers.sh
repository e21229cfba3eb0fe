#!/usr/bin/env bash
# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer (preset
# asan-ubsan in build-asan/); any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" "${WRP_PACKAGES_GSTREAMER[@]}" \
  "${WRP_PACKAGES_CALIBRATION[@]}" ffmpeg libopencv-dev libopencv-contrib-dev
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan
ctest --preset asan-ubsan -j"$(nproc)"
