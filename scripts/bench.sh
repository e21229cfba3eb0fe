#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release) and runs them: map building
# per mode and frame correction per format, then frame correction against
# OpenCV's remap. Extra arguments go to Google Benchmark
# (e.g. --benchmark_filter=BuildMaps).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build libbenchmark-dev libopencv-imgproc-dev libopencv-calib3d-dev
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRP_BUILD_BENCHMARKS=ON \
  -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=OFF >/dev/null
cmake --build build-bench --target wrp_bench wrp_bench_opencv wrp_bench_lens
build-bench/bench/wrp_bench "$@"
build-bench/bench/wrp_bench_opencv "$@"
build-bench/bench/wrp_bench_lens "$@"
