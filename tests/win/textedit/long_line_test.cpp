// One unbroken line far longer than the text engine lays out at once, in an
// input and in a text area (unwrapped and wrapped), as it is drawn (written
// to PNG): the text shows wherever the view is, and the caret, the selection
// and a click land where the text is drawn, at the start, the middle and the
// end; a wrapped paragraph of words longer than the pieces it is laid out in
// wraps as one layout of it does, fresh and after edits; a run with no break
// opportunity is broken where a wrapped field ends. The pictures use the
// runtime linked into this program; a script's editors go through KIV.dll.
#include <dwrite.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/widgets/input.h"
#include "src/widgets/text_area.h"
#include "tests/support/prose.h"
#include "tests/win/render/render_support.h"
#include "tests/win/textedit/editor_fixture.h"

namespace {

using render_test::add;
using render_test::capture;
using render_test::differing_pixels;
using render_test::Image;
using render_test::near_color;
using render_test::over;
using render_test::partial_frame;
using render_test::save_png;
using render_test::TestWindow;
using script::call;

std::wstring long_line(int length) {
  const std::wstring words = L"The quick brown fox jumps over the lazy dog 0123456789 ";
  std::wstring text;
  while (static_cast<int>(text.size()) < length) text += words;
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Pixels of the rectangle near `color`, leaving out the columns [skip_from, skip_to).
int count_near(const Image& image, mui::Rect r, uint32_t color, int tolerance, int skip_from, int skip_to) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if ((x < skip_from || x >= skip_to) && near_color(image.at(x, y), color, tolerance)) ++count;
  return count;
}

enum class Kind { Input, TextArea, WrappedTextArea };

TEST(LongLine, DrawsAndPlacesTheCaretTheSelectionAndClicksAnywhereOnIt) {
  struct Case {
    Kind kind;
    int length;
    const wchar_t* name;
  };
  const Case cases[] = {
      {Kind::Input, 3000, L"input_3000"},
      {Kind::Input, 100000, L"input_100000"},
      {Kind::TextArea, 3000, L"text_area_3000"},
      {Kind::TextArea, 100000, L"text_area_100000"},
      {Kind::WrappedTextArea, 100000, L"wrapped_text_area_100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " kind " << static_cast<int>(c.kind));
    TestWindow w(0x0200 | 0x0010, 520, 260, L"Long line");
    ASSERT_TRUE(w.window);
    const std::wstring text = long_line(c.length);
    mui::TextEditBase* editor = nullptr;
    mui::TextArea* area = nullptr;
    if (c.kind == Kind::Input) {
      editor = add<mui::Input>(w, {20, 20, 460, 36}, L"", text.c_str());
    } else {
      area = add<mui::TextArea>(w, {20, 20, 460, 200}, L"", text.c_str());
      area->word_wrap = c.kind == Kind::WrappedTextArea;
      editor = area;
    }
    w->relayout();
    w.frame();
    mui::set_focus(*w, editor);
    const mui::Theme& t = w->theme;
    const uint32_t selection = over(t.selected_bg, t.panel_bg);

    struct Place {
      const wchar_t* name;
      int anchor;
      int caret;
    };
    const Place places[] = {
        {L"start", 12, 0},
        {L"middle", c.length / 2 - 12, c.length / 2},
        {L"end", c.length - 12, c.length},
    };
    for (const Place& p : places) {
      SCOPED_TRACE(testing::Message() << "caret at the " << std::string(p.name, p.name + wcslen(p.name)));
      ASSERT_TRUE(editor->set_selection(p.anchor, p.caret));
      w.frame();  // scrolls the caret into view
      const Image image = w.frame();
      ASSERT_FALSE(image.empty());
      save_png(image, std::wstring(L"long_line_") + c.name + L"_" + p.name);

      mui::Rect content = editor->padded_content(w->dpi_scale);
      if (area != nullptr) content.w = area->viewport_w;
      int x = 0, y = 0, h = 0;
      ASSERT_TRUE(editor->caret_rect(p.caret, &x, &y, &h));
      ASSERT_GE(x, content.x);
      ASSERT_LE(x, content.x + content.w);
      // (At the end of an unwrapped text area's widest line the caret stands
      // on the view's right edge, just outside it.)
      if (x < content.x + content.w) {
        EXPECT_TRUE(near_color(image.at(x, y + h / 2), t.text_primary, 80)) << "the caret line at " << x;
      }
      EXPECT_GT(count_near(image, content, t.text_primary, 60, x - 1, x + 2), 40) << "text drawn beside the caret";

      // The selected characters: their room is the selection's colour (at
      // the top of the row, above the letters), and a click there finds them.
      const int low = std::min(p.anchor, p.caret);
      const int high = std::max(p.anchor, p.caret);
      int x1 = 0, x2 = 0, unused = 0;
      ASSERT_TRUE(editor->caret_rect(low, &x1, &unused, &unused));
      ASSERT_TRUE(editor->caret_rect(high, &x2, &unused, &unused));
      if (c.kind == Kind::WrappedTextArea && x2 < x1) x2 = content.x + content.w;  // the selection wraps
      EXPECT_GT(x2 - x1, 20);
      EXPECT_GT(count_near(image, {x1 + 2, y + 1, std::max(1, x2 - x1 - 4), 1}, selection, 6, 0, 0), (x2 - x1) / 2)
          << "the selection from " << x1 << " to " << x2;
      const int target = low + 6;
      int tx = 0, ty = 0, th = 0;
      ASSERT_TRUE(editor->caret_rect(target, &tx, &ty, &th));
      const int hit = area != nullptr ? area->hit_point(tx, ty + th / 2) : editor->hit_position(tx);
      EXPECT_EQ(hit, target) << "a click at " << tx;
    }
  }
}

// A script's editors holding a line longer than the text engine takes in one
// layout (unwrapped, one glyph run): shown and drawn with the caret at the end, a click in the middle of
// the view lands a few characters before the end, and typing goes there.
TEST(LongLine, AScriptsEditorsDrawClickAndTypeOnIt) {
  constexpr int kLength = 100000;
  const std::wstring text = long_line(kLength);
  struct Case {
    const char* creator;
    int height;
    bool unwrapped;
  };
  for (const Case& c : {Case{"_UI_Input", 36, false}, Case{"_UI_TextArea", 100, false}, Case{"_UI_TextArea", 100, true}}) {
    SCOPED_TRACE(testing::Message() << c.creator << (c.unwrapped ? " unwrapped" : ""));
    edit_test::EditorWindow w;
    const int id = w.editor(text.c_str(), c.creator, 10, 10, 300, c.height);
    if (c.unwrapped) {
      EXPECT_EQ(call<int>("_UI_TextAreaSetWordWrap", w.handle(), id, 0), 1);
    }
    w.focus(id);
    w.select(id, kLength, kLength);
    edit_test::pump();
    const POINT middle = w.client(160, 10 + c.height / 2);
    w.mouse(WM_LBUTTONDOWN, middle, MK_LBUTTON);
    w.mouse(WM_LBUTTONUP, middle);
    const edit_test::Selection at = w.selection(id);
    EXPECT_GT(at.start, kLength - 300) << "the click lands on the end that shows";
    EXPECT_LT(at.start, kLength);
    w.type(L"#");
    const std::wstring typed = w.text(id);
    ASSERT_EQ(typed.size(), static_cast<std::size_t>(kLength) + 1);
    EXPECT_EQ(typed[static_cast<std::size_t>(at.start)], L'#');
  }
}

using prose::paragraph;

// The units of each row of a wrapped text area, read from where its caret
// stands at every position (the first position of a row stands on it);
// `rightmost` gets the caret's largest x from the text's left edge.
std::vector<int> rows_shown(mui::TextArea& area, int* rightmost = nullptr) {
  std::vector<int> rows;
  int row_start = 0;
  int64_t last_top = INT64_MIN;
  for (int pos = 0; pos <= area.length(); ++pos) {
    int x = 0, y = 0, h = 0;
    if (!area.caret_rect(pos, &x, &y, &h)) {
      ADD_FAILURE() << "no caret at " << pos;
      return rows;
    }
    if (rightmost != nullptr) *rightmost = std::max(pos == 0 ? INT_MIN : *rightmost, x - area.text_origin_x);
    // In the text's own coordinates: the view may move while rows are laid out.
    const int64_t top = int64_t{y} - area.text_origin_y;
    if (pos > 0 && top != last_top) {
      rows.push_back(pos - row_start);
      row_start = pos;
    }
    last_top = top;
  }
  rows.push_back(area.length() - row_start);
  return rows;
}

// The units of each row of one layout of the whole text, wrapped at `width`
// in the text area's font.
std::vector<int> rows_of_one_layout(mui::Window& window, const std::wstring& text, int width) {
  std::vector<int> rows;
  std::unique_ptr<mui::RenderContext> ctx = mui::make_measuring_context(window);
  IDWriteTextFormat* format = ctx->text_format(window.theme.font_size, window.theme.font_family, false, true);
  IDWriteTextLayout* layout = nullptr;
  if (format == nullptr ||
      FAILED(ctx->text_factory()->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format,
                                                   static_cast<float>(width), 1000000.0f, &layout))) {
    ADD_FAILURE() << "no layout of the paragraph";
    if (format != nullptr) format->Release();
    return rows;
  }
  layout->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
  UINT32 count = 0;
  layout->GetLineMetrics(nullptr, 0, &count);
  std::vector<DWRITE_LINE_METRICS> metrics(count);
  if (count > 0 && SUCCEEDED(layout->GetLineMetrics(metrics.data(), count, &count))) {
    for (const DWRITE_LINE_METRICS& m : metrics) rows.push_back(static_cast<int>(m.length));
  }
  layout->Release();
  format->Release();
  return rows;
}

// A paragraph of words several pieces long, in a wrapped text area 460 pixels
// wide: every row holds what one layout of the paragraph puts on it, fresh
// (laid out from its start, or from its end shown first) and after each edit
// of a table made at and around the places where its pieces meet (near each
// multiple of a thousand units): typing, deleting, pasting and undoing.
TEST(LongLine, AWrappedParagraphWrapsAsOneLayoutOfItFreshAndAfterEdits) {
  enum class Kind { Type, Delete, Paste, Undo };
  struct Edit {
    Kind kind;
    int at;               // where the caret is put first (clamped to the text)
    const wchar_t* text;  // typed or pasted
    int count;            // characters taken back
  };
  const wchar_t* const pasted =
      L"a sentence pasted into the middle of the paragraph moves every row after it, and the rows meet the ones "
      L"laid out before again a little further on ";
  const Edit edits[] = {
      {Kind::Type, 1024, L"wrapping ", 0}, {Kind::Delete, 1000, nullptr, 4}, {Kind::Type, 990, L"x", 0},
      {Kind::Paste, 2048, pasted, 0},      {Kind::Undo, 0, nullptr, 0},      {Kind::Delete, 2000, nullptr, 4},
      {Kind::Type, 1985, L"longerword ", 0}, {Kind::Delete, 3072, nullptr, 4}, {Kind::Paste, 1020, pasted, 0},
      {Kind::Type, 3000, L"a ", 0},        {Kind::Undo, 0, nullptr, 0},      {Kind::Delete, 4096, nullptr, 4},
      {Kind::Type, 4000, L"word ", 0},     {Kind::Delete, 3960, nullptr, 4}, {Kind::Undo, 0, nullptr, 0},
      {Kind::Type, 6, L"start ", 0},
  };
  struct Case {
    int length;
    bool dark;
    bool end_shown_first;  // the view starts at the end, where the caret is
    const wchar_t* name;
  };
  const Case cases[] = {
      {2000, false, false, L"paragraph_2000_light"},
      {5000, true, true, L"paragraph_5000_dark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paragraph of " << c.length);
    TestWindow w((c.dark ? 0x0100 : 0x0200) | 0x0010, 520, 260, L"Paragraph");
    ASSERT_TRUE(w.window);
    auto* area = add<mui::TextArea>(w, {20, 20, 460, 200}, L"", paragraph(c.length).c_str());
    w->relayout();
    if (c.end_shown_first) mui::set_focus(*w, area);
    w.frame();
    ASSERT_GT(area->viewport_w, 300);
    EXPECT_EQ(rows_shown(*area), rows_of_one_layout(*w, area->text, area->viewport_w)) << "fresh";
    // The pictures show the rows where the first pieces meet.
    const auto picture = [&](const wchar_t* state) {
      mui::set_focus(*w, area);
      ASSERT_TRUE(area->set_selection(1000, 1000));
      w.frame();
      save_png(w.frame(), std::wstring(L"long_line_") + c.name + L"_" + state);
    };
    picture(L"fresh");

    for (std::size_t i = 0; i < sizeof edits / sizeof edits[0]; ++i) {
      const Edit& e = edits[i];
      SCOPED_TRACE(testing::Message() << "after edit " << i);
      const int at = std::min(e.at, area->length());
      if (e.kind != Kind::Undo) {
        ASSERT_TRUE(area->set_selection(at, at));
      }
      switch (e.kind) {
        case Kind::Type:
          for (const wchar_t* ch = e.text; *ch != 0; ++ch) area->on_char(*ch);
          break;
        case Kind::Delete:
          for (int k = 0; k < e.count; ++k) area->on_key_down(VK_BACK, 0);
          break;
        case Kind::Paste:
          ASSERT_TRUE(edit_test::set_clipboard_text(e.text));
          ASSERT_TRUE(area->paste());
          break;
        case Kind::Undo:
          ASSERT_TRUE(area->undo(true));
          break;
      }
      w.frame();
      EXPECT_EQ(rows_shown(*area), rows_of_one_layout(*w, area->text, area->viewport_w));
    }
    picture(L"edited");
  }
}

// Text of `length` units drawn from `alphabet` in an order that does not
// repeat: a run with no break opportunity (a hash, a number, base64), or CJK
// text, which may break anywhere.
std::wstring drawn_from(int length, std::wstring_view alphabet) {
  std::wstring text;
  uint32_t seed = 2024;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += alphabet[(seed >> 16) % alphabet.size()];
  }
  return text;
}

