#!/usr/bin/env bash
# wine-test.sh <program> [arguments...]: runs one Windows GoogleTest program
# under Wine, through wine-run.sh beside this script, as CTest runs every
# Windows test program, and passes the run only when the program shows that
# it passed. Everything it needs is in this one file.
#
# The program gets two paths in its environment, both on the drive Wine maps
# to the root of the file system (Z:<unix path>):
#   GTEST_OUTPUT=json:Z:<path>  GoogleTest's JSON report, written once every
#       test has run. It is complete when it reads as JSON and has the counts
#       "tests" and "failures".
#   KIV_TEST_RECORD=Z:<path>    the record the test programs' main writes
#       after RUN_ALL_TESTS has returned, so after the global environments'
#       teardown, which the report does not carry: one line of JSON,
#       {"passed": true, "exit_code": 0}, with UnitTest::Passed() and the
#       exit code main returns. A crash or abort() later in the process
#       (static destructors, atexit handlers, DLL detach) overwrites it with
#       {"passed": false, "exit_code": 3} before the process ends. The
#       program creates the file, empty, when it starts and keeps it open for
#       that overwrite, and its main writes the start mark there first,
#       {"started": true}, before its first test: a program that ends before
#       its main ran leaves the file empty, one that ends after that but
#       before its verdict leaves the mark alone. Neither is a verdict.
#
# How the program ended decides, read from its wait status (a program's exit
# code of 129 or more is a code, not a signal):
#   exit code 0        passes only with a complete report without failures,
#                      and no record that says otherwise (a program that
#                      writes none is allowed); otherwise fails with exit 1.
#   exit code N > 0    fails with exit code N.
#   SIGKILL            passes only with a complete report without failures,
#                      a record that says passed with exit code 0, and no
#                      out-of-memory kill of the program in the kernel log.
#                      The Wine server sends SIGKILL to a process once all its
#                      Windows threads have ended and its Unix process is
#                      still there a second later, which a loaded machine can
#                      cause after a normal end; the record shows that the
#                      program got as far as returning from main's tests,
#                      and that nothing crashed or aborted after that.
#   any other signal   fails.
# A run killed by a signal that does not pass ends this script with the same
# signal (with core files off), so CTest reports it; a signal that would stop
# a process instead of ending it is never raised here: the script exits with
# 128 + its number. Whenever the verdict is not the plain one of the program's
# exit code and report, one line starting "wine-test:" on the standard error
# says how the program ended, after how many seconds, how far its tests got,
# and why the run counts as it does.
#
# A program whose main never ran (no start mark: its record absent or empty)
# and that wrote nothing else (no byte on its standard output, no line on its
# standard error other than Wine's own, no report) never got going: Wine's
# start of the process failed. It is started once more, once only, with a
# "wine-test:" line that says so, and the verdict is that of the second
# start, with a line that says that too. A program that left the start mark
# ran, however quietly (a passing program prints nothing until its summary),
# and is never started again: killed from outside, out of memory or by a
# crash on Wine's Unix side, it fails as the table above says. A program that
# wrote anything is never started again either. The program's output is
# passed on as it comes, Wine's own error lines included (the test
# environment keeps Wine's err channel on for them).
#
# Every second start also leaves a line where the test command's summary
# finds it: when KIV_TEST_RESTARTS names a file (the build tree's
# test-restarts.log, set by CTest), the runner appends to it
#   restarted: <test> (its first start left no start mark ...)
# with the CTest test's name (the program's, with .<part> for a program split
# into parts), before the second start. cmake/test-all.sh prints those lines
# after each Windows stage, and cmake/stress-windows.sh counts them.
#
# A python3 supervisor waits for the program, because only the wait status
# tells an exit code from a signal. The program dies with the supervisor
# (setpriv --pdeathsig KILL): CTest's time-out kills only the process it
# started, and Wine would otherwise run on unseen.
set -u
here=$(cd "$(dirname "$0")" && pwd)

IFS= read -r -d '' supervisor <<'PYTHON'
import json, os, re, resource, shutil, signal, subprocess, sys, tempfile, threading, time

wine_run, arguments = sys.argv[1], sys.argv[2:]
name = os.path.basename(arguments[0]) if arguments else "(no program)"
work = tempfile.mkdtemp(prefix="kiv-test.")


def say(line):
    print("wine-test: " + line, file=sys.stderr, flush=True)


def end_with_signal(number):
    """Ends this process with the signal that ended the program, when it is
    one that ends a process; the ones that stop or are ignored by default
    become an exit code, so the runner never stops itself."""
    shutil.rmtree(work, ignore_errors=True)
    not_ending = {getattr(signal, "SIG" + n, None)
                  for n in ("STOP", "TSTP", "TTIN", "TTOU", "CHLD", "CONT", "URG", "WINCH")}
    if number not in not_ending:
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            pass  # SIGKILL cannot be handled, and ends the process anyway.
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [number])
        os.kill(os.getpid(), number)
    sys.exit(128 + number)


