#pragma once
// mui::TextEditBase: the element under every text input of the library (input,
// password input, text area, number input, auto-complete input and the data
// grid's cell editor). It owns the text (the element's text field), the caret
// and the selection anchor, and does what all editors share: caret and
// selection movement by grapheme clusters and words, the keyboard, character
// input, mouse selection, focus and the input-method switch, the input filter
// and maximum length, the undo history, the clipboard, and the single-line
// layout and painting that every editor without a painting of its own uses.
//
// Every change of the text goes through `replace_range` (programmatic and
// clipboard edits) or through the typing and deletion paths of the key and
// character handlers; all of them end in `splice_text` or `assign_text`, so
// that a derived editor sees each change exactly once. UI thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/core/base/text_limits.h"
#include "src/core/element/automation_patterns.h"
#include "src/core/element/element.h"
#include "src/core/text/edit_text.h"

namespace mui {

class LinePieces;
class RenderContext;
struct Theme;

// Kind of the last recorded edit; runs of typing or of single deletions merge
// into one undo step.
enum EditKind : int32_t {
  EditKindNone = 0,
  EditKindTyping = 1,
  EditKindDeleting = 2,
  EditKindOther = 3,  // replacements, selection and word deletions, cut, paste
};

// Input filter modes.
enum InputFilter : int32_t {
  FilterNone = 0,
  FilterDigits = 1,
  FilterNumber = 2,  // digits, one '.', a sign at the start of each line
  FilterLetters = 3,
  FilterLettersAndDigits = 4,
};
inline constexpr int kMaxFilterMode = 4;

// Limits of the undo history: steps per stack, bytes of whole-text snapshots
// per stack (the newest snapshot is kept whatever its size).
inline constexpr int kDefaultUndoLimit = 200;
inline constexpr int kMaxUndoLimit = 10000;
inline constexpr int64_t kUndoStackBudget = 4194304;

// The clipboard: a copy of this many units or more is refused, and so is a
// pasted block larger than this many bytes.
inline constexpr std::size_t kMaxCopyUnits = 8388608;
inline constexpr std::size_t kMaxPasteBytes = 16777216;

// An editor's text up to this long is laid out whole to find the element's
// size; a longer one is measured from its head (or its lines) instead.
inline constexpr std::size_t kMeasuredWholeUnits = 16384;

class TextEditBase : public Element, public AutomationTextField {
 public:
  // One recorded state of the editor. A text area keeps its line colours in
  // the extras (line, ARGB); other editors leave them empty.
  struct Snapshot {
    std::wstring text;
    int32_t caret = 0;
    int32_t anchor = -1;
    bool modified = false;
    std::vector<std::pair<int32_t, uint32_t>> extras;
  };

  // `multiline` chooses how the newlines of `text` are normalised (the
  // virtual is_multiline does not answer for a derived class yet).
  TextEditBase(const wchar_t* placeholder, const wchar_t* text, bool multiline);
  ~TextEditBase() override;

  // ---- assistive technology ----------------------------------------------------------
  bool automation_password() const override { return password; }
  bool automation_read_only() const override { return read_only; }
  bool automation_replace_text(const wchar_t* value) override {
    return replace_range(0, static_cast<int>(text.size()), value, true);
  }

