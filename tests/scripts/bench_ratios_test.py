#!/usr/bin/env python3
"""Tests of scripts/bench-ratios (its path is the first argument).

The fixture is what bench-setup-mac-run wrote itself (--benchmark_repetitions=5
--benchmark_report_aggregates_only=true --benchmark_out_format=json): Google Benchmark names its
runs with the options they ran with, "BM_SetupMacFreshRouterRun/iterations:1/manual_time".
"""
import importlib.machinery
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts/bench-ratios")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def load_script():
    loader = importlib.machinery.SourceFileLoader("bench_ratios", SCRIPT)
    spec = importlib.util.spec_from_loader("bench_ratios", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def table(*paths):
    return subprocess.run([sys.executable, SCRIPT, *paths], check=True, capture_output=True, text=True).stdout


def aggregate(run_name, median_ms):
    return {"name": run_name + "_median", "run_name": run_name, "run_type": "aggregate",
            "aggregate_name": "median", "real_time": median_ms, "time_unit": "ms"}


class BenchRatiosTest(unittest.TestCase):
    def test_the_whole_runs_are_paired_as_google_benchmark_names_them(self):
        rows = [line.split() for line in table(os.path.join(FIXTURES, "setup-mac-run.json")).splitlines()]
        # Medians in the fixture: 3246 ms and 1963 ms.
        self.assertIn(["BM_SetupMacFreshRouterRun", "BM_SetupWinFreshRouterRun", "3.25", "s", "8.0%", "1.96", "s",
                       "19.7%", "1.65"], rows)

    def test_the_options_google_benchmark_appends_are_left_out_and_arguments_kept(self):
        name = load_script().benchmark_name
        for run_name, expected in [
            ("BM_SetupMacFreshRouterRun/iterations:1/manual_time", "BM_SetupMacFreshRouterRun"),
            ("Sha1Own/1024/min_time:0.500/real_time", "Sha1Own/1024"),
            ("BM_LogWrite/repeats:3/threads:4", "BM_LogWrite"),
            ("Crc32Own/process_time", "Crc32Own"),
            ("Quill/2/0", "Quill/2/0"),
            ("BM_PageRepaint/Licence", "BM_PageRepaint/Licence"),
            ("ExtractSxi/manual_timer", "ExtractSxi/manual_timer"),
        ]:
            with self.subTest(run_name=run_name):
                self.assertEqual(name(run_name), expected)

    def test_a_pair_whose_options_differ_still_pairs_and_one_without_its_reference_does_not(self):
        results = {"benchmarks": [aggregate("Sha1Own/64/real_time", 3.0), aggregate("Sha1OpenSsl/64", 2.0),
                                  aggregate("Crc32Own/iterations:10", 1.0)]}
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as handle:
            json.dump(results, handle)
        try:
            lines = table(handle.name).splitlines()
        finally:
            os.unlink(handle.name)
        self.assertEqual(len(lines), 2, lines)
        self.assertEqual(lines[1].split()[:2] + lines[1].split()[-1:], ["Sha1Own/64", "Sha1OpenSsl/64", "1.50"])


if __name__ == "__main__":
    unittest.main()
