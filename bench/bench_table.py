#!/usr/bin/python3
"""Prints the benchmark run as one table of ratios, with the goals.

Reads Google Benchmark's JSON output (names "<what>/<peer>", see
bench/bench_setup.h) and times FFmpeg's v360 filter (fisheye to flat,
nearest neighbour, one thread) per frame by the frame-count difference:
the CPU time of N frames minus that of 1 frame, less the same for a null
filter, over N - 1. CPU times throughout (the benchmarks report theirs),
so that a busy machine inflates neither side.

Several reports (runs of separate processes) give each ratio as the median
of the processes' ratios, with their range: a process's frames and maps
land in memory once, and on a shared or virtual machine where they land
moves a whole run's times (and the ratios between orders of the copy).
"""
import argparse
import json
import platform
import resource
import statistics
import subprocess
import sys
import time

SIZES = {"1080p": "1920x1080", "4K": "3840x2160"}


def children_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def ffmpeg_cpu_seconds(size, frames, video_filter):
    w, h = SIZES[size].split("x")
    command = ["ffmpeg", "-v", "error", "-nostdin", "-filter_threads", "1", "-f", "lavfi",
               "-i", f"testsrc2=size={w}x{h}:rate=25,format=yuv420p", "-frames:v", str(frames),
               "-vf", video_filter.format(w=w, h=h), "-threads", "1", "-f", "null", "-"]
    before = children_cpu_seconds()
    subprocess.run(command, check=True)
    return children_cpu_seconds() - before


def v360_ms_per_frame(size, frames, repeats):
    """Milliseconds of CPU per frame of v360 alone (best of `repeats`)."""
    v360 = "v360=input=fisheye:output=flat:interp=near:w={w}:h={h}"
    best = {}
    for name, vf in (("v360", v360), ("null", "null")):
        for count in (1, frames):
            best[name, count] = min(ffmpeg_cpu_seconds(size, count, vf) for _ in range(repeats))
    spent = (best["v360", frames] - best["v360", 1]) - (best["null", frames] - best["null", 1])
    return 1000.0 * spent / (frames - 1)


