#!/usr/bin/python3
"""Runs the command blocks of the README and docs/*.md as a reader would, twice in a row.

Every ```sh and ```python block of a document runs in the document's order, in a scratch folder that looks
like the top of the source tree (its entries linked, build/ among them), so the files the blocks write stay
out of the tree and a block finds what an earlier block of the same document made. Shell blocks run in
bash with -e and pipefail; Python blocks in Debian's /usr/bin/python3 with PYTHONPATH=build/python. The
whole document then runs a second time in the same folder: every command must work again over its own
outputs.

A comment line just before a block changes that:
  <!-- doc-blocks: skip: REASON -->   not run (a CI leg that runs it, its length, a Windows shell)
  <!-- doc-blocks: installs -->       changes the system (installs into /usr or /usr/local, configures
                                      build/): run only with --install, on a throwaway machine such as the
                                      fresh root of scripts/readme-order.sh --docs, in the tree itself

Usage: scripts/doc-blocks.py [--install] [--passes N] [FILE.md...]   (from the top of the tree, after
scripts/test.sh has built build/). Ends with the line "N passed, N failed, N skipped" (blocks).
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
MARK = re.compile(r"<!--\s*doc-blocks:\s*(skip|installs)\s*:?\s*(.*?)\s*-->")
FENCE = re.compile(r"^```(\w*)\s*$")
# A block that does one of these changes the system: it must carry the installs mark.
INSTALLS = re.compile(r"cmake --install|\bldconfig\b|\bapt(-get)? install|\bpip3? install|\bdpkg -i")


def blocks(path):
    """(line, language, text, mark, reason) of every fenced block of a document."""
    lines = path.read_text().splitlines()
    found, i, mark = [], 0, None
    while i < len(lines):
        opened = FENCE.match(lines[i])
        if not opened:
            marked = MARK.search(lines[i])
            if marked:
                mark = (marked.group(1), marked.group(2))
            elif lines[i].strip():
                mark = None
            i += 1
            continue
        start, language, body = i + 1, opened.group(1), []
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        i += 1
        kind, reason = mark or (None, "")
        found.append((start, language, "\n".join(body) + "\n", kind, reason))
        mark = None
    return found


def scratch_tree(name):
    """A folder whose entries link to the top of the source tree's (build/ too, not out/)."""
    folder = ROOT / "build" / "doc-blocks" / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    tracked = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True, check=True).stdout
    for entry in sorted({line.split("/")[0] for line in tracked.splitlines()} | {"build"}):
        (folder / entry).symlink_to(ROOT / entry)
    return folder


def run(language, text, folder):
    environment = dict(os.environ)
    if language == "python":
        environment["PYTHONPATH"] = "build/python"
        command = ["/usr/bin/python3", "-c", text]
    else:
        command = ["bash", "-e", "-o", "pipefail", "-c", text]
    return subprocess.run(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def main():
    sys.stdout.reconfigure(line_buffering=True)  # each line before the next block's output
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--install", action="store_true",
                        help="also run the blocks that install into the system, in the tree itself")
    parser.add_argument("--passes", type=int, default=2, help="times each document runs (default 2)")
    parser.add_argument("files", nargs="*", type=pathlib.Path)
    args = parser.parse_args()
    files = args.files or [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]

    passed = failed = skipped = 0
    for path in files:
        path = path.resolve()
        name = str(path.relative_to(ROOT))
        runnable = []
        for line, language, text, kind, reason in blocks(path):
            if language not in ("sh", "python"):
                continue
            if kind == "skip" or (kind == "installs" and not args.install):
                skipped += 1
                why = reason if kind == "skip" else "installs into the system (--install runs it)"
                print(f"skip {name}:{line}: {why}")
                continue
            if kind != "installs" and INSTALLS.search(text):
                failed += 1
                print(f"FAIL {name}:{line}: installs into the system, without <!-- doc-blocks: installs -->")
                continue
            runnable.append((line, language, text))
        if not runnable:
            continue
        folder = ROOT if args.install else scratch_tree(name.replace("/", "_"))
        broken = set()
        for number in range(1, args.passes + 1):
            for line, language, text in runnable:
                if line in broken:
                    continue
                began = time.monotonic()
                result = run(language, text, folder)
                took = time.monotonic() - began
                if result.returncode != 0:
                    broken.add(line)
                    print(f"FAIL {name}:{line} (pass {number}, exit {result.returncode}, {took:.1f} s):")
                    print("\n".join("    " + out for out in result.stdout.splitlines()[-25:]))
                else:
                    print(f"ok   {name}:{line} (pass {number}, {took:.1f} s)")
        failed += len(broken)
        passed += len(runnable) - len(broken)
    print(f"doc-blocks: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
