// Popover exports: a trigger button that toggles a floating panel of text.
#include <string>
#include <utility>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/overlay_exports.h"
#include "src/core/window/overlays.h"
#include "src/widgets/popover.h"

namespace {

using kiv::api::OverlayExports;
using mui::LastErrorCode;
using mui::Popover;

// Creates popovers, reads and changes their label and content, and opens, closes and queries them.
// The open state lives in two places, the popover's `open` flag and the window's overlay stack,
// and the query answers 1 only when both agree. Opening is written out here; closing and the query
// are those OverlayExports gives every closable widget.
constexpr int kDefaultWidth = 120;
constexpr int kDefaultHeight = 36;

}  // namespace

KIV_EXPORT(int, 0, _UI_Popover,
           (HWND window, int parent_id, const wchar_t* label, const wchar_t* content, int x, int y, int w, int h),
           (window, parent_id, label, content, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring label_text, content_text;
  // Both texts are read into locals before a child is added, so a text that fails leaves no
  // half-made popover in the tree. The content is not read when the label has already failed.
  if (!mui::read_text_arg(label, mui::kElementTextLimit, label_text) ||
      !mui::read_text_arg(content, mui::kElementTextLimit, content_text)) {
    return 0;
  }
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  Popover* popover = parent->add_child<Popover>(std::move(label_text), std::move(content_text));
  // Each side falls back by itself: w 0 with h 50 gives 120 by 50.
  return mui::add_element(target, popover, x, y, w > 0 ? w : kDefaultWidth, h > 0 ? h : kDefaultHeight);
}

KIV_EXPORT(int, 0, _UI_PopoverSetLabel, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Popover* popover = mui::find_element_as<Popover>(window, id);
  // The null test has to stay first, because the second operand already reaches into the popover
  // for its label.
  if (popover == nullptr || !mui::read_text_arg(text, mui::kElementTextLimit, popover->label)) return 0;
  popover->invalidate_self();
  return 1;
}

KIV_EXPORT(int, 0, _UI_PopoverGetLabel, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Popover* popover = mui::find_element_as<Popover>(window, id);
  if (popover == nullptr) return 0;
  return mui::copy_out_string(popover->label, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_PopoverSetContent, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  Popover* popover = mui::find_element_as<Popover>(window, id);
  std::wstring content;
  // The content is read into a local first, so a text that is refused leaves the old content in
  // place.
  if (popover == nullptr || !mui::read_text_arg(text, mui::kElementTextLimit, content)) return 0;
  popover->set_content(std::move(content));
  return 1;
}

KIV_EXPORT(int, 0, _UI_PopoverGetContent, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  Popover* popover = mui::find_element_as<Popover>(window, id);
  if (popover == nullptr) return 0;
  return mui::copy_out_string(popover->content, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_PopoverOpen, (HWND window, int id), (window, id)) {
  Popover* popover = mui::find_element_as<Popover>(window, id);
  if (popover == nullptr) return 0;
  // A disabled popover can't be opened by a script either; the caller gets 0 and the InvalidState
  // code.
  if (!popover->enabled) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return 0;
  }
  // The stack is asked before the flag is set. If it refuses, `open` keeps its value and the
  // popover isn't marked open without being on the stack.
  if (!mui::open_overlay(*popover->window, popover, nullptr)) return 0;
  popover->open = true;
  popover->invalidate();
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_PopoverClose, (HWND window, int id), (window, id)) {
  return OverlayExports<Popover>::close(window, id);
}

KIV_EXPORT(int, 0, _UI_PopoverGetOpen, (HWND window, int id), (window, id)) {
  return OverlayExports<Popover>::is_open(window, id);
}
