#!/usr/bin/env python3
"""The platform-split check: no object of one platform's build includes the other platform's code.

Every object of the Mac build (the _mac variants of the portable libraries and tests named with
--portable, sxi_mac_system, host_mac) is checked against the headers it includes: those the build
recorded when it last made the object (ninja's dependency log), or else the compiler's dependency
listing (-MM) with its own compile command from compile_commands.json; a header from host/win, sxi/win/system or sxi/win/net (other than the
portable Wi-Fi model's headers, given with --allow) fails the check. Likewise the Windows build
(the _win variants, sxi_win_system, host_win) against host/mac and sxi/mac. The portable sources
themselves (the variants' sources outside tests/) include neither platform's stand-in or half.

The base headers of the stand-ins refuse the other build: host/win/types.h must not compile with
an object's flags of the Mac build, host/mac/types.h not with those of the Windows build.

Each offence is printed as "<object>: includes <header> (<rule>)"; the exit status is 1 when there
is one. --plant SOURCE=HEADER checks only the objects of SOURCE, compiled from a copy with
'#include "HEADER"' planted at its top, to show that the check sees a planted include.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

WIN_ONLY = ("host/win/", "sxi/win/system/", "sxi/win/net/")
MAC_ONLY = ("host/mac/", "sxi/mac/")
PLATFORM_CODE = ("host/win/", "host/mac/", "sxi/win/", "sxi/mac/")


def target_of(command_args):
    """The CMake target that an object belongs to, from its output path (.../CMakeFiles/T.dir/...)."""
    output = command_args[command_args.index("-o") + 1]
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return (match.group(1) if match else ""), output


def side_of(target, portable):
    """"mac", "win" or None, and whether the target is a variant of a portable library or test."""
    for side in ("win", "mac"):
        if target.endswith("_" + side) and target[: -len(side) - 1] in portable:
            return side, True
    if target in ("sxi_mac_system", "host_mac"):
        return "mac", False
    if target in ("sxi_win_system", "host_win"):
        return "win", False
    return None, False


def dependency_args(args):
    """The compile command as a dependency listing: no launcher, no object, no dependency file, and
    no precompiled header written (clang's -Xclang -emit-pch would write it to the listing)."""
    if os.path.basename(args[0]) in ("ccache", "sccache"):
        args = args[1:]
    result, skip = [], False
    for index, arg in enumerate(args):
        if skip:
            skip = False
        elif arg == "-Xclang" and index + 1 < len(args) and args[index + 1] == "-emit-pch":
            skip = True
        elif arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
        elif arg in ("-c", "-MD", "-MMD"):
            pass
        else:
            result.append(arg)
    return result + ["-MM"]


def headers_of(listing, directory, source_dir):
    """The repository's headers named by a dependency listing or by the compiler's messages."""
    text = listing.replace("\\\n", " ")
    paths = set()
    for token in re.split(r"\s+", text):
        token = token.rstrip(":,")
        token = re.sub(r":\d+(:\d+)?$", "", token)
        if not token.endswith((".h", ".hpp")):
            continue
        full = os.path.normpath(os.path.join(directory, token))
        relative = os.path.relpath(full, source_dir)
        if not relative.startswith(".."):
            paths.add(relative.replace(os.sep, "/"))
    return paths


def offences(side, variant, source, headers, allowed):
    found = []
    portable = variant and not source.startswith("tests/")
    for header in sorted(headers):
        if side == "mac" and header.startswith(WIN_ONLY) and header not in allowed:
            found.append((header, "Windows code in the Mac build"))
        elif side == "win" and header.startswith(MAC_ONLY):
            found.append((header, "Mac code in the Windows build"))
        elif portable and header.startswith(PLATFORM_CODE) and header not in allowed:
            found.append((header, "a platform's code in portable code"))
    return found


def recorded_dependencies(build_dir):
    """The files each object read when the build last made it, from ninja's dependency log: the
    build listed them already, and listing them again costs a compile's preprocessing per object.
    Empty for another generator; an object whose record is not valid is listed anew."""
    try:
        log = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True, text=True,
                             errors="replace", check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    recorded, current = {}, None
    for line in log.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(": #deps", 1)[0] if line.endswith("(VALID)") else None
            if current:
                recorded[current] = []
        elif current:
            recorded[current].append(line.strip())
    return recorded


def check(entry, source_dir, allowed, portable, plant, recorded):
    args = shlex.split(entry["command"])
    target, output = target_of(args)
    side, variant = side_of(target, portable)
    if side is None:
        return None
    source = os.path.relpath(os.path.normpath(os.path.join(entry["directory"], entry["file"])), source_dir)
    if not plant and output in recorded:
        headers = headers_of(" ".join(recorded[output]), entry["directory"], source_dir)
        return ["%s: includes %s (%s)" % (output, header, rule)
                for header, rule in offences(side, variant, source, headers, allowed)]
    run_args = dependency_args(args)
    with tempfile.TemporaryDirectory() as scratch:
        if plant:
            planted_source, header = plant
            if source != planted_source:
                return None
            copy = os.path.join(scratch, source)
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            with open(os.path.join(source_dir, source), encoding="utf-8") as original, open(copy, "w", encoding="utf-8") as out:
                out.write('#include "%s"\n' % header + original.read())
            run_args = [copy if a == entry["file"] else a for a in run_args]
        result = subprocess.run(run_args, cwd=entry["directory"], capture_output=True, text=True, errors="replace")
    headers = headers_of(result.stdout + "\n" + result.stderr, entry["directory"], source_dir)
    lines = ["%s: includes %s (%s)" % (output, header, rule)
             for header, rule in offences(side, variant, source, headers, allowed)]
    if result.returncode != 0 and not lines:
        lines.append("%s: the dependency listing of %s failed:\n%s" % (output, source, result.stderr.strip()))
    return lines


def guard_offences(entries, source_dir, portable):
    """The base header of each stand-in, compiled with the flags of an object of the other build."""
    found = []
    for side, header in (("mac", "host/win/types.h"), ("win", "host/mac/types.h")):
        for entry in entries:
            args = shlex.split(entry["command"])
            target, output = target_of(args)
            if side_of(target, portable) != (side, True):
                continue
            with tempfile.TemporaryDirectory() as scratch:
                probe = os.path.join(scratch, "probe.cpp")
                with open(probe, "w", encoding="utf-8") as f:
                    f.write('#include "%s"\n' % header)
                run_args = [probe if a == entry["file"] else a for a in dependency_args(args)[:-1]]
                result = subprocess.run(run_args + ["-fsyntax-only"], cwd=entry["directory"], capture_output=True, text=True, errors="replace")
            if result.returncode == 0 or "#error" not in result.stderr:
                found.append("%s compiles with the flags of %s (the %s build)" % (header, output, side))
            break
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--allow", action="append", default=[], help="a Windows-folder header the Mac build may include")
    parser.add_argument("--portable", action="append", default=[],
                        help="a portable library or test program whose NAME_win and NAME_mac are checked")
    parser.add_argument("--plant", help="SOURCE=HEADER: check SOURCE's objects with HEADER included at the top")
    options = parser.parse_args()
    source_dir = os.path.realpath(options.source_dir)
    with open(os.path.join(options.build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    plant = tuple(options.plant.split("=", 1)) if options.plant else None
    allowed = set(options.allow)
    portable = set(options.portable)
    recorded = {} if plant else recorded_dependencies(options.build_dir)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        results = list(pool.map(lambda e: check(e, source_dir, allowed, portable, plant, recorded), entries))
    checked = [r for r in results if r is not None]
    failures = [line for r in checked for line in r]
    if not plant:
        failures += guard_offences(entries, source_dir, portable)
    for line in failures:
        print("platform-split: " + line)
    print("platform-split: %d objects checked, %d offences" % (len(checked), len(failures)))
    return 1 if failures or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
