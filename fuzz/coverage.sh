#!/usr/bin/env bash
# Line and region coverage of the library's sources by a fuzz corpus:
# fuzz/coverage.sh [corpus dir...] (default: fuzz/corpus and
# build-fuzz/corpus-new). Builds build-fuzz-cov/ (preset coverage: clang's
# source-based coverage) and runs every input once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages cmake ninja-build clang libclang-rt-dev llvm
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(fuzz/corpus build-fuzz/corpus-new)
cmake --preset coverage >/dev/null
cmake --build --preset coverage
existing=()
for d in "${dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
rm -f build-fuzz-cov/fuzz.profraw
LLVM_PROFILE_FILE=build-fuzz-cov/fuzz.profraw build-fuzz-cov/fuzz/fuzz_correction -runs=0 "${existing[@]}" 2>/dev/null
llvm-profdata merge -sparse build-fuzz-cov/fuzz.profraw -o build-fuzz-cov/fuzz.profdata
llvm-cov report build-fuzz-cov/fuzz/fuzz_correction -instr-profile=build-fuzz-cov/fuzz.profdata src/
