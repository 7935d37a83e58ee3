#!/usr/bin/env python3
"""wine_test_runner_check.py <wine-test.sh>: runs a copy of the Windows test
runner, alone in a temporary directory, with a stand-in for wine-run.sh that
plays one ending of a GoogleTest program per case (what it writes, then how it
ends), and checks the runner's verdict: its exit code or signal, whether it
says why in a "wine-test:" line, and that it never stops itself. A case may
play a different program on each start, for the rule that a program that left
no start mark and wrote nothing is started once more, and only then: the
runner then says so, and notes the restart in the file KIV_TEST_RESTARTS
names, where the test command's summary finds it."""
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
# The case's starts are played in turn (the last one again when there are
# more); each start is counted in the file "starts".
starts = json.loads(os.environ["STAND_IN_CASE"])
played = int(open("starts").read()) if os.path.exists("starts") else 0
with open("starts", "w") as f:
    f.write(str(played + 1))
case = starts[min(played, len(starts) - 1)]
sys.stdout.write(case.get("stdout", ""))
sys.stdout.flush()
sys.stderr.write(case.get("stderr", ""))
sys.stderr.flush()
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
# What the programs' main writes before its first test, and the verdict over.
START_MARK = {"started": True}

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
    ("exit 0 with a complete report and the start mark alone", PASSED, START_MARK, ("exit", 0), ("exit", 1),
     "is the start mark alone"),
    ("kill after the report, the start mark alone", PASSED, START_MARK, ("signal", "SIGKILL"),
     ("signal", "SIGKILL"), "is the start mark alone"),
    ("exit 137", None, None, ("exit", 137), ("exit", 137), True),
    ("exit 147", None, None, ("exit", 147), ("exit", 147), True),
    ("exit 148", None, None, ("exit", 148), ("exit", 148), True),
    ("exit 149", None, None, ("exit", 149), ("exit", 149), True),
    ("exit 150", None, None, ("exit", 150), ("exit", 150), True),
    ("segfault", None, None, ("signal", "SIGSEGV"), ("signal", "SIGSEGV"), True),
]

# Programs whose starts differ: (case, the starts, runner's verdict, a text
# its "wine-test:" lines must hold, how many starts the runner makes). A start
# is a dict of what the stand-in writes: "stdout" and "stderr" text, "report"
# and "record" (as in CASES; a record of "" is the empty file the programs
# create before their main runs), and "ending". A case may end with the
# environment the runner gets, to name a part of a program split into parts.
WINE_ERROR = "0024:err:module:import_dll Library KIV.dll not found\n"
PASS_START = {"stdout": "[  PASSED  ] 3 tests.\n", "report": PASSED, "record": RECORD_PASSED, "ending": ("exit", 0)}
RETRIED = "It is started once more, once only"
SECOND = "the run's verdict is that of its second start; its first start left no start mark"
# Said of a program that started and was ended before its verdict.
STARTED = "It had started (its record holds the start mark alone), so it is not started again"
RESTART_CASES = [
    ("nothing written, then a pass", [{"ending": ("exit", 1)}, PASS_START], ("exit", 0), SECOND, 2),
    ("only Wine's error lines, then a pass", [{"stderr": WINE_ERROR, "ending": ("exit", 1)}, PASS_START],
     ("exit", 0), SECOND + " (its main never ran), wrote nothing, and ended with exit code 1", 2),
    ("an empty record only and a kill, then a pass", [{"record": "", "ending": ("signal", "SIGKILL")}, PASS_START],
     ("exit", 0), SECOND + " (its main never ran), wrote nothing, and ended with signal 9 (SIGKILL)", 2),
    ("nothing written twice", [{"ending": ("exit", 1)}], ("exit", 1), SECOND, 2),
    ("nothing written, then failures", [{"ending": ("exit", 0)},
                                        {"stdout": "[  FAILED  ] A.B\n", "report": FAILED,
                                         "record": RECORD_FAILED, "ending": ("exit", 1)}], ("exit", 1), SECOND, 2),
    ("nothing written, then a kill before the report", [{"ending": ("exit", 1)}, {"ending": ("signal", "SIGSEGV")}],
     ("signal", "SIGSEGV"), SECOND, 2),
    ("a line on the standard output, then exit 1", [{"stdout": "starting\n", "ending": ("exit", 1)}, PASS_START],
     ("exit", 1), "ended with exit code 1", 1),
    ("a line of its own among Wine's, then a crash", [{"stderr": WINE_ERROR + "Unhandled exception\n",
                                                      "ending": ("exit", 3)}, PASS_START], ("exit", 3),
     "ended with exit code 3", 1),
    ("a report cut short, then exit 1", [{"report": CUT, "ending": ("exit", 1)}, PASS_START], ("exit", 1),
     "with a report that does not read as complete", 1),
    ("a record written, then a kill", [{"record": RECORD_PASSED, "ending": ("signal", "SIGKILL")}, PASS_START],
     ("signal", "SIGKILL"), "before its tests finished", 1),
    # A quiet program (a passing one prints nothing until its summary) that
    # started and was ended before its verdict: from outside, out of memory,
    # by a crash on Wine's Unix side. It fails; a second start would pass.
    ("the start mark alone, then exit code 5", [{"record": START_MARK, "ending": ("exit", 5)}, PASS_START],
     ("exit", 5), "ended with exit code 5 after 0 s, before its tests finished (it wrote no report). " + STARTED, 1),
    ("the start mark alone, then a kill", [{"record": START_MARK, "ending": ("signal", "SIGKILL")}, PASS_START],
     ("signal", "SIGKILL"), STARTED, 1),
    ("the start mark alone, then exit code 0", [{"record": START_MARK, "ending": ("exit", 0)}, PASS_START],
     ("exit", 1), STARTED, 1),
    ("the start mark and Wine's error lines, then exit code 5",
     [{"stderr": WINE_ERROR, "record": START_MARK, "ending": ("exit", 5)}, PASS_START], ("exit", 5), STARTED, 1),
    ("a part of a program split into parts, nothing written, then a pass", [{"ending": ("exit", 1)}, PASS_START],
     ("exit", 0), SECOND, 2, {"GTEST_TOTAL_SHARDS": "3", "GTEST_SHARD_INDEX": "1"}),
]


