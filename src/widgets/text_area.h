#pragma once
// mui::TextArea: the multi-line editor. Lines are the text split at LF; each
// is laid out on its own, with optional word wrap at the viewport width and
// one uniform row height, so that an edit lays out again only the line it
// touched and painting touches only the lines in view. Lines away from the
// view get rows and a width estimated from cached character advances and are
// laid out when they come into view or while the window is idle. It has its own
// vertical and horizontal scroll bars, per-line text colours that follow the
// text through edits and undo, vertical caret motion that keeps its column,
// and an append operation for log-like use.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/render/line_pieces.h"
#include "src/core/render/line_widths.h"
#include "src/widgets/text_edit_base.h"

struct IDWriteFactory;
struct IDWriteTextFormat;
struct IDWriteTextLayout;

namespace mui {

// The lines of a text area's text: where each starts, how many rows and how
// much width each takes (estimated until the line is laid out), and the text
// layouts of the lines near the view, each in bounded pieces (made on demand,
// released once the view has moved far away). A long line is laid out piece
// by piece, where it shows and while the window is idle, never whole at once:
// its rows are exact over the pieces laid out and estimated elsewhere.
class TextAreaLines {
 public:
  TextAreaLines() = default;
  ~TextAreaLines();
  TextAreaLines(const TextAreaLines&) = delete;
  TextAreaLines& operator=(const TextAreaLines&) = delete;

  // Lines of a whole new text; nothing is measured.
  void reset(std::wstring_view text);
  // [start, end) of `old_text` is about to become `insert`: lines move, the
  // touched ones wait to be measured again.
  void splice(std::wstring_view old_text, int start, int end, std::wstring_view insert);

  int count() const { return static_cast<int>(starts_.size()); }
  // The lines were made from a text of this length: a text changed behind
  // the editor's back (written straight into the element) shows as another.
  std::size_t text_length() const { return text_length_; }
  int start(int line) const { return starts_[static_cast<std::size_t>(line)]; }
  // The line holding a position (the number of LF before it).
  int line_of(int pos) const;
  // Line feeds in [from, to) of the current text.
  int line_feeds_between(int from, int to) const;

  // How lines are laid out; a change of any setting drops every measurement.
  // `format` is kept (a reference is taken).
  void configure(IDWriteFactory* factory, IDWriteTextFormat* format, int line_px, float baseline, bool wrap,
                 float width);
  bool ready() const { return factory_ != nullptr && format_ != nullptr; }
  int line_px() const { return line_px_; }
  // Every line that waits gets rows and a width estimated from the summed
  // advances of its characters (a line that is not such a sum is laid out);
  // afterwards every line has rows and a width, exact or estimated.
  void estimate_pending(const std::wstring& text);
  // Lays out the lines of [first, last] that are not laid out yet (of a
  // long line, takes the extents of what is laid out); true when that
  // changed the rows of any of them.
  bool refine(const std::wstring& text, int first, int last);
  // Lays out lines not laid out yet, in order, for about `budget_ms`; true
  // when pieces of a long line that were laid out (and perhaps shown) were
  // laid out again otherwise.
  bool refine_some(const std::wstring& text, int budget_ms);
  // The line is laid out piece by piece as it is shown, not whole.
  bool in_pieces(int line) const;
  // Lays out the pieces of long line `line` that reach into [from, to] (y
  // below the line's top wrapped, x unwrapped); true when any was laid out.
  bool lay_out_pieces(const std::wstring& text, int line, double from, double to);
  // After a caret, a point or a drawing was asked of the line's layout: its
  // rows and width follow what that laid out. True when its rows changed.
  bool sync(int line);
  // Where the rows the last change of wrapped line `line` changed lie, below
  // the line's top (see LinePieces::changed_rows); false when not known.
  bool changed_rows(const std::wstring& text, int line, double* from, double* to);
  // Where the piece at `in_line` pixels below the top of wrapped line `line`
  // starts (a position in the line), and how far below the line's top the
  // piece holding `position` starts: what a view keeps in place while pieces
  // above it are laid out. 0 for a line not in pieces.
  int piece_start_at(int line, int64_t in_line);
  int64_t piece_top(int line, int position);
  // Every line is laid out: rows and widths are exact.
  bool all_laid_out() const { return refine_from_ >= count(); }
  int total_rows() const;
  int first_row(int line) const;
  int line_at_row(int row) const;
  int max_width() const;
  // The line's layout, made when missing and brought to the line's text;
  // null when it cannot be.
  LinePieces* layout(const std::wstring& text, int line);
  // Keeps at most a bounded number of layouts, those of [first, last] first.
  void trim(int first, int last);
  void release_all();

