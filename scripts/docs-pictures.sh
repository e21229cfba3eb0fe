#!/usr/bin/env bash
# Makes the pictures of docs/ from the bundled samples (README.md shows them):
#
#   contact-sheet.jpg     the gallery's sheet of the eighteen modes, downscaled
#   views-sheet.jpg       its sheet of camera views, downscaled
#   v360-beside-wrp.jpg   the same flat views of the equidistant sample by this
#                         library and by FFmpeg's v360 filter, at two aims
#   16x9-mode-vs-flat.jpg the 16:9 camera frame through a perspective mode
#                         beside the camera library's flat view at the same aim
#
# Runs scripts/gallery.sh first (which builds the tool). Needs ffmpeg with
# the drawtext filter (Debian's has it) and DejaVu Sans.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages ffmpeg fonts-dejavu-core
scripts/gallery.sh >/dev/null
wrp=build/tools/wrp
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
ff=(ffmpeg -hide_banner -loglevel error -y)
jpeg=(-frames:v 1 -flags +bitexact -q:v 4)

# label TEXT: a filter that puts TEXT in a 34-pixel band above the picture.
label() {
    local text="${1//:/\\:}"
    echo "pad=iw:ih+34:0:34:color=0x1c1c1e,drawtext=fontfile=$font:text='${text//,/\\,}':x=10:y=9:fontsize=17:fontcolor=0xf0f0f0"
}

# The sheets, at a size a README shows (each under 300 kB).
for sheet in contact-sheet views-sheet; do
    "${ff[@]}" -i "out/gallery/$sheet.png" -vf scale=880:-1:flags=area "${jpeg[@]}" -q:v 7 "docs/$sheet.jpg"
done

# This library beside v360: flat views 90 degrees wide, square pixels,
# bilinear both, on the equidistant fisheye (v360 reads its input as the
# circle inscribed in the frame, as the tool's default lens does).
fisheye=samples/fisheye-equidistant.jpg
rows=()
for aim in "0 55 0" "40 30 20"; do
    read -r yaw pitch roll <<<"$aim"
    angles="--yaw $yaw --pitch $pitch --roll $roll"
    # shellcheck disable=SC2086
    "$wrp" correct "$fisheye" "$work/wrp.png" --view flat --lens equidistant $angles --fov 90 -o 640x480 \
        --interp bilinear -q
    "${ff[@]}" -i "$fisheye" -vf "v360=input=fisheye:ih_fov=180:iv_fov=180:output=flat:h_fov=90:v_fov=73.7398:\
w=640:h=480:yaw=$yaw:pitch=$pitch:roll=$roll:interp=linear" "$work/v360.png"
    row="$work/row-$yaw.png"
    "${ff[@]}" -i "$work/wrp.png" -i "$work/v360.png" -filter_complex "\
[0]$(label "wrp: --view flat $angles --fov 90")[a];\
[1]$(label "v360: output=flat:yaw=$yaw:pitch=$pitch:roll=$roll:h_fov=90")[b];\
[a][b]hstack" "$row"
    rows+=(-i "$row")
done
"${ff[@]}" "${rows[@]}" -filter_complex "vstack,scale=1120:-1:flags=area" "${jpeg[@]}" "docs/v360-beside-wrp.jpg"

# A 16:9 frame whose circle is round: the perspective modes take the image
# circle for the ellipse inscribed in the output, so mode 15 (which wants
# the source's own size) sees a circle 1920 pixels wide; the flat view of
# the camera library takes the lens as it is. Mode 15 at --tilt -50 shows,
# down its centre column, the north rays 88 to 34 degrees from the lens axis
# (its maps: `wrp maps` rows 12 and 335 of column 960, on the equidistant
# circle of radius 540) and its corners leave the circle; the flat view
# shows the same rows, centred 61 degrees up, 54 degrees high with square
# pixels (84.3 wide at 16:9).
frame=samples/camera-16x9.jpg
"$wrp" correct "$frame" "$work/mode.png" --mode view-angle --tilt -50 -q
"$wrp" correct "$frame" "$work/flat.png" --view flat --pitch 61 --fov 84.3 -o 1920x1080 --interp bilinear -q
"${ff[@]}" -i "$work/mode.png" -i "$work/flat.png" -filter_complex "\
[0]scale=640:-1:flags=area,$(label "wrp correct --mode view-angle --tilt -50")[a];\
[1]scale=640:-1:flags=area,$(label "wrp correct --view flat --pitch 61 --fov 84.3 (the same rows)")[b];\
[a][b]hstack" "${jpeg[@]}" "docs/16x9-mode-vs-flat.jpg"

ls -l docs/*.jpg
