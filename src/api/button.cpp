// Push buttons: creation, style variant and loading state. The click itself
// is bound with _UI_OnClick and arrives deferred (src/widgets/button.h).
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/button.h"
#include "src/widgets/icon_button.h"

namespace {

// The variant exports work on plain buttons only: an icon button keeps its
// text variant for life.
mui::Button* find_plain_button(HWND window, int id) {
  // IconButton derives from Button, so asking for a Button does not by itself rule out an icon
  // button; the cast below does.
  mui::Button* button = mui::find_element_as<mui::Button>(window, id);
  if (button != nullptr && dynamic_cast<mui::IconButton*>(button) != nullptr) {
    // The lookup succeeded, so the error for the refused icon button has to be set here.
    mui::set_last_error(mui::LastErrorCode::WrongType);
    return nullptr;
  }
  return button;
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Button, (HWND window, int parent_id, const wchar_t* text, int variant, int x, int y, int w, int h),
           (window, parent_id, text, variant, x, y, w, h)) {
  // The window comes first, then text and variant, and the parent last: with both a bad variant
  // and an unknown parent, the call ends with OutOfRange for the variant.
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  std::wstring label;
  if (!mui::read_text_arg(text, mui::kElementTextLimit, label)) return 0;
  if (!mui::in_enum_range(variant, mui::kButtonVariantLast)) return mui::refuse(mui::LastErrorCode::OutOfRange);
  const mui::ElementPlace place = mui::find_place(*target, parent_id);
  if (!place) return 0;
  return place.add<mui::Button>(x, y, w, h, std::move(label), variant);
}

KIV_EXPORT(int, 0, _UI_ButtonSetVariant, (HWND window, int id, int variant), (window, id, variant)) {
  mui::Button* button = find_plain_button(window, id);
  if (button == nullptr) return 0;
  // Checked before the store, so a refused variant leaves the button as it was and causes no
  // repaint.
  if (!mui::in_enum_range(variant, mui::kButtonVariantLast)) return mui::refuse(mui::LastErrorCode::OutOfRange);
  button->variant = variant;
  mui::repaint_rect(*button);
  return 1;
}

KIV_EXPORT(int, -1, _UI_ButtonGetVariant, (HWND window, int id), (window, id)) {
  mui::Button* button = find_plain_button(window, id);
  // -1 covers both a failed lookup and an icon button, which find_plain_button refuses.
  return button != nullptr ? button->variant : -1;
}

KIV_EXPORT(int, 0, _UI_ButtonSetLoading, (HWND window, int id, int loading), (window, id, loading)) {
  // Uses the general Button lookup and not find_plain_button, so the exclusion of icon buttons
  // does not apply to the loading state.
  return mui::change_element_as<mui::Button>(window, id, [&](mui::Button& button) {
    button.set_loading(loading != 0);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_ButtonGetLoading, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Button>(window, id, &mui::Button::loading);
}
