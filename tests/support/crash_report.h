#pragma once
// The crash report every Windows test program links (crash_report_win32.cpp):
// an exception that nothing handles, or abort(), is reported on the standard
// error, the record is marked failed and the process ends with exit code 3.
namespace test_support {

// From here on, a fault (an access violation, an illegal instruction, a
// stack overflow and the like) is reported and ends the process even where
// some frame would handle it: the loader may catch what a library's detach
// raises, which would hide a crash in the library's teardown. Called by the
// test programs' main before it unloads the library.
void report_faults_from_here();

}  // namespace test_support