def stand_in_start(start):
    """A start as the stand-in reads it."""
    record = start.get("record")
    if record is not None and not isinstance(record, str):
        record = json.dumps(record) + "\n"
    played = {"report": start.get("report"), "record": record,
              "stdout": start.get("stdout", ""), "stderr": start.get("stderr", "")}
    ending = start["ending"]
    played["exit" if ending[0] == "exit" else "signal"] = ending[1]
    return played


def run_case(runner, directory, starts, extra_environment):
    """Runs the runner on one case; returns its verdict, or ("stopped", ...)
    or ("hung", ...) when it stopped itself or did not end in time, its
    standard error, how many times it started the program, and the lines it
    noted in the restarts file."""
    counter = os.path.join(directory, "starts")
    restarts = os.path.join(directory, "restarts.log")
    for path in (counter, restarts):
        if os.path.exists(path):
            os.remove(path)
    environment = dict(os.environ, STAND_IN_CASE=json.dumps([stand_in_start(start) for start in starts]),
                       KIV_TEST_RESTARTS=restarts)
    for variable in ("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"):
        environment.pop(variable, None)
    environment.update(extra_environment)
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
    made = int(open(counter).read()) if os.path.exists(counter) else 0
    noted = open(restarts).read().splitlines() if os.path.exists(restarts) else []
    return verdict, stderr.decode(errors="replace"), made, noted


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
        cases = [(name, [{"report": report, "record": record, "ending": ending}], expected, says, None)
                 for name, report, record, ending, expected, says in CASES] + RESTART_CASES
        for name, starts, expected, says, expected_starts, *extra in cases:
            extra_environment = extra[0] if extra else {}
            verdict, stderr, made, noted = run_case(runner, directory, starts, extra_environment)
            lines = "\n".join(line for line in stderr.splitlines() if line.startswith("wine-test:"))
            said = bool(lines)
            said_right = said == bool(says) and (not isinstance(says, str) or says in lines)
            # A second start is announced before it begins, and noted once for
            # the summary under the CTest test's name; a program started once
            # is neither.
            restarted = made == 2
            test = "prog" + (f".{int(extra_environment['GTEST_SHARD_INDEX']) + 1}"
                             if "GTEST_SHARD_INDEX" in extra_environment else "")
            announced = (RETRIED in lines) == restarted
            noted_right = (len(noted) == 1 and noted[0].startswith(
                f"restarted: {test} (its first start left no start mark")) if restarted else not noted
            said_right = said_right and announced
            # What the program wrote reaches the log, Wine's lines included.
            written = [start.get("stderr", "") for start in starts[:max(made, 1)]]
            passed_on = all(text in stderr for text in written)
            ok = (verdict == expected and said_right and passed_on and noted_right and
                  (expected_starts is None or made == expected_starts))
            wrong += not ok
            if said_right:
                about_lines = ""
            elif not announced:
                about_lines = (" (no wine-test line announces the second start)" if restarted
                               else " (a wine-test line announces a second start)")
            elif not says:
                about_lines = " (an unexpected wine-test line)"
            else:
                about_lines = " (no wine-test line)" if not said else f" (no wine-test line says {says!r})"
            about_starts = ("" if expected_starts is None or made == expected_starts
                            else f" (started {made} times, expected {expected_starts})")
            about_noted = "" if noted_right else f" (noted for the summary: {noted!r})"
            print(f"{'ok  ' if ok else 'FAIL'} {name}: {verdict[0]} {verdict[1]}{about_lines}{about_starts}"
                  f"{about_noted}{'' if passed_on else ' (its standard error did not reach the log)'}"
                  f"{'' if verdict == expected else f' (expected {expected[0]} {expected[1]})'}")
            if not ok and stderr:
                print("     | " + stderr.rstrip().replace("\n", "\n     | "))
        print(f"{len(cases) - wrong} of {len(cases)} cases as expected")
        sys.exit(1 if wrong else 0)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
