#!/usr/bin/env bash
# The 64-bit Windows DLL and the wrp tool: cross-built with mingw-w64 (preset
# windows-x64 in build-windows/), their import tables (and the DLL's exports)
# checked with objdump, and the unit suite and the tool's end-to-end tests run
# under Wine through CTest. The tool is built YUV-only there (no mingw builds
# of libpng, libjpeg and FreeType), so its PNG, JPEG and gallery tests are not
# built, and neither are its SIGINT/SIGTERM tests (POSIX only); the YUV-only
# refusals are tested instead (tests/cli/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
build=build-windows

# The toolchain, Wine and a fresh Wine prefix (about 700 MB) need about 2 GB.
need_mb=2048
free_mb=$(df -Pm . | awk 'NR == 2 {print $4}')
if [ "$free_mb" -lt "$need_mb" ]; then
  echo "40-windows: SKIPPED: only ${free_mb} MB of disk free here, this leg needs about ${need_mb} MB"
  exit 0
fi

source scripts/need-packages.sh
need_packages cmake ninja-build googletest gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
  wine wine64 g++ libgtest-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j2
# The tool carries its C++ runtime too: besides wrp.dll and wrp_camera.dll only system DLLs
# (the DLL's own tables are checked by the test exports.dll_tables).
cmake -DLIB="$build/tools/wrp.exe" -DOBJDUMP=x86_64-w64-mingw32-objdump \
  -DALLOWED_IMPORTS='kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+|wrp|wrp_camera' -P tests/check_exports.cmake
cmake --install "$build" --prefix "$build/stage" >/dev/null
for f in bin/wrp.dll bin/wrp.exe lib/libwrp.dll.a lib/wrp.def include/wrp.h \
         bin/wrp_camera.dll lib/libwrp_camera.dll.a lib/wrp_camera.def include/wrp_camera.h; do
  [ -f "$build/stage/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done

# A fresh prefix, no debug chatter, no Mono or Gecko installers. The server
# is started persistent and before ctest, with its output elsewhere: Wine's
# background processes would otherwise hold ctest's pipes open and hang it.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$PWD/$build/wineprefix"
rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"  # wineserver needs the folder
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

# A test that fails is run once more before the leg fails: a tool test reading
# its frame from a pipe has failed once in many runs under Wine and passed at
# once when run again. A fault of the code fails both runs, and every test also
# runs natively, with no second run.
ctest --preset windows-x64 -j2 --timeout 120 --repeat until-pass:2

# The installed .def gives a working import library, as `lib /def:wrp.def`
# does for MSVC: a C program linked through it loads wrp.dll and runs.
def_dir=$build/def-import
mkdir -p "$def_dir"
x86_64-w64-mingw32-dlltool -d "$build/stage/lib/wrp.def" -l "$def_dir/wrp.lib"
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Werror -I"$build/stage/include" \
  tests/consumer/consumer.c "$def_dir/wrp.lib" -o "$def_dir/consumer.exe"
cp "$build/stage/bin/wrp.dll" "$def_dir/"
cmake -DEXE="$def_dir/consumer.exe" -DEMULATOR=wine -P tests/consumer/run_dll_consumer.cmake
# The same for the camera library's .def and DLL.
x86_64-w64-mingw32-dlltool -d "$build/stage/lib/wrp_camera.def" -l "$def_dir/wrp_camera.lib"
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Werror -I"$build/stage/include" \
  tests/camera/consumer/consumer.c "$def_dir/wrp_camera.lib" -o "$def_dir/camera_consumer.exe"
cp "$build/stage/bin/wrp_camera.dll" "$def_dir/"
cmake -DEXE="$def_dir/camera_consumer.exe" -DEMULATOR=wine -P tests/camera/consumer/run_dll_consumer.cmake
# The maps depend on the C library's sin, cos, atan, asin and sqrt: the
# Windows build must give the same maps as the native one.
cmake --preset release >/dev/null
cmake --build --preset release --target wrp_map_digest -j2
build/tests/wrp_map_digest > "$build/maps-native.txt"
wine "$build/tests/wrp_map_digest.exe" | tr -d '\r' > "$build/maps-windows.txt"
if ! diff "$build/maps-native.txt" "$build/maps-windows.txt"; then
  echo "the Windows build gives other maps than the native build (lines above)" >&2
  exit 1
fi
echo "maps identical natively and under Wine: $(grep -c 'status 0 ' "$build/maps-native.txt") initialisations"
# The camera DLL's frames of every pixel format, nearest and bilinear: the
# same bytes natively and under Wine.
cmake --build --preset release --target wrp_camera_frame_digest -j2
build/tests/camera/wrp_camera_frame_digest > "$build/frames-native.txt"
wine "$build/tests/camera/wrp_camera_frame_digest.exe" | tr -d '\r' > "$build/frames-windows.txt"
if ! diff "$build/frames-native.txt" "$build/frames-windows.txt"; then
  echo "the Windows camera DLL gives other frames than the native build (lines above)" >&2
  exit 1
fi
echo "frames identical natively and under Wine: $(grep -c 'status 0 ' "$build/frames-native.txt") corrections"
echo "40-windows: done in $(( $(date +%s) - start )) s"
