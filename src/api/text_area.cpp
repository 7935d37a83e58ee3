// The text-area family: creation, line access, line colours, appending,
// scrolling and the layout settings of a multi-line text area. Scroll
// positions cross the interface in logical pixels and are kept in physical
// pixels. The exports that need the current geometry lay the text area out
// first and answer code 8 while the window has drawn nothing yet.
#include <windows.h>

#include <climits>
#include <cmath>
#include <string>

#include "src/api/edit_support.h"
#include "src/api/export.h"
#include "src/widgets/text_area.h"

namespace {

using kiv::api::fail;
using kiv::api::succeed;
using mui::LastErrorCode;
using mui::TextArea;

// Each call finds its text area through one wrapper and runs a lambda on it, so the failure value
// and the last error come out the same way everywhere. The line calls work on character offsets
// into the text and need no layout. The scroll calls change hscroll or scroll_offset, bring them
// back into range with the clamp methods and then repaint. Clamping follows the layout because the
// range depends on the geometry that the layout has just produced.
constexpr int kMinLineHeight = 8;
constexpr int kMaxLineHeight = 256;

// The type of `failure` fixes the result type of the whole call, so a body has to return that same
// type on its success and failure paths alike.
template <class Result, class Body>
Result on_text_area(HWND window, int id, Result failure, Body&& body) {
  return kiv::api::on_element<TextArea>(window, id, failure, std::forward<Body>(body));
}

// The same, laid out first: code 8 without a graphics device.
template <class Result, class Body>
Result on_laid_out_text_area(HWND window, int id, Result failure, Body&& body) {
  // Both returns of this lambda must have the same type, since its return type is deduced from
  // them. The body never runs on an area that could not be laid out, so it may use row positions
  // and scroll limits freely.
  return on_text_area(window, id, failure, [&](TextArea& area) {
    if (!area.relayout()) return fail(LastErrorCode::InvalidState, failure);
    return body(area);
  });
}

// A logical length as stored physical pixels: never negative, saturating.
int to_physical_nonneg(int v, float scale) {
  if (v <= 0) return 0;
  // The negated comparison also catches NaN, which fails every comparison. Zero, negative, NaN and
  // infinite scales all count as 1.
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  // Worked in double so that a large length cannot overflow int: 7 at scale 1.25 is 8.75 and
  // becomes 9.
  const double product = std::round(static_cast<double>(v) * static_cast<double>(scale));
  // Converting a double beyond the int range is undefined, so the limit is tested before the cast.
  // 2000000000 at scale 1.5 gives INT_MAX.
  return product >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(product);
}

// The way back to logical pixels, rounded to the nearest: 15 at scale 1.5 reports 10. Rounding
// loses detail, so physical 8 and 7 at scale 1.25 both report 6.
int to_reported(int physical, float scale) {
  return static_cast<int>(std::lround(static_cast<double>(physical) / static_cast<double>(scale)));
}

// Lines count from 0, so an area with 3 lines accepts 0 to 2.
bool valid_line(const TextArea& area, int line) { return line >= 0 && line < area.line_count(); }

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_TextArea,
           (HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y, int w, int h),
           (window, parent_id, placeholder, text, x, y, w, h)) {
  // The creation steps shared by the editors run in create_editor; the lambda only decides which
  // widget is added to the parent.
  return kiv::api::create_editor(window, parent_id, placeholder, text, x, y, w, h,
                                 [](mui::Element& parent, const std::wstring& hint, const std::wstring& value) {
                                   return parent.add_child<TextArea>(hint.c_str(), value.c_str());
                                 });
}

// ---- lines and colours ---------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_TextAreaGetLineCount, (HWND window, int id), (window, id)) {
  return on_text_area(window, id, -1, [](TextArea& area) { return succeed(area.line_count()); });
}

