#!/usr/bin/env python3
"""CI's smoke run of one benchmark program: each of its benchmarks once, one iteration at its
smallest size, so that a benchmark that no longer runs, or whose own check of what it measured
fails, fails the suite. Targets are reported but not judged there (FYRNE_BENCH_SMOKE,
benchmarks/SmokeRun.h).

    python3 benchmarks/smoke.py build/benchmarks/fyrne_gui_benchmarks

Of the instances of one benchmark (the name before its first "/") it runs the one with the
smallest arguments. Fails when the program exits non-zero, a run reports an error, or a chosen
instance did not run.
"""
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import benchruns  # noqa: E402


def arguments_of(name):
    """The numbers among the name's parts after the benchmark's own ("BM_ZipIndex/500/manual_time")."""
    return tuple(int(part) for part in name.split("/")[1:] if part.isdigit())


def smallest_instances(names):
    chosen = {}
    for name in names:
        family = name.split("/")[0]
        if family not in chosen or arguments_of(name) < arguments_of(chosen[family]):
            chosen[family] = name
    return sorted(chosen.values(), key=names.index)


def main():
    program = sys.argv[1]
    smoke = {"FYRNE_BENCH_SMOKE": "1"}
    chosen = smallest_instances(benchruns.list_benchmarks(program, smoke))
    status, runs = benchruns.run(program, ["--benchmark_filter=" + benchruns.name_filter(chosen),
                                           "--benchmark_min_time=0"], smoke)
    ran = {benchruns.base_name(run): run for run in runs}
    failed = status != 0
    for name in chosen:
        run = ran.get(name)
        if run is None:
            print(f"smoke: {name} did not run")
            failed = True
        elif benchruns.failure(run):
            print(f"smoke: {name} failed: {benchruns.failure(run)}")
            failed = True
        else:
            print(f"smoke: {name} ran ({run['iterations']} iteration(s))")
    if status != 0:
        print(f"smoke: {program} ended with {benchruns.describe_status(status)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