 private:
  struct Line {
    int rows = 1;
    int width = 0;
    bool measured = false;  // laid out: rows and width are exact, not estimated
    std::unique_ptr<LinePieces> layout;
  };
  // The line's characters (without its line feed), never past the text's end.
  std::wstring_view content_of(const std::wstring& text, int line) const;
  // The line's layout, made when missing (and counted), brought to its text.
  LinePieces* layout_of(const std::wstring& text, int line);
  // The width a line of this laid-out or summed width takes in the view.
  int width_shown(double width) const;
  void measure(const std::wstring& text, int line);
  void estimate(const std::wstring& text, int line);
  // The line's rows or width changed from these: the row sums after it and
  // the widest width follow.
  void extents_changed(int line, int old_rows, int old_width);
  void drop_layout(Line& line);

  std::vector<int> starts_{0};
  std::size_t text_length_ = 0;
  std::vector<Line> lines_ = std::vector<Line>(1);
  std::vector<int> pending_{0};  // lines waiting to be estimated (may repeat)
  int refine_from_ = 0;          // every line before this one is laid out
  LineWidths advances_;          // of the current format
  // Derived caches, brought up to date by the queries that read them.
  mutable std::vector<int> row_prefix_;  // rows before each line; valid below prefix_valid_
  mutable int prefix_valid_ = 0;
  mutable int max_width_ = 0;
  mutable bool max_width_valid_ = false;
  int live_layouts_ = 0;
  IDWriteFactory* factory_ = nullptr;
  IDWriteTextFormat* format_ = nullptr;
  PieceFormat piece_format_;
  int line_px_ = 1;
  float baseline_ = 0.0f;
  bool wrap_ = true;
  float width_ = 1.0f;
};

class TextArea : public TextEditBase {
 public:
  TextArea(const wchar_t* placeholder, const wchar_t* text);
  ~TextArea() override;

