#!/usr/bin/env python3
"""Compiles sources of a configured build tree for errors only (-fsyntax-only).

Where 32-bit programs run through an emulator, the 32-bit stage builds only
what it runs; this still puts every other source of that tree (the test
programs, the benchmarks, the smoke program) through the 32-bit compiler, so
that an error only the 32-bit target sees (a calling convention, a pointer
size) fails the run. It checks types and conversions at a fraction of a full
build's cost: nothing is generated, optimised or linked.

usage: syntax-check.py <build dir> <source folder or file> [...]
The folders and files are relative to the source tree; the build tree must have been
configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON, and its precompiled headers
built (a missing one is read as a plain header: slower, same verdict).
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time


def syntax_only(arguments):
    """The compile command with its output dropped and -fsyntax-only added."""
    out = []
    skip = False
    for arg in arguments:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        out.append(arg)
    out.insert(1, "-fsyntax-only")
    return out


def unbatched(entry):
    """The entry, or, for a batch of a batched build (cmake/KivUnity.cmake), one
    entry per source it includes, each with the batch's command: every source is
    still checked on its own."""
    if os.sep + "Unity" + os.sep not in entry["file"]:
        return [entry]
    sources = []
    with open(entry["file"], encoding="utf-8") as f:
        for line in f:
            if line.startswith('#include "') and line.rstrip().endswith('"'):
                sources.append(line.rstrip()[len('#include "'):-1])
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    out = []
    for source in sources:
        one = dict(entry, file=source)
        one.pop("command", None)
        one["arguments"] = [source if a == entry["file"] else a for a in arguments]
        out.append(one)
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    places = [os.path.join(source, f.strip("/")) for f in sys.argv[2:]]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = [one for e in json.load(f) for one in unbatched(e)]
    chosen = [e for e in entries
              if any(e["file"] == p or e["file"].startswith(p + os.sep) for p in places)]
    if not chosen:
        print("syntax-check: no source of " + " ".join(sys.argv[2:]) + " in " + build, file=sys.stderr)
        return 2

    def check(entry):
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        done = subprocess.run(syntax_only(arguments), cwd=entry["directory"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return entry["file"], done.returncode, done.stdout

    started = time.monotonic()
    failed = []
    jobs = int(os.environ.get("KIV_JOBS", "0")) or os.cpu_count() or 2
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, code, output in pool.map(check, chosen):
            if code != 0:
                failed.append(os.path.relpath(name, source))
                sys.stdout.write(output)
    seconds = time.monotonic() - started
    print(f"syntax-check: {len(chosen) - len(failed)} of {len(chosen)} sources compile "
          f"({seconds:.0f} s, {jobs} at a time)")
    for name in failed:
        print("syntax-check: does not compile: " + name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
