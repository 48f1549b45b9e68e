"""Runs a benchmark program and reads its runs from Google Benchmark's JSON output; shared by
benchmarks/smoke.py and tools/bench.sh."""
import json
import os
import re
import signal
import subprocess
import tempfile

# The counter of a run that failed while it went on (benchmarks/Target.h); its label says why.
FAILED_COUNTER = "failed"


def list_benchmarks(program, environment=None):
    """The names of the program's benchmark instances, in registration order, as a run in the
    environment names them (a smoke run registers other iteration counts)."""
    listed = subprocess.run([program, "--benchmark_list_tests"], stdout=subprocess.PIPE, text=True, check=True,
                            env={**os.environ, **(environment or {})})
    return [line.strip() for line in listed.stdout.splitlines() if line.strip()]


def name_filter(names):
    """A --benchmark_filter that selects exactly these names."""
    return "^(" + "|".join(re.escape(name) for name in names) + ")$"


def read_report(text):
    """The runs of a JSON report, also of one cut short by a crash: every run written whole
    before the cut (Google Benchmark writes each benchmark's runs out as it reports them)."""
    start = text.find('"benchmarks"')
    start = text.find("[", start) + 1 if start >= 0 else 0
    if start == 0:
        return []
    decoder = json.JSONDecoder()
    runs = []
    position = start
    while True:
        while position < len(text) and text[position] in " \t\r\n,":
            position += 1
        if position >= len(text) or text[position] != "{":
            return runs
        try:
            run, position = decoder.raw_decode(text, position)
        except json.JSONDecodeError:
            return runs
        runs.append(run)


def run(program, arguments, environment=None):
    """Runs the program with the arguments, its output going to ours; its exit status (negative:
    the signal that ended it) and the runs of its JSON report (each a dict as Google Benchmark
    writes it, those written before a crash), aggregates left out."""
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.json")
        command = [program, *arguments, "--benchmark_out=" + report, "--benchmark_out_format=json"]
        status = subprocess.run(command, env={**os.environ, **(environment or {})}).returncode
        runs = []
        if os.path.exists(report):
            with open(report, encoding="utf-8") as text:
                runs = read_report(text.read())
    return status, [run for run in runs if run.get("run_type", "iteration") == "iteration"]


def describe_status(status):
    """How a program ended, as a table says it: "killed by SIGSEGV", "exit status 2"."""
    if status < 0:
        try:
            return "killed by " + signal.Signals(-status).name
        except ValueError:
            return f"killed by signal {-status}"
    return f"exit status {status}"


def failure(run):
    """Why the run failed: SkipWithError's message, or the label of a run failed while it went
    on; None for a run that did not fail."""
    if run.get("error_occurred"):
        return run.get("error_message") or "failed"
    if run.get(FAILED_COUNTER, 0) > 0:
        return run.get("label") or "failed"
    return None


def base_name(run):
    """The benchmark's instance name without the suffixes a run adds ("/repeats:3")."""
    return run.get("run_name", run["name"])
