#!/usr/bin/env python3
"""wine_test_runner_check.py <wine-test.sh>: runs a copy of the Windows test
runner, alone in a temporary directory, with a stand-in for wine-run.sh that
plays one ending of a GoogleTest program per case (what it writes, then how it
ends), and checks the runner's verdict: its exit code or signal, whether it
says why in a "wine-test:" line, and that it never stops itself."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The stand-in plays the program: it writes the report and the record where
# the runner asks for them, then exits with a code or kills itself.
STAND_IN = r'''#!/usr/bin/env python3
import json, os, resource, signal, sys
case = json.loads(os.environ["STAND_IN_CASE"])
output = os.environ.get("GTEST_OUTPUT", "")
record = os.environ.get("KIV_TEST_RECORD", "")
if sys.argv[1:] != ["prog.exe", "--gtest_brief=1"] or not output.startswith("json:Z:"):
    sys.exit(99)  # the runner handed over the wrong arguments or report path
if case["report"] is not None:
    with open(output[len("json:Z:"):], "w") as f:
        f.write(case["report"])
# Like the test programs' main, it writes a record only where one is asked for.
if case["record"] is not None and record.startswith("Z:"):
    with open(record[len("Z:"):], "w") as f:
        f.write(case["record"])
if "signal" in case:
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.kill(os.getpid(), getattr(signal, case["signal"]))
    signal.pause()
sys.exit(case["exit"])
'''

PASSED = json.dumps({"tests": 3, "failures": 0, "disabled": 0, "errors": 0,
                     "name": "AllTests", "testsuites": []})
FAILED = json.dumps({"tests": 3, "failures": 1, "disabled": 0, "errors": 0,
                     "name": "AllTests", "testsuites": []})
CUT = PASSED[:30]
RECORD_PASSED = {"passed": True, "exit_code": 0}
RECORD_FAILED = {"passed": False, "exit_code": 1}
# What the crash report and the abort hook write over a passing record.
RECORD_CRASHED = {"passed": False, "exit_code": 3}

# (case, report, record, how the program ends, runner's verdict, says why)
# A record is written as JSON, or as it is when it is text (cut short). An
# ending is ("exit", code) or ("signal", name); so is a verdict. "Says why" is
# whether a "wine-test:" line is expected, or a text the lines must contain.
CASES = [
    ("plain pass", PASSED, RECORD_PASSED, ("exit", 0), ("exit", 0), False),
    ("pass without a record", PASSED, None, ("exit", 0), ("exit", 0), False),
    ("exit 0 without a report", None, None, ("exit", 0), ("exit", 1), True),
    ("exit 0 with a report cut short", CUT, None, ("exit", 0), ("exit", 1), True),
    ("exit 0 with failures in the report", FAILED, None, ("exit", 0), ("exit", 1), True),
    ("exit 0 with a failed teardown", PASSED, RECORD_FAILED, ("exit", 0), ("exit", 1), True),
    ("exit 0 with an unreadable record", PASSED, "{\"pass", ("exit", 0), ("exit", 1), True),
    ("plain fail", FAILED, RECORD_FAILED, ("exit", 1), ("exit", 1), False),
    ("crash after the report", PASSED, None, ("exit", 3), ("exit", 3), True),
    ("kill before the report", None, None, ("signal", "SIGKILL"), ("signal", "SIGKILL"), True),
    ("kill after the report, no record", PASSED, None, ("signal", "SIGKILL"), ("signal", "SIGKILL"), True),
    ("kill after the report and the record", PASSED, RECORD_PASSED, ("signal", "SIGKILL"), ("exit", 0), True),
    ("kill after a failed teardown", PASSED, RECORD_FAILED, ("signal", "SIGKILL"), ("signal", "SIGKILL"), True),
    ("kill after a crash that followed the record", PASSED, RECORD_CRASHED, ("signal", "SIGKILL"),
     ("signal", "SIGKILL"), "counts as failed: its record, written after its tests and their teardown, "
     "is failed (passed: false, exit code 3)"),
    ("kill after failures", FAILED, RECORD_FAILED, ("signal", "SIGKILL"), ("signal", "SIGKILL"), True),
    ("exit 137", None, None, ("exit", 137), ("exit", 137), True),
    ("exit 147", None, None, ("exit", 147), ("exit", 147), True),
    ("exit 148", None, None, ("exit", 148), ("exit", 148), True),
    ("exit 149", None, None, ("exit", 149), ("exit", 149), True),
    ("exit 150", None, None, ("exit", 150), ("exit", 150), True),
    ("segfault", None, None, ("signal", "SIGSEGV"), ("signal", "SIGSEGV"), True),
]


def run_case(runner, directory, report, record, ending):
    """Runs the runner on one case; returns its verdict, or ("stopped", ...)
    or ("hung", ...) when it stopped itself or did not end in time."""
    if record is not None and not isinstance(record, str):
        record = json.dumps(record) + "\n"
    case = {"report": report, "record": record}
    case["exit" if ending[0] == "exit" else "signal"] = ending[1]
    environment = dict(os.environ, STAND_IN_CASE=json.dumps(case))
    process = subprocess.Popen([runner, "prog.exe", "--gtest_brief=1"], cwd=directory,
                               env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, process_group=0)
    deadline = time.monotonic() + 60
    while True:
        pid, status = os.waitpid(process.pid, os.WNOHANG | os.WUNTRACED)
        if pid != 0 and os.WIFSTOPPED(status):
            verdict = ("stopped", signal.Signals(os.WSTOPSIG(status)).name)
            break
        if pid != 0:
            verdict = (("exit", os.WEXITSTATUS(status)) if os.WIFEXITED(status)
                       else ("signal", signal.Signals(os.WTERMSIG(status)).name))
            process.returncode = 0  # reaped here, not by Popen
            break
        if time.monotonic() > deadline:
            verdict = ("hung", "60 s")
            break
        time.sleep(0.01)
    if verdict[0] in ("stopped", "hung"):
        os.killpg(process.pid, signal.SIGKILL)
        os.waitpid(process.pid, 0)
        process.returncode = -9
    _, stderr = process.communicate()
    return verdict, stderr.decode(errors="replace")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: wine_test_runner_check.py <wine-test.sh>")
    directory = tempfile.mkdtemp(prefix="kiv-runner-check.")
    try:
        # The runner alone beside the stand-in: it must need nothing else.
        runner = os.path.join(directory, "wine-test.sh")
        shutil.copy(sys.argv[1], runner)
        stand_in = os.path.join(directory, "wine-run.sh")
        with open(stand_in, "w") as f:
            f.write(STAND_IN)
        os.chmod(runner, 0o755)
        os.chmod(stand_in, 0o755)
        wrong = 0
        for name, report, record, ending, expected, says in CASES:
            verdict, stderr = run_case(runner, directory, report, record, ending)
            lines = "\n".join(line for line in stderr.splitlines() if line.startswith("wine-test:"))
            said = bool(lines)
            said_right = said == bool(says) and (not isinstance(says, str) or says in lines)
            ok = verdict == expected and said_right
            wrong += not ok
            if said_right:
                about_lines = ""
            elif not says:
                about_lines = " (an unexpected wine-test line)"
            else:
                about_lines = " (no wine-test line)" if not said else f" (no wine-test line says {says!r})"
            print(f"{'ok  ' if ok else 'FAIL'} {name}: {verdict[0]} {verdict[1]}{about_lines}"
                  f"{'' if verdict == expected else f' (expected {expected[0]} {expected[1]})'}")
            if not ok and stderr:
                print("     | " + stderr.rstrip().replace("\n", "\n     | "))
        print(f"{len(CASES) - wrong} of {len(CASES)} cases as expected")
        sys.exit(1 if wrong else 0)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
