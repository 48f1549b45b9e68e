"""Runs a benchmark program and reads its runs from Google Benchmark's JSON output; shared by
benchmarks/smoke.py and tools/bench.sh."""
import json
import os
import re
import subprocess
import tempfile


def list_benchmarks(program, environment=None):
    """The names of the program's benchmark instances, in registration order, as a run in the
    environment names them (a smoke run registers other iteration counts)."""
    listed = subprocess.run([program, "--benchmark_list_tests"], stdout=subprocess.PIPE, text=True, check=True,
                            env={**os.environ, **(environment or {})})
    return [line.strip() for line in listed.stdout.splitlines() if line.strip()]


def name_filter(names):
    """A --benchmark_filter that selects exactly these names."""
    return "^(" + "|".join(re.escape(name) for name in names) + ")$"


def run(program, arguments, environment=None):
    """Runs the program with the arguments, its output going to ours; its exit status and the runs
    of its JSON report (each a dict as Google Benchmark writes it), aggregates left out."""
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.json")
        command = [program, *arguments, "--benchmark_out=" + report, "--benchmark_out_format=json"]
        status = subprocess.run(command, env={**os.environ, **(environment or {})}).returncode
        runs = []
        if os.path.exists(report):
            with open(report, encoding="utf-8") as text:
                try:
                    runs = json.load(text).get("benchmarks", [])
                except json.JSONDecodeError:
                    runs = []
    return status, [run for run in runs if run.get("run_type", "iteration") == "iteration"]


def base_name(run):
    """The benchmark's instance name without the suffixes a run adds ("/repeats:3")."""
    return run.get("run_name", run["name"])
