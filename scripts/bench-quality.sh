#!/usr/bin/env bash
# Quality of the corrections against a truth made without a fisheye: an
# equirectangular scene is projected to a fisheye frame (v360, rendered at
# twice or four times the size and averaged down), each corrected view is
# scored against the same view projected straight from the scene at four
# times the size and averaged down (luma PSNR and SSIM, FFmpeg's filters).
# wrp's kernels, each without and with antialiasing, beside v360's, for a
# magnifying view (samples/room-equirect.jpg, 1024^2 fisheye -> 1280x720, 60
# degrees wide) and a shrinking one (a synthetic scene of gratings finer than
# the view's pixels, 4096^2 -> 640x360, 100 degrees wide). Then the
# shrinking job's times on one thread: wrp's copies (bench_antialias, Google
# Benchmark) beside v360 interp=line (CPU time per frame, less a null
# filter's). Not a test: run it by hand (scripts/bench-quality.sh); with
# --crops DIR it also writes the docs' crops (4x zoom, the truth beside) there.
# Pin it for figures: taskset -c N scripts/bench-quality.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" ffmpeg libbenchmark-dev
crops=""
if [[ "${1:-}" == "--crops" ]]; then crops=$(realpath "$2"); mkdir -p "$crops"; fi

cmake --preset release >/dev/null
cmake --build --preset release --target wrp_cli >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRP_BUILD_BENCHMARKS=ON -DWRP_BUILD_TESTS=OFF \
  -DWRP_BUILD_TOOLS=OFF >/dev/null
cmake --build build-bench --target wrp_bench_antialias >/dev/null
wrp=build/tools/wrp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -nostdin -loglevel error -y)

# The shrinking job's scene, 8192 x 4096 (22.8 pixels a degree, the 4096^2
# fisheye's own): two crossed gratings of 3 to 6 pixels whose phases wander,
# a diagonal one of 9, and rings that slowly tighten.
"${ff[@]}" -f lavfi -i "color=gray:s=8192x4096,format=gray" -frames:v 1 -vf \
  "geq=lum='128+50*sin(X*1.3+4*sin(Y*0.013))*sin(Y*1.1+3*sin(X*0.011))+35*sin(X*0.5+Y*0.45)+30*sin(0.00002*((X-4096)*(X-4096)+(Y-2048)*(Y-2048)))'" \
  "$work/gratings.png"

# A flat view's vertical field for square pixels.
vfov() { awk -v h="$1" -v w="$2" -v H="$3" 'BEGIN { pi = atan2(0, -1); printf "%.6f", 2 * atan2(sin(h * pi / 360) / cos(h * pi / 360) * H / w, 1) * 180 / pi }'; }