  // ---- element operations --------------------------------------------------------
  std::wstring_view type_name() const override;
  // A long text's size comes from its lines' extents (estimated away from the
  // view), not from laying the whole text out again at every layout of the
  // window; a short text is measured as any element's text.
  void measure(ITextMeasurer& measurer, const Theme& theme, float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_double_click(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_mouse_wheel(int delta) override;
  bool has_own_scrollbar() const override;
  void on_key_down(int key, int modifiers) override;
  void on_char(wchar_t ch) override;
  bool is_multiline() const override;
  bool on_text_changed() override;
  void save_snapshot_extras(Snapshot& snapshot) override;
  void restore_snapshot_extras(const Snapshot& snapshot) override;
  bool caret_rect(int pos, int* x, int* y, int* h) override;
  int hit_position(int x) override;
  void draw_selection(RenderContext& ctx, const Theme& theme, int start, int end) override;
  // After typing that changed one line in place, only that line's rows.
  void repaint() override;

  // ---- lines -----------------------------------------------------------------------
  int line_count() const { return lines_.count(); }
  // -1 for a line that does not exist.
  int line_start(int line) const;
  int line_length(int line) const;
  // -1 outside 0..length.
  int line_from_position(int pos) const;

  // ---- layout and scrolling ------------------------------------------------------------
  // Lays the text out now, outside a paint; false without a graphics device.
  bool relayout();
  int first_visible_line() const;
  void scroll_to_caret();
  void clamp_scroll_y();
  void clamp_scroll_x();
  int max_scroll_y() const;
  int max_scroll_x() const;
  // Text position under a window point.
  int hit_point(int x, int y);
  // The row height in physical pixels for the window's scale.
  int row_height() const;
  // Lays out some of the lines not laid out yet (the idle timer calls it);
  // the bars show the new extents from time to time and once all are laid out.
  void lay_out_while_idle();
  // Every line is laid out: the extents are exact.
  bool all_lines_laid_out() const { return lines_.all_laid_out(); }

  // ---- colours and appending ---------------------------------------------------------------
  void set_line_color(int line, uint32_t argb);
  void clear_line_colors();
  // Colours move with every edit as it is made; kept for callers that want
  // them current before reading.
  void sync_line_colors() {}
  // The line where the appended text begins; -1 when the maximum length or the
  // filter refuses the new text.
  int append(const wchar_t* value, uint32_t argb, bool add_newline);

  // ---- fields (the record, in order) -------------------------------------------------------
  int32_t line_height = 22;
  bool enter_submits = false;
  bool word_wrap = true;
  // The caret as the last paint drew it (text position, x, y); -1 = none.
  int32_t painted_caret_pos = -1;
  int32_t painted_caret_x = 0;
  int32_t painted_caret_y = 0;
  int32_t line_px = 0;
  int32_t hscroll = 0;
  int32_t text_width = 0;
  int32_t viewport_w = 0;
  int32_t viewport_h = -1;
  int32_t viewport_top = 0;
  int32_t viewport_bottom = 0;
  int32_t bar_drag = 0;  // 0 none, 1 vertical, 2 horizontal
  int32_t bar_grab = 0;
  Rect vthumb_hit;
  Rect hthumb_hit;
  int32_t vtrack_top = 0;
  int32_t vtrack_len = 0;
  int32_t vthumb_len = 0;
  int32_t vmax_scroll = 0;
  int32_t htrack_left = 0;
  int32_t htrack_len = 0;
  int32_t hthumb_len = 0;
  int32_t hmax_scroll = 0;
  int32_t preferred_x = INT_MIN;
  LineColors line_colors;

 protected:
  void text_splicing(int start, int end, std::wstring_view insert) override;
  void text_assigning(const std::wstring& value, bool restoring) override;

 private:
  // The layout of lines, bars and viewport for a context (every paint and relayout).
  void compute_layout(RenderContext& ctx, const Theme& theme);
  int line_top(int line);
  // Lays out the lines in and near the view until the lines that fill it are
  // all laid out; the line at the top of the view stays there, and a view at
  // the bottom stays at the bottom. True when any line's rows changed.
  bool refine_view();
  // Runs `refine` and moves the scroll (and the text origin with it) by what
  // changed above the view, so that the line (or the piece of a long line)
  // at its top stays where it was, on the screen and for hit tests until the
  // next paint.
  template <class Refine>
  void keep_view_anchored(Refine&& refine);
  // Lays out the lines of [first, last] not laid out yet, the view kept on
  // its line; true when that changed any line's rows.
  bool lay_out_lines(int first, int last);
  // The text position a view whose top lies at text y `top` is kept on: the
  // start of the line there, or of the piece of a long line there.
  int view_anchor(int64_t top);
  // The top of the row holding text position `pos`, in text coordinates.
  int64_t row_top(int pos);
  // The point `offset` pixels below the top of the row holding text position
  // `from` (above it when negative), in text coordinates, once everything
  // between is laid out (lines, and the pieces of long lines): a distance the
  // caret, the pointer or the view covers from a place then ends where it
  // ends in a laid-out text, whatever the estimates of what it crosses said.
  int64_t settle_from(int from, int64_t offset);
  // Lays out what lies between text y `from` and `to`, the view kept in
  // place; true when anything was laid out.
  bool lay_out_span(int64_t from, int64_t to);
  // The text position at window x and `offset` pixels from the top of the
  // row holding text position `from`.
  int hit_from(int from, int64_t offset, int x);
  // Scrolls by `delta` pixels of laid-out rows.
  void scroll_view_by(int64_t delta);
  // Scrolls vertically just far enough for the caret to lie `margin` pixels
  // inside the view, as far as in a laid-out text; false (nothing moved) when
  // the caret has no place. `caret_x` gets the caret's window x.
  bool scroll_caret_into_view(int margin, int* caret_x);
  // Heights and widths after lines were laid out outside compute_layout.
  void update_extents();
  uint32_t color_of_line(int line) const;
  void stop_idle_layout();
  void paint_scroll_bars(RenderContext& ctx, const Theme& theme);
  // The strips right of and below the text viewport, where the bars are drawn.
  void bar_strips(Rect* side, Rect* below) const;
  void auto_scroll(int x, int y);

  // What typing a character may leave in place: when the caret stays on the
  // line it was typed into and nothing below that line moved, only the line
  // is drawn again.
  struct TypingRepaint {
    bool armed = false;
    int line = 0;
    int line_count = 0;
    int next_row = 0;
    int scroll_y = 0;
    int scroll_x = 0;
    bool had_selection = false;
    bool had_error = false;
    // The top of the caret's row as last painted, when that paint is still
    // what the screen shows (else INT_MIN): typing or deleting a character
    // rewraps at most the two rows above it.
    int caret_row_top = INT_MIN;
  };

  TextAreaLines lines_;
  TypingRepaint typing_repaint_;
  // The last layout wrapped beside the vertical bar: the width it wrapped at
  // and the height the text took (0, 0 for none).
  struct WrappedWithBar {
    int width = 0;
    int64_t height = 0;
  };
  WrappedWithBar wrapped_with_bar_;
  Rect viewport_;  // the text viewport of the last layout
  bool scrolled_while_painting_ = false;
  // The caret when the user last scrolled with the wheel or a bar's thumb,
  // else -1: until the caret moves or the text changes, a paint leaves the
  // view where the user put it instead of bringing the caret back.
  int view_held_at_ = -1;
  uintptr_t idle_timer_ = 0;     // the thread timer that lays out lines while idle; 0 none
  uint64_t bars_drawn_at_ = 0;   // ui_time_ms() of the last frame that drew the bars
  // The extents and scrolls the bars on the screen were drawn from.
  struct BarsShown {
    bool valid = false;
    int content_height = 0;
    int scroll_y = 0;
    int text_width = 0;
    int scroll_x = 0;
  };
  BarsShown bars_shown_;
  bool vertical_bar_ = false;
  bool horizontal_bar_ = false;
  int bar_width_ = 0;
  int bar_gap_ = 0;
};

}  // namespace mui
