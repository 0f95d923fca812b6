#!/usr/bin/env python3
"""Every program and tool a person runs answers its command line alike.

command_lines_test.py SOURCE_DIR NAME=PATH...

--help (and -h) prints the usage on standard output, nothing on standard error, and ends with 0,
having done nothing else; a command line the tool cannot take (an unknown option among them) prints
one line on standard error, naming the tool and what is wrong, nothing on standard output, and ends
with 2. A file or folder a program reads by name that it cannot use (a folder where a file belongs,
a missing, an empty or a malformed file) is one line on standard error naming it and why, nothing on
standard output, and the exit its usage states: never an abort or another signal. The built
programs come as NAME=PATH arguments; the scripts are found in SOURCE_DIR.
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


# Every file or folder each program reads by name, in the place of FILE (or of DIR, a folder it
# reads), with the exit its usage states for one it cannot use and the reason its line gives for a
# malformed file of that kind (None where every text is one it takes). Each row runs with a folder,
# a missing and a malformed file (a folder row: a file and a missing folder), and with an empty file
# where its exits name one: the reader that tells an empty file is the same for all, and each run of
# a program under the sanitizers costs CI a second. `sui-expr` and `sxi-text-demo` take any word as
# their input, `routersim` and `orla-call` read no file; `SetupDaemon` and `InstallTool` answer only
# the program that runs them, as it runs them, and keep silent otherwise: they are not here.
FILE, DIR = "{FILE}", "{DIR}"
NO_FILE_READ = ("routersim", "orla-call", "sui-expr", "sxi-text-demo")
WIN_SCENARIO = "apps/win/scenarios/fresh-router.json"
MAC_SCENARIO = "apps/mac/scenarios/fresh-router-107.json"
FRAME = "sui/win/data/SableDialogFrame.sui"
MAC_DOCUMENT = "tools/sui-mac-window/gallery/panels.sui"
NOT_JSON = ("{not json", "not valid JSON")
NOT_XML = ("{not xml", "Invalid XML")
INPUTS = [
    # (name, arguments, exit, (malformed content, its reason) or None, exits that differ by kind)
    ("sxi-net", ["--scenario", FILE, "adapters"], 1, NOT_JSON, {"empty": 1}),
    ("sxi-net-mac", ["--scenario", FILE, "adapters"], 1, NOT_JSON, {}),
    ("sxi-mac-info", ["--scenario", FILE], 1, NOT_JSON, {}),
    ("mac-daemon", ["--scenario", FILE, "status"], 1, NOT_JSON, {}),
    ("update-road", ["--scenario", FILE], 1, NOT_JSON, {}),
    ("setup-run", [FILE], 2, ("{not json", "not JSON"), {}),
    ("setup-run-mac", [FILE], 2, ("{not json", "not JSON"), {}),
    ("Setup", ["--scenario", FILE], 2, ("{not json", "not JSON"), {}),
    ("Setup", ["--scenario", WIN_SCENARIO, "--user", FILE], 2, ("{not json", "not JSON"), {"empty": 2}),
    ("SetupMac", ["--scenario", FILE], 2, ("{not json", "not JSON"), {"empty": 2}),
    ("SetupMac", ["--scenario", MAC_SCENARIO, "--user", FILE], 2, ("{not json", "not JSON"), {}),
    ("sui-window", [FILE], 125, ("{not xml", "the markup does not load"), {"empty": 125}),
    ("sui-window", [FRAME, "--frame", FILE], 125, None, {}),
    ("sui-window", [FRAME, "--input", FILE], 125, ("wave hello", 'unknown step "wave"'), {}),
    ("sui-window", [FRAME, "--resources", DIR], 125, None, {"file": None}),  # a file of resources is one it takes
    ("sui-mac-window", [FILE, "--dump"], 2, NOT_XML, {"malformed": 1}),  # 1: it gave nothing
    ("sui-mac-window", [MAC_DOCUMENT, "--dump", "--resources", DIR], 2, None, {}),
    ("sui-mac-window", [MAC_DOCUMENT, "--layout", "--input", FILE], 2, ("wave hello", 'unknown step "wave"'),
     {"malformed": 125}),  # 125: the script stopped the showing
    ("sui-markup-check", [FILE], 1, NOT_XML, {"empty": 1}),
    ("sui-markup-check", ["--resources", FILE], 1, NOT_XML, {}),
    ("sui-strings", ["count", FILE], 1, NOT_XML, {"empty": 1}),
    ("sui-strings", ["import", "--rc", FILE, "{OUT}/strings.sus"], 1,
     ("STRINGTABLE\nBEGIN\n  IDS_A \"open\nEND\n", "The quoted text is not terminated"), {}),
    ("sui-strings", ["extract", FILE, "{OUT}/strings.sus"], 1, NOT_XML, {}),
    ("gdi-demo", ["{OUT}/pictures", "--scene", FILE], 1, ('{"window": 5}', "screen: missing"), {"empty": 1}),
    ("quill-json-check", [FILE], 2, None, {}),  # its verdict on any document is its output
    ("updatesim", ["--signing-key", FILE], 2, ("{not json", "not a PEM private key"), {"empty": 2}),
    ("updatesim", ["--cert", FILE, "--key", FILE], 2, ("{not json", "not a PEM certificate"), {}),
    ("setup-pictures-check", [DIR], 2, None, {}),
    ("setup-pictures-swaps", [DIR, "one"], 2, None, {}),
    ("scripts/bench-ratios", [FILE], 2, ("{not json", "not JSON"), {"empty": 2}),
    ("untranslated_texts.py", ["{OUT}", FILE], 2, ("\xff\xfe", "not UTF-8 text"), {}),
    ("render_screens.py", ["sui-window", DIR, "{OUT}/pictures"], 2, None, {}),
]
# The reason each kind of input a program cannot use is told by, and the input made for it.
REASONS = {"folder": "a folder, not a file", "missing": "No such file or directory", "empty": "the file is empty",
           "file": "a file, not a folder"}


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


def input_runs():
    """(row, kind) for each row of INPUTS and each kind of input it cannot use."""
    runs = []
    for row in INPUTS:
        name, arguments, exit_code, malformed, exits = row
        kinds = ["file", "missing"] if DIR in arguments else ["folder", "missing"] + (["malformed"] if malformed else [])
        runs += [(row, kind) for kind in kinds if exits.get(kind, exit_code) is not None]
        if exits.get("empty") is not None:
            runs.append((row, "empty"))
    return runs


def run_with_input(row, kind):
    """The program's answer to the input of that kind: its result, the input's path and what it left
    in the folder it ran in and in the folder of its outputs."""
    name, arguments, exit_code, malformed, exits = row
    with tempfile.TemporaryDirectory() as inputs, tempfile.TemporaryDirectory() as out, \
            tempfile.TemporaryDirectory() as folder:
        path = os.path.join(inputs, {"folder": "input.json", "missing": "missing.json", "empty": "empty.json",
                                     "malformed": "malformed.txt", "file": "a-file"}[kind])
        if kind == "folder":
            os.mkdir(path)
        elif kind in ("empty", "file"):
            open(path, "w").close()
        elif kind == "malformed":
            with open(path, "wb") as made:
                made.write(malformed[0].encode("latin-1"))
        def placed(argument):
            argument = argument.replace(FILE, path).replace(DIR, path).replace("{OUT}", out)
            return os.path.join(SOURCE, argument) if argument in (WIN_SCENARIO, MAC_SCENARIO, FRAME, MAC_DOCUMENT) else argument
        try:
            done = subprocess.run(command(name) + [placed(argument) for argument in arguments], capture_output=True,
                                  text=True, errors="replace", timeout=60, cwd=folder, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:  # it took the file and went on (a server serving): no answer at all
            done = subprocess.CompletedProcess(arguments, None, "", "")
        left = os.listdir(folder) + os.listdir(out)
    return done, path, left


def help_runs():
    """(name, option): --help of every program and script; -h of the scripts, which each read their
    own command line, and of one program (the programs share tools/support/CommandLine.h)."""
    return [(name, "--help") for name in list(PROGRAMS) + list(SCRIPTS)] + \
        [(name, "-h") for name in list(SCRIPTS) + ["routersim"]]


def run_all(runs):
    """Each (name, arguments) run, four at a time: each program's start is most of the test's time."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(lambda run_: run(*run_), runs))


