#!/usr/bin/env python3
"""Checks tools/failure-summary.py on ctest logs made for it: only the failed tests are named,
each with its Google Test failures (their message lines, not the log lines after them) or, without
one, its output's last lines; a test ctest did not run (its program missing, its fixture failed)
is named with the reason, a disabled one not at all, one that passed by its output's expression
neither; past the most it lists it says how many more failed and where they are; a log where
everything passed gives no summary."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "failure-summary.py")


def section(number, name, output, status, started=True):
    """A test's section as ctest writes it; one not started has no command and no start time, and
    ctest calls it passed."""
    return "\n".join([
        "----------------------------------------------------------",
        f"{number}/9 Testing: {name}",
        f"{number}/9 Test: {name}",
        'Command: "/build/tests" "--gtest_filter=x"' if started else 'Command: ""',
        'Directory: /build',
        f'"{name}" start time: Dec 28 17:00 UTC' if started else f'"{name}" start time: ',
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
    # What ctest writes of a test it could not start: the reason on the line before its section.
    "Unable to find executable: /build/missing_tests",
    section(4, "Missing.Program", [], "Test Passed.", started=False),
    "Failed test dependencies: Server.Starts",
    section(5, "Needs.Server", [], "Test Passed.", started=False),
    section(6, "Switched.Off", [], "Test Passed.", started=False),
    section(7, "Silent.Fails", [], "Test Failed."),
    # A test whose output decides: ctest writes the reason in place of the status.
    section(8, "Output.Matches", ["host callbacks: 1 click(s)"],
            "Test Pass Reason:\nRequired regular expression found. Regex=[host callbacks: 1 click\\(s\\)]"),
    section(9, "Output.Differs", ["host callbacks: 0 click(s)"],
            "Test Fail Reason:\nRequired regular expression not found. Regex=[host callbacks: 1 click\\(s\\)\n]"),
])

# More failures than the summary lists: the first ones, then how many more and where they are.
MANY = "\n".join(["Start testing: Dec 28 17:00 UTC"] + [
    section(number, f"Many.Fail{number:02}", [f"reason {number}"], "Test Failed.") for number in range(1, 11)])

CASES = [
    # (what, log, lines that must show, lines that must not)
    ("failures", LOG,
     ["Why the 6 failed test(s) failed:", "- Player.Pauses", "/src/Player.cpp:152: Failure", "  Actual: false",
      "the Space after the press paused it again", "/src/Driver.cpp:203: Failure",
      "Timed out waiting for: the list's action menu", "- Crash.NoMessage", "the last words", "Segmentation fault",
      "- Missing.Program (not run)\n    Unable to find executable: /build/missing_tests",
      "- Needs.Server (not run)\n    Failed test dependencies: Server.Starts", "- Silent.Fails\n    (no output)\n",
      "- Output.Differs\n    host callbacks: 0 click(s)\n"],
     ["Quiet.Passes", "Saved GUI config", "Mounting embedded", "Sync user catalog", "[  FAILED  ]", "Switched.Off",
      "Output.Matches", "end time", "elapsed", "---", "Regex="]),
    ("many failures", MANY,
     ["Why the 10 failed test(s) failed:", "- Many.Fail01\n    reason 1\n", "- Many.Fail08\n    reason 8\n",
      "  ... and 2 more ({log})"],
     ["Many.Fail09", "Many.Fail10"]),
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
            for wanted in (text.format(log=path) for text in shown):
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
