// Chart exports through KIV.dll: creation codes, kinds and the data each kind
// accepts, and point edits that never leave a chart half-changed.
#include <limits>
#include <string>

#include "tests/win/data_widgets/widget_script.h"

namespace {

using namespace widgets_test;

// Builds small charts from bar-separated text, edits them through exports called by name, and
// reads the outcome back through the same exports. A return value alone is often ambiguous, so the
// tests read last_error() straight after the call it belongs to; a successful call resets it to 0.
// Edits work on the chart left by the steps before them, so the order of calls within a test
// matters. After a refused edit, the kind, the count or a value is read again to show that nothing
// moved.
int make_chart(HWND w, int kind, const wchar_t* values, const wchar_t* labels = nullptr) {
  return call<int>("_UI_Chart", w, 0, kind, values, labels, 0, 0, 300, 200);
}

int count(HWND w, int chart) { return call<int>("_UI_ChartGetPointCount", w, chart); }
double value(HWND w, int chart, int i) { return call<double>("_UI_ChartGetPointValue", w, chart, i); }

// The rows use kinds 0, 2 and 4 with good and bad data. Kind 2 is the pie and has limits of its
// own: it needs a positive value and takes fewer points than kind 3. A space before a number is
// accepted, one after it is not.
TEST(Chart, CreationGivesTheFirstFailingCode) {
  ScriptWindow w;
  struct Case {
    int kind;
    const wchar_t *values, *labels;
    int code;
  };
  const Case cases[] = {
      {2, L"0|0", nullptr, kOutOfRange},
      {0, L"1|x", nullptr, kInvalidArgument},
      {0, L"1|-2", nullptr, kOutOfRange},
      {0, L"1|2", L"a|b|c", kOutOfRange},
      {0, L"", nullptr, kInvalidArgument},
      {4, L"1", nullptr, kOutOfRange},
      {0, L" 1", nullptr, 0},
      {0, L"1 ", nullptr, kInvalidArgument},
      {2, L"1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1", nullptr, kLimit},
  };
  for (const Case& c : cases) {
    const int id = make_chart(w.handle, c.kind, c.values, c.labels);
    EXPECT_EQ(last_error(), c.code) << "kind " << c.kind << " values " << c.values;
    // An id above 0 must go together with code 0, so a chart cannot be returned along with an
    // error or be missing without one.
    EXPECT_EQ(id > 0, c.code == 0);
  }
  // Three values with two labels are accepted, while two values with three labels were refused
  // above.
  const int id = make_chart(w.handle, 0, L"10|20|30", L"a|b");
  wchar_t label[8] = L"x";
  // The result 0 stands both for an empty label and for a failed call. Index 2 and index 3 both
  // give 0 here, and the error code tells them apart.
  EXPECT_EQ(call<int>("_UI_ChartGetPointLabel", w.handle, id, 2, label, 8), 0);
  EXPECT_EQ(last_error(), 0) << "labels are padded to the values";
  EXPECT_EQ(call<int>("_UI_ChartGetPointLabel", w.handle, id, 3, label, 8), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(label[0], L'\0');
}

TEST(Chart, KindsAcceptOnlyDataThatSuitsThem) {
  ScriptWindow w;
  // A zero is allowed in a pie as long as another value is positive, so 0|5 can become kind 2.
  const int chart = make_chart(w.handle, 0, L"0|5");
  EXPECT_EQ(call<int>("_UI_ChartSetType", w.handle, chart, 2), 1);
  EXPECT_EQ(call<int>("_UI_ChartGetType", w.handle, chart), 2);
  EXPECT_EQ(call<int>("_UI_ChartSetType", w.handle, chart, 4), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_ChartSetType", w.handle, chart, -1), 0);
  EXPECT_EQ(last_error(), kOutOfRange);

  // Kind 1 draws all zeros without complaint. The switch to a pie checks the existing points and
  // refuses with kInvalidArgument, whereas creating a pie from the same text gives kOutOfRange.
  const int zeros = make_chart(w.handle, 1, L"0|0");
  EXPECT_EQ(call<int>("_UI_ChartSetType", w.handle, zeros, 2), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  // Forty points fit kind 3 but are too many for a pie; the refused switch must leave the kind at
  // 3.
  std::wstring forty = L"1";
  for (int i = 1; i < 40; ++i) forty += L"|1";
  const int many = make_chart(w.handle, 3, forty.c_str());
  EXPECT_EQ(call<int>("_UI_ChartSetType", w.handle, many, 2), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_ChartGetType", w.handle, many), 3);

  // A pie is never left without a positive value.
  EXPECT_EQ(call<int>("_UI_ChartSetPointValue", w.handle, chart, 1, 0.0), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(value(w.handle, chart, 1), 5.0) << "the old value is put back";
  // Removing the 5 would leave a pie of a single 0, so the point stays.
  EXPECT_EQ(call<int>("_UI_ChartRemovePoint", w.handle, chart, 1), 0);
  EXPECT_EQ(last_error(), kInvalidArgument);
  EXPECT_EQ(call<int>("_UI_ChartSetData", w.handle, chart, L"0|0", nullptr), 0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(count(w.handle, chart), 2);
  // The zero goes first, which leaves the 5 alone; removing that leaves an empty pie rather than
  // one without a positive value.
  EXPECT_EQ(call<int>("_UI_ChartRemovePoint", w.handle, chart, 0), 1);
  EXPECT_EQ(call<int>("_UI_ChartRemovePoint", w.handle, chart, 0), 1) << "a lone pie point may go";
  EXPECT_EQ(count(w.handle, chart), 0);
  // Adding returns the new index, so failure is -1: the 0 expected from the last call is the first
  // index, a success.
  EXPECT_EQ(call<int>("_UI_ChartAddPoint", w.handle, chart, 0.0, L"none"), -1);
  EXPECT_EQ(last_error(), kInvalidArgument) << "an empty pie takes no zero";
  EXPECT_EQ(call<int>("_UI_ChartAddPoint", w.handle, chart, 2.0, L"two"), 0);
}

TEST(Chart, PointEditsCheckIndexValueAndLabel) {
  ScriptWindow w;
  const int chart = make_chart(w.handle, 0, L"10|20|30", L"a|b|c");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The result and the code of each call, in order.
  auto check = [](const char* what, int result, int want, int code) {
    EXPECT_EQ(result, want) << what;
    EXPECT_EQ(last_error(), code) << what;
  };
  check("insert at the count appends", call<int>("_UI_ChartInsertPoint", w.handle, chart, 3, 40.0, L"d"), 1, 0);
  check("insert past the count", call<int>("_UI_ChartInsertPoint", w.handle, chart, 5, 1.0, L"x"), 0, kOutOfRange);
  check("add returns the new index", call<int>("_UI_ChartAddPoint", w.handle, chart, 50.0, L"e"), 4, 0);
  check("a value that is no number", call<int>("_UI_ChartAddPoint", w.handle, chart, nan, L"x"), -1, kInvalidArgument);
  check("a negative value", call<int>("_UI_ChartInsertPoint", w.handle, chart, 0, -1.0, L"x"), 0, kInvalidArgument);
  check("a NULL label", call<int>("_UI_ChartInsertPoint", w.handle, chart, 0, 1.0, nullptr), 0, kInvalidArgument);
  // The order is now z, a, b, c, d, e, so the edits that follow use shifted indices: 5 is e and 1
  // is a.
  check("insert at the front", call<int>("_UI_ChartInsertPoint", w.handle, chart, 0, 5.0, L"z"), 1, 0);
  check("set a value", call<int>("_UI_ChartSetPointValue", w.handle, chart, 5, 0.5), 1, 0);
  check("set past the end", call<int>("_UI_ChartSetPointValue", w.handle, chart, 6, 1.0), 0, kOutOfRange);
  check("relabel", call<int>("_UI_ChartSetPointLabel", w.handle, chart, 1, L"A"), 1, 0);
  check("remove the last", call<int>("_UI_ChartRemovePoint", w.handle, chart, 5), 1, 0);
  EXPECT_EQ(count(w.handle, chart), 5);
  std::wstring all;
  for (int i = 0; i < count(w.handle, chart); ++i) {
    wchar_t label[8] = {};
    call<int>("_UI_ChartGetPointLabel", w.handle, chart, i, label, 8);
    all += label + std::wstring(L"=") + std::to_wstring(static_cast<int>(value(w.handle, chart, i))) + L" ";
  }
  // The fraction is cut off for the text, which loses nothing here: the point set to 0.5 was the
  // one removed.
  EXPECT_EQ(all, L"z=5 A=10 b=20 c=30 d=40 ");
  const std::wstring long_label(32769, L'x');
  EXPECT_EQ(call<int>("_UI_ChartSetPointLabel", w.handle, chart, 0, long_label.c_str()), 0);
  EXPECT_EQ(last_error(), kLimit);
  // 0.0 is also a valid value, so a bad index shows up in the error code alone.
  EXPECT_EQ(value(w.handle, chart, 9), 0.0);
  EXPECT_EQ(last_error(), kOutOfRange);
  EXPECT_EQ(call<int>("_UI_ChartClear", w.handle, chart), 1);
  EXPECT_EQ(count(w.handle, chart), 0);
}

}  // namespace