KIV_EXPORT(int, 0, _UI_TextAreaGetLine, (HWND window, int id, int line, wchar_t* buffer, int capacity),
           (window, id, line, buffer, capacity)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    if (!valid_line(area, line)) {
      // A refused line leaves an empty string rather than the buffer's old contents, provided
      // there is room for the terminator.
      if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
      return fail(LastErrorCode::OutOfRange, 0);
    }
    // The line is cut out as a view, so no temporary string is built. The check above matters
    // here, because substr throws when the start lies past the end of the text.
    return mui::copy_out_string(std::wstring_view(area.text).substr(static_cast<std::size_t>(area.line_start(line)),
                                                                    static_cast<std::size_t>(area.line_length(line))),
                                buffer, capacity);
  });
}

KIV_EXPORT(int, -1, _UI_TextAreaGetLineLength, (HWND window, int id, int line), (window, id, line)) {
  return on_text_area(window, id, -1, [&](TextArea& area) {
    return valid_line(area, line) ? succeed(area.line_length(line)) : fail(LastErrorCode::OutOfRange, -1);
  });
}

KIV_EXPORT(int, -1, _UI_TextAreaGetLineFromPosition, (HWND window, int id, int pos), (window, id, pos)) {
  return on_text_area(window, id, -1, [&](TextArea& area) {
    const int line = area.line_from_position(pos);
    // The position has no check of its own; a negative line from the lookup is what marks it as
    // out of range.
    return line >= 0 ? succeed(line) : fail(LastErrorCode::OutOfRange, -1);
  });
}

