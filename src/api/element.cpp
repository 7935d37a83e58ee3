// Exports every script uses on any element: text, bounds, visibility, enabled
// state, focus, removal, selection, layout fields, looks, fonts, and measuring
// text.
#include <cmath>
#include <memory>
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/element/text_measurer.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/window/timers.h"
#include "src/core/window/window_proc.h"

namespace {

using mui::Element;
using mui::LastErrorCode;

// The limit _UI_SetText hands to read_text_arg for an element of any class, counted in the same
// units as the editor limits.
constexpr std::size_t kSetTextLimit = 16777216;
constexpr double kMaxFontSize = 10000.0;
constexpr int kMaxFrostedBlur = 1000;

// Answers false so that a change can refuse in one statement, as in "return fail(code)";
// change_element then turns that into the export's 0.
bool fail(LastErrorCode code) {
  mui::set_last_error(code);
  return false;
}

// Lays the window out again (deferred inside an update bracket) and repaints it.
void relayout(Element& element) {
  // An element without a window keeps its changed field; there is just nothing to lay out or
  // repaint.
  if (element.window == nullptr) return;
  element.window->relayout();
  element.window->invalidate();
}

// For changes that ask for no new layout pass; it still invalidates the whole window, not only the
// element's rectangle.
void repaint(Element& element) {
  if (element.window != nullptr) element.window->invalidate();
}

// Finds the element and, when it exists, applies `change` to it; `change`
// answers false with the code set to refuse. Returns the export's 1 or 0.
template <class Change>
int change_element(HWND window, int id, Change change) {
  // The lookup comes first, so a change always gets a live reference and its argument checks run
  // only for an element that exists.
  Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  return change(*element) ? 1 : 0;
}

// Both ends count as valid: 0 and 10000 pass, while negatives, NaN and the infinities fail.
bool valid_font_size(double size) { return std::isfinite(size) && size >= 0.0 && size <= kMaxFontSize; }

}  // namespace

