#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release), runs them on one thread
# (pin them with taskset for figures), times FFmpeg's v360 beside them and
# prints one table of ratios (bench/bench_table.py); the camera library's (and its antialiasing's),
# the lens geometry's and the circle detector's benchmarks go to their own
# reports in build-bench/.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=maps/);
# WRP_V360_FRAMES and WRP_V360_REPEATS set the frames (default 150, 0 leaves
# v360 out) and the runs (default 5, the best counts) of the v360 timing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build libbenchmark-dev libopencv-imgproc-dev libopencv-calib3d-dev \
  ffmpeg python3
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRP_BUILD_BENCHMARKS=ON \
  -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=OFF >/dev/null
others=(wrp_bench_camera wrp_bench_lens wrp_bench_detect wrp_bench_layouts wrp_bench_antialias)
cmake --build build-bench --target wrp_bench "${others[@]}" >&2
rm -f build-bench/bench.json  # a filter that matches nothing writes none
build-bench/bench/wrp_bench --benchmark_out=build-bench/bench.json --benchmark_out_format=json "$@" \
  > build-bench/bench.txt 2>&1
/usr/bin/python3 bench/bench_table.py build-bench/bench.json --v360-frames "${WRP_V360_FRAMES:-150}" \
  --v360-repeats "${WRP_V360_REPEATS:-5}"
for other in "${others[@]}"; do
  build-bench/bench/"$other" "$@" > build-bench/"$other".txt 2>&1
  echo "$other: build-bench/$other.txt"
done
