#!/usr/bin/env bash
# Quality of the corrections against a truth made without a fisheye: the
# equirectangular scene samples/room-equirect.jpg is projected to a fisheye
# frame (v360, rendered at twice or four times the size and averaged down),
# each corrected view is scored against the same view projected straight from
# the scene, supersampled the same way (luma PSNR and SSIM, FFmpeg's filters).
# wrp's kernels beside v360's, for a magnifying view (1024^2 fisheye ->
# 1280x720, 60 degrees wide) and a shrinking one (4096^2 -> 640x360, 100
# degrees wide). Not a test: run it by hand (scripts/bench-quality.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" ffmpeg

cmake --preset release >/dev/null
cmake --build --preset release --target wrp_cli >/dev/null
wrp=build/tools/wrp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -nostdin -loglevel error -y)
scene=samples/room-equirect.jpg

# A flat view's vertical field for square pixels.
vfov() { awk -v h="$1" -v w="$2" -v H="$3" 'BEGIN { pi = atan2(0, -1); printf "%.6f", 2 * atan2(sin(h * pi / 360) / cos(h * pi / 360) * H / w, 1) * 180 / pi }'; }

# fisheye SIZE SUPER: the equidistant 180-degree fisheye of the scene, the
# circle inscribed in the square frame (the tool's default lens).
fisheye() {
  local n=$(($1 * $2))
  "${ff[@]}" -i "$scene" -vf "v360=input=e:output=fisheye:h_fov=180:v_fov=180:w=$n:h=$n:interp=lanczos,format=gray,scale=$1:$1:flags=area" \
    "$work/fish$1.png"
}
# truth W H HFOV SUPER: the flat view straight from the scene.
truth() {
  local w=$(($1 * $4)) h=$(($2 * $4))
  "${ff[@]}" -i "$scene" -vf "v360=input=e:output=flat:h_fov=$3:v_fov=$(vfov "$3" "$1" "$2"):w=$w:h=$h:interp=lanczos,format=gray,scale=$1:$2:flags=area" \
    "$work/truth.png"
}
score() {  # PSNR and SSIM of $1 against the truth
  local psnr ssim
  psnr=$(ffmpeg -nostdin -hide_banner -i "$1" -i "$work/truth.png" -lavfi "[0:v]format=gray[a];[1:v]format=gray[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR y:\([0-9.inf]*\).*/\1/p')
  ssim=$(ffmpeg -nostdin -hide_banner -i "$1" -i "$work/truth.png" -lavfi "[0:v]format=gray[a];[1:v]format=gray[b];[a][b]ssim" -f null - 2>&1 |
    sed -n 's/.*SSIM Y:\([0-9.]*\).*/\1/p')
  printf "%8s dB  %s" "$psnr" "$ssim"
}

job() {  # SIZE SUPER W H HFOV
  fisheye "$1" "$2"
  truth "$3" "$4" "$5" 4
  echo "fisheye $1^2 -> flat $3x$4, $5 degrees wide"
  for k in nearest bilinear bicubic lanczos3; do
    "$wrp" correct "$work/fish$1.png" "$work/wrp-$k.png" --view flat --fov "$5" --out-size "$3x$4" --interp $k -q
    printf "  wrp  %-10s %s\n" "$k" "$(score "$work/wrp-$k.png")"
  done
  for k in near line cubic lanczos spline16 lagrange9; do
    "${ff[@]}" -i "$work/fish$1.png" -vf "v360=input=fisheye:ih_fov=180:iv_fov=180:output=flat:h_fov=$5:v_fov=$(vfov "$5" "$3" "$4"):w=$3:h=$4:interp=$k" \
      "$work/v360-$k.png"
    printf "  v360 %-10s %s\n" "$k" "$(score "$work/v360-$k.png")"
  done
}

echo "luma PSNR and SSIM against the supersampled truth; $(date -u +%Y-%m-%d)"
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores online"
job 1024 4 1280 720 60
job 4096 2 640 360 100
