#!/usr/bin/env python3
"""The platform-split check: no object of one platform's build includes the other platform's code,
and the layers include only what is below them.

Every target declares its platform where it is made (CMake's target helpers write the declarations
to sxi-target-platforms.json, given with --targets, with every other target of the build and the
platform halves each one links). A target that links a platform's half (sxi_win_system or host_win,
sxi_mac_system or host_mac, itself or through what it links) declares that platform: one that
declares none or the other, or that links both halves, fails the check.

Every object of a target that declares the Mac (the _mac variants of the portable libraries and
tests, the Mac halves, the Mac programs, their tests and tools) is checked against the headers it includes: those the build recorded when it last
made the object (ninja's dependency log), or else the compiler's dependency listing (-MM) with its
own compile command from compile_commands.json; a header from host/win, sxi/win/system, sxi/win/net
or sui/win (other than a header given with --allow) fails the check. Likewise every object of a
target that declares Windows against host/mac, sxi/mac and sui/mac. A target that declares no
platform (a tool's library, the simulated machine) is held to the rule of each platform whose
targets link it, as it is built into their programs: one that both link includes neither platform's
code. The portable sources themselves
(the variants' sources outside tests/) include neither platform's stand-in or half. A source in a
platform's folder (a folder named mac or win on its path) whose target declares another platform,
or none, fails the check as well: the check could not hold it to its platform.

The same headers of every object of product code (sxi/, quill/, setup/, sui/, apps/, and what the
build generates for them) check who includes what directly: the #include lines of each of the
repository's files the object read, that name another file it read (or, without a recorded
dependency list, the compiler's include tree, -H):
  - sxi/core and quill, the lowest layers, include nothing of sxi/win, sxi/mac, host/, setup/ or
    sui/;
  - product code includes nothing of host/sim, the simulated machine (which only the stand-ins
    stand on), except the headless wizard (setup/headless) and the programs' Linux entries (a file
    in a folder named "linux" or whose name starts with "Linux").
Those rules look at direct includes only: a stand-in header may stand on host/sim itself.

The base headers of the stand-ins refuse the other build: host/win/types.h must not compile with
an object's flags of the Mac build, host/mac/types.h not with those of the Windows build.

A unity build compiles several sources as one object (CMake's Unity/unity_*.cxx, which includes
them): its headers count for each of its sources, and a planted include is compiled with the planted
source alone, named as that source's object would be outside a unity build.

Each offence is printed as "<object>: includes <header> (<rule>)", or "<object>: <file> includes
<header> (<rule>)" for the direct rules; the exit status is 1 when there is one. --plant
SOURCE=HEADER checks only the objects of SOURCE, compiled from a copy with '#include "HEADER"'
planted at its top, to show that the check sees a planted include; --plant-each-platform-folder
plants the other platform's base header so in one source of every folder of product code and of the
stand-ins that a platform's target builds, and fails unless each one is named; --forget TARGET
checks only the declarations, as if TARGET had declared none, to show that a missing one is seen;
--pretend-links TARGET=SIDE checks only the declarations, as if TARGET also linked that platform's
half.
"""
import argparse
import concurrent.futures
import functools
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

WIN_ONLY = ("host/win/", "sxi/win/system/", "sxi/win/net/", "sui/win/")
MAC_ONLY = ("host/mac/", "sxi/mac/", "sui/mac/")
PLATFORM_CODE = ("host/win/", "host/mac/", "sxi/win/", "sxi/mac/", "sui/win/", "sui/mac/")
PRODUCT_CODE = ("sxi/", "quill/", "setup/", "sui/", "apps/")
LOWEST_LAYERS = ("sxi/core/", "quill/")
ABOVE_LOWEST_LAYERS = ("sxi/win/", "sxi/mac/", "host/", "setup/", "sui/")
SIMULATED_MACHINE = "host/sim/"
MAY_USE_SIMULATED_MACHINE = ("setup/headless/",)


def target_of(command_args):
    """The CMake target that an object belongs to, from its output path (.../CMakeFiles/T.dir/...)."""
    output = command_args[command_args.index("-o") + 1]
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return (match.group(1) if match else ""), output


