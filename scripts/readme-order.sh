#!/usr/bin/env bash
# The README's quick start as a new user runs it: as root in a fresh Debian 12
# root (debootstrap, nothing installed), scripts/gallery.sh and then
# scripts/test.sh (`--test-first`: the other order), on the committed tree.
# The suite's closing lines must show as many passing tests as a full build.
# Needs about 3 GB and, on 6 cores, about 10 minutes (not a CI leg: CI runs
# tests/configure/probe_again.cmake, the same configure order in seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages debootstrap
order="scripts/gallery.sh && scripts/test.sh"
[ "${1:-}" != --test-first ] || order="scripts/test.sh && scripts/gallery.sh"
source scripts/debian-root.sh
make_debian_root "$PWD/build-fresh-root"
mkdir -p "$debian_root/src/wrp"
git archive HEAD | tar -x -C "$debian_root/src/wrp"
echo "-- in a fresh root: $order"
in_root sh -c "cd /src/wrp && $order" 2>&1 | tee build-fresh-root.log | grep -E "tests passed|contact sheets|installing" || true
grep -q "100% tests passed" build-fresh-root.log
