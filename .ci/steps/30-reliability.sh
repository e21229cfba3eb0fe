#!/usr/bin/env bash
# Reliability: frame corrections on several threads under ThreadSanitizer,
# leak checks under valgrind memcheck, and a bounded fuzz run under
# AddressSanitizer + UndefinedBehaviorSanitizer of both libraries' targets.
# Any report fails the run. WRP_FUZZ_SECONDS sets the fuzzing time of the
# two targets together (default 60: 30 s each, both at once on two cores).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build libgtest-dev clang libclang-rt-dev valgrind
fuzz_seconds=${WRP_FUZZ_SECONDS:-60}

echo "-- ThreadSanitizer: several threads through one handle, separate handles at once"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target wrp_tests wrp_camera_tests
TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 build-tsan/tests/wrp_tests --gtest_filter='Concurrency.*'
TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 build-tsan/tests/camera/wrp_camera_tests \
  --gtest_filter='CameraBands.TwoThreads*'

echo "-- valgrind memcheck: create/destroy cycles, every creation failure path, refusals (both libraries)"
cmake --preset release >/dev/null
cmake --build --preset release --target wrp_tests wrp_heap_tests wrp_camera_tests
memcheck=(valgrind --tool=memcheck -q --error-exitcode=1 --leak-check=full
          --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible)
"${memcheck[@]}" build/tests/wrp_tests --gtest_filter='Leaks.*:Handle.*:Refusals.*:Concurrency.*'
"${memcheck[@]}" build/tests/heap/wrp_heap_tests
"${memcheck[@]}" build/tests/camera/wrp_camera_tests \
  --gtest_filter='CameraRefusals.*:CameraBands.*:CameraRecords.*'

echo "-- libFuzzer: each target's seeds, then ${fuzz_seconds} s of fuzzing shared between the two targets"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
rm -rf build-fuzz/corpus-new build-fuzz/corpus-camera-new build-fuzz/artifacts
mkdir -p build-fuzz/corpus-new build-fuzz/corpus-camera-new build-fuzz/artifacts
# New inputs go to build-fuzz/corpus-*new; fuzz/corpus* is only read. Any
# finding (crash, leak, timeout, out-of-memory) ends the run with a non-zero
# status and leaves its input in build-fuzz/artifacts/. The wrp library's
# target gets half the time, the camera library's the other half; each is
# one process, so both run at once.
run_fuzzer() {  # target, seconds, new inputs, seeds
  build-fuzz/fuzz/"$1" -max_total_time="$2" -timeout=25 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ "$3" "$4" 2>"build-fuzz/$1.log"
}
report() {  # target, its status
  local log=build-fuzz/$1.log
  if [ "$2" -ne 0 ]; then
    tail -n 80 "$log"
    echo "$1 found a fault; the input is in build-fuzz/artifacts/" >&2
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|^Done ' "$log"
  echo "$1: no findings"
}
run_fuzzer fuzz_correction $(( fuzz_seconds / 2 )) build-fuzz/corpus-new fuzz/corpus &
correction=$!
run_fuzzer fuzz_camera $(( fuzz_seconds - fuzz_seconds / 2 )) build-fuzz/corpus-camera-new fuzz/corpus_camera &
camera=$!
status=0
wait "$correction" || status=$?
report fuzz_correction "$status" || found=1
status=0
wait "$camera" || status=$?
report fuzz_camera "$status" || found=1
[ -z "${found:-}" ]
