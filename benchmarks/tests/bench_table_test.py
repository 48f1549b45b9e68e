#!/usr/bin/env python3
"""The table of tools/bench.sh (benchmarks/bench_table.py) over a program of made-up figures
(TableFixtureBenchmarks.cpp) in the runner of the real programs, as it runs the real ones: three
repetitions; and its reading of reports cut short and of figures no measurement gives.

    python3 benchmarks/tests/bench_table_test.py build/benchmarks/fyrne_bench_table_fixture
"""
import json
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import bench_table  # noqa: E402
import benchruns  # noqa: E402

FIXTURE = None  # the fixture program, from the command line

ROWS = [("fixture", name, figure, name, "one") for name, figure in [
    ("Meets", "ratio"), ("MissesFirst", "ratio"), ("Misses", "ratio"), ("Impossible", "frame_cost_ratio"),
    ("TimedOut", "ratio"), ("SetUpFails", "ratio"), ("Crashes", "ratio"), ("AfterCrash", "ratio")]]

# The figures and verdict of each row: name, figures, verdict (its start).
BEFORE_THE_CRASH = [
    ("Meets", "1 / 1 / 1", "met"),
    ("MissesFirst", "1 / 1 / 3", "met (1 of 3 missed)"),
    ("Misses", "3 / 3 / 3", "MISSED (3 of 3 missed)"),
    ("Impossible", "-16.7 / -16.7 / -16.7", "FAILED: frame_cost_ratio -16.7 is impossible (not above zero) (3 of 3 failed)"),
    ("TimedOut", "1 / 1 / 1", "FAILED: no frame came within 10 s (1 of 3 failed)"),
    ("SetUpFails", "none", "FAILED: the window did not open (3 of 3 failed)"),
]


class FixtureTable(unittest.TestCase):
    def table(self, crash):
        environment = dict(os.environ)
        os.environ.pop("FYRNE_BENCH_FIXTURE_CRASH", None)
        if crash:
            os.environ["FYRNE_BENCH_FIXTURE_CRASH"] = "1"
        try:
            lines, notes, failed = bench_table.table({"fixture": FIXTURE}, 3, ROWS)
        finally:
            os.environ.clear()
            os.environ.update(environment)
        cells = {line.split(" | ")[0][2:]: [cell.strip(" |") for cell in line.split(" | ")] for line in lines[2:]}
        return cells, notes, failed

    def check_rows(self, cells, expected):
        for name, figures, verdict in expected:
            with self.subTest(row=name):
                self.assertEqual(cells[name][2], figures)
                self.assertTrue(cells[name][4].startswith(verdict), cells[name][4])

    def test_rows_of_a_program_that_ends(self):
        cells, notes, failed = self.table(crash=False)
        self.check_rows(cells, BEFORE_THE_CRASH + [("Crashes", "1 / 1 / 1", "met"), ("AfterCrash", "1 / 1 / 1", "met")])
        self.assertEqual(cells["Misses"][3], "ratio at most 2")
        self.assertEqual(notes, [])
        self.assertTrue(failed)

    def test_rows_of_a_program_that_crashes(self):
        cells, notes, failed = self.table(crash=True)
        crashed = "CRASHED (killed by SIGABRT) before its runs were reported"
        self.check_rows(cells, BEFORE_THE_CRASH + [("Crashes", "none", crashed), ("AfterCrash", "none", crashed)])
        self.assertEqual(notes, ["fixture CRASHED (killed by SIGABRT); 6 of its 8 rows were reported before"])
        self.assertTrue(failed)


def fake_run(name, **counters):
    return {"name": name, "run_name": name, "run_type": "iteration", "iterations": 1, **counters}


class Judging(unittest.TestCase):
    def test_figures_no_measurement_gives(self):
        # A figure the program reported without judging it (no counter "failed"), as an older
        # program or a benchmark without the check would.
        for value, verdict in [(-16.7, "FAILED: ratio -16.7 is impossible (not above zero) (1 of 2 failed)"),
                               (0.0, "FAILED: ratio 0 is impossible (not above zero) (1 of 2 failed)"),
                               (float("nan"), "FAILED: ratio nan is impossible (not above zero) (1 of 2 failed)"),
                               (0.5, "met")]:
            with self.subTest(value=value):
                runs = [fake_run("A", ratio=1.0, ratio_max=2.0), fake_run("A", ratio=value, ratio_max=2.0)]
                self.assertEqual(bench_table.judge(("p", "A", "ratio", "work", "one"), runs)[4], verdict)

    def test_a_miss_of_another_figure_leaves_the_row_to_its_own(self):
        missed = "cpu_percent_download 16 misses its target: at most 15"
        runs = [fake_run("A", failed=1, label=missed, frame_cost_ratio=0.05, frame_cost_ratio_max=0.1,
                         cpu_percent_download=16.0, cpu_percent_download_max=15.0)]
        judged = {figure: bench_table.judge(("p", "A", figure, "work", "one"), runs)[4]
                  for figure in ["frame_cost_ratio", "cpu_percent_download"]}
        self.assertEqual(judged, {"frame_cost_ratio": "met", "cpu_percent_download": "MISSED (1 of 1 missed)"})

    def test_a_report_cut_short(self):
        runs = [fake_run(name, ratio=1.0) for name in "ABC"]
        text = json.dumps({"context": {"date": "now"}, "benchmarks": runs}, indent=2)
        ends = [text.index("}", text.index('"' + name + '"')) + 1 for name in "ABC"]
        for cut, whole in [(text.index('"benchmarks"'), 0), (ends[0], 1), (ends[1] - 3, 1), (ends[2], 3), (len(text), 3)]:
            with self.subTest(cut=cut):
                self.assertEqual([run["name"] for run in benchruns.read_report(text[:cut])], list("ABC"[:whole]))


if __name__ == "__main__":
    FIXTURE = sys.argv.pop(1)
    unittest.main()
