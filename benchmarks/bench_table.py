#!/usr/bin/env python3
"""The table of tools/bench.sh: every benchmark with a target, run with repetitions, each row's
figure (min / median / max of the repetitions), its target and the verdict, as a Markdown table.

    python3 benchmarks/bench_table.py BUILD_FOLDER REPETITIONS [PATTERN]

A row's figure and target come from the benchmark's counters (the figure, and "<figure>_max",
"target_max" or their "_min", benchmarks/Target.h), also of a repetition that missed its target.
The verdict judges the median: "met", or "MISSED" with the count of repetitions that missed;
"FAILED" with the reason when a repetition failed otherwise (a failed check of the benchmark's
own, an impossible figure: one not above zero) or reported no figure; "CRASHED" with its signal
for the rows a program that crashed did not report (the rows it reported are judged, and a line
under the table names the crash). Exits 1 when a row missed its target or failed, or a program
crashed.
"""
import math
import os
import re
import statistics
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import benchruns  # noqa: E402

# One row per benchmark with a target: program, benchmark (its name up to the size), figure
# judged, work, size.
ROWS = [
    ("doravin_download_benchmarks", "BM_DownloadStepAgainstBareCurl", "ratio",
     "package download step from nginx on loopback, throughput against bare libcurl", "256 MiB"),
    ("doravin_extract_benchmarks", "BM_ExtractStepAgainstUnzip", "ratio",
     "package extract step against unzip -q", "2,000 files, 200 MiB"),
    ("doravin_list_benchmarks", "BM_NewFilterTextThenUnchangedSort", "ours_ms",
     "new two-word product filter and an unchanged sort (ms)", "50,000 variants"),
    ("fyrne_gui_benchmarks", "BM_CreateAppendDestroyElements/10000", "ratio",
     "create, append and destroy elements against bare Yoga", "10,000 elements"),
    ("fyrne_gui_benchmarks", "BM_SortChildrenByTextProp/5000", "ratio",
     "sort a container's children by a text prop against std::sort", "5,000 children"),
    ("fyrne_gui_benchmarks", "BM_StyleValueChangeReachesUsers/10000", "ratio",
     "a style's fillColor change reaching its users against setProp on each", "10,000 elements"),
    ("fyrne_gui_benchmarks", "BM_LoadDocument/5000", "ratio",
     "loadDocument against tinyxml2 and the same conversions", "5,000 elements"),
    ("fyrne_font_benchmarks", "LayOutCoveredText", "ratio",
     "text layout of a text Inter covers, laid out again and drawn, against bare hb_shape", "92 lines, 5,200 bytes"),
    ("fyrne_audio_benchmarks", "BM_CreateAudioFilePeakData", "ratio",
     "CreateAudioFilePeakData against a plain libsndfile loop", "10-minute WAV, 115 MB"),
    ("doravin_first_frame_benchmarks", "StartToFirstFrame", "ratio",
     "a later start to the views' first frame against a bare SDL GPU program", "1080 x 480 window"),
    ("doravin_product_grid_benchmarks", "GridScrollFrameTime", "ratio",
     "grid scrolled a row a frame, mean frame against 50 products", "5,000 products"),
    ("doravin_product_grid_benchmarks", "FilterTypingLatency", "ratio",
     "typed character's echo against the caret's echo of a key that filters nothing", "5,000 products"),
    ("doravin_product_grid_benchmarks", "IdleCpu/rest", "cpu_percent_5000",
     "the program at rest, CPU % of one core", "5,000 products"),
    ("doravin_product_grid_benchmarks", "IdleCpu/caret/width:1080/height:480", "cpu_percent",
     "at rest with the caret blinking in the search field, CPU % of one core", "1080 x 480"),
    ("doravin_product_grid_benchmarks", "IdleCpu/caret/width:1920/height:1080", "cpu_percent",
     "at rest with the caret blinking in the search field, CPU % of one core", "1920 x 1080"),
    ("doravin_product_grid_benchmarks", "IdleCpu/hover/width:1080/height:480", "cpu_percent",
     "at rest with the pointer on a card, CPU % of one core", "1080 x 480"),
    ("doravin_product_grid_benchmarks", "IdleCpu/hover/width:1920/height:1080", "cpu_percent",
     "at rest with the pointer on a card, CPU % of one core", "1920 x 1080"),
    ("doravin_product_grid_benchmarks", "GridPeakMemory", "ratio",
     "peak resident memory against 50 products", "5,000 products"),
    ("doravin_task_progress_benchmarks", "DownloadProgressCpu/width:1080/height:480", "cpu_percent_download",
     "a download with its progress shown, side bar open, CPU % of one core", "1080 x 480"),
    ("doravin_task_progress_benchmarks", "DownloadProgressCpu/width:1920/height:1080", "cpu_percent_download",
     "a download with its progress shown, side bar open, CPU % of one core", "1920 x 1080"),
    ("doravin_task_progress_benchmarks", "DownloadProgressCpu/width:1080/height:480", "frame_cost_ratio",
     "a progress frame's CPU against a whole frame's", "1080 x 480"),
    ("doravin_task_progress_benchmarks", "DownloadProgressCpu/width:1920/height:1080", "frame_cost_ratio",
     "a progress frame's CPU against a whole frame's", "1920 x 1080"),
    ("doravin_task_progress_benchmarks", "FullFrameCpu", "ratio",
     "one whole frame's CPU at 1920 x 1080 against 1080 x 480", "4.0 times the pixels"),
]

