#!/usr/bin/env python3
"""wine_test_runner_ended_check.py <wine-test.sh> <crash_report_child.exe>:
the Windows test runner on a real test program that is ended in the middle of
its tests on its first start only (exit code 5, nothing printed first, as a
kill from outside ends a quiet passing program), and would pass on a second
start. The runner must fail the run with that exit code, start the program
once only, say that it had started, and note no restart for the summary."""
import os
import subprocess
import sys
import tempfile

SCENARIO = "CrashScenario.EndedFromOutsideWhileItsTestsRun"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: wine_test_runner_ended_check.py <wine-test.sh> <crash_report_child.exe>")
    runner, program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="kiv-runner-ended.") as directory:
        # The program creates this file on its first start, and passes on any
        # later one.
        first_start = os.path.join(directory, "first-start")
        restarts = os.path.join(directory, "restarts.log")
        environment = dict(os.environ, KIV_FIRST_START_FILE="Z:" + first_start, KIV_TEST_RESTARTS=restarts)
        run = subprocess.run([runner, program, "--gtest_brief=1", "--gtest_filter=" + SCENARIO],
                             env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        stderr = run.stderr.decode(errors="replace")
        noted = open(restarts).read() if os.path.exists(restarts) else ""
        checks = [
            ("the run fails with the program's exit code 5", run.returncode == 5),
            ("the program ran (it made its first-start file)", os.path.exists(first_start)),
            ("the runner says the program had started and is not started again",
             "It had started (its record holds the start mark alone)" in stderr),
            ("no second start is announced", "started once more" not in stderr),
            ("no restart is noted for the summary", noted == ""),
        ]
        wrong = [what for what, held in checks if not held]
        for what, held in checks:
            print(f"{'ok  ' if held else 'FAIL'} {what}")
        if wrong:
            print(f"the runner ended with {run.returncode}; its standard output:\n{run.stdout.decode(errors='replace')}"
                  f"its standard error:\n{stderr}noted for the summary:\n{noted}")
        sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