// A run with no break opportunity longer than a row, alone or inside prose,
// in a wrapped text area 300 pixels wide, breaks where the field ends, as
// characters wrap: every row fits the field and each row of the run but its
// last is full; the text shows with the caret at its start and at its end;
// the caret, a click and a selection at a break stand on the row they belong
// to, and a word move crosses the breaks to the run's end; after typing,
// deleting across a break, pasting and undoing the rows are those of the same
// text laid out fresh. CJK text, which may break anywhere, wraps as one
// layout of it, as before.
TEST(LongLine, ARunWithNoBreakOpportunityBreaksWhereTheFieldEnds) {
  const std::wstring_view hex = L"0123456789abcdef";
  const std::wstring_view base64 = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  struct Case {
    const wchar_t* name;
    std::wstring text;
    int run_from;  // the run with no break opportunity, [run_from, run_to)
    int run_to;
    bool dark;
  };
  const std::wstring before = paragraph(700) + L" ";
  const Case cases[] = {
      {L"hash_2100", drawn_from(2100, hex), 0, 2100, false},
      {L"hash_2500", drawn_from(2500, hex), 0, 2500, true},
      {L"hash_5000", drawn_from(5000, hex), 0, 5000, false},
      {L"hash_20000", drawn_from(20000, hex), 0, 20000, false},
      {L"number_3000", drawn_from(3000, L"0123456789"), 0, 3000, true},
      {L"base64_4000", drawn_from(4000, base64), 0, 4000, false},
      {L"in_prose", before + drawn_from(3000, base64) + L" " + paragraph(700), 701, 3701, false},
      {L"cjk_3000", drawn_from(3000, L"\u6f22\u5b57\u6587\u7ae0\u7de8\u96c6\u6298\u8fd4\u8868\u793a"), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
    TestWindow w((c.dark ? 0x0100 : 0x0200) | 0x0010, 360, 260, L"Unbroken run");
    ASSERT_TRUE(w.window);
    auto* area = add<mui::TextArea>(w, {20, 20, 300, 200}, L"", c.text.c_str());
    w->relayout();
    w.frame();
    mui::set_focus(*w, area);
    const mui::Theme& t = w->theme;
    const mui::Rect view{area->text_origin_x, area->viewport_top, area->viewport_w,
                         area->viewport_bottom - area->viewport_top};
    // Rows of the run end within a glyph of the field's right edge.
    const int glyph = 2 * area->line_px;

    // The rows as they stand: every row fits; each row of the run but its
    // last is full; the same text laid out fresh has the same rows.
    const auto check_rows = [&](bool compare_fresh) {
      int rightmost = 0;
      const std::vector<int> rows = rows_shown(*area, &rightmost);
      EXPECT_LE(rightmost, area->viewport_w) << "every row fits the field";
      if (c.run_to == 0) {
        EXPECT_EQ(rows, rows_of_one_layout(*w, area->text, area->viewport_w));
        return rows;
      }
      int start = 0;
      for (const int units : rows) {
        const int end = start + units;
        if (start >= c.run_from && end < c.run_to) {
          int x = 0, y = 0, h = 0;
          EXPECT_TRUE(area->caret_rect(end - 1, &x, &y, &h));
          EXPECT_GT(x - area->text_origin_x, area->viewport_w - glyph) << "the row from " << start << " is full";
        }
        start = end;
      }
      if (compare_fresh) {
        TestWindow fresh(0x0200 | 0x0010, 360, 260, L"Fresh");
        auto* same = add<mui::TextArea>(fresh, {20, 20, 300, 200}, L"", area->text.c_str());
        fresh->relayout();
        fresh.frame();
        EXPECT_EQ(rows_shown(*same), rows) << "the rows of the text laid out fresh";
      }
      return rows;
    };
    // The field shows text with the caret at `position`.
    const auto check_shown = [&](int position, const wchar_t* state) {
      ASSERT_TRUE(area->set_selection(position, position));
      w.frame();
      const Image image = w.frame();
      ASSERT_FALSE(image.empty());
      save_png(image, std::wstring(L"unbroken_") + c.name + L"_" + state);
      EXPECT_GT(count_near(image, view, t.text_primary, 60, 0, 0), 300) << "text shows with the caret at " << position;
    };

    const std::vector<int> rows = check_rows(false);
    check_shown(0, L"start");
    check_shown(area->length(), L"end");
    if (c.run_to == 0) continue;

    // The end of the run's first row: a break inside the run.
    int brk = 0;
    for (int start = 0; const int units : rows) {
      if (start >= c.run_from && start + units < c.run_to) {
        brk = start + units;
        break;
      }
      start += units;
    }
    ASSERT_GT(brk, c.run_from);
    {
      SCOPED_TRACE(testing::Message() << "at the break at " << brk);
      ASSERT_TRUE(area->set_selection(brk + 3, brk - 3));  // the caret's row at the top of the view
      w.frame();
      const Image image = w.frame();
      int x = 0, y = 0, h = 0, px = 0, py = 0, ph = 0;
      ASSERT_TRUE(area->caret_rect(brk, &x, &y, &h));
      ASSERT_TRUE(area->caret_rect(brk - 1, &px, &py, &ph));
      EXPECT_LE(x, area->text_origin_x + 1) << "the break starts a row";
      EXPECT_EQ(py, y - area->line_px) << "the character before it ends the row above";
      EXPECT_GT(px - area->text_origin_x, area->viewport_w - glyph);
      EXPECT_EQ(area->hit_point(px + 1, py + ph / 2), brk - 1) << "a click on the row's last character";
      EXPECT_EQ(area->hit_point(x + 1, y + h / 2), brk) << "a click at the next row's start";
      const uint32_t selection = over(t.selected_bg, t.panel_bg);
      EXPECT_GT(count_near(image, {px - 10, py + 1, 10, 1}, selection, 6, 0, 0), 5) << "selected above the break";
      EXPECT_GT(count_near(image, {x, y + 1, 10, 1}, selection, 6, 0, 0), 5) << "selected below the break";
      // Ctrl+Right crosses every break to the run's end, shown on its row.
      ASSERT_TRUE(area->set_selection(brk, brk));
      BYTE keys[256] = {};
      keys[VK_CONTROL] = 0x80;
      SetKeyboardState(keys);
      area->on_key_down(VK_RIGHT, 0);
      keys[VK_CONTROL] = 0;
      SetKeyboardState(keys);
      EXPECT_GE(area->caret, c.run_to);
      EXPECT_LE(area->caret, c.run_to + 1);
      w.frame();
      ASSERT_TRUE(area->caret_rect(area->caret, &x, &y, &h));
      EXPECT_GE(y, area->viewport_top);
      EXPECT_LE(y + h, area->viewport_bottom);
    }

    // Edits: typing in the run's middle, deleting across the break, pasting
    // a run into it at the break, undoing.
    const int middle = (c.run_from + c.run_to) / 2;
    ASSERT_TRUE(area->set_selection(middle, middle));
    for (const wchar_t ch : std::wstring(L"typed")) area->on_char(ch);
    w.frame();
    SCOPED_TRACE("typed");
    check_rows(true);
    ASSERT_TRUE(area->set_selection(brk + 2, brk + 2));
    for (int k = 0; k < 4; ++k) area->on_key_down(VK_BACK, 0);
    w.frame();
    SCOPED_TRACE("deleted across the break");
    check_rows(true);
    ASSERT_TRUE(area->set_selection(brk, brk));
    ASSERT_TRUE(edit_test::set_clipboard_text(drawn_from(150, hex)));
    ASSERT_TRUE(area->paste());
    w.frame();
    SCOPED_TRACE("pasted");
    check_rows(true);
    ASSERT_TRUE(area->undo(true));
    w.frame();
    SCOPED_TRACE("undone");
    check_rows(true);
    check_shown(area->length(), L"edited");
  }
}

// Shortening the first word of a row to its first two letters in a wrapped
// paragraph several pieces long lets the word move up onto the row above
// where it fits there, at every row around the places where pieces meet (a
// row starting a piece moves a word into the piece before it).
TEST(LongLine, AWordShortenedAtTheStartOfARowMovesUpAcrossPieces) {
  TestWindow w(0x0200 | 0x0010, 520, 260, L"Paragraph");
  ASSERT_TRUE(w.window);
  const std::wstring text = paragraph(1600);
  auto* area = add<mui::TextArea>(w, {20, 20, 460, 200}, L"", text.c_str());
  w->relayout();
  w.frame();
  const std::vector<int> rows = rows_shown(*area);
  int moved = 0;
  for (int start = 0; const int units : rows) {
    start += units;
    if (start < 400 || start > 1300) continue;
    SCOPED_TRACE(testing::Message() << "the row starting at " << start);
    if (text[static_cast<std::size_t>(start + 2)] == L' ') continue;
    ASSERT_TRUE(area->set_selection(start + 2, start + 2));
    while (area->text[static_cast<std::size_t>(start + 2)] != L' ') area->on_key_down(VK_DELETE, 0);
    w.frame();
    const std::vector<int> edited = rows_of_one_layout(*w, area->text, area->viewport_w);
    EXPECT_EQ(rows_shown(*area), edited);
    for (int at = 0; const int n : edited) {
      if (at < start && at + n > start) ++moved;  // the letter left joined the row above
      at += n;
    }
    ASSERT_TRUE(area->set_text_from_script(text));
    w.frame();
  }
  EXPECT_GT(moved, 3) << "words moved up";
}

// A wrapped text area 460 pixels wide holding a paragraph of `length`, with
// the focus, in a window that is shown (a hidden one keeps no update region).
mui::TextArea* shown_paragraph(TestWindow& w, int length) {
  auto* area = add<mui::TextArea>(w, {20, 20, 460, 260}, L"", paragraph(length).c_str());
  w->show();
  w->relayout();
  mui::set_focus(*w, area);
  return area;
}

// Typing into a wrapped paragraph several pieces long redraws the rows the
// edit changed, not the rows after them, and each partial frame leaves on the
// screen what a whole frame draws: typing in the middle of a row with room to
// spare (one row), at the end of a row (the word grows past the edge and
// moves down, the rows after it follow until they meet the old ones), and
// deleting at the start of a row (words move up), where the first pieces meet.
TEST(LongLine, TypingInAWrappedParagraphRedrawsTheRowsItChangesAndMatchesAWholeFrame) {
  TestWindow w(0x0200 | 0x0010, 520, 320, L"Paragraph");
  ASSERT_TRUE(w.window);
  mui::TextArea* area = shown_paragraph(w, 5000);
  w.frame();
  // The rows around position 1,000, and the one with the most room at its end.
  std::vector<int> starts;
  int64_t last_top = INT64_MIN;
  for (int pos = 900; pos < 1400; ++pos) {
    int x = 0, y = 0, h = 0;
    ASSERT_TRUE(area->caret_rect(pos, &x, &y, &h));
    const int64_t top = int64_t{y} - area->text_origin_y;
    if (pos > 900 && top != last_top) starts.push_back(pos);
    last_top = top;
  }
  ASSERT_GE(starts.size(), 4u);
  std::size_t roomy = 0;
  int most_room = -1;
  for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
    int x = 0, y = 0, h = 0;
    ASSERT_TRUE(area->caret_rect(starts[r + 1] - 1, &x, &y, &h));  // before the row's last space
    const int room = area->text_origin_x + area->viewport_w - x;
    if (room > most_room) {
      most_room = room;
      roomy = r;
    }
  }
  ASSERT_GT(most_room, 24) << "a row with room for two letters";

  struct Case {
    const char* name;
    int at;
    std::wstring keys;  // characters typed; \b takes one back
    int most_rows;      // redrawn by one key; 0: as many as the edit changed
  };
  const Case cases[] = {
      {"in the middle of a row", starts[roomy] + 3, L"ab", 1},
      {"at the end of a row", starts[1] - 1, std::wstring(24, L'x'), 0},
      {"at the start of a row", starts[2], L"\b\b\b\b\b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(area->set_selection(c.at, c.at));
    w.frame();
    ValidateRect(w->handle, nullptr);
    for (const wchar_t key : c.keys) {
      area->on_char(key);
      RECT updated{};
      const Image partial = partial_frame(w, &updated);
      EXPECT_GT(updated.bottom, updated.top) << "the edit is drawn";
      if (c.most_rows > 0) {
        EXPECT_LE(updated.bottom - updated.top, c.most_rows * area->line_px);
      }
      EXPECT_EQ(differing_pixels(partial, w.frame()), 0) << "the partial frame left nothing stale";
      ValidateRect(w->handle, nullptr);
    }
  }
  EXPECT_EQ(rows_shown(*area), rows_of_one_layout(*w, area->text, area->viewport_w));
}

// Typing at the start of a wrapped paragraph several pieces long lays out
// again the rows the edit reaches and the few after them where they meet the
// old rows, not the whole piece it lies in nor the rows after it: a typical
// keystroke, its frame included, lays out fewer units than a few rows hold.
// The rows still wrap as one layout of the paragraph, and each partial frame
// leaves what a whole frame draws.
TEST(LongLine, TypingAtTheStartOfAWrappedParagraphLaysOutOnlyTheRowsNearIt) {
  TestWindow w(0x0200 | 0x0010, 520, 320, L"Paragraph");
  ASSERT_TRUE(w.window);
  mui::TextArea* area = shown_paragraph(w, 5000);
  ASSERT_TRUE(area->set_selection(0, 0));
  w.frame();
  ValidateRect(w->handle, nullptr);
  const int rows = area->content_height / area->line_px;
  ASSERT_GT(rows, 40) << "a paragraph of many rows";
  const double units_per_row = static_cast<double>(area->length()) / rows;

  const std::wstring typed = L"the quick brown fox jumps ";
  std::vector<uint64_t> units;
  for (const wchar_t key : typed) {
    const uint64_t before = mui::LinePieces::units_laid_out();
    area->on_char(key);
    RECT updated{};
    const Image partial = partial_frame(w, &updated);
    units.push_back(mui::LinePieces::units_laid_out() - before);
    ASSERT_EQ(differing_pixels(partial, w.frame()), 0) << "the partial frame left nothing stale";
    ValidateRect(w->handle, nullptr);
  }
  EXPECT_EQ(area->text.substr(0, typed.size()), typed);
  std::sort(units.begin(), units.end());
  const uint64_t typical = units[units.size() / 2];
  EXPECT_LT(static_cast<double>(typical), 8 * units_per_row)
      << "a keystroke laid out " << typical << " units; a row holds about " << units_per_row;
  EXPECT_EQ(rows_shown(*area), rows_of_one_layout(*w, area->text, area->viewport_w));
}

// A paragraph longer than a text area lays out at once, shown at its end
// first: the rows there are laid out ahead of those before them, and the
// rest while the window is idle. Meanwhile the view stays on the text it
// shows, each partial frame leaves what a whole frame draws, and once all is
// laid out every row holds what one layout of the paragraph puts on it.
TEST(LongLine, AParagraphShownAtItsEndIsLaidOutWhileIdleUnderAViewThatStays) {
  TestWindow w(0x0200 | 0x0010, 520, 320, L"Paragraph");
  ASSERT_TRUE(w.window);
  mui::TextArea* area = shown_paragraph(w, 20000);  // the caret stands at the end
  w.frame();
  w.frame();
  ValidateRect(w->handle, nullptr);
  ASSERT_FALSE(area->all_lines_laid_out()) << "the paragraph is laid out where it shows first";
  const int left = area->text_origin_x + 2;
  const int top = area->viewport_top + 2;
  const int shown = area->hit_point(left, top);
  EXPECT_GT(shown, 18000) << "the view shows the end";

  RECT updated{};
  for (int batch = 0; batch < 20000 && !area->all_lines_laid_out(); ++batch) {
    area->lay_out_while_idle();
    if (GetUpdateRect(w->handle, nullptr, FALSE)) partial_frame(w, &updated);
  }
  ASSERT_TRUE(area->all_lines_laid_out());
  // Rows laid out ahead may wrap otherwise once those before them are laid
  // out: the text at the top of the view is still on its top row.
  const int top_row = area->hit_point(left, top);
  const int next_row = area->hit_point(left, top + area->line_px);
  EXPECT_LE(top_row, shown) << "the view stayed on its text";
  EXPECT_LT(shown, next_row) << "the view stayed on its text";
  EXPECT_EQ(differing_pixels(capture(*w), w.frame()), 0) << "the partial frames left nothing stale";
  EXPECT_EQ(rows_shown(*area), rows_of_one_layout(*w, area->text, area->viewport_w));
}

}  // namespace