def side_of(target, declared):
    """"mac", "win" or None, and whether the target is a variant of a portable library or test, as
    the target declared where it was made (DECLARED: sxi-target-platforms.json)."""
    platform, portable = declared.get(target, ("", False))
    return (platform or None), bool(platform) and portable


def rules_of(target, declared, linked_by):
    """The platforms whose rules hold a target's objects: the one it declares, or else those of the
    targets that link it (LINKED_BY: target -> "win" and/or "mac"), since it is built into their
    programs; one linked by both includes neither platform's code."""
    side, _ = side_of(target, declared)
    return [side] if side else sorted(linked_by.get(target, ()))


def link_offences(declared, links):
    """Targets whose declaration is not the platform whose half they link (LINKS: target -> the
    halves, "win" and/or "mac"), and targets that link both halves."""
    found = []
    for target in sorted(links):
        halves = sorted(links[target])
        side, _ = side_of(target, declared)
        if len(halves) > 1:
            found.append("%s links both platform halves (Windows and Mac)" % target)
        elif halves and halves[0] != side:
            found.append("%s links the %s half but declares %s" % (
                target, NAMES[halves[0]], "the %s platform" % NAMES[side] if side else "no platform"))
    return found


def folder_platform(path):
    """The platform whose folder holds a repository file: "mac" or "win" for a file below a folder of
    that name (setup/mac/..., sui/win/elements/..., tests/host/mac/...), else None."""
    folders = path.split("/")[:-1]
    for side in ("mac", "win"):
        if side in folders:
            return side
    return None


def entry_sources(entry, source_dir):
    """The target, object and repository paths of the sources that an entry of
    compile_commands.json compiles (a unity source's members)."""
    target, output = target_of(shlex.split(entry["command"]))
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    members = unity_members(path) or [path]
    return target, output, [os.path.relpath(member, source_dir).replace(os.sep, "/") for member in members]


def declaration_offences(entries, source_dir, declared):
    """Sources of a platform's folder in a target that declares another platform, or none: without
    its declaration the check could not hold the target to its platform."""
    found = set()
    for entry in entries:
        target, _, sources = entry_sources(entry, source_dir)
        side, _ = side_of(target, declared)
        for source in sources:
            folder = folder_platform(source)
            if folder and folder != side and not source.startswith(".."):
                found.add("%s builds %s of a %s folder but declares %s" % (
                    target, source, NAMES[folder], "the %s platform" % NAMES[side] if side else "no platform"))
    return sorted(found)


NAMES = {"mac": "Mac", "win": "Windows"}
# What is planted in a platform's folder: the base header of the other platform's stand-in.
OTHER_PLATFORM_HEADER = {"mac": "host/win/types.h", "win": "host/mac/types.h"}
PLANT_FOLDERS = PRODUCT_CODE + ("host/",)


