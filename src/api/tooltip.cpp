// Tooltips: the text an element shows while the pointer rests on it.
#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/window/overlays.h"

namespace {

// Keeps the tooltip text on the element and the window's tooltip target in step with it. Once a
// text has become empty, the target is dropped, but only if it is this very element, so a tooltip
// belonging to another element stays.
void forget_target(mui::Element& element) {
  if (element.window != nullptr && element.window->tooltip_target == &element) {
    mui::set_tooltip_target(*element.window, nullptr);
  }
}

}  // namespace

KIV_EXPORT(int, 0, _UI_TooltipSetText, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  mui::Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  std::wstring copy;
  // Read into a copy first, so a refused text leaves the old tooltip in place.
  if (!mui::read_text_arg(text, mui::kElementTextLimit, copy)) return 0;
  element->tooltip = std::move(copy);
  if (element->tooltip.empty()) forget_target(*element);
  // An element without a window still stores its text; there is just nothing to repaint.
  if (element->window != nullptr) element->window->invalidate();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_TooltipGetText, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  mui::Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  return mui::copy_out_string(element->tooltip, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_TooltipClear, (HWND window, int id), (window, id)) {
  mui::Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  element->tooltip.clear();
  forget_target(*element);
  if (element->window != nullptr) element->window->invalidate();
  return 1;
}