def unknown_option_runs():
    """(name, arguments): each program with an option it does not have before arguments it takes
    (those of its first row of INPUTS, the file a missing one)."""
    runs = []
    for name in [name for name in PROGRAMS if name not in ("sui-expr", "sxi-text-demo")] + \
            ["scripts/bench-ratios", "untranslated_texts.py", "render_screens.py"]:
        rows = [arguments for row_name, arguments, _, _, _ in INPUTS if row_name == name]
        taken = [argument.replace(FILE, "missing.json").replace(DIR, "missing").replace("{OUT}", "out")
                 for argument in (rows[0] if rows else [])]
        runs.append((name, ["--frobnicate"] + taken))
    return runs


class CommandLines(unittest.TestCase):
    def test_every_program_is_in_the_table(self):
        named = {name for name, _, _ in MISTAKES}
        reads = {name for name, _, _, _, _ in INPUTS}
        for name in PROGRAMS:
            if name not in ("sxi-text-demo",):  # it takes any text, so it has no mistake to show
                self.assertIn(name, named, name + " has no command-line mistake in the table")
            self.assertTrue(name in reads or name in NO_FILE_READ, name + " has no file it reads in the table")

    def assert_one_line(self, done, said, exit_code):
        """The answer is exit_code with one line on standard error holding SAID, nothing on standard output."""
        self.assertIsNotNone(done.returncode, "still running after a minute")
        self.assertGreaterEqual(done.returncode, 0, f"ended by signal {-done.returncode}: {done.stderr}")
        self.assertEqual(done.returncode, exit_code, done.stdout + done.stderr)
        self.assertEqual(done.stdout, "", "standard output")
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        for part in said:
            self.assertIn(part, lines[0])

    def test_a_file_that_cannot_be_used_is_one_line_naming_it_and_why(self):
        runs = input_runs()
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            answers = list(pool.map(lambda run_: run_with_input(*run_), runs))
        for ((name, arguments, exit_code, malformed, exits), kind), (done, path, left) in zip(runs, answers):
            with self.subTest(name=name, arguments=arguments, kind=kind):
                reason = malformed[1] if kind == "malformed" else REASONS[kind]
                # Named by its path, or by its name where the reader's messages name a document so.
                self.assert_one_line(done, [os.path.basename(path), reason], exits.get(kind, exit_code))
                self.assertEqual(left, [], "made nothing")

    def test_an_unknown_option_is_named_whatever_follows_it(self):
        runs = unknown_option_runs()
        for (name, arguments), done in zip(runs, run_all(runs)):
            with self.subTest(name=name, arguments=arguments):
                tool = os.path.basename(command(name)[-1])
                self.assert_one_line(done, [tool + ": ", "unknown option '--frobnicate'"], 2)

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