KIV_EXPORT(int, -1, _UI_TextAreaGetLineStart, (HWND window, int id, int line), (window, id, line)) {
  return on_text_area(window, id, -1, [&](TextArea& area) {
    return valid_line(area, line) ? succeed(area.line_start(line)) : fail(LastErrorCode::OutOfRange, -1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaSetLineColor, (HWND window, int id, int line, uint32_t argb), (window, id, line, argb)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    if (!valid_line(area, line)) return fail(LastErrorCode::OutOfRange, 0);
    area.set_line_color(line, argb);
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaClearLineColor, (HWND window, int id, int line), (window, id, line)) {
  // Clearing is setting colour 0, so the line check and the error codes are those of the setter.
  return KivImpl_UI_TextAreaSetLineColor(window, id, line, 0);
}

KIV_EXPORT(int, 0, _UI_TextAreaClearLineColors, (HWND window, int id), (window, id)) {
  return on_text_area(window, id, 0, [](TextArea& area) {
    area.clear_line_colors();
    return succeed(1);
  });
}

KIV_EXPORT(int, -1, _UI_TextAreaAppend, (HWND window, int id, const wchar_t* text, uint32_t argb, int add_newline),
           (window, id, text, argb, add_newline)) {
  return on_text_area(window, id, -1, [&](TextArea& area) {
    const int line = area.append(text, argb, add_newline != 0);
    return line >= 0 ? succeed(line) : fail(LastErrorCode::OutOfMemory, -1);
  });
}

// ---- scrolling and layout ---------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_TextAreaGetFirstVisibleLine, (HWND window, int id), (window, id)) {
  return on_laid_out_text_area(window, id, -1, [](TextArea& area) {
    // Clamped before it is read, so the answer fits the layout just made and not an offset stored
    // under an earlier one.
    area.clamp_scroll_y();
    return succeed(area.first_visible_line());
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaGetScrollPosition, (HWND window, int id, int* x, int* y), (window, id, x, y)) {
  return on_laid_out_text_area(window, id, 0, [&](TextArea& area) {
    area.clamp_scroll_x();
    area.clamp_scroll_y();
    const float scale = area.window_scale();
    // Either pointer may be NULL when the caller wants only one of the two values.
    if (x != nullptr) *x = to_reported(area.hscroll, scale);
    if (y != nullptr) *y = to_reported(area.scroll_offset, scale);
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaSetScrollPosition, (HWND window, int id, int x, int y), (window, id, x, y)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    // Tested before the layout, so a negative position answers OutOfRange even while nothing can
    // be laid out.
    if (x < 0 || y < 0) return fail(LastErrorCode::OutOfRange, 0);
    if (!area.relayout()) return fail(LastErrorCode::InvalidState, 0);
    const float scale = area.window_scale();
    // Wrapped text has no sideways scrolling; x is then dropped and the call still succeeds.
    area.hscroll = area.word_wrap ? 0 : to_physical_nonneg(x, scale);
    area.scroll_offset = to_physical_nonneg(y, scale);
    // A position beyond the content is not an error: it is stored first and then limited by the
    // clamps.
    area.clamp_scroll_x();
    area.clamp_scroll_y();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaScrollLines, (HWND window, int id, int lines), (window, id, lines)) {
  return on_laid_out_text_area(window, id, 0, [&](TextArea& area) {
    // One row in physical pixels: a line height of 20 at scale 1.5 gives 30. From offset 45, 3
    // lines lead to 135, and -3 lines lead to -45, which becomes 0.
    const int64_t row = std::llround(static_cast<double>(area.line_height) * area.window_scale());
    // 64-bit arithmetic, because a large line count times the row height can exceed int.
    const int64_t target = int64_t{area.scroll_offset} + int64_t{lines} * row;
    area.scroll_offset = static_cast<int>(std::clamp<int64_t>(target, 0, INT_MAX));
    area.clamp_scroll_y();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaScrollToLine, (HWND window, int id, int line), (window, id, line)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    const int start = area.line_start(line);
    // A negative start is how an unknown line shows itself, and it is reported ahead of a failed
    // layout.
    if (start < 0) return fail(LastErrorCode::OutOfRange, 0);
    if (!area.relayout()) return fail(LastErrorCode::InvalidState, 0);
    int x = 0, y = 0, h = 0;
    if (area.caret_rect(start, &x, &y, &h)) {
      // The caret position of the line's first character gives its real place, which also accounts
      // for wrapped lines above it. Subtracting the origin makes it relative to the top of the
      // text.
      area.scroll_offset = std::max(0, y - area.text_origin_y);
    } else {
      area.scroll_offset = static_cast<int>(std::clamp<int64_t>(
          std::llround(static_cast<double>(area.line_height) * line * area.window_scale()), 0, INT_MAX));
    }
    area.clamp_scroll_y();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaScrollToCaret, (HWND window, int id), (window, id)) {
  return on_laid_out_text_area(window, id, 0, [](TextArea& area) {
    area.scroll_to_caret();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaScrollToBottom, (HWND window, int id), (window, id)) {
  return on_laid_out_text_area(window, id, 0, [](TextArea& area) {
    // The largest offset is taken as it is, so no clamp follows.
    area.scroll_offset = area.max_scroll_y();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaSetWordWrap, (HWND window, int id, int wrap), (window, id, wrap)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    area.word_wrap = wrap != 0;
    if (area.word_wrap) area.hscroll = 0;
    // The result is ignored on purpose of the setting: wrapping is stored and the call succeeds
    // even when no layout is possible yet.
    area.relayout();
    area.clamp_scroll_x();
    area.clamp_scroll_y();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_TextAreaGetWordWrap, (HWND window, int id), (window, id)) {
  return on_text_area(window, id, 0, [](TextArea& area) { return succeed(area.word_wrap ? 1 : 0); });
}

KIV_EXPORT(int, 0, _UI_TextAreaSetLineHeight, (HWND window, int id, int line_height), (window, id, line_height)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    // Both limits are allowed, in logical pixels: 8 and 256 pass, while 7 and 257 are refused and
    // leave the height unchanged.
    if (line_height < kMinLineHeight || line_height > kMaxLineHeight) return fail(LastErrorCode::OutOfRange, 0);
    area.line_height = line_height;
    area.relayout();
    area.clamp_scroll_y();
    area.repaint();
    return succeed(1);
  });
}

KIV_EXPORT(int, -1, _UI_TextAreaGetLineHeight, (HWND window, int id), (window, id)) {
  return on_text_area(window, id, -1, [](TextArea& area) { return succeed(static_cast<int>(area.line_height)); });
}

KIV_EXPORT(int, 0, _UI_TextAreaSetEnterSubmits, (HWND window, int id, int enable), (window, id, enable)) {
  return on_text_area(window, id, 0, [&](TextArea& area) {
    // Only the flag is stored; there is no layout or repaint as with the settings above.
    area.enter_submits = enable != 0;
    return succeed(1);
  });
}
