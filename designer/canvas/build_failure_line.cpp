#include "designer/canvas/build_failure_line.h"

namespace kiv::designer {

void BuildFailureLine::report(const StatusSetter& setStatus, const std::wstring& text) {
  if (statusText && standing() && reported == text && statusText() != shown) return;
  if (setStatus) setStatus(text);
  reported = text;
  // The line may word a text its own way: it is compared as shown.
  shown = statusText ? statusText() : text;
}

void BuildFailureLine::built(const StatusSetter& setStatus) {
  if (!standing()) return;
  if (statusText && setStatus && statusText() == shown) setStatus(kReadyStatus);
  reported.clear();
  shown.clear();
}

}  // namespace kiv::designer
