#!/usr/bin/env bash
# Usage: source this file, then `need_packages pkg...` (Debian package names).
# Installs what is missing when running as root; otherwise says exactly what
# to install and fails.
#
# The packages of each part of the build, shared by the scripts and the CI
# legs (`need_packages "${WRP_PACKAGES_BUILD[@]}" ...`).
WRP_PACKAGES_BUILD=(cmake g++ ninja-build pkg-config libgtest-dev)
WRP_PACKAGES_TOOL=(libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev)
# gstreamer1.0-libav decodes the H.264 files of the docs' examples.
WRP_PACKAGES_GSTREAMER=(libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-tools gstreamer1.0-libav)
WRP_PACKAGES_PYTHON=(pybind11-dev python3-dev python3-numpy python3-pytest python3-opencv python3-distributed)
# The front ends' calibration-file parsers (src/frontend/calibration.cpp).
WRP_PACKAGES_CALIBRATION=(libyaml-cpp-dev nlohmann-json3-dev libtinyxml2-dev)
# What the suite compares against or runs under: every part's tests are built
# only where these are.
WRP_PACKAGES_TEST_PEERS=(ffmpeg libopencv-dev libopencv-contrib-dev valgrind)
# The WebAssembly build and its browser tests (scripts/web.sh); Node.js and npm
# are the machine's.
WRP_PACKAGES_WEB=(emscripten node-acorn chromium ffmpeg)
# Everything scripts/test.sh builds and tests.
WRP_PACKAGES_ALL=("${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" "${WRP_PACKAGES_GSTREAMER[@]}"
  "${WRP_PACKAGES_PYTHON[@]}" "${WRP_PACKAGES_CALIBRATION[@]}" "${WRP_PACKAGES_TEST_PEERS[@]}")

need_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "installing: ${missing[*]}" >&2
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
      apt-get update -qq >/dev/null
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
  else
    echo "missing packages: ${missing[*]}" >&2
    echo "install them as root (or with sudo): apt-get install ${missing[*]}" >&2
    return 1
  fi
}
