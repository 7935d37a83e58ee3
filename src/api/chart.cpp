// Chart exports: creation from value and label texts, the kind, the whole data
// and single points. Every change is checked completely before anything is
// replaced, so a refused call leaves kind, values and labels as they were.
#include <algorithm>
#include <cmath>
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/api/widget_exports.h"
#include "src/widgets/chart.h"

namespace {

using mui::Chart;
using mui::ChartData;
using mui::LastErrorCode;

// Builds charts and edits their values and labels, two parallel vectors that must stay the same
// length. Whole data sets are parsed into a ChartData before a chart is touched; single points are
// checked and then changed in place. Changes to the kind or to single values end in changed(),
// while replacing all data goes through replace_data and a new label just repaints. A pie with
// points needs at least one positive value but may be empty, and the single-point edits below keep
// that rule.
Chart* find_chart(HWND window, int id) { return mui::find_element_as<Chart>(window, id); }

// The sign is tested first because a negative index cast to size_t would become a huge number.
// With three points, 0 to 2 pass and 3 does not; insertion, where 3 would append, makes its own
// test.
bool valid_index(const Chart& chart, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < chart.values.size();
}

// Call this after the new kind or values are stored: it recomputes from them first, so that the
// repaint shows results that match.
void changed(Chart& chart) {
  chart.recompute_chart();
  mui::repaint_rect(chart);
}

// Inserts a point at `index` (the count appends); 7, 4 or 9 as the checks say.
bool insert_point(Chart& chart, int index, double value, const wchar_t* label) {
  const std::size_t count = chart.values.size();
  // An index equal to the count is allowed: with three points 3 appends and 4 is refused.
  if (index < 0 || static_cast<std::size_t>(index) > count) return mui::fail_with(LastErrorCode::OutOfRange, false);
  // The finite test is needed beside the sign test, since NaN < 0.0 is false and NaN would
  // otherwise get through.
  if (!std::isfinite(value) || value < 0.0) return mui::fail_with(LastErrorCode::InvalidArgument, false);
  if (label == nullptr) return mui::fail_with(LastErrorCode::InvalidArgument, false);
  // The limit depends on the kind. This test follows the argument checks, so a null label on a
  // full chart gives InvalidArgument and not OutOfMemory.
  if (count >= mui::chart_point_limit(chart.kind)) return mui::fail_with(LastErrorCode::OutOfMemory, false);
  std::wstring text;
  if (!mui::read_text_arg(label, mui::kChartLabelLimit, text)) return false;
  // Just the first point of a pie needs this test. A pie that already has points has a positive
  // value among them, and adding a 0 does not take it away.
  if (chart.kind == mui::ChartPie && count == 0 && value <= 0.0) {
    return mui::fail_with(LastErrorCode::InvalidArgument, false);
  }
  // Room first: the insertions below then cannot fail halfway.
  chart.values.reserve(count + 1);
  // Both vectors get their room before either grows; if the labels ran out of memory after the
  // value was inserted, there would be one value more than labels.
  chart.labels.reserve(count + 1);
  chart.values.insert(chart.values.begin() + index, value);
  // The same index is used for both vectors, which keeps each label beside its value.
  chart.labels.insert(chart.labels.begin() + index, std::move(text));
  changed(chart);
  mui::set_last_error(LastErrorCode::Success);
  return true;
}

}  // namespace

