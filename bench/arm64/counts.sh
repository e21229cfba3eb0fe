#!/usr/bin/env bash
# Instructions per output pixel of the arm64 build (build-arm64/, preset
# linux-arm64) under qemu-aarch64, NEON beside the C forms, for a flat view's
# map build and its nearest and bilinear corrections (level_workload.cpp).
# qemu counts the guest instructions it runs (insn_count.c); these are counts,
# not times, which need arm64 hardware.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-arm64}
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu
plugin=$build/insn_count.so
gcc -O2 -shared -fPIC -o "$plugin" bench/arm64/insn_count.c
cmake --build "$build" --target wrp_level_workload >/dev/null
count() {  # workload level repeats
  qemu-aarch64 -plugin "$plugin" "$build/bench/arm64/wrp_level_workload" "$@" 2>&1 >/dev/null |
    awk '/^instructions/ {print $2}'
}
pixels=$((640 * 360))
printf '%-9s %12s %12s %8s\n' workload "C/pixel" "NEON/pixel" "C/NEON"
for workload in maps nearest bilinear; do
  per_pixel=()
  for level in c neon; do
    few=$(count "$workload" "$level" 1)
    many=$(count "$workload" "$level" 5)
    per_pixel+=("$(awk -v a="$few" -v b="$many" -v p="$pixels" 'BEGIN {printf "%.1f", (b - a) / (4 * p)}')")
  done
  printf '%-9s %12s %12s %8s\n' "$workload" "${per_pixel[0]}" "${per_pixel[1]}" \
    "$(awk -v c="${per_pixel[0]}" -v n="${per_pixel[1]}" 'BEGIN {printf "%.2f", c / n}')"
done
