#pragma once
// The status line's report that a preview could not be built. The report
// stands until the preview builds again, which puts the line back to
// kReadyStatus when it still shows the report. While it stands, each rebuild that fails the same way
// would say it again: it is not said over what the line has shown since (a
// refused edit, the result of a gesture); a different failure is shown.
#include <functional>
#include <string>

#include "designer/canvas/status_line.h"

namespace kiv::designer {

struct BuildFailureLine {
  std::function<std::wstring()> statusText;  // what the line shows; empty: every report is shown
  std::wstring reported;                     // the standing report, empty when none
  std::wstring shown;                        // the same as the line shows it

  bool standing() const { return !reported.empty(); }
  void report(const StatusSetter& setStatus, const std::wstring& text);
  void built(const StatusSetter& setStatus);
};

}  // namespace kiv::designer
