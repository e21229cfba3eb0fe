#!/usr/bin/env bash
# 64-bit ARM Linux: both libraries, the tool (YUV only: no arm64 builds of
# libpng, libjpeg and FreeType here) and the libraries' suites cross-built with
# Debian's aarch64 toolchain (preset linux-arm64 in build-arm64/), the suites
# run under qemu-aarch64 through CTest (every test forcing each level runs C
# and NEON), then the same bytes required of both builds at their own levels
# (NEON there, the best x86-64 level here): the digests of the maps of every
# mode and format, of corrected frames of both libraries (every mode, and
# every lens, view kind and format of the camera library, nearest and
# bilinear), and the tool's output for a mode, a nearest view and a bilinear
# view. The tool's end-to-end tests are not built here (WRP_BUILD_TOOL_TESTS
# OFF): its code has no architecture-specific part, they take as long under
# qemu as all the libraries' suites together, and they run natively, under
# the sanitizers and under Wine; on arm64 the tool is held to the native
# tool's bytes instead. docs/arm64.md says more.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
build=build-arm64
jobs=$(( $(nproc) < 2 ? 1 : 2 ))

source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" googletest g++-aarch64-linux-gnu libc6-arm64-cross qemu-user ffmpeg
# The programs qemu-aarch64 starts find the target's loader and libraries here.
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu

cmake --preset linux-arm64 -DWRP_BUILD_TOOL_TESTS=OFF >/dev/null
cmake --build --preset linux-arm64 -j"$jobs"
aarch64-linux-gnu-readelf -h "$build/libwrp.so" | grep -q AArch64 || { echo "45-arm64: libwrp.so is not an aarch64 library" >&2; exit 1; }
echo "45-arm64: built in $(( $(date +%s) - start )) s"
# Two tests per core (a test under qemu spends part of its time starting).
ctest --preset linux-arm64 -j"$(( 2 * jobs ))" --timeout 300
echo "45-arm64: suites passed at $(( $(date +%s) - start )) s"

# The native programs (scripts/test.sh built build/ before this leg).
cmake --preset release >/dev/null
cmake --build --preset release --target wrp_map_digest wrp_frame_digest wrp_cli -j"$jobs"

same_output() {  # what, native file, arm64 file
  if ! cmp -s "$2" "$3"; then
    echo "45-arm64: $1 differ between x86-64 and arm64:" >&2
    diff "$2" "$3" | head -20 >&2 || cmp "$2" "$3" >&2 || true
    exit 1
  fi
}
out=$build/compare
rm -rf "$out" && mkdir -p "$out"
build/tests/wrp_map_digest > "$out/maps-x86-64.txt" &
build/tests/wrp_frame_digest > "$out/frames-x86-64.txt" &
qemu-aarch64 "$build/tests/wrp_map_digest" > "$out/maps-arm64.txt" &
qemu-aarch64 "$build/tests/wrp_frame_digest" > "$out/frames-arm64.txt"
wait
same_output "map digests" "$out/maps-x86-64.txt" "$out/maps-arm64.txt"
same_output "frame digests" "$out/frames-x86-64.txt" "$out/frames-arm64.txt"
echo "45-arm64: maps identical ($(grep -c 'status 0 ' "$out/maps-x86-64.txt") initialisations), frames" \
  "identical ($(grep -c 'status 0 ' "$out/frames-x86-64.txt") corrections)"

# The tool: one frame of the bundled 16:9 camera picture, corrected by both.
ffmpeg -loglevel error -y -i samples/camera-16x9.jpg -pix_fmt yuv420p -f yuv4mpegpipe "$out/frame.y4m"
lens="--center 960,540 --radius 540 --lens-fov 180"
corrections=(
  "mode|--mode panorama $lens --out-size 1024x256"
  "nearest view|--view flat $lens --mount ceiling --pitch -35 --fov 100 --out-size 640x360"
  "bilinear view|--view equirect $lens --mount ceiling --fov 360,80 --elevation -40 --out-size 960x216 --interp bilinear"
)
for entry in "${corrections[@]}"; do
  what=${entry%%|*}
  options=${entry#*|}
  name=${what// /-}
  # shellcheck disable=SC2086  # the options are words
  build/tools/wrp correct "$out/frame.y4m" "$out/$name-x86-64.y4m" $options -q
  # shellcheck disable=SC2086
  qemu-aarch64 "$build/tools/wrp" correct "$out/frame.y4m" "$out/$name-arm64.y4m" $options -q
  same_output "the tool's outputs ($what)" "$out/$name-x86-64.y4m" "$out/$name-arm64.y4m"
done
echo "45-arm64: the tool's bytes identical for a mode, a nearest view and a bilinear view"
echo "45-arm64: done in $(( $(date +%s) - start )) s"
