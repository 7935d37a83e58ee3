/*
 * Turns the raw handles, ids and pointers of a script into checked objects and texts, and copies
 * texts back into its buffers. The lookups build on each other: find_element goes through
 * find_window, which tests the thread before it consults the registry, while resolve_parent
 * expects a window already found. A failure comes back as null, false or the planned result with
 * the last-error code set, so callers can return at once without reporting anything themselves.
 */
#include "src/api/frame.h"

#include <cstring>
#include <new>
#include <vector>

#include "src/core/window/registry.h"

namespace mui {

Window* find_window(HWND handle) {
  if (!on_ui_thread_or_unclaimed()) {
    report_misuse(L"false && \"KIV: UI API 必须在创建窗口的线程上调用（本库非线程安全）\"", L"src\\core\\window", 440);
    set_last_error(LastErrorCode::WrongThread);
    return nullptr;
  }
  Window* window = lookup_window(handle);
  // Success is written too, so a code left by an earlier call does not survive a good lookup.
  set_last_error(window != nullptr ? LastErrorCode::Success : LastErrorCode::NoWindow);
  return window;
}

Element* find_element(HWND handle, int id) {
  Window* window = find_window(handle);
  return window != nullptr ? window->find_element(id) : nullptr;
}

Element* resolve_parent(Window& window, int parent_id) {
  Element* parent = window.find_element(parent_id);
  if (parent == nullptr) return nullptr;
  if (!parent->accepts_children) {
    set_last_error(LastErrorCode::WrongType);
    return nullptr;
  }
  return parent;
}

int copy_out_string(std::wstring_view text, wchar_t* buffer, int capacity) {
  const CopyOutPlan plan = plan_copy_out(text.size(), buffer != nullptr, capacity);
  // The plan counts UTF-16 units, memcpy bytes. The test also skips the call when there is nothing
  // to copy, as when the script asks for the length with a NULL buffer.
  if (plan.copy > 0) std::memcpy(buffer, text.data(), plan.copy * sizeof(wchar_t));
  if (plan.write_nul) buffer[plan.copy] = L'\0';
  set_last_error(plan.code);
  return plan.result;
}

bool read_text_arg(const wchar_t* text, std::size_t limit, std::wstring& out, bool required) {
  if (text == nullptr) {
    if (required) {
      set_last_error(LastErrorCode::InvalidArgument);
      return false;
    }
    out.clear();
    return true;
  }
  const std::size_t length = bounded_length(text, limit);
  // A count above the limit means the scan stopped before finding the end, so the text is refused
  // whole rather than cut.
  if (length > limit) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }
  out.assign(text, length);
  return true;
}

}  // namespace mui
