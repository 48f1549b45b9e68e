#!/usr/bin/env python3
"""Prints why each failed test of a ctest run failed, briefly: the test's name and its first
failure messages (a Google Test failure with the lines that explain it, the output's last
lines for other tests, or why ctest did not run it). CI shows only the end of a run's output, where this summary goes, so
the causes of every failure show there, not only those of the test that ended last.

    failure-summary.py build/Testing/Temporary/LastTest.log
"""
import re
import sys

MAX_TESTS = 8
MAX_FAILURES = 3
MAX_LINES = 8

SECTION = re.compile(r"^\d+/\d+ Testing: (.+)$")
FAILURE = re.compile(r":\d+: Failure$")
GTEST_LINE = re.compile(r"^\[ {0,2}[A-Z=-]+ *\]")
LOG_LINE = re.compile(r"^\[[a-z.]+\] \[")
RULE = re.compile(r"^-+$")
TESTING = re.compile(r"^(Start|End) testing: ")


def sections(lines):
    """(name, output lines, passed) of each test in the log.

    A test that ctest could not start (its program missing, a fixture it needs failed) has a
    section too, with no start time and "Test Passed." as its status, and the reason on the line
    before it ("Unable to find executable: ...", "Failed test dependencies: ..."): it is a failure,
    with that reason as its output. A disabled test's section looks the same without a reason,
    and ctest does not count it as failed."""
    name, output, inside, timed, started = None, [], False, False, True
    # Lines after a section's end (its end time, up to its closing rule) are still its own.
    closing, between = False, []
    for line in lines:
        match = SECTION.match(line)
        if match:
            name, output, inside, timed, started = match.group(1), [], False, False, True
            reason, between, closing = between, [], False
        elif name is None:
            if closing:
                closing = not RULE.match(line)
            elif line.strip() and not RULE.match(line) and not TESTING.match(line):
                between.append(line)
        elif line == "Output:":
            inside = True
        elif line == "<end of output>":
            inside = False
        elif inside:
            # ctest's own rule under "Output:".
            if output or not RULE.match(line):
                output.append(line)
        elif line == f'"{name}" start time: ':
            started = False
        elif line.startswith("Test time ="):
            timed = True
        elif timed and line.startswith("Test "):
            if not started and reason:
                yield f"{name} (not run)", reason, False
            else:
                # "Test Passed.", "Test Failed.", the words of a timeout or a crash, or where the
                # test's output decides (PASS_REGULAR_EXPRESSION), "Test Pass Reason:" or "Test
                # Fail Reason:" before the expression.
                yield name, output, line.startswith(("Test Passed.", "Test Pass Reason:"))
            name, closing = None, True


def causes(output):
    """The first failure messages of a test's output, each a few lines long."""
    found = []
    for index, line in enumerate(output):
        if not FAILURE.search(line):
            continue
        block = [line]
        for following in output[index + 1:index + 1 + MAX_LINES]:
            if (FAILURE.search(following) or GTEST_LINE.match(following) or LOG_LINE.match(following)
                    or following.startswith("Last log lines:")):
                break
            block.append(following)
        found.append(block)
        if len(found) == MAX_FAILURES:
            break
    if not found:
        tail = [line for line in output if line.strip()][-MAX_LINES:]
        found.append(tail or ["(no output)"])
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
    except OSError as error:
        print(f"failure summary: {error}")
        return 0
    failed = [(name, output) for name, output, passed in sections(lines) if not passed]
    if not failed:
        return 0
    print(f"\nWhy the {len(failed)} failed test(s) failed:")
    for name, output in failed[:MAX_TESTS]:
        print(f"- {name}")
        for block in causes(output):
            for line in block:
                print(f"    {line}")
    if len(failed) > MAX_TESTS:
        print(f"  ... and {len(failed) - MAX_TESTS} more ({sys.argv[1]})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
