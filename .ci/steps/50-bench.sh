#!/usr/bin/env bash
# Keeps the benchmarks building and running: one short pass of each and of
# the v360 timing, with no timing asserted (the figures are for people, see
# the README).
set -euo pipefail
cd "$(dirname "$0")/../.."
WRP_V360_FRAMES=2 WRP_V360_REPEATS=1 scripts/bench.sh --benchmark_min_time=0.01 >/dev/null
echo "benchmarks: built and ran"
