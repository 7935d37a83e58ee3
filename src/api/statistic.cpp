// Statistics: a caption above a large value with an optional unit.
#include "src/api/element_access.h"
#include "src/api/export.h"
#include "src/widgets/statistic.h"

// Creates statistics and reads or replaces their title, value and suffix. The setters and getters
// share two helper templates, and a pointer to member tells the helper which of the three strings
// to use. A new text field would follow the same pattern.
KIV_EXPORT(int, 0, _UI_Statistic,
           (HWND window, int parent_id, const wchar_t* title, const wchar_t* value, const wchar_t* suffix, int x, int y,
            int w, int h),
           (window, parent_id, title, value, suffix, x, y, w, h)) {
  // The order in the braces decides which text is which. All three are plain wide strings, so a
  // swap would still compile.
  return mui::create_with_texts<mui::Statistic>(window, parent_id, {title, value, suffix}, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_StatisticSetTitle, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  // repaint_rect is handed over as the follow-up to a text change; no new layout is requested
  // here.
  return mui::set_text_field<mui::Statistic>(window, id, text, &mui::Statistic::title, mui::repaint_rect);
}

KIV_EXPORT(int, 0, _UI_StatisticGetTitle, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Statistic>(window, id, &mui::Statistic::title, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_StatisticSetValue, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  // The value is text, not a number, so digits, separators and rounding are up to the caller.
  return mui::set_text_field<mui::Statistic>(window, id, text, &mui::Statistic::value, mui::repaint_rect);
}

KIV_EXPORT(int, 0, _UI_StatisticGetValue, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Statistic>(window, id, &mui::Statistic::value, buffer, capacity);
}

// "" removes the suffix.
KIV_EXPORT(int, 0, _UI_StatisticSetSuffix, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return mui::set_text_field<mui::Statistic>(window, id, text, &mui::Statistic::suffix, mui::repaint_rect);
}

KIV_EXPORT(int, 0, _UI_StatisticGetSuffix, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return mui::copy_out_field<mui::Statistic>(window, id, &mui::Statistic::suffix, buffer, capacity);
}
