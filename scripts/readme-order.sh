#!/usr/bin/env bash
# The README's quick start as a new user runs it: as root in a fresh Debian 12
# root (debootstrap, nothing installed), scripts/gallery.sh and then
# scripts/test.sh (`--test-first`: the other order), on the committed tree.
# The suite's closing lines must show as many passing tests as a full build.
# `--docs` then runs every command block of the README and docs/ there,
# twice, those that install into the system too (scripts/doc-blocks.py).
# Needs about 3 GB and, on 6 cores, about 10 minutes (not a CI leg: CI runs
# tests/configure/probe_again.cmake, the same configure order in seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages debootstrap
order="scripts/gallery.sh && scripts/test.sh"
for option in "$@"; do
  case $option in
    --test-first) order="scripts/test.sh && scripts/gallery.sh" ;;
    --docs) docs=1 ;;
    *) echo "usage: scripts/readme-order.sh [--test-first] [--docs]" >&2; exit 2 ;;
  esac
done
source scripts/debian-root.sh
make_debian_root "$PWD/build-fresh-root"
mkdir -p "$debian_root/src/wrp"
git archive HEAD | tar -x -C "$debian_root/src/wrp"
echo "-- in a fresh root: $order"
log=build-fresh-root.log
in_root sh -c "cd /src/wrp && $order" >"$log" 2>&1 || true
grep -E "tests passed|contact sheets|installing" "$log" || true
grep -q "100% tests passed" "$log"
if [ -n "${docs:-}" ]; then
  echo "-- in the same root: scripts/doc-blocks.py --install"
  in_root sh -c "cd /src/wrp && scripts/doc-blocks.py --install" >>"$log" 2>&1 || { tail -60 "$log"; exit 1; }
  grep "^doc-blocks:" "$log"
fi