MISSED = re.compile(r"^(\S+) (\S+) misses its target: (at most|at least) (\S+)$")


def describe_target(kind, bound):
    return f"{kind} {bound:g}" if bound is not None else "not reported"


def impossible(figure, value):
    """Why no measurement can give the value (benchmarks/Target.h: every measured figure is above
    zero); None when one can."""
    return None if math.isfinite(value) and value > 0 else f"{figure} {value:.4g} is impossible (not above zero)"


def judge(row, runs, status=0):
    """The cells of one row from the runs of its benchmark; `status` is how its program ended
    (benchruns.run)."""
    _, _, figure, work, size = row
    values, failures, missed = [], [], 0
    kind, bound = None, None
    for run in runs:
        reason = benchruns.failure(run)
        if run.get("error_occurred"):
            failures.append(reason)
            continue
        if figure + "_max" in run:
            kind, bound = "at most", float(run[figure + "_max"])
        elif figure + "_min" in run:
            kind, bound = "at least", float(run[figure + "_min"])
        elif "target_max" in run:
            kind, bound = "at most", float(run["target_max"])
        elif "target_min" in run:
            kind, bound = "at least", float(run["target_min"])
        value = float(run[figure]) if figure in run else None
        if value is not None:
            values.append(value)
        # A missed target is judged from the figures; any other failure fails the row, whichever
        # figure it names.
        if reason is not None and not MISSED.match(reason):
            failures.append(reason)
        elif value is not None and impossible(figure, value):
            failures.append(impossible(figure, value))
        elif value is not None and bound is not None and not (value <= bound if kind == "at most" else value >= bound):
            missed += 1
    figures = (f"{min(values):.3g} / {statistics.median(values):.3g} / {max(values):.3g}" if values else "none")
    if not runs:
        verdict = (f"CRASHED ({benchruns.describe_status(status)}) before its runs were reported" if status < 0
                   else f"FAILED: it did not run (its program's {benchruns.describe_status(status)})")
    elif failures:
        verdict = f"FAILED: {failures[0]} ({len(failures)} of {len(runs)} failed)"
    elif not values:
        verdict = "FAILED: no figure " + figure
    elif bound is None:
        verdict = "no target reported"
    else:
        median = statistics.median(values)
        met = median <= bound if kind == "at most" else median >= bound
        verdict = ("met" if met else "MISSED") + (f" ({missed} of {len(values)} missed)" if missed else "")
    return [work, size, figures, f"{figure} {describe_target(kind, bound)}", verdict]


def table(programs, repetitions, rows):
    """Runs each program of the rows (`programs` maps its name to its path) and judges its rows;
    the table's lines, the lines on programs that crashed, and whether any row did not meet its
    target."""
    cells = [["work", "size", "figure min / median / max", "target", "verdict"]]
    notes = []
    failed = False
    for program in dict.fromkeys(row[0] for row in rows):
        own = [row for row in rows if row[0] == program]
        selection = "^(" + "|".join(re.escape(row[1]) for row in own) + ")(/|$)"
        status, runs = benchruns.run(programs[program], ["--benchmark_filter=" + selection,
                                                         f"--benchmark_repetitions={repetitions}"])
        reported = 0
        for row in own:
            mine = [run for run in runs
                    if benchruns.base_name(run) == row[1] or benchruns.base_name(run).startswith(row[1] + "/")]
            reported += 1 if mine else 0
            judged = judge(row, mine, status)
            failed = failed or not judged[4].startswith(("met", "no target"))
            cells.append(judged)
        if status < 0:
            failed = True
            notes.append(f"{program} CRASHED ({benchruns.describe_status(status)}); "
                         f"{reported} of its {len(own)} rows were reported before")
    lines = ["| " + " | ".join(row) + " |" for row in cells]
    lines.insert(1, "|" + "---|" * len(cells[0]))
    return lines, notes, failed


def main():
    build, repetitions = sys.argv[1], int(sys.argv[2])
    pattern = re.compile(sys.argv[3]) if len(sys.argv) > 3 else None
    rows = [row for row in ROWS if pattern is None or pattern.search(row[1])]
    programs = {row[0]: os.path.join(build, "benchmarks", row[0]) for row in rows}
    lines, notes, failed = table(programs, repetitions, rows)
    print()
    print("\n".join(lines))
    for note in notes:
        print("bench: " + note)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
