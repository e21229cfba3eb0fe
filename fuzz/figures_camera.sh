#!/usr/bin/env bash
# Runs the camera library's fuzzer for the figures of docs/reliability.md and
# prints them as a markdown block, with the commit, the machine and the
# commands:
#   fuzz/figures_camera.sh [executions]     (default 10000000)
# WRP_FUZZ_JOBS sets the number of fuzzing processes (default 2, as in CI).
# Steps: one process for 60 s from the seeds (executions per second of one
# worker), then the long run with -fork from the seeds and a replay of its
# corpus (libFuzzer's cov and ft). Everything goes to build-fuzz/figures-camera/;
# a finding stops the script with its input in build-fuzz/figures-camera/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
executions=${1:-10000000}
jobs=${WRP_FUZZ_JOBS:-2}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
out=build-fuzz/figures-camera
rm -rf "$out"
mkdir -p "$out/single" "$out/corpus" "$out/artifacts"
fuzzer=build-fuzz/fuzz/fuzz_camera
common=(-timeout=25 -artifact_prefix="$out/artifacts/")

found() {
  tail -n 60 "$1" >&2
  echo "figures: the fuzzer found a fault; the input is in $out/artifacts/" >&2
  exit 1
}

single_cmd="$fuzzer -max_total_time=60 -print_final_stats=1 ${common[*]} $out/single fuzz/corpus_camera"
echo "figures: one worker, 60 s" >&2
$single_cmd 2>"$out/single.log" || found "$out/single.log"
single_rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/single.log")
single_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/single.log")

fork_cmd="$fuzzer -fork=$jobs -runs=$executions ${common[*]} $out/corpus fuzz/corpus_camera"
echo "figures: $jobs workers, $executions executions" >&2
start=$(date +%s)
$fork_cmd 2>"$out/fork.log" || found "$out/fork.log"
seconds=$(($(date +%s) - start))
last=$(grep -E '^#[0-9]+: cov:' "$out/fork.log" | tail -n 1)
[ -n "$last" ] || found "$out/fork.log"
total=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
failures=$(sed -E 's/.*oom\/timeout\/crash: ([0-9]+\/[0-9]+\/[0-9]+).*/\1/' <<<"$last")
[ "$failures" = "0/0/0" ] && [ -z "$(ls -A "$out/artifacts")" ] || found "$out/fork.log"

$fuzzer -runs=0 "$out/corpus" 2>"$out/replay.log" || found "$out/replay.log"
inited=$(grep -E '^#[0-9]+[[:space:]]+INITED' "$out/replay.log" | tail -n 1)
cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$inited")
ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$inited")
units=$(find "$out/corpus" -type f | wc -l)
kib=$(($(find "$out/corpus" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}') / 1024))

commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- src include fuzz || commit="$commit with uncommitted changes"
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
load=$(cut -d ' ' -f 1 /proc/loadavg)

cat <<REPORT
Commit $commit, $(date -u '+%Y-%m-%d %H:%M UTC'); $cpu, $(nproc) cores, \
$jobs fuzzing processes, load average $load at the end; from \`fuzz/figures_camera.sh $executions\`.

| Figure | Value |
|---|---|
| Executions per second, one worker (60 s from the seeds) | $single_rate ($single_runs executions) |
| Executions, $jobs workers | $total in $seconds s ($((total / seconds / jobs)) per second per worker) |
| Findings | none (oom/timeout/crash $failures) |
| Corpus after the run | $units inputs, $kib KiB |
| libFuzzer coverage, replaying that corpus | cov $cov, ft $ft |

\`\`\`sh
$single_cmd
$fork_cmd
$fuzzer -runs=0 $out/corpus
\`\`\`
REPORT
