#!/usr/bin/env bash
# Reliability: frame corrections on several threads under ThreadSanitizer,
# leak checks under valgrind memcheck, and a bounded fuzz run under
# AddressSanitizer + UndefinedBehaviorSanitizer. Any report fails the run.
# WRP_FUZZ_SECONDS sets the length of the fuzz run (default 60).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake g++ ninja-build libgtest-dev clang libclang-rt-dev valgrind
fuzz_seconds=${WRP_FUZZ_SECONDS:-60}

echo "-- ThreadSanitizer: several threads through one handle, separate handles at once"
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWRP_BUILD_TOOLS=OFF \
  -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target wrp_tests wrp_camera_tests
TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 build-tsan/tests/wrp_tests --gtest_filter='Concurrency.*'
TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 build-tsan/tests/camera/wrp_camera_tests \
  --gtest_filter='CameraBands.TwoThreads*'

echo "-- valgrind memcheck: create/destroy cycles, every creation failure path, refusals"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target wrp_tests wrp_heap_tests
memcheck=(valgrind --tool=memcheck -q --error-exitcode=1 --leak-check=full
          --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible)
"${memcheck[@]}" build/tests/wrp_tests --gtest_filter='Leaks.*:Handle.*:Refusals.*:Concurrency.*'
"${memcheck[@]}" build/tests/heap/wrp_heap_tests

echo "-- libFuzzer: ${fuzz_seconds} s from fuzz/corpus"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DWRP_BUILD_FUZZERS=ON -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_correction
mkdir -p build-fuzz/corpus-new build-fuzz/artifacts
log=build-fuzz/fuzz.log
# New inputs go to build-fuzz/corpus-new; fuzz/corpus is only read.
if ! build-fuzz/fuzz/fuzz_correction -max_total_time="$fuzz_seconds" -timeout=25 -print_final_stats=1 \
     -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus-new fuzz/corpus 2>"$log"; then
  tail -n 80 "$log"
  echo "fuzzing found a fault; the input is in build-fuzz/artifacts/" >&2
  exit 1
fi
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|^Done ' "$log"
echo "fuzz: no findings"
