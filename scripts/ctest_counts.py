#!/usr/bin/env python3
"""Counts a ctest run from its JUnit report: prints "PASSED FAILED SKIPPED" on standard output and
names every skipped test, with its reason, on standard error.

A ctest test that is a Python unittest script (the e2e suite) counts as the tests it ran, as
unittest's own summary gives them, so that a skip inside it is a skip and not a pass; a GoogleTest
case is a ctest test of its own already.

Usage: ctest_counts.py JUNIT_XML
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

RAN = re.compile(r"^Ran (\d+) tests? in ", re.M)
RESULT = re.compile(r"^(OK|FAILED)(?: \((.*)\))?$", re.M)
UNITTEST_SKIP = re.compile(r"^(\S+) \((\S+)\) \.\.\. skipped (.*)$", re.M)
GTEST_SKIP = re.compile(r"^.*: Skipped\n(.*)$", re.M)


def unittest_counts(output):
    """(ran, failed, skipped) from unittest's summary at the end of output, or None."""
    ran = RAN.findall(output)
    result = RESULT.findall(output)
    if not ran or not result:
        return None
    outcome, details = result[-1]
    numbers = {}
    for item in details.split(", ") if details else []:
        name, _, value = item.partition("=")
        numbers[name] = int(value)
    failed = sum(numbers.get(k, 0) for k in ("failures", "errors", "unexpected successes"))
    if outcome == "FAILED":
        failed = max(failed, 1)
    return int(ran[-1]), failed, numbers.get("skipped", 0)


def skip_message(case):
    """Why ctest did not run a test: SKIP_... when the test skipped itself."""
    skip = case.find("skipped")
    return "" if skip is None else skip.get("message", "")


def main(path):
    passed = failed = skipped = 0
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        output = case.findtext("system-out") or ""
        counts = unittest_counts(output)
        if counts is not None:
            ran, bad, skips = counts
            if status == "fail":
                bad = max(bad, 1)
            passed += max(ran - bad - skips, 0)
            failed += bad
            skipped += skips
            for _, where, reason in UNITTEST_SKIP.findall(output):
                print(f"skipped: {name}: {where}: {reason}", file=sys.stderr)
        elif status == "run":
            passed += 1
        elif status == "notrun" and skip_message(case).startswith("SKIP_"):
            skipped += 1
            reason = GTEST_SKIP.findall(output)
            print(f"skipped: {name}: {reason[-1] if reason else skip_message(case)}",
                  file=sys.stderr)
        elif status == "disabled":
            skipped += 1
            print(f"skipped: {name}: disabled", file=sys.stderr)
        else:
            # Failed, or not run because it could not start: ctest counts both as failures.
            failed += 1
    print(passed, failed, skipped)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