// ---- layout fields -----------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_SetPadding, (HWND window, int id, int left, int top, int right, int bottom),
           (window, id, left, top, right, bottom)) {
  return change_element(window, id, [&](Element& e) {
    // All four sides are checked before the assignment, so a refused call leaves the old padding
    // whole. The other range-checked setters keep the same order of check, store, then refresh.
    if (left < 0 || top < 0 || right < 0 || bottom < 0) return fail(LastErrorCode::OutOfRange);
    e.padding = {left, top, right, bottom};
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetMargin, (HWND window, int id, int left, int top, int right, int bottom),
           (window, id, left, top, right, bottom)) {
  return change_element(window, id, [&](Element& e) {
    if (left < 0 || top < 0 || right < 0 || bottom < 0) return fail(LastErrorCode::OutOfRange);
    e.margin = {left, top, right, bottom};
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetGap, (HWND window, int id, int gap), (window, id, gap)) {
  return change_element(window, id, [&](Element& e) {
    if (gap < 0) return fail(LastErrorCode::OutOfRange);
    e.gap = gap;
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetFlexGrow, (HWND window, int id, int grow), (window, id, grow)) {
  return change_element(window, id, [&](Element& e) {
    if (grow < 0) return fail(LastErrorCode::OutOfRange);
    e.grow = grow;
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetAlign, (HWND window, int id, int align, int justify), (window, id, align, justify)) {
  return change_element(window, id, [&](Element& e) {
    // Both values must lie in 0 to 3 before either is stored, so a bad justify cannot leave a new
    // align behind.
    if (align < 0 || align > 3 || justify < 0 || justify > 3) return fail(LastErrorCode::OutOfRange);
    e.align = align;
    e.justify = justify;
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetMinMaxSize, (HWND window, int id, int min_w, int min_h, int max_w, int max_h),
           (window, id, min_w, min_h, max_w, max_h)) {
  return change_element(window, id, [&](Element& e) {
    // A maximum is compared with its minimum only when it is positive. With min_w 100, a max_w of
    // 50 is refused, while 0 or -1 is accepted.
    if (min_w < 0 || min_h < 0 || (max_w > 0 && max_w < min_w) || (max_h > 0 && max_h < min_h)) {
      return fail(LastErrorCode::OutOfRange);
    }
    e.min_w = min_w;
    e.min_h = min_h;
    // Any maximum that is not positive is stored as 0, so the field holds either 0 or a value no
    // smaller than the minimum.
    e.max_w = max_w > 0 ? max_w : 0;
    e.max_h = max_h > 0 ? max_h : 0;
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetScrollable, (HWND window, int id, int on), (window, id, on)) {
  return change_element(window, id, [&](Element& e) {
    e.scrollable = on != 0;
    // Turning scrolling off drops the old offset, so the content is not left shifted and a later
    // turn on starts from 0.
    if (!e.scrollable) e.scroll_offset = 0;
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetAspectRatio, (HWND window, int id, int w, int h), (window, id, w, h)) {
  return change_element(window, id, [&](Element& e) {
    // Width and height must be both positive or both not. 16 and 0 is refused, while 0 and 0
    // clears the ratio.
    if ((w > 0) != (h > 0)) return fail(LastErrorCode::InvalidArgument);
    if (w > 0) {
      // The ratio is height over width, so 16 by 9 is stored as 0.5625. The casts come before the
      // division because 9 / 16 in integers would give 0.
      e.aspect_ratio = static_cast<float>(h) / static_cast<float>(w);
      if (e.window != nullptr) e.window->aspect_pass = 1;  // stays on for the window's life
    } else {
      e.aspect_ratio = 0.0f;
    }
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetAutoSize, (HWND window, int id, int max_width), (window, id, max_width)) {
  return change_element(window, id, [&](Element& e) {
    if (max_width < 0) return fail(LastErrorCode::OutOfRange);
    e.auto_size = true;
    e.auto_size_max_width = max_width;
    // Wrapping follows the limit only when the element already has text: 200 turns it on, 0 turns
    // it off. An element with empty text keeps its wrap flag as it was.
    if (!e.text.empty()) e.wrap = max_width > 0;
    repaint(e);
    return true;
  });
}

// ---- element state ---------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_SetText, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return change_element(window, id, [&](Element& e) {
    std::wstring copy;
    // Returns plain false, without fail(), because read_text_arg has its own codes for NULL and
    // for a text over the limit.
    if (!mui::read_text_arg(text, kSetTextLimit, copy)) return false;
    const auto by_class = mui::service_hooks().set_text_by_class;
    LastErrorCode code = LastErrorCode::Success;
    // The hook may be unset. When it answers true it has dealt with the text, and code tells
    // whether it accepted it. When it answers false, code is ignored and the copy goes into the
    // plain text field, so a hook that declines must leave the copy intact.
    if (by_class && by_class(e, copy, &code)) {
      if (code != LastErrorCode::Success) return fail(code);
    } else {
      e.text = std::move(copy);
    }
    if (e.window != nullptr) e.window->request_repaint();
    mui::set_last_error(LastErrorCode::Success);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_GetText, (HWND window, int id, wchar_t* buffer, int capacity), (window, id, buffer, capacity)) {
  Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  return mui::copy_out_string(element->text, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_SetBounds, (HWND window, int id, int x, int y, int w, int h), (window, id, x, y, w, h)) {
  return change_element(window, id, [&](Element& e) {
    if (!mui::validate_bounds(x, y, w, h)) return false;
    e.requested = mui::Rect{x, y, w, h};
    // The hook runs after the new rectangle is stored and before the layout, so whatever it
    // changes in the element is what the layout works from.
    if (const auto adjust = mui::service_hooks().adjust_set_bounds) adjust(e);
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_GetBounds, (HWND window, int id, int* x, int* y, int* w, int* h), (window, id, x, y, w, h)) {
  Element* element = mui::find_element(window, id);
  if (element == nullptr) return 0;
  // Reports the requested rectangle, the one _UI_SetBounds stores. Each output is optional, and a
  // failed lookup leaves them all untouched.
  if (x != nullptr) *x = element->requested.x;
  if (y != nullptr) *y = element->requested.y;
  if (w != nullptr) *w = element->requested.w;
  if (h != nullptr) *h = element->requested.h;
  return 1;
}

KIV_EXPORT(int, 0, _UI_SetVisible, (HWND window, int id, int on), (window, id, on)) {
  return change_element(window, id, [&](Element& e) {
    // Acts only on a real change, so showing an element that is already visible does not restart
    // its fade.
    if (on != 0 && !e.visible) {
      // Shown again: fade in from transparent.
      e.visible = true;
      e.opacity = 0.0f;
      e.fading_in = true;
      // The whole tween is reset along with the opacity, so no value from an earlier fade carries
      // over into this one.
      e.fade_tween.value = 0.0f;
      e.fade_tween.to = 0.0f;
      e.fade_tween.from = 0.0f;
      e.fade_tween.start_ms = 0;
      if (e.window != nullptr) mui::add_animating_element(*e.window, &e);
    } else if (on == 0 && e.visible) {
      e.visible = false;  // hiding is immediate
      // Full opacity is restored and the fade flag cleared, so hiding an element halfway through
      // its fade leaves no partial transparency behind.
      e.opacity = 1.0f;
      e.fading_in = false;
    }
    relayout(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_IsVisible, (HWND window, int id), (window, id)) {
  Element* element = mui::find_element(window, id);
  // Reads the element's own flag without looking at its parents; an element that is not found
  // answers 0, just like a hidden one.
  return element != nullptr && element->visible ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_SetEnabled, (HWND window, int id, int on), (window, id, on)) {
  return change_element(window, id, [&](Element& e) {
    e.enabled = on != 0;
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_IsEnabled, (HWND window, int id), (window, id)) {
  Element* element = mui::find_element(window, id);
  return element != nullptr && element->enabled ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_SetFocus, (HWND window, int id), (window, id)) {
  return change_element(window, id, [&](Element& e) {
    // Focus needs all four: a class that can take it, enabled, visible, and attached to a window.
    if (!e.can_focus() || !e.enabled || !e.visible || e.window == nullptr) return fail(LastErrorCode::InvalidArgument);
    mui::Window& owner = *e.window;
    mui::set_focus(owner, &e);
    owner.invalidate();
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_Destroy, (HWND window, int id), (window, id)) {
  return change_element(window, id, [&](Element& e) {
    // An element without a parent and the internal parts of a widget cannot be removed through
    // this export.
    if (e.parent == nullptr || e.internal_part || e.window == nullptr) return fail(LastErrorCode::WrongType);
    // The window is fetched before the detach, because nothing after detach_element may rely on e
    // still being there.
    mui::Window& owner = *e.window;
    if (!owner.detach_element(&e)) return fail(LastErrorCode::InvalidState);
    owner.relayout();
    owner.invalidate();
    mui::set_last_error(LastErrorCode::Success);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetSelected, (HWND window, int id, int on), (window, id, on)) {
  return change_element(window, id, [&](Element& e) {
    e.selected = on != 0;
    // Selection is exclusive among the children of one parent: selecting one clears the rest,
    // while deselecting one leaves its siblings alone.
    if (e.selected && e.parent != nullptr) {
      for (const auto& sibling : e.parent->children) {
        if (sibling.get() != &e) sibling->selected = false;
      }
    }
    // The window-wide repaint also covers the siblings that have just lost their selection.
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetItemStyle, (HWND window, int id, unsigned int hover, unsigned int selected),
           (window, id, hover, selected)) {
  return change_element(window, id, [&](Element& e) {
    e.is_item = true;
    e.item_hover_color = hover;
    e.item_selected_color = selected;
    repaint(e);
    return true;
  });
}

// ---- looks and fonts --------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_SetColor, (HWND window, int id, unsigned int background, unsigned int foreground),
           (window, id, background, foreground)) {
  return change_element(window, id, [&](Element& e) {
    e.background = background;
    e.foreground = foreground;
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetGradient, (HWND window, int id, unsigned int from, unsigned int to, double angle),
           (window, id, from, to, angle)) {
  return change_element(window, id, [&](Element& e) {
    // The angle is the only argument that can be refused, and it is checked before the gradient is
    // switched on.
    if (!std::isfinite(angle)) return fail(LastErrorCode::InvalidArgument);
    e.gradient = true;
    e.gradient_from = from;
    e.gradient_to = to;
    e.gradient_angle = static_cast<float>(angle);
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetCircle, (HWND window, int id), (window, id)) {
  return change_element(window, id, [&](Element& e) {
    e.circle = true;
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetFrosted, (HWND window, int id, int on, unsigned int tint, int blur),
           (window, id, on, tint, blur)) {
  return change_element(window, id, [&](Element& e) {
    if (blur < 0 || blur > kMaxFrostedBlur) return fail(LastErrorCode::OutOfRange);
    e.frosted = on != 0;
    e.frosted_tint = tint;
    // A blur of 0 selects the default 16, so 0 gives 16.0 and 8 gives 8.0. The tint and blur are
    // stored even when on is 0.
    e.frosted_blur = blur == 0 ? 16.0f : static_cast<float>(blur);
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetDragHandle, (HWND window, int id), (window, id)) {
  return change_element(window, id, [&](Element& e) {
    e.drag_handle = true;
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetWrap, (HWND window, int id, int on), (window, id, on)) {
  return change_element(window, id, [&](Element& e) {
    // Writes the same flag as _UI_SetAutoSize, so whichever of the two set it last decides.
    e.wrap = on != 0;
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetFontSize, (HWND window, int id, double size), (window, id, size)) {
  return change_element(window, id, [&](Element& e) {
    if (!valid_font_size(size)) return fail(LastErrorCode::OutOfRange);
    e.font_size = static_cast<float>(size);
    repaint(e);
    return true;
  });
}

KIV_EXPORT(int, 0, _UI_SetFont, (HWND window, int id, const wchar_t* family, float size), (window, id, family, size)) {
  return change_element(window, id, [&](Element& e) {
    if (!valid_font_size(size)) return fail(LastErrorCode::OutOfRange);
    std::wstring name;
    // A NULL family means keep the current one, so it must skip read_text_arg, which refuses NULL.
    // Size and name are both checked before either is stored.
    if (family != nullptr && !mui::read_text_arg(family, mui::kElementTextLimit, name)) return false;
    if (family != nullptr) e.font_family = std::move(name);
    e.font_size = size;
    repaint(e);
    return true;
  });
}

// ---- measuring ----------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_MeasureText,
           (HWND window, const wchar_t* text, double font_size, int max_width, int* width_out, int* height_out),
           (window, text, font_size, max_width, width_out, height_out)) {
  // The outputs are zeroed before any check, so every failure below leaves 0 in them rather than
  // the caller's old values.
  if (width_out != nullptr) *width_out = 0;
  if (height_out != nullptr) *height_out = 0;
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // At least one output is required, or the call would have nothing to answer. This comes after
  // the window lookup, so a bad window is reported first.
  if ((width_out == nullptr && height_out == nullptr) || !std::isfinite(font_size) || font_size < 0.0 ||
      max_width < 0) {
    mui::set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  // A scale that is not positive falls back to 1, which also keeps the divisions at the end away
  // from zero.
  const float scale = target->dpi_scale > 0.0f ? target->dpi_scale : 1.0f;
  float width = 0.0f;
  float height = 0.0f;
  // A NULL or empty text skips the measurer and succeeds with 0 by 0.
  if (text != nullptr && text[0] != L'\0') {
    const auto make = mui::window_hooks().make_measurer;
    // An unset hook and a hook that returns no measurer both end in the Failed code below.
    std::unique_ptr<mui::ITextMeasurer> measurer = make ? make(*target) : nullptr;
    if (!measurer) {
      mui::set_last_error(LastErrorCode::Failed);
      return 0;
    }
    const float size = font_size > 0.0 ? static_cast<float>(font_size) : target->theme.font_size;
    // A max_width of 0 means practically no limit. Otherwise it is scaled up for the measurer: 200
    // at a scale of 1.5 becomes 300.
    const float limit = max_width < 1 ? 1000000.0f : static_cast<float>(max_width) * scale;
    measurer->measure_text(text, size, target->theme.font_family, limit, &width, &height);
  }
  // Divides the scale out again and rounds to the nearest whole number: 151 at a scale of 1.5 is
  // about 100.67, which gives 101.
  if (width_out != nullptr) *width_out = static_cast<int>(width / scale + 0.5f);
  if (height_out != nullptr) *height_out = static_cast<int>(height / scale + 0.5f);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}
