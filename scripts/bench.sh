#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release), runs them on one thread
# (pin them with taskset for figures), times FFmpeg's v360 beside them and
# prints one table of ratios (bench/bench_table.py); the camera library's
# benchmarks go to build-bench/bench-camera.txt. Extra arguments go to
# Google Benchmark (e.g. --benchmark_filter=maps/); WRP_V360_FRAMES sets the
# frames of the v360 timing (0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build libbenchmark-dev libopencv-imgproc-dev libopencv-calib3d-dev \
  ffmpeg python3
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRP_BUILD_BENCHMARKS=ON \
  -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=OFF >/dev/null
cmake --build build-bench --target wrp_bench wrp_bench_camera >&2
build-bench/bench/wrp_bench --benchmark_out=build-bench/bench.json --benchmark_out_format=json "$@" \
  > build-bench/bench.txt 2>&1
/usr/bin/python3 bench/bench_table.py build-bench/bench.json --v360-frames "${WRP_V360_FRAMES:-50}"
# The camera library's benchmarks, in their own report.
if [ -x build-bench/bench/wrp_bench_camera ]; then
  build-bench/bench/wrp_bench_camera "$@" > build-bench/bench-camera.txt 2>&1
  echo "camera library: build-bench/bench-camera.txt"
fi
