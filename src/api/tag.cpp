// Tags: outlined labels in five colours, optionally closable. A click reports
// through _UI_OnClick; a click on the close mark then hides the tag.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/tag.h"

// Creates tags and reads or changes their label, variant and closable state by window handle and
// element id. Creation resolves the place, checks the variant and reads the text before it builds
// the element, so a refusal adds nothing. Later changes run as callbacks on the tag found by the
// shared helpers and finish with a repaint.
KIV_EXPORT(int, 0, _UI_Tag,
           (HWND window, int parent_id, const wchar_t* text, int variant, int closable, int x, int y, int w, int h),
           (window, parent_id, text, variant, closable, x, y, w, h)) {
  const mui::ElementPlace place = mui::find_place(window, parent_id);
  if (!place) return 0;
  // The variant is checked before the text, so when both are bad it is the variant that gets
  // reported.
  if (!mui::in_enum_range(variant, mui::kTagVariantLast)) return mui::refuse(mui::LastErrorCode::OutOfRange);
  std::wstring label;
  if (!mui::read_text_arg(text, mui::kElementTextLimit, label)) return 0;
  return place.add<mui::Tag>(x, y, w, h, std::move(label), variant, closable != 0);
}

// The tag's own label (the element's text is not shown).
KIV_EXPORT(int, 0, _UI_TagSetText, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return mui::set_text_field<mui::Tag>(window, id, text, &mui::Tag::label, mui::repaint_rect);
}

KIV_EXPORT(int, 0, _UI_TagGetText, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Tag>(window, id, &mui::Tag::label, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_TagSetVariant, (HWND window, int id, int variant), (window, id, variant)) {
  return mui::change_element_as<mui::Tag>(window, id, [&](mui::Tag& tag) {
    // The test runs inside the callback, after the tag has been found, and before the assignment,
    // so a refused variant leaves the tag unchanged.
    if (!mui::in_enum_range(variant, mui::kTagVariantLast)) return mui::refuse(mui::LastErrorCode::OutOfRange);
    tag.variant = variant;
    mui::repaint_rect(tag);
    return true;
  });
}

KIV_EXPORT(int, -1, _UI_TagGetVariant, (HWND window, int id), (window, id)) {
  // -1 is the result when no tag is found, which keeps it apart from variant 0.
  return mui::read_element_as<mui::Tag>(window, id, -1, [](mui::Tag& tag) { return tag.variant; });
}

KIV_EXPORT(int, 0, _UI_TagSetClosable, (HWND window, int id, int closable), (window, id, closable)) {
  return mui::change_element_as<mui::Tag>(window, id, [&](mui::Tag& tag) {
    tag.closable = closable != 0;
    // Hover on the close mark is cleared with every change, so a tag that loses its mark does not
    // keep the state.
    tag.close_hover = false;
    mui::repaint_rect(tag);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_TagGetClosable, (HWND window, int id), (window, id)) {
  return mui::get_flag<mui::Tag>(window, id, &mui::Tag::closable);
}
