#!/usr/bin/env python3
"""Checks tools/failure-summary.py on a ctest log made for it: only the failed tests are named,
each with its Google Test failures (their message lines, not the log lines after them) or, without
one, its output's last lines; a log where everything passed gives no summary."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "failure-summary.py")


def section(number, name, output, status):
    return "\n".join([
        "----------------------------------------------------------",
        f"{number}/9 Testing: {name}",
        f"{number}/9 Test: {name}",
        'Command: "/build/tests" "--gtest_filter=x"',
        'Directory: /build',
        f'"{name}" start time: Dec 28 17:00 UTC',
        "Output:",
        "----------------------------------------------------------",
        *output,
        "<end of output>",
        "Test time =   1.00 sec",
        "----------------------------------------------------------",
        status,
        f'"{name}" end time: Dec 28 17:00 UTC',
        f'"{name}" time elapsed: 00:00:01',
        "----------------------------------------------------------",
        "",
    ])


LOG = "\n".join([
    "Start testing: Dec 28 17:00 UTC",
    section(1, "Quiet.Passes", ["[ RUN      ] Quiet.Passes", "a.cpp:3: Failure (a line that only looks like one)",
                                "[       OK ] Quiet.Passes"], "Test Passed."),
    section(2, "Player.Pauses", [
        "[ RUN      ] Player.Pauses",
        "[app] [info] Mounting embedded resources",
        "/src/Player.cpp:152: Failure",
        "Value of: played->playing()",
        "  Actual: false",
        "Expected: true",
        "the Space after the press paused it again",
        "[gui] [info] Saved GUI config",
        "/src/Driver.cpp:203: Failure",
        "Timed out waiting for: the list's action menu",
        "Last log lines:",
        "[app] Sync user catalog finished",
        "[  FAILED  ] Player.Pauses (10 ms)",
    ], "Test Failed."),
    section(3, "Crash.NoMessage", ["starting", "", "the last words", "Segmentation fault"], "Test Failed."),
])

CASES = [
    # (what, log, lines that must show, lines that must not)
    ("failures", LOG,
     ["Why the 2 failed test(s) failed:", "- Player.Pauses", "/src/Player.cpp:152: Failure", "  Actual: false",
      "the Space after the press paused it again", "/src/Driver.cpp:203: Failure",
      "Timed out waiting for: the list's action menu", "- Crash.NoMessage", "the last words", "Segmentation fault"],
     ["Quiet.Passes", "Saved GUI config", "Mounting embedded", "Sync user catalog", "[  FAILED  ]"]),
    ("all passed", "Start testing\n" + section(1, "Quiet.Passes", ["fine"], "Test Passed."), [], ["Why", "Quiet"]),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for what, log, shown, hidden in CASES:
            path = os.path.join(folder, "LastTest.log")
            with open(path, "w", encoding="utf-8") as file:
                file.write(log)
            run = subprocess.run([sys.executable, TOOL, path], capture_output=True, text=True, check=False)
            if run.returncode != 0:
                print(f"{what}: exit {run.returncode}\n{run.stderr}")
                failures += 1
            for wanted in shown:
                if wanted not in run.stdout:
                    print(f"{what}: missing {wanted!r} in\n{run.stdout}")
                    failures += 1
            for unwanted in hidden:
                if unwanted in run.stdout:
                    print(f"{what}: {unwanted!r} should not show in\n{run.stdout}")
                    failures += 1
        # A missing log must not turn the run's status around: the tool says so and exits 0.
        run = subprocess.run([sys.executable, TOOL, os.path.join(folder, "absent.log")], capture_output=True,
                             text=True, check=False)
        if run.returncode != 0 or "absent.log" not in run.stdout:
            print(f"missing log: exit {run.returncode}, {run.stdout!r}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