  // ---- element operations --------------------------------------------------------
  std::wstring_view type_name() const override;
  // A text too long to lay out as one asks for the size of its head: far
  // wider than any window already, and measured without a layout past what
  // the text engine takes.
  void measure(ITextMeasurer& measurer, const Theme& theme, float scale) override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override;
  bool draws_own_focus() const override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_double_click(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;
  void on_char(wchar_t ch) override;
  void on_focus() override;
  // True for a masked editor: the window turns the input method off while it
  // has the focus.
  bool wants_ime() const override;

  // ---- operations of the editors -------------------------------------------------
  // Line feeds are kept (LF) or become spaces.
  virtual bool is_multiline() const;
  // Runs after a programmatic edit, an undo or redo, a selection change by
  // set_selection, and user edits. False: the element is gone; stop at once.
  virtual bool on_text_changed();
  virtual void save_snapshot_extras(Snapshot& snapshot);
  virtual void restore_snapshot_extras(const Snapshot& snapshot);

  // ---- queries and selection -----------------------------------------------------
  int length() const { return static_cast<int>(text.size()); }
  bool has_selection() const { return anchor >= 0 && anchor != caret; }
  void selection_range(int* start, int* end) const;
  // 0 for a negative position, the length for a larger one, else the position
  // moved back to the start of its grapheme cluster.
  int clamp_to_boundary(int pos) const;
  // Clamps caret and anchor into the text and onto cluster starts.
  void clamp_caret_and_anchor();
  // False for an anchor outside 0..length or a caret beyond the length (a
  // negative caret is the end). Equal ends clear the anchor.
  bool set_selection(int new_anchor, int new_caret);
  // Erases the selection (caret at its start, no anchor); records nothing.
  void delete_selection();
  std::wstring normalize_newlines(const wchar_t* value) const;

  // ---- edits -----------------------------------------------------------------------
  // The one programmatic edit: refused (false, nothing changed) when read-only,
  // for a range outside the text, over the maximum length or refused by the
  // filter. Records an undo step, runs on_text_changed and, with notify, the
  // change callback. False also when the element did not survive them.
  bool replace_range(int start, int end, const wchar_t* value, bool notify);
  bool replace_selection(const wchar_t* value, bool notify);
  // _UI_SetText on an editor: newline rule and maximum length only; caret at
  // the end, history and modified flag cleared, on_text_changed. False when
  // refused or when on_text_changed reported the element gone.
  virtual bool set_text_from_script(const std::wstring& value);
  // Shows a text as the whole text without an edit: no change callback, no
  // undo step, no filter; caret at the end and no selection (a bound address
  // bar following its web view).
  void show_text(const std::wstring& value);
  // The change callback with (id, text) on a copy of the slot; false when the
  // callback destroyed the element.
  bool fire_text_callback(const std::wstring& value);
  bool fire_key_callback(int key, int modifiers);

  // ---- positions and layout queries (physical pixels) ----------------------------
  int text_to_display(int pos) const;
  int display_to_text(int pos, bool trailing) const;
  // Caret rectangle of a position in the last layout; false without a layout.
  virtual bool caret_rect(int pos, int* x, int* y, int* h);
  // Text position under window x on the element's vertical middle.
  virtual int hit_position(int x);

  // ---- word motion -----------------------------------------------------------------
  int char_class(int index) const { return word_class(text, index); }
  int next_word_boundary(int pos) const;
  int word_left_target(int pos) const;
  void word_range_at(int pos, int* start, int* end) const;

  // ---- input filter and maximum length ---------------------------------------------
  bool filter_input(std::wstring_view piece) const;
  bool validate_text(std::wstring_view candidate) const;
  bool validate_segment(std::wstring_view line) const;
  // Joins surrogate halves from separate character messages; false when there
  // is nothing to insert yet.
  bool accept_char_unit(wchar_t unit, std::wstring& out);
  bool filters_active() const { return filter_mode != FilterNone || !allowed_chars.empty(); }
  // The candidate fits under the maximum length.
  bool fits_max_length(std::wstring_view candidate) const;

  // ---- undo history and clipboard --------------------------------------------------
  void push_undo(std::vector<Snapshot>& stack);
  void begin_edit(EditKind kind);
  void clear_undo();
  bool undo(bool notify);
  bool redo(bool notify);
  bool restore_snapshot(const Snapshot& snapshot, bool notify);
  // 0..10000; the oldest snapshots beyond it leave both stacks.
  void set_undo_limit(int limit);
  bool copy();
  bool cut();
  bool paste();
  // The clipboard offers Unicode text.
  static bool clipboard_has_text();

  // ---- single-line layout and painting -----------------------------------------------
  void update_layout(float layout_font_size, RenderContext& ctx, const Rect& content, const std::wstring& family);
  virtual void draw_selection(RenderContext& ctx, const Theme& theme, int start, int end);
  // The element's paddings (logical pixels) as a rectangle inset from bounds.
  Rect padded_content(float scale) const;
  // Repaint after a change of the editor's own look (its rectangle with the
  // margin that covers its shadow and error text).
  virtual void repaint();

  // ---- fields (the record, in order) -------------------------------------------------
  int32_t caret = 0;
  int32_t anchor = -1;
  bool password = false;
  bool select_all_on_focus = false;
  bool read_only = false;
  int32_t max_length = 0;
  uint16_t pending_high_surrogate = 0;
  int32_t filter_mode = FilterNone;
  std::wstring allowed_chars;
  bool error_shown = false;
  std::wstring error_text;
  bool modified = false;
  int32_t undo_limit = kDefaultUndoLimit;
  int32_t padding_left = 10;
  int32_t padding_top = 5;
  int32_t padding_right = 10;
  int32_t padding_bottom = 5;
  int32_t text_origin_x = 0;
  int32_t text_origin_y = 0;
  int32_t scroll_x = 0;
  std::wstring display_text;
  std::vector<int32_t> display_boundaries;
  int32_t drag_anchor = -1;
  std::vector<Snapshot> undo_stack;
  std::vector<Snapshot> redo_stack;
  EditKind last_edit_kind = EditKindNone;

 protected:
  // The two ways the text changes. `text_splicing` and `text_assigning` run
  // first, while the old text is still in place.
  void splice_text(int start, int end, std::wstring_view insert);
  void assign_text(std::wstring value, bool restoring);
  virtual void text_splicing(int start, int end, std::wstring_view insert);
  virtual void text_assigning(const std::wstring& value, bool restoring);

  // Shift held in the keyboard state (the key handlers read the state, not
  // the modifier mask of the message).
  static bool shift_held();
  static bool ctrl_held();
  // Anchor for a motion: set to the caret when Shift is held and there is no
  // anchor, cleared without Shift.
  void apply_shift_rule(bool shift);
  // A caret motion: the Shift rule, the caret to `target`, a new undo step
  // for what is typed next.
  void move_caret(int target, bool shift);
  // A left press that put the caret at `pos`: Shift extends the selection,
  // otherwise the press anchors a drag selection there.
  void press_caret(int pos);
  // The change callback (when the text changed), then on_text_changed; false
  // when the element is gone.
  bool finish_user_edit(bool changed);
  // The font the editor draws its text in: its own, else the theme's.
  float text_font_size(const Theme& theme) const;
  const std::wstring& text_font_family(const Theme& theme) const;
  // Writes the window's input-method caret record for a caret at (x, y, h).
  void record_ime_caret(int x, int y, int h, float scale, float layout_font_size);
  // Background, shadow and border of the editor box (single-line look).
  void paint_box(RenderContext& ctx, const Theme& theme, bool with_error);
  void paint_error_text(RenderContext& ctx, const Theme& theme);
  // The caret line of a focused editor and its input-method record.
  void paint_caret(RenderContext& ctx, const Theme& theme, const Rect& content, float layout_font_size);
  // Inside the box: the single-line layout of the text in `content`, the
  // selection, the text (or the placeholder when allowed) and the caret.
  void paint_single_line(RenderContext& ctx, const Theme& theme, const Rect& content, bool placeholder_allowed);

 private:
  bool delete_by_key(bool forward, bool word);
  // Typing over a selection: the selection goes as an undo step of its own.
  void delete_selection_as_new_step();

  // The single-line layout of the display text, in bounded pieces; the
  // content box it was last laid out in.
  std::unique_ptr<LinePieces> pieces_;
  Rect laid_out_content_;

  // Ctrl+Backspace was the last key: the character the loop translates it
  // into (127, or 8 on some systems) is dropped, the key did the deletion.
  bool swallow_backspace_char_ = false;
};

// Installs the editors' hooks into the window host (set-text by class, the
// edit menu's choices). Called once by the runtime wiring.
void install_text_editors();

}  // namespace mui