# Interrupted or terminated, the supervisor removes its files and ends the
# same way; the program follows it through its parent-death signal.
for interruption in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(interruption, lambda number, frame: end_with_signal(number))

report_path = os.path.join(work, "report.json")
record_path = os.path.join(work, "record.json")
environment = dict(os.environ, GTEST_OUTPUT="json:Z:" + report_path,
                   KIV_TEST_RECORD="Z:" + record_path)

# Lines Wine writes itself on the program's standard error (its debug
# channels, "xxxx:err:module:function ...", the loader's and the server's
# messages, the X library's errors): they are not the program's output.
wine_line = re.compile(rb"^(?:[0-9a-f]+:)?(?:err|fixme|warn|trace):|^wine|^X Error|^ +(?:Major|Minor|Serial|Resource|Current serial)")


def forward(source, target, sorts_lines, wrote):
    """Copies one of the program's output streams to ours as it comes, and
    sets `wrote` once the program wrote anything of its own: a byte on the
    standard output, or a line on the standard error that is not Wine's
    (`sorts_lines`)."""
    pending = b""
    while True:
        try:
            chunk = os.read(source, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            break
        try:
            target.write(chunk)
            target.flush()
        except (OSError, ValueError):
            pass
        if not sorts_lines:
            wrote.set()
            continue
        lines = (pending + chunk).split(b"\n")
        pending = lines.pop()
        if any(line.strip() and not wine_line.match(line) for line in lines):
            wrote.set()
    if sorts_lines and pending.strip() and not wine_line.match(pending):
        wrote.set()
    os.close(source)


def run_once():
    """Runs the program once, its output passed on as it comes. Returns its
    wait status, its seconds, its process id and whether it wrote anything of
    its own."""
    for path in (report_path, record_path):
        try:
            os.remove(path)
        except OSError:
            pass
    started = time.monotonic()
    out_read, out_write = os.pipe()
    err_read, err_write = os.pipe()
    try:
        program = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", wine_run] + arguments,
                                   env=environment, stdout=out_write, stderr=err_write)
    except OSError as error:
        say(f"{name} could not be started: {error}")
        shutil.rmtree(work, ignore_errors=True)
        sys.exit(1)
    finally:
        os.close(out_write)
        os.close(err_write)
    wrote = threading.Event()
    forwarders = [threading.Thread(target=forward, args=(out_read, sys.stdout.buffer, False, wrote), daemon=True),
                  threading.Thread(target=forward, args=(err_read, sys.stderr.buffer, True, wrote), daemon=True)]
    for forwarder in forwarders:
        forwarder.start()
    status = program.wait()
    # A process the program started may hold its streams open after it
    # ended: what comes within a few seconds is passed on, the rest dropped.
    for forwarder in forwarders:
        forwarder.join(5)
    return status, round(time.monotonic() - started), program.pid, wrote.is_set()


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def count(value):
    if isinstance(value, bool):
        return None
    if isinstance(value, int):
        return value
    if isinstance(value, str) and value.isdigit():
        return int(value)
    return None


def never_started(wrote):
    """The program's main never ran and it wrote nothing else: no start mark
    (the record is absent, or empty as the program creates it before main),
    no output of its own and no report."""
    if wrote or os.path.exists(report_path):
        return False
    try:
        return os.path.getsize(record_path) == 0
    except OSError:
        return True


def test_name():
    """The CTest test's name: the program's, and .<part> for a part of a
    program split into parts (GoogleTest's shards, counted from 1)."""
    test = name[:-4] if name.lower().endswith(".exe") else name
    total, index = os.environ.get("GTEST_TOTAL_SHARDS", ""), os.environ.get("GTEST_SHARD_INDEX", "")
    if total.isdigit() and index.isdigit():
        test += f".{int(index) + 1}"
    return test


def note_restart(why):
    """Appends the restart to the file KIV_TEST_RESTARTS names, if any, in one
    write, so that lines of programs running side by side do not mix."""
    path = os.environ.get("KIV_TEST_RESTARTS", "")
    if not path:
        return
    line = f"restarted: {test_name()} ({why})\n".encode()
    try:
        descriptor = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
        try:
            os.write(descriptor, line)
        finally:
            os.close(descriptor)
    except OSError as error:
        say(f"the restart could not be noted in {path}: {error}")


def how_it_ended(status):
    if status >= 0:
        return f"exit code {status}"
    try:
        return f"signal {-status} ({signal.Signals(-status).name})"
    except ValueError:
        return f"signal {-status}"