KIV_EXPORT(int, 0, _UI_Chart,
           (HWND window, int parent_id, int kind, const wchar_t* values, const wchar_t* labels, int x, int y, int w,
            int h),
           (window, parent_id, kind, values, labels, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  ChartData data;
  // The kind goes into the parse because it decides which data is acceptable. Nothing has been
  // added to the parent yet, so a refused text leaves the window unchanged.
  const LastErrorCode code = mui::parse_chart_data(kind, values, labels, data);
  if (code != LastErrorCode::Success) return mui::fail_with(code, 0);
  return mui::add_element(target, parent->add_child<Chart>(kind, std::move(data)), x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_ChartSetType, (HWND window, int id, int kind), (window, id, kind)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  // The unsigned cast covers both ends with one comparison: -1 becomes the largest unsigned value
  // and is refused like a kind above the last.
  if (static_cast<unsigned>(kind) > static_cast<unsigned>(mui::kChartKindLast)) {
    return mui::fail_with(LastErrorCode::OutOfRange, 0);
  }
  // The stored values are tested against the new kind before it is set; a chart whose values are
  // all 0 cannot become a pie.
  if (!mui::chart_data_suits_kind(kind, chart->values)) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  chart->kind = kind;
  changed(*chart);
  return 1;
}

KIV_EXPORT(int, -1, _UI_ChartGetType, (HWND window, int id), (window, id)) {
  Chart* chart = find_chart(window, id);
  return chart != nullptr ? chart->kind : -1;
}

KIV_EXPORT(int, 0, _UI_ChartSetData, (HWND window, int id, const wchar_t* values, const wchar_t* labels),
           (window, id, values, labels)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  ChartData data;
  // Parsed for the kind the chart has now, into a separate object, so a failure leaves the shown
  // data in place.
  const LastErrorCode code = mui::parse_chart_data(chart->kind, values, labels, data);
  if (code != LastErrorCode::Success) return mui::fail_with(code, 0);
  chart->replace_data(std::move(data));
  mui::repaint_rect(*chart);
  return 1;
}

KIV_EXPORT(int, -1, _UI_ChartGetPointCount, (HWND window, int id), (window, id)) {
  Chart* chart = find_chart(window, id);
  // An empty chart answers 0, so -1 is left to mean that no chart was found.
  return chart != nullptr ? static_cast<int>(chart->values.size()) : -1;
}

KIV_EXPORT(double, 0.0, _UI_ChartGetPointValue, (HWND window, int id, int index), (window, id, index)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0.0;
  // 0.0 is also a valid point value, so the result alone does not show a bad index; the error code
  // does.
  if (!valid_index(*chart, index)) return mui::fail_with(LastErrorCode::OutOfRange, 0.0);
  return chart->values[static_cast<std::size_t>(index)];
}

KIV_EXPORT(int, 0, _UI_ChartSetPointValue, (HWND window, int id, int index, double value), (window, id, index, value)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  if (!valid_index(*chart, index)) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  if (!std::isfinite(value) || value < 0.0) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  double& slot = chart->values[static_cast<std::size_t>(index)];
  const double old = slot;
  // The value is stored on trial so that the check sees the whole set. In a pie with 5 and 0,
  // setting the first to 0 would leave 0 and 0; the call is refused and 5 is put back, with no
  // recompute or repaint.
  slot = value;
  if (!mui::chart_data_suits_kind(chart->kind, chart->values)) {
    slot = old;  // a pie is never left without a positive value
    return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  changed(*chart);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ChartGetPointLabel, (HWND window, int id, int index, wchar_t* buffer, int capacity),
           (window, id, index, buffer, capacity)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  if (index < 0 || static_cast<std::size_t>(index) >= chart->labels.size()) {
    // A bad index still leaves an empty string in a usable buffer, so the caller does not read old
    // content; a null buffer or a capacity of 0 is not written to.
    if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
    return mui::fail_with(LastErrorCode::OutOfRange, 0);
  }
  return mui::copy_out_string(chart->labels[static_cast<std::size_t>(index)], buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_ChartSetPointLabel, (HWND window, int id, int index, const wchar_t* label),
           (window, id, index, label)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  if (index < 0 || static_cast<std::size_t>(index) >= chart->labels.size()) {
    return mui::fail_with(LastErrorCode::OutOfRange, 0);
  }
  std::wstring text;
  // Read into a local string first, so a refused text leaves the old label. Values do not change
  // here, which is why a repaint is enough.
  if (!mui::read_text_arg(label, mui::kChartLabelLimit, text)) return 0;
  chart->labels[static_cast<std::size_t>(index)] = std::move(text);
  mui::repaint_rect(*chart);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, -1, _UI_ChartAddPoint, (HWND window, int id, double value, const wchar_t* label),
           (window, id, value, label)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return -1;
  // The count before the insertion is the index of the new point: the first point gives 0, which
  // is why failure is -1.
  const int index = static_cast<int>(chart->values.size());
  return insert_point(*chart, index, value, label) ? index : -1;
}

KIV_EXPORT(int, 0, _UI_ChartInsertPoint, (HWND window, int id, int index, double value, const wchar_t* label),
           (window, id, index, value, label)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  return insert_point(*chart, index, value, label) ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_ChartRemovePoint, (HWND window, int id, int index), (window, id, index)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  if (!valid_index(*chart, index)) return mui::fail_with(LastErrorCode::OutOfRange, 0);
  const auto at = static_cast<std::size_t>(index);
  // A pie must keep a positive value among the points that remain. With 0, 5 and 0, removing index
  // 1 is refused and removing index 0 is allowed. A single point skips the test, since an empty
  // pie is permitted.
  if (chart->kind == mui::ChartPie && chart->values.size() >= 2) {
    bool other_positive = false;
    for (std::size_t i = 0; i < chart->values.size(); ++i) other_positive |= i != at && chart->values[i] > 0.0;
    if (!other_positive) return mui::fail_with(LastErrorCode::InvalidArgument, 0);
  }
  chart->values.erase(chart->values.begin() + index);
  chart->labels.erase(chart->labels.begin() + index);
  changed(*chart);
  return 1;
}

KIV_EXPORT(int, 0, _UI_ChartClear, (HWND window, int id), (window, id)) {
  Chart* chart = find_chart(window, id);
  if (chart == nullptr) return 0;
  // No kind check is needed, because an empty chart is allowed even as a pie; the next point added
  // to an empty pie must then be positive.
  chart->values.clear();
  chart->labels.clear();
  changed(*chart);
  return 1;
}
