#pragma once
// The record wine-test.sh reads after a Windows test program's tests: one line
// of JSON, {"passed": true, "exit_code": 0}, in the file KIV_TEST_RECORD names.
// The test programs' main marks the start first, {"started": true}, before its
// first test: the runner starts a program a second time only when its first
// start left no such mark (Wine's start of the process failed), never one
// that ran and was then killed. Main writes the verdict over the mark after
// the tests and their teardown; the
// crash report and the abort hook overwrite it with a failing one when the
// process crashes or aborts later (static destructors, atexit handlers, DLL
// detach), so a run whose process is then killed cannot pass on the record.
//
// The file is created (empty) at start-up and kept open; writing goes through
// that handle and takes neither the heap nor a lock, so that a crash handler
// can call it whatever the other threads hold and whatever state the heap is
// in.
namespace test_support {

// Writes the record; returns false when none is asked for (KIV_TEST_RECORD
// unset) or it could not be written completely, with the system's error code
// in GetLastError.
bool write_test_record(bool passed, int exit_code);

// Writes the start mark, {"started": true}, in the record's place; returns
// false as write_test_record does. The bytes go to the system at once (no
// buffer in the process), so the mark stays whatever ends the process next.
bool write_test_start_mark();

}  // namespace test_support
