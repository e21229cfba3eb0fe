#!/usr/bin/env bash
# Regenerates the bundled sample frames from the scene in room.pov, a
# storeroom seen from a camera on its ceiling (README.md here gives the
# geometry of every file):
#
#   room-equirect.jpg         the whole sphere around the camera, 4096x2048
#   fisheye-orthographic.jpg  1080x1080, orthographic fisheye looking down, 180 degrees
#   fisheye-equidistant.jpg   the same, equidistant
#   fisheye-equisolid.jpg     the same, equisolid
#   fisheye-stereographic.jpg the same, stereographic
#   camera-16x9.jpg           1920x1080, the equidistant circle (diameter 1080)
#                             centred in a 16:9 frame
#
# POV-Ray renders the equirectangular picture (spherical camera, 4096x2048,
# antialiased); ffmpeg's v360 filter projects it into each fisheye at twice
# the size, and an area filter halves that, so the circle's rim and the
# straight edges of the room are antialiased too. Outside the circle is black.
# The circle is centred in the frame (pixel centres at 0.5, 1.5, ...: the
# centre is at 540,540 from the top-left corner) with a radius of 540 pixels.
#
# Reproducible: the scene has no radiosity, jitter or random textures, and
# the render runs as eight single-threaded strips whatever the machine (see
# below), so with POV-Ray 3.7.0.10 and ffmpeg 5.1 (Debian 12) every file
# comes out bit for bit as committed, on any number of cores. Another version
# of either may round some pixels differently (POV-Ray's antialiasing,
# ffmpeg's filters and JPEG encoder): other bytes, the same geometry.
#
# Needs povray and ffmpeg (Debian: apt-get install povray ffmpeg). Takes
# about 45 s on 15 cores, 100 s on 2.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
for tool in povray ffmpeg; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "make-sample.sh needs ${missing[*]}: apt-get install ${missing[*]}" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# POV-Ray may only write below its working directory, so it renders there,
# in eight horizontal strips, one single-threaded process each: a threaded
# render can come out one level different in a few pixels from run to run
# (its threads share caches), a single thread always renders alike.
width=4096 height=2048 strips=8
cp "$here/room.pov" "$work/"
pids=()
for ((strip = 0; strip < strips; strip++)); do
    first=$((strip * height / strips + 1)) last=$(((strip + 1) * height / strips))
    (cd "$work" && exec povray +Iroom.pov +Ostrip$strip.png +FN8 +W$width +H$height \
        +SR$first +ER$last +A0.1 +AM2 +R3 -J +WT1 -D -V >strip$strip.log 2>&1) &
    pids+=($!)
done
for ((strip = 0; strip < strips; strip++)); do
    wait "${pids[strip]}" || { cat "$work/strip$strip.log" >&2; exit 1; }
done
# Each strip is a full-size picture, black outside its own rows.
inputs=() crops="" stack=""
for ((strip = 0; strip < strips; strip++)); do
    inputs+=(-i "$work/strip$strip.png")
    crops+="[$strip]crop=$width:$((height / strips)):0:$((strip * height / strips))[s$strip];"
    stack+="[s$strip]"
done
ffmpeg -hide_banner -loglevel error -y "${inputs[@]}" \
    -filter_complex "${crops}${stack}vstack=inputs=$strips" "$work/room.png"

# JPEG quality 2 for the fisheyes, 3 for the large equirectangular picture,
# which keeps each file under 400 kB.
jpeg=(-frames:v 1 -flags +bitexact -fflags +bitexact)
ffmpeg -hide_banner -loglevel error -y -i "$work/room.png" \
    -vf format=yuvj420p "${jpeg[@]}" -q:v 3 "$here/room-equirect.jpg"

# fisheye NAME PROJECTION [PAD]: the camera looking straight down (pitch -90,
# north at the top of the frame), 180 degrees across a 1080-pixel circle,
# optionally padded with black to a wider frame. Outside an equidistant,
# equisolid or stereographic circle v360 goes on past 90 degrees into the ceiling, so the
# corners are blacked out (at twice the size, every pixel whose centre lies
# outside the circle) before the halving.
fisheye() {
    local name="$1" projection="$2" pad="${3:-1080:1080}"
    local inside='lte(hypot(X-1079.5,Y-1079.5),1080)'
    ffmpeg -hide_banner -loglevel error -y -i "$work/room.png" -vf "\
format=gbrp,v360=input=e:output=$projection:w=2160:h=2160:pitch=-90:h_fov=180:v_fov=180,\
geq=r='r(X,Y)*$inside':g='g(X,Y)*$inside':b='b(X,Y)*$inside',\
scale=1080:1080:flags=area,pad=$pad:(ow-iw)/2:(oh-ih)/2:black,format=yuvj420p" \
        "${jpeg[@]}" -q:v 2 "$here/$name"
}
fisheye fisheye-orthographic.jpg og
fisheye fisheye-equidistant.jpg fisheye
fisheye fisheye-equisolid.jpg equisolid
fisheye fisheye-stereographic.jpg sg
fisheye camera-16x9.jpg fisheye 1920:1080

echo "wrote samples/: room-equirect.jpg fisheye-orthographic.jpg fisheye-equidistant.jpg fisheye-equisolid.jpg fisheye-stereographic.jpg camera-16x9.jpg"
