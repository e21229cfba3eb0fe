"""Many files corrected on a Dask cluster, one task per file.

Each task runs the tool's own ``wrp batch FILE --out-dir DIR [options]`` on a worker, so a file corrected
here is byte for byte the file ``wrp batch`` writes on one machine, and the rules for finished work are
the tool's: an output already in the folder is skipped, each output is written under a temporary name and
renamed when complete, so a worker that dies loses only the file it was writing and a second run of the
same call does the rest.

    from dask.distributed import Client
    import wrp.batch

    client = Client("scheduler:8786")          # or Client(LocalCluster(n_workers=4))
    results = wrp.batch.correct_files(client, ["/archive/cam1"], "/archive/corrected",
                                      ["--view", "flat", "--fov", "120", "--threads", "4"])
    print(wrp.batch.summary(results))

The paths must mean the same on every worker (a shared file system), and every worker needs the tool
(``wrp`` on its PATH, or the ``tool`` argument).
"""

from __future__ import annotations

import os
import shutil
import subprocess
from dataclasses import dataclass
from typing import Iterable, List, Optional, Sequence

__all__ = ["FileResult", "correct_file", "correct_files", "files_of", "summary"]


@dataclass(frozen=True)
class FileResult:
    """What became of one file: outcome "done", "skipped" or "failed", and why (empty when done)."""

    input: str
    output: str
    outcome: str
    reason: str = ""


def files_of(inputs: Iterable[str]) -> List[str]:
    """The files of `inputs` as ``wrp batch`` takes them: a folder gives its regular files, hidden ones
    left out, in name order."""
    files: List[str] = []
    for path in inputs:
        if os.path.isdir(path):
            names = sorted(n for n in os.listdir(path) if not n.startswith("."))
            files += [os.path.join(path, n) for n in names if os.path.isfile(os.path.join(path, n))]
        else:
            files.append(path)
    return files


def _tool(tool: Optional[str]) -> str:
    found = tool or os.environ.get("WRP_TOOL") or shutil.which("wrp")
    if not found:
        raise FileNotFoundError("no wrp tool: put it on PATH, set WRP_TOOL or pass tool=")
    return found


def correct_file(path: str, out_dir: str, options: Sequence[str] = (),
                 tool: Optional[str] = None) -> FileResult:
    """Corrects one file into `out_dir` through ``wrp batch`` (the task each worker runs)."""
    output = os.path.join(out_dir, os.path.basename(path.rstrip("/")))
    run = subprocess.run([_tool(tool), "batch", path, "--out-dir", out_dir, "--jobs", "1", *options],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    # The tool prints one line per file ("done    IN", "skipped IN: why", "failed  IN: why").
    for line in run.stdout.splitlines():
        word, _, rest = line.partition(" ")
        if word in ("done", "skipped", "failed"):
            _, _, reason = rest.strip().partition(": ")
            return FileResult(path, output, word, reason)
    reason = (run.stderr.strip().splitlines() or ["exit status %d" % run.returncode])[-1]
    return FileResult(path, output, "failed", reason.removeprefix("wrp: "))


def correct_files(client, inputs: Iterable[str], out_dir: str, options: Sequence[str] = (),
                  tool: Optional[str] = None) -> List[FileResult]:
    """Corrects every file of `inputs` (files or folders) into `out_dir` on the workers of the Dask
    `client`, one task per file; the results in the files' order. `options` are the tool's (``--view
    flat``, ``--codec``, ``--threads``, ...)."""
    files = files_of(inputs)
    os.makedirs(out_dir, exist_ok=True)
    # pure=False: a second call runs again (and skips what is done) rather than reusing old results.
    futures = client.map(correct_file, files, out_dir=out_dir, options=list(options), tool=tool, pure=False)
    return client.gather(futures)


def summary(results: Sequence[FileResult]) -> str:
    """"3 done, 1 skipped, 1 failed" and a line for each failure, as ``wrp batch`` prints it."""
    count = {o: sum(r.outcome == o for r in results) for o in ("done", "skipped", "failed")}
    lines = ["%(done)d done, %(skipped)d skipped, %(failed)d failed" % count]
    lines += ["  failed: %s: %s" % (r.input, r.reason) for r in results if r.outcome == "failed"]
    return "\n".join(lines)
