#!/usr/bin/env python3
"""Every program and tool a person runs answers its command line alike.

command_lines_test.py SOURCE_DIR NAME=PATH...

--help (and -h) prints the usage on standard output, nothing on standard error, and ends with 0,
having done nothing else; a command line the tool cannot take prints one line on standard error,
naming the tool and what is wrong, nothing on standard output, and ends with 2. The built programs
come as NAME=PATH arguments; the scripts are found in SOURCE_DIR.
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1)
PROGRAMS = dict(argument.split("=", 1) for argument in sys.argv[1:])
del sys.argv[1:]

SCRIPTS = {
    "scripts/demo": "scripts/demo",
    "scripts/test": "scripts/test",
    "scripts/bench": "scripts/bench",
    "scripts/fuzz": "scripts/fuzz",
    "scripts/bench-ratios": "scripts/bench-ratios",
    "render_screens.py": "tools/shipped-resources/render_screens.py",
    "untranslated_texts.py": "tools/shipped-resources/untranslated_texts.py",
}

# One command line each cannot take, and the text its one line must hold. Several are faults seen
# before: an unknown last option read as one without its value, an option without its value read
# as an unknown one.
MISTAKES = [
    ("routersim", ["--verbose", "--frobnicate"], "unknown option '--frobnicate'"),
    ("routersim", ["--port"], "--port needs a value"),
    ("updatesim", ["--frobnicate"], "unknown option '--frobnicate'"),
    ("updatesim", ["--port", "eighty"], "--port takes a whole number from 0 to 65535, not 'eighty'"),
    ("orla-call", ["--port"], "--port needs a value"),
    ("update-road", ["--offer"], "--offer needs a value"),
    ("sxi-net", ["--scenario", "x.json", "--router-port", "http"], "--router-port takes a whole number"),
    ("sxi-net-mac", ["adapters"], "no --scenario FILE given"),
    ("sxi-mac-info", ["--scenario"], "--scenario needs a value"),
    ("mac-daemon", ["--scenario", "x.json", "--authorize", "maybe", "status"], "--authorize takes allow, cancel or deny"),
    ("sui-window", [], "no MARKUP document given"),
    ("sui-window", ["page.sui", "--png"], "--png needs a value"),
    ("sui-mac-window", ["page.sui", "--size", "wide"], "--size takes WIDTHxHEIGHT, not 'wide'"),
    ("sui-markup-check", ["--strict", "page.sui"], "unknown option '--strict'"),
    ("sui-strings", ["shout"], "unknown command 'shout'"),
    ("sui-expr", [], "no EXPR given"),
    ("gdi-demo", ["one", "two"], "unexpected argument 'two'"),
    ("quill-json-check", ["--chunk", "0", "x.json"], "--chunk takes a number of bytes above 0, not '0'"),
    ("setup-run", ["--log"], "--log needs a value"),
    ("setup-run-mac", ["x.json", "--pages"], "--pages needs a value"),
    ("Setup", ["--scenario"], "--scenario needs a value"),
    ("Setup", ["--scenario", "x.json", "--frobnicate"], "unknown option '--frobnicate'"),
    ("SetupMac", ["--scenario", "x.json", "--user"], "--user needs a value"),
    ("SetupMac", ["--scenario", "x.json", "--pseudo", "4"], "--pseudo takes none, random, 1.5, 2 or 3, not '4'"),
    ("setup-pictures-check", [], "no DIR given"),
    ("setup-pictures-swaps", ["root"], "give ROOT and at least one NAME"),
    ("render_screens.py", ["sui-window"], "render_screens.py: "),
    ("untranslated_texts.py", [], "untranslated_texts.py: "),
    ("scripts/bench-ratios", [], "bench-ratios: "),
]


def command(name):
    if name not in SCRIPTS:
        return [PROGRAMS[name]]
    script = os.path.join(SOURCE, SCRIPTS[name])
    return [sys.executable, script] if script.endswith(".py") else [script]


def run(name, arguments):
    """The tool's answer, run in an empty folder of its own, which it must leave as it was."""
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run(command(name) + arguments, capture_output=True, text=True, timeout=60, cwd=folder,
                              stdin=subprocess.DEVNULL)
        left = os.listdir(folder)
    if left:
        raise AssertionError(f"{name} {' '.join(arguments)} left {left} in the folder it ran in")
    return done


def help_runs():
    """(name, option): --help of every program and script; -h of the scripts, which each read their
    own command line, and of one program (the programs share tools/support/CommandLine.h)."""
    return [(name, "--help") for name in list(PROGRAMS) + list(SCRIPTS)] + \
        [(name, "-h") for name in list(SCRIPTS) + ["routersim"]]


def run_all(runs):
    """Each (name, arguments) run, four at a time: each program's start is most of the test's time."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(lambda run_: run(*run_), runs))


class CommandLines(unittest.TestCase):
    def test_every_program_is_in_the_table(self):
        named = {name for name, _, _ in MISTAKES}
        for name in PROGRAMS:
            if name not in ("sxi-text-demo",):  # it takes any text, so it has no mistake to show
                self.assertIn(name, named, name + " has no command-line mistake in the table")

    def test_help_prints_the_usage_and_ends_with_0(self):
        runs = help_runs()
        for (name, option), done in zip(runs, run_all([(name, [option]) for name, option in runs])):
            with self.subTest(name=name, option=option):
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("usage:", done.stdout.lower())
                self.assertEqual(done.stderr, "")

    def test_a_mistake_is_one_line_and_ends_with_2(self):
        for (name, arguments, said), done in zip(MISTAKES, run_all([(name, arguments) for name, arguments, _ in MISTAKES])):
            with self.subTest(name=name, arguments=arguments):
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertEqual(done.stdout, "")
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                tool = os.path.basename(command(name)[-1])
                self.assertTrue(lines[0].startswith(tool + ": "), lines[0])
                self.assertIn(said, lines[0])


if __name__ == "__main__":
    unittest.main()