def load(path):
    """The context, the times by name and the failures; empty when the
    filter matched none of these benchmarks (no report is written then)."""
    try:
        with open(path) as f:
            report = json.load(f)
    except (OSError, ValueError):
        return {}, {}, []
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times, medians, failed = {}, {}, []
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            failed.append(f'{b["name"]}: {b.get("error_message", "failed")}')
            continue
        ms = b["cpu_time"] * scale[b["time_unit"]]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[b["run_name"]] = ms
        else:
            times.setdefault(b.get("run_name", b["name"]), ms)
    times.update(medians)  # with --benchmark_repetitions, the median of the runs
    return report["context"], times, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("report", nargs="+", help="Google Benchmark JSON; several: one per process")
    parser.add_argument("--v360-frames", type=int, default=50)
    parser.add_argument("--v360-repeats", type=int, default=5)
    args = parser.parse_args()
    loaded = [load(path) for path in args.report]
    context = next((c for c, _, _ in loaded if c), {})
    runs = [times for _, times, _ in loaded if times]
    failed = [f for _, _, fs in loaded for f in fs]
    if not runs and not failed:
        print("no benchmark of the table ran (filter)")
        return 0
    if args.v360_frames > 1 and any(name.startswith("copy/I420/") for run in runs for name in run):
        for size in SIZES:
            v360 = v360_ms_per_frame(size, args.v360_frames, args.v360_repeats)
            for run in runs:
                run[f"copy/I420/{size}/view/v360"] = v360
    # Each time: the median over the processes that ran it.
    t = {name: statistics.median(run[name] for run in runs if name in run) for run in runs for name in run}

    rows = []
    unmet = []

    def row(what, wrp, peer_label, peer, goal=None, ratio_of_floor=False):
        if wrp not in t or peer not in t:
            return
        a, b = t[wrp], t[peer]
        # The ratio within each process, then their median.
        ratios = [run[wrp] / run[peer] if ratio_of_floor else run[peer] / run[wrp]
                  for run in runs if wrp in run and peer in run]
        ratio = statistics.median(ratios)
        spread = f" ({min(ratios):.2f}-{max(ratios):.2f})" if len(ratios) > 1 else ""
        text = (f"{ratio:.2f}× the floor" if ratio_of_floor else f"{ratio:.2f}× faster") + spread
        mark = ""
        if goal is not None:
            ok = ratio <= goal if ratio_of_floor else ratio >= goal
            mark = ("≤ " if ratio_of_floor else "≥ ") + f"{goal}× " + ("met" if ok else "NOT MET")
            if not ok:
                unmet.append(what + " vs " + peer_label)
        rows.append((what, f"{a:.3g} ms", peer_label, f"{b:.3g} ms", text, mark))

    def absolute(what, wrp, limit, peer_label=None, peer=None):
        if wrp not in t:
            return
        a = t[wrp]
        ok = a <= limit
        if not ok:
            unmet.append(what)
        peer_text = f"{t[peer]:.3g} ms" if peer in t else ""
        ratio = f"{t[peer] / a:.2f}× faster" if peer in t else ""
        rows.append((what, f"{a:.3g} ms ({1000.0 / a:.0f}/s)", peer_label or "", peer_text, ratio,
                     f"≤ {limit} ms " + ("met" if ok else "NOT MET")))

    for fmt in ("I420", "NV12"):
        for size in ("1080p", "4K"):
            base = f"copy/{fmt}/{size}/view"
            what = f"copy {fmt} {size}, view (mode 15)"
            at1080 = size == "1080p"
            row(what, base + "/wrp", "straightforward loop", base + "/plain")
            row(what, base + "/wrp", "cv::remap nearest 16SC2", base + "/opencv", 3.0 if at1080 else None)
            row(what, base + "/wrp", "memory floor", base + "/floor",
                3.5 if at1080 and fmt == "I420" else None, ratio_of_floor=True)
            row(what, base + "/wrp", "FFmpeg v360 near", base + "/v360", 1.4 if fmt == "I420" else None)
    # No plan of the copy may be slower than the plain loop unrolled to
    # eight samples, in any configuration the benchmark covers.
    for name in sorted(n for n in t if n.startswith("copy/") and n.endswith("/unrolled")):
        base = name[: -len("/unrolled")]
        row(base.replace("/", " ", 1), base + "/wrp", "unrolled 8-sample loop", name, 1.0)
    for size in ("4K", "8K"):
        base = f"copy/I420/{size}/panorama"
        what = f"copy I420 {size}, panorama (mode 0)"
        row(what, base + "/wrp", "straightforward loop", base + "/plain")
        row(what, base + "/wrp", "memory floor", base + "/floor", ratio_of_floor=True)
        row(what, base + "/wrp", "cv::remap nearest 16SC2", base + "/opencv")

    limits = {0: 4, 2: 4, 3: 4, 5: 4, 6: 4, 9: 40}
    for size in ("1080p", "4K"):
        for mode in range(18):
            base = f"maps/{size}/mode{mode}"
            limit = limits.get(mode, 6) if size == "1080p" else (25 if mode >= 12 else None)
            what = f"maps {size}, mode {mode}"
            if limit is None:
                row(what, base + "/wrp", "per-pixel generator", base + "/naive")
                continue
            absolute(what, base + "/wrp", limit, "per-pixel generator", base + "/naive")
            if mode == 9:
                row(what, base + "/wrp", "cv::fisheye::initUndistortRectifyMap",
                    f"maps/{size}/fisheye/opencv", 1.0)

    cpu = platform.processor() or "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    cpu = context.get("cpu_model", cpu)
    caches = ", ".join(f"{k[len('cache_'):].upper()} {context[k]}" for k in ("cache_l1d", "cache_l2", "cache_l3")
                       if k in context)
    loads = "; ".join(c.get("load_average", "?") for c, _, _ in loaded if c)
    processes = f", medians of {len(runs)} processes (their range in parentheses)" if len(runs) > 1 else ""
    print(f"{cpu} ({caches}), {context.get('num_cpus', '?')} cores, one thread, load average "
          f"{loads} at the start{processes}, "
          f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}")
    print()
    print("| measure | wrp | peer | peer | ratio | goal |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    if unmet:
        print("\ngoals not met: " + "; ".join(unmet))
    if failed:
        # A peer whose output differs from wrp's is a fault, not a figure.
        print("\nbenchmarks that failed: " + "; ".join(sorted(set(failed))))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
