#!/usr/bin/env bash
# Line and region coverage of the library's sources by a fuzz corpus:
# fuzz/coverage.sh [corpus dir...] (default: fuzz/corpus and
# build-fuzz/corpus-new). Builds build-fuzz-cov/ with clang's source-based
# coverage and runs every input once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake ninja-build clang libclang-rt-dev llvm
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(fuzz/corpus build-fuzz/corpus-new)
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B build-fuzz-cov -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DWRP_BUILD_FUZZERS=ON -DWRP_BUILD_TESTS=OFF -DWRP_BUILD_TOOLS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-fuzz-cov --target fuzz_correction
existing=()
for d in "${dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
LLVM_PROFILE_FILE=build-fuzz-cov/fuzz.profraw build-fuzz-cov/fuzz/fuzz_correction -runs=0 "${existing[@]}" 2>/dev/null
llvm-profdata merge -sparse build-fuzz-cov/fuzz.profraw -o build-fuzz-cov/fuzz.profdata
llvm-cov report build-fuzz-cov/fuzz/fuzz_correction -instr-profile=build-fuzz-cov/fuzz.profdata src/