def plant_each_platform_folder(entries, source_dir, build_dir, allowed, declared):
    """Plants the other platform's base header in one source of each folder of product code or of a
    stand-in that a target declaring a platform builds (the folder's first such source), checks
    that object alone, and answers the folders whose planted include went unnamed."""
    chosen = {}
    for entry in entries:
        target, _, sources = entry_sources(entry, source_dir)
        side, variant = side_of(target, declared)
        if side is None or variant:
            continue
        for source in sources:
            if source.startswith(PLANT_FOLDERS) and folder_platform(source) in (side, None):
                folder = os.path.dirname(source)
                if folder not in chosen or source < chosen[folder][0]:
                    chosen[folder] = (source, side)
    jobs = []
    for folder, (source, side) in sorted(chosen.items()):
        plant = (source, OTHER_PLATFORM_HEADER[side])
        jobs += [(folder, plant, entry) for entry in entries if source in entry_sources(entry, source_dir)[2]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        results = list(pool.map(lambda job: (job[0], job[1], check(job[2], source_dir, build_dir, allowed, declared, job[1], {}, {})), jobs))
    named = {folder: False for folder in chosen}
    for folder, (source, header), lines in results:
        if any(("includes %s (" % header) in line for line in lines or []):
            named[folder] = True
    for folder, (source, side) in sorted(chosen.items()):
        print("platform-split: %s planted in %s (%s): %s" % (
            OTHER_PLATFORM_HEADER[side], source, NAMES[side], "named" if named[folder] else "NOT NAMED"))
    return sorted(folder for folder, seen in named.items() if not seen)


def is_linux_entry(path):
    folders, name = path.split("/")[:-1], path.split("/")[-1]
    return "linux" in folders or name.startswith("Linux")


def compile_args(args, directory="."):
    """The compile command without launcher, object, dependency file or precompiled header written
    (clang's -Xclang -emit-pch would write it to a listing), and without a precompiled header that
    was never made (a target configured but not built, such as a test build's benchmarks: the
    header's source, included too, lists the same files)."""
    if os.path.basename(args[0]) in ("ccache", "sccache"):
        args = args[1:]
    result, skip = [], 0
    for index, arg in enumerate(args):
        if skip:
            skip -= 1
        elif arg == "-Xclang" and index + 1 < len(args) and args[index + 1] == "-emit-pch":
            skip = 1
        elif (arg == "-Xclang" and args[index + 1:index + 3] == ["-include-pch", "-Xclang"] and index + 3 < len(args)
              and not os.path.exists(os.path.join(directory, args[index + 3]))):
            skip = 3
        elif arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = 1
        elif arg in ("-c", "-MD", "-MMD"):
            pass
        else:
            result.append(arg)
    return result


def dependency_args(args, directory):
    """The compile command as a dependency listing with the include tree."""
    result = compile_args(args, directory)
    # The include tree (-H, on the error stream) names who includes what; clang also lists the
    # includes that an include guard or #pragma once skipped, so every direct include is seen.
    tree = ["-H", "-fshow-skipped-includes"] if "clang" in os.path.basename(result[0]) else ["-H"]
    return result + ["-MM"] + tree


def repository_path(path, source_dir, build_dir):
    """A file's path in the repository's layout, or None outside it: a generated file counts as
    the folder it is generated for (build/generated/quill/... as quill/..., build/setup/... as
    setup/...)."""
    full = os.path.realpath(path)
    relative = os.path.relpath(full, build_dir)
    if relative.startswith(".."):
        relative = os.path.relpath(full, source_dir)
        if relative.startswith(".."):
            return None
    else:
        relative = relative.replace(os.sep, "/")
        if relative.startswith("generated/"):
            relative = relative[len("generated/"):]
    return relative.replace(os.sep, "/")


def include_edges(text, directory, source, source_dir, build_dir):
    """(includer, included) pairs of the repository's files from the -H include tree, whose lines
    are a dot per level and a path; the source itself is level 0."""
    stack = [source]
    edges = set()
    for line in text.splitlines():
        match = re.match(r"^(\.+) (.+)$", line)
        if not match:
            continue
        depth = len(match.group(1))
        path = repository_path(os.path.join(directory, match.group(2)), source_dir, build_dir)
        del stack[depth:]
        while len(stack) < depth:
            stack.append(None)
        stack.append(path)
        includer = stack[depth - 1]
        if includer and path:
            edges.add((includer, path))
    return edges


def direct_offences(edges):
    found = []
    for includer, header in sorted(edges):
        if includer.startswith(LOWEST_LAYERS) and header.startswith(ABOVE_LOWEST_LAYERS):
            found.append((includer, header, "a higher layer in sxi/core or quill"))
        if (header.startswith(SIMULATED_MACHINE) and includer.startswith(PRODUCT_CODE) and
                not includer.startswith(MAY_USE_SIMULATED_MACHINE) and not is_linux_entry(includer)):
            found.append((includer, header, "the simulated machine in product code"))
    return found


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


def offences(side, portable, headers, allowed):
    """PORTABLE: the object compiles portable code (a variant's sources outside tests/)."""
    found = []
    for header in sorted(headers):
        if side == "mac" and header.startswith(WIN_ONLY) and header not in allowed:
            found.append((header, "Windows code in the Mac build"))
        elif side == "win" and header.startswith(MAC_ONLY):
            found.append((header, "Mac code in the Windows build"))
        elif portable and header.startswith(PLATFORM_CODE) and header not in allowed:
            found.append((header, "a platform's code in portable code"))
    return found


def side_lines(output, sides, portable, headers, allowed):
    """The offences of an object's headers under the rule of each platform in SIDES."""
    found = []
    for side in sides:
        found += ["%s: includes %s (%s)" % (output, header, rule)
                  for header, rule in offences(side, portable, headers, allowed)]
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


INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


@functools.lru_cache(maxsize=None)
def include_names(path):
    """The names a file's #include lines give."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return tuple(INCLUDE_LINE.findall(f.read()))
    except OSError:
        return ()


def recorded_edges(files, sources, source_dir, build_dir):
    """(includer, included) pairs of the repository's files from an object's recorded dependencies:
    an include line counts when the file it names (from the repository's root, or beside the
    includer) is one the object read, so a line the preprocessor skipped rarely counts."""
    read = {}
    for name in files:
        full = os.path.join(build_dir, name)
        path = repository_path(full, source_dir, build_dir)
        if path:
            read[path] = full
    for source in sources:
        if source:
            read.setdefault(source, os.path.join(source_dir, source))
    edges = set()
    for includer, full in read.items():
        for name in include_names(full):
            for candidate in (os.path.normpath(name), os.path.normpath(os.path.join(os.path.dirname(includer), name))):
                candidate = candidate.replace(os.sep, "/")
                if candidate != includer and candidate in read:
                    edges.add((includer, candidate))
                    break
    return edges


UNITY_SOURCE = re.compile(r"/Unity/unity_[^/]*\.(cxx|c)$")
UNITY_MEMBER = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def unity_members(path):
    """The sources a unity build's source includes, or None for an ordinary source."""
    if not UNITY_SOURCE.search(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        return [os.path.normpath(os.path.join(os.path.dirname(path), name)) for name in UNITY_MEMBER.findall(f.read())]


def check(entry, source_dir, build_dir, allowed, declared, plant, recorded, linked_by):
    args = shlex.split(entry["command"])
    target, output = target_of(args)
    _, variant = side_of(target, declared)
    sides = rules_of(target, declared, linked_by)
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    members = unity_members(path)
    unity = members is not None
    if not unity:
        members = [path]
    sources = [repository_path(member, source_dir, build_dir) for member in members]
    source_files = [os.path.relpath(member, source_dir) for member in members]
    product = any(source is not None and source.startswith(PRODUCT_CODE) for source in sources)
    if not sides and not product:
        return None
    portable_code = variant and any(not name.startswith("tests/") for name in source_files)
    if not plant and output in recorded:
        files = recorded[output]
        headers = headers_of(" ".join(files), build_dir, source_dir)
        lines = side_lines(output, sides, portable_code, headers, allowed)
        edges = recorded_edges(files, sources, source_dir, build_dir)
        lines += ["%s: %s includes %s (%s)" % (output, includer, header, rule)
                  for includer, header, rule in direct_offences(edges)]
        return lines
    run_args = dependency_args(args, entry["directory"])
    # The include tree starts at the source; a unity source only includes the real ones.
    source = None if unity else sources[0]
    with tempfile.TemporaryDirectory() as scratch:
        if plant:
            planted_source, header = plant
            if planted_source not in source_files:
                return None
            if unity:
                output = os.path.join(os.path.dirname(os.path.dirname(output)), os.path.basename(planted_source) + ".o")
                source = repository_path(os.path.join(source_dir, planted_source), source_dir, build_dir)
                portable_code = variant and not planted_source.startswith("tests/")
            copy = os.path.join(scratch, planted_source)
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            with open(os.path.join(source_dir, planted_source), encoding="utf-8") as original, open(copy, "w", encoding="utf-8") as out:
                out.write('#include "%s"\n' % header + original.read())
            run_args = [copy if a == entry["file"] else a for a in run_args]
        result = subprocess.run(run_args, cwd=entry["directory"], capture_output=True, text=True, errors="replace")
    headers = headers_of(result.stdout + "\n" + result.stderr, entry["directory"], source_dir)
    lines = side_lines(output, sides, portable_code, headers, allowed)
    edges = include_edges(result.stderr, entry["directory"], source, source_dir, build_dir)
    lines += ["%s: %s includes %s (%s)" % (output, includer, header, rule)
              for includer, header, rule in direct_offences(edges)]
    if result.returncode != 0 and not lines:
        errors = "\n".join(line for line in result.stderr.splitlines() if not re.match(r"^\.+ ", line))
        lines.append("%s: the dependency listing of %s failed:\n%s" % (output, os.path.relpath(path, source_dir), errors.strip()))
    return lines


def guard_offences(entries, source_dir, declared):
    """The base header of each stand-in, compiled with the flags of an object of the other build."""
    found = []
    for side, header in (("mac", "host/win/types.h"), ("win", "host/mac/types.h")):
        for entry in entries:
            args = shlex.split(entry["command"])
            target, output = target_of(args)
            if side_of(target, declared) != (side, True):
                continue
            with tempfile.TemporaryDirectory() as scratch:
                probe = os.path.join(scratch, "probe.cpp")
                with open(probe, "w", encoding="utf-8") as f:
                    f.write('#include "%s"\n' % header)
                run_args = [probe if a == entry["file"] else a for a in compile_args(args, entry["directory"])]
                result = subprocess.run(run_args + ["-fsyntax-only"], cwd=entry["directory"], capture_output=True, text=True, errors="replace")
            if result.returncode == 0 or "#error" not in result.stderr:
                found.append("%s compiles with the flags of %s (the %s build)" % (header, output, side))
            break
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--targets", required=True,
                        help="sxi-target-platforms.json: each target's declared platform and whether it is a portable variant")
    parser.add_argument("--allow", action="append", default=[], help="a Windows-folder header the Mac build may include")
    parser.add_argument("--plant", help="SOURCE=HEADER: check SOURCE's objects with HEADER included at the top")
    parser.add_argument("--forget", help="TARGET: check only the declarations, as if TARGET had declared no platform")
    parser.add_argument("--pretend-links", help="TARGET=SIDE: check only the declarations, as if TARGET also linked "
                                                "the half of SIDE (win or mac)")
    parser.add_argument("--plant-each-platform-folder", action="store_true",
                        help="plant the other platform's base header in a source of each platform folder; "
                             "fail unless every one is named")
    options = parser.parse_args()
    source_dir = os.path.realpath(options.source_dir)
    build_dir = os.path.realpath(options.build_dir)
    with open(os.path.join(options.build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    with open(options.targets, encoding="utf-8") as f:
        targets = json.load(f)
    declared = {name: (item["platform"], item["portable"]) for name, item in targets.items()}
    links = {name: set(item.get("links", [])) for name, item in targets.items()}
    linked_by = {name: set(item.get("linked_by", [])) for name, item in targets.items()}
    allowed = set(options.allow)
    if options.forget or options.pretend_links:
        if options.forget:
            declared[options.forget] = ("", False)
        if options.pretend_links:
            target, side = options.pretend_links.split("=", 1)
            links.setdefault(target, set()).add(side)
        failures = declaration_offences(entries, source_dir, declared) + link_offences(declared, links)
        for line in failures:
            print("platform-split: " + line)
        return 1 if failures else 0
    if options.plant_each_platform_folder:
        unnamed = plant_each_platform_folder(entries, source_dir, build_dir, allowed, declared)
        print("platform-split: %d platform folders with a planted include went unnamed" % len(unnamed))
        return 1 if unnamed else 0
    plant = tuple(options.plant.split("=", 1)) if options.plant else None
    recorded = {} if plant else recorded_dependencies(options.build_dir)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        results = list(pool.map(lambda e: check(e, source_dir, build_dir, allowed, declared, plant, recorded, linked_by), entries))
    checked = [r for r in results if r is not None]
    failures = [line for r in checked for line in r]
    if not plant:
        failures += declaration_offences(entries, source_dir, declared)
        failures += link_offences(declared, links)
        failures += guard_offences(entries, source_dir, declared)
    for line in failures:
        print("platform-split: " + line)
    print("platform-split: %d objects checked, %d offences" % (len(checked), len(failures)))
    return 1 if failures or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