status, elapsed, pid, wrote = run_once()
# A program whose main never ran and that wrote nothing never got going
# (Wine's start of the process failed; what Wine said about it is above): it
# is started once more, once only, and the verdict is that of the second
# start. A program that left its start mark, or wrote anything, is never
# started again.
first_start = ""
if never_started(wrote):
    first_start = ("its first start left no start mark (its main never ran), wrote nothing, "
                   f"and ended with {how_it_ended(status)} after {elapsed} s")
    say(f"{name} never started: no start mark (its main never ran), no output of its own, no report; it ended "
        f"with {how_it_ended(status)} after {elapsed} s; Wine's own error output, if any, is above. "
        "It is started once more, once only.")
    note_restart(first_start)
    status, elapsed, pid, wrote = run_once()


def say_second_start():
    """Whenever the verdict is that of a second start, one line says so."""
    if first_start:
        say(f"{name}: the run's verdict is that of its second start; {first_start}.")


# The report's counts, only when the whole report was written.
report = read_json(report_path)
tests = failures = None
if isinstance(report, dict):
    tests, failures = count(report.get("tests")), count(report.get("failures"))
    if tests is None or failures is None:
        tests = failures = None
report_passed = tests is not None and failures == 0
if tests is None and not os.path.exists(report_path):
    progress = "before its tests finished (it wrote no report)"
elif tests is None:
    # Cut short, or malformed: GoogleTest writes a report that does not parse
    # when a global environment's set-up or teardown failed.
    progress = "with a report that does not read as complete (cut short or malformed)"
elif failures == 0:
    progress = f"after its {tests} tests had finished and passed"
else:
    progress = f"after its {tests} tests had finished, {failures} of them failing"

# The record: absent, saying passed (with exit code 0), or anything else: a
# verdict that failed, the start mark alone (main ran, wrote no verdict),
# empty (main never ran) or unreadable.
if not os.path.exists(record_path):
    record = "missing"
else:
    entry = read_json(record_path)
    if (isinstance(entry, dict) and entry.get("passed") is True
            and count(entry.get("exit_code")) == 0):
        record = "passed"
    elif isinstance(entry, dict) and isinstance(entry.get("passed"), bool):
        record = f"failed (passed: {str(entry['passed']).lower()}, exit code {entry.get('exit_code')})"
    elif entry == {"started": True}:
        record = "the start mark alone (its main ran and wrote no verdict)"
    elif os.path.getsize(record_path) == 0:
        record = "empty (its main never ran)"
    else:
        record = "unreadable"
started_alone = record.startswith("the start mark alone")
shutil.rmtree(work, ignore_errors=True)
say_second_start()

# A program that ran and was ended before its verdict: said, since a quiet
# run's log shows nothing else of it.
ran_unfinished = (" It had started (its record holds the start mark alone), so it is not started again."
                  if started_alone else "")

if status == 0:
    if not report_passed:
        say(f"{name} ended with exit code 0 after {elapsed} s, {progress}: "
            f"the run counts as failed.{ran_unfinished}")
        sys.exit(1)
    if record != "passed" and record != "missing":
        say(f"{name} ended with exit code 0 after {elapsed} s, {progress}, but its record, "
            f"written after its tests and their teardown, is {record}: the run counts as failed.")
        sys.exit(1)
    sys.exit(0)

if status > 0:
    if not (tests is not None and failures > 0):
        say(f"{name} ended with exit code {status} after {elapsed} s, {progress}.{ran_unfinished}")
    sys.exit(status)

number = -status
try:
    signal_name = signal.Signals(number).name
except ValueError:
    signal_name = f"signal {number}"
say(f"{name} was killed by signal {number} ({signal_name}) after {elapsed} s, {progress}.{ran_unfinished}")
if number == signal.SIGKILL:
    # It comes from the kernel's out-of-memory killer, from the Wine server
    # (see above) or from another process.
    out_of_memory = None
    try:
        log = subprocess.run(["dmesg"], capture_output=True, text=True, errors="replace")
        if log.returncode == 0:
            out_of_memory = f"Killed process {pid} " in log.stdout
    except OSError:
        pass
    if out_of_memory is None:
        say("the kernel log cannot be read here, so whether memory ran out is not known.")
    elif out_of_memory:
        say(f"the kernel log records that the out-of-memory killer ended process {pid}.")
    else:
        say(f"the kernel log records no out-of-memory kill of process {pid}: "
            "another process sent the signal.")
    if report_passed and record == "passed" and not out_of_memory:
        say(f"{name} counts as passed: its report was complete and its record, written after "
            "its tests and their teardown, says it passed with exit code 0.")
        sys.exit(0)
    if report_passed and not out_of_memory:
        say(f"{name} counts as failed: its record, written after its tests and their "
            f"teardown, is {record}.")
end_with_signal(number)
PYTHON

exec python3 -c "$supervisor" "$here/wine-run.sh" "$@"