# fisheye SCENE SIZE SUPER: the equidistant 180-degree fisheye of the scene,
# the circle inscribed in the square frame (the tool's default lens).
fisheye() {
  local n=$(($2 * $3))
  "${ff[@]}" -i "$1" -vf "v360=input=e:output=fisheye:h_fov=180:v_fov=180:w=$n:h=$n:interp=lanczos,format=gray,scale=$2:$2:flags=area" \
    "$work/fish$2.png"
}
# truth SCENE W H HFOV SUPER: the flat view straight from the scene.
truth() {
  local w=$(($2 * $5)) h=$(($3 * $5))
  "${ff[@]}" -i "$1" -vf "v360=input=e:output=flat:h_fov=$4:v_fov=$(vfov "$4" "$2" "$3"):w=$w:h=$h:interp=lanczos,format=gray,scale=$2:$3:flags=area" \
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
# crop NAME X Y PICTURES...: a 48 x 32 crop of each picture at 4x (pixels kept
# square), side by side, the truth first.
crop() {
  local name=$1 x=$2 y=$3 inputs=() chain="" i=0
  shift 3
  for picture in "$work/truth.png" "$@"; do
    inputs+=(-i "$picture")
    chain+="[$i:v]format=gray,crop=48:32:$x:$y,scale=192:128:flags=neighbor[c$i];"
    i=$((i + 1))
  done
  for ((j = 0; j < i; j++)); do chain+="[c$j]"; done
  "${ff[@]}" "${inputs[@]}" -filter_complex "${chain}hstack=inputs=$i" -frames:v 1 "$crops/$name.png"
}

job() {  # SCENE SIZE SUPER W H HFOV NAME
  fisheye "$1" "$2" "$3"
  truth "$1" "$4" "$5" "$6" 4
  echo "fisheye $2^2 -> flat $4x$5, $6 degrees wide ($(basename "$1"))"
  for k in nearest bilinear bicubic lanczos3; do
    for a in off on; do
      "$wrp" correct "$work/fish$2.png" "$work/wrp-$k-$a.png" --view flat --fov "$6" --out-size "$4x$5" \
        --interp $k --antialias $a -q
      printf "  wrp  %-10s antialias %-3s %s\n" "$k" "$a" "$(score "$work/wrp-$k-$a.png")"
    done
  done
  for k in near line cubic lanczos spline16 lagrange9; do
    "${ff[@]}" -i "$work/fish$2.png" -vf "v360=input=fisheye:ih_fov=180:iv_fov=180:output=flat:h_fov=$6:v_fov=$(vfov "$6" "$4" "$5"):w=$4:h=$5:interp=$k" \
      "$work/v360-$k.png"
    printf "  v360 %-24s %s\n" "$k" "$(score "$work/v360-$k.png")"
  done
  if [[ -n "$crops" && "$7" == shrinking ]]; then
    crop shrinking-centre 296 164 "$work/wrp-bilinear-off.png" "$work/wrp-bilinear-on.png" "$work/v360-line.png"
    crop shrinking-corner 8 8 "$work/wrp-bilinear-off.png" "$work/wrp-bilinear-on.png" "$work/v360-line.png"
  elif [[ -n "$crops" ]]; then
    crop magnifying 560 404 "$work/wrp-lanczos3-on.png" "$work/v360-spline16.png"
  fi
}

echo "luma PSNR and SSIM against the supersampled truth; $(date -u +%Y-%m-%d)"
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores online; $(uptime)"
job samples/room-equirect.jpg 1024 4 1280 720 60 magnifying
job "$work/gratings.png" 4096 2 640 360 100 shrinking

# The shrinking job's time on one thread: wrp's copies, then v360 interp=line
# (CPU seconds of 121 frames less 1, less the same of a null filter, best of 3).
echo "shrinking job, one thread (4096^2 grey fisheye -> 640x360):"
build-bench/bench/wrp_bench_antialias --benchmark_filter='AntialiasShrink/format:10/' --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_median/ { printf "  wrp %-45s %8.3f ms\n", $1, $2 }'
cpu() {  # FRAMES FILTER: user + system seconds of ffmpeg on one thread
  /usr/bin/time -f "%U %S" ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc2=size=4096x4096:rate=25,format=gray" \
    -frames:v "$1" -vf "$2" -threads 1 -filter_threads 1 -f null - 2>&1 | awk '{ print $1 + $2 }'
}
line="v360=input=fisheye:ih_fov=180:iv_fov=180:output=flat:h_fov=100:v_fov=$(vfov 100 640 360):w=640:h=360:interp=line"
best() { local b=1e9 t; for _ in 1 2 3; do t=$(cpu "$1" "$2"); b=$(awk -v a="$b" -v t="$t" 'BEGIN { print (t < a ? t : a) }'); done; echo "$b"; }
v360=$(awk -v a="$(best 121 "$line")" -v b="$(best 1 "$line")" -v c="$(best 121 null)" -v d="$(best 1 null)" \
  'BEGIN { printf "%.3f", 1000 * ((a - b) - (c - d)) / 120 }')
echo "  v360 interp=line (CPU per frame, less null)             $v360 ms"
