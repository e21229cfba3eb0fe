#!/usr/bin/env bash
# The packages as a user gets them. scripts/package.sh builds the Debian
# packages; a fresh Debian 12 root made by debootstrap (minbase, nothing kept
# between runs) installs them with apt, which must pull every dependency, and
# then, with no variable set, the tool, the element, the Python package and a
# C program built through pkg-config all run and report the project's
# version. Then pip: the package built and installed into a venv, and a wheel.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
source scripts/need-packages.sh
# scripts/package.sh's packages too: the host's apt stays idle while debootstrap runs.
need_packages debootstrap python3-venv python3-pip python3-setuptools python3-wheel python3-build \
  "${WRP_PACKAGES_BUILD[@]}" "${WRP_PACKAGES_TOOL[@]}" libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev \
  pybind11-dev python3-dev python3-numpy dpkg-dev file
version=$(sed -n 's/^project(wrp VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

echo "-- a fresh Debian 12 root (debootstrap, minbase), made while the packages build"
source scripts/debian-root.sh
root=$PWD/build-package/root
mkdir -p build-package
begin_debian_root "$root"
scripts/package.sh
end_debian_root
mkdir -p "$root/tmp/wrp"
cp dist/*.deb samples/fisheye-orthographic.jpg "$root/tmp/wrp/"
in_root apt-get update -qq
echo "-- apt install ./*.deb (and gst-inspect-1.0, a C compiler, pkg-config for the checks)"
in_root sh -c 'cd /tmp/wrp && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  ./*.deb gstreamer1.0-tools gcc libc6-dev pkg-config' >/dev/null

echo "-- installed: tool, element, Python package, C library through pkg-config (no variable set)"
expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "$1: expected '$2', got '$3'" >&2
    exit 1
  fi
}
expect "wrp --version" "wrp $version" "$(in_root wrp --version)"
in_root wrp correct /tmp/wrp/fisheye-orthographic.jpg /tmp/wrp/panorama.png --mode panorama --quiet
inspect=$(in_root gst-inspect-1.0 wrpcorrect)
for line in "Version +$version" "License +MIT/X11" \
            "Filename +(/usr)?/lib/x86_64-linux-gnu/gstreamer-1.0/libgstwrp.so"; do
  if ! grep -Eq "^ +$line\$" <<<"$inspect"; then
    echo "gst-inspect-1.0 wrpcorrect shows no '$line':" >&2
    echo "$inspect" >&2
    exit 1
  fi
done
expect "the Python package" "$version (4608,)" "$(in_root python3 -c \
  'import numpy, wrp; print(wrp.__version__, wrp.Corrector((64, 48), mode=15)(numpy.zeros(64 * 72, numpy.uint8)).shape)')"
cat >"$root/tmp/wrp/version.c" <<'C'
#include <stdio.h>
#include <wrp_camera.h>
int main(void) {
    WRPCHandle *handle = NULL;
    if (WRPC_Create(64, 48, &handle) != WRPC_OK) return 1;
    WRPC_Destroy(handle);
    printf("%s\n", WRPC_VersionString());
    return 0;
}
C
in_root sh -c 'cd /tmp/wrp && cc -std=c99 -Wall -Werror version.c $(pkg-config --cflags --libs wrp_camera) -o version'
expect "a C program on libwrp_camera" "$version" "$(in_root /tmp/wrp/version)"
expect "pkg-config --modversion wrp wrp_camera" "$version $version" \
  "$(in_root pkg-config --modversion wrp wrp_camera | tr '\n' ' ' | sed 's/ $//')"

echo "-- pip: install into a venv (--system-site-packages, numpy from Debian), and a wheel"
venv=$PWD/build/pip/venv
rm -rf "$venv" dist/wrp-*.whl
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install -q --no-build-isolation --no-index . >/dev/null
expect "the pip-installed package" "$version $venv" "$(cd /tmp && env -u LD_LIBRARY_PATH -u PYTHONPATH \
  "$venv/bin/python" -c 'import os, sys, wrp; wrp.Corrector((64, 48), mode=15); print(wrp.__version__, sys.prefix)')"
/usr/bin/python3 -m build --no-isolation --wheel >/dev/null
wheel=$(ls dist/wrp-"$version"-*.whl)
/usr/bin/python3 - "$wheel" <<'PY'
import sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
need = {"wrp/__init__.py", "wrp/_wrp.pyi", "wrp/py.typed", "wrp/libwrp_camera.so.0"}
missing = need - names
assert not missing and any(n.startswith("wrp/_wrp.") and n.endswith(".so") for n in names), (missing, names)
PY
echo "60-packages: $(ls dist/*.deb | wc -l) packages and $(basename "$wheel") work; done in $(( $(date +%s) - start )) s"
