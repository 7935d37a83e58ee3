/*
 * Holds the editing core that text widgets build on: caret and selection, deletion and word motion
 * by grapheme, input filters, and the hooks a window host uses to reach an editor. A user edit
 * runs in a fixed order: clamp the caret, check the result, record an undo step, splice the text,
 * place the caret, notify, repaint. Edits tell subclasses before the text changes, so that they
 * can compare with the old text. Positions are UTF-16 offsets, and an anchor of -1 means no
 * selection. Callbacks may destroy the element, so a false result from a notification means that
 * no member may be touched any more.
 */
#include "src/widgets/text_edit_base.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "src/core/base/last_error.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/render/line_pieces.h"
#include "src/core/text/grapheme.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

constexpr wchar_t kBackspace = 8;
// Characters below this, such as Enter (13) and Tab (9), insert nothing in on_char; a multi-line
// subclass has to handle them itself.
constexpr wchar_t kFirstPrintable = 32;
// Ctrl+Backspace arrives as this character after the word has been deleted.
constexpr wchar_t kDelete = 127;

// Letters with their combining marks, by the system's character types: a
// supplementary pair counts as a letter when it is a CJK ideograph or the
// system calls either half alphabetic; a mark without letter rank is taken
// but does not count; anything else refuses the piece.
bool passes_letter_test(std::wstring_view piece) {
  if (piece.empty()) return false;
  std::vector<WORD> type1(piece.size());
  std::vector<WORD> type3(piece.size());
  const int n = static_cast<int>(piece.size());
  // Both calls write one entry per UTF-16 unit, so the arrays share the indexes of `piece`. The
  // first type tells letters, the third tells marks; if either call fails the piece is refused.
  if (!GetStringTypeW(CT_CTYPE1, piece.data(), n, type1.data()) ||
      !GetStringTypeW(CT_CTYPE3, piece.data(), n, type3.data())) {
    return false;
  }
  bool letter = false;
  for (int i = 0; i < n; ++i) {
    const wchar_t unit = piece[i];
    if (is_high_surrogate(unit) && i + 1 < n && is_low_surrogate(piece[i + 1])) {
      // Joins the two halves into one code point: D840 DC00 gives 0x10000 + (0x40 << 10) + 0 =
      // 0x20000.
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                          (static_cast<char32_t>(piece[i + 1]) - 0xDC00);
      if (!is_cjk_code_point(cp) && !(type1[i] & C1_ALPHA) && !(type1[i + 1] & C1_ALPHA)) return false;
      letter = true;
      // Steps over the low half; the loop's own increment then moves past the pair.
      ++i;
      continue;
    }
    if (type1[i] & C1_ALPHA) {
      letter = true;
      continue;
    }
    // An "e" followed by a combining accent passes, because the letter was seen first and the mark
    // is skipped. A mark alone gets through the loop but leaves `letter` false.
    if (type3[i] & (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK)) continue;
    return false;
  }
  return letter;
}

// The piece is a whole grapheme, so a digit carrying a combining mark has two units and is
// refused.
bool single_unit_in(std::wstring_view piece, std::wstring_view set) {
  return piece.size() == 1 && set.find(piece[0]) != std::wstring_view::npos;
}

}  // namespace

// ---- construction --------------------------------------------------------------------

TextEditBase::TextEditBase(const wchar_t* new_placeholder, const wchar_t* new_text, bool multiline) {
  if (new_placeholder != nullptr) placeholder = new_placeholder;
  // Multi-line mode comes in as a parameter because a virtual is_multiline() call would reach only
  // the base version during construction. The text is set directly for the same reason: the
  // text_assigning hook of a subclass could not run yet.
  text = mui::normalize_newlines(new_text != nullptr ? std::wstring_view(new_text) : std::wstring_view(), multiline);
  caret = length();
}

TextEditBase::~TextEditBase() = default;

std::wstring_view TextEditBase::type_name() const { return L"TextEditBase"; }
bool TextEditBase::can_focus() const { return enabled; }
bool TextEditBase::draws_own_focus() const { return true; }
bool TextEditBase::wants_ime() const { return password; }
bool TextEditBase::is_multiline() const { return false; }
// The default lets the caller go on. An override that returns false makes the callers in this file
// leave without repainting.
bool TextEditBase::on_text_changed() { return true; }
void TextEditBase::save_snapshot_extras(Snapshot&) {}
void TextEditBase::restore_snapshot_extras(const Snapshot&) {}
void TextEditBase::text_splicing(int, int, std::wstring_view) {}
void TextEditBase::text_assigning(const std::wstring&, bool) {}

void TextEditBase::repaint() { invalidate_self(); }

// The high bit is set while the key is down; the mask drops the low bit, which only tells the
// toggle state. The state belongs to the input message being handled, not to the moment of the
// call.
bool TextEditBase::shift_held() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool TextEditBase::ctrl_held() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// ---- text changes ----------------------------------------------------------------------

void TextEditBase::splice_text(int start, int end, std::wstring_view insert) {
  // The hook must run before the replacement: `start` and `end` are offsets into the old text,
  // which it can still read. Callers pass 0 <= start <= end <= length, since a negative value
  // would become huge in the casts below.
  text_splicing(start, end, insert);
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert);
}

void TextEditBase::assign_text(std::wstring value, bool restoring) {
  // The hook sees the new value and, in `text`, the old one. After the move `value` would no
  // longer hold the text.
  text_assigning(value, restoring);
  text = std::move(value);
}

// ---- queries and selection ---------------------------------------------------------------

void TextEditBase::selection_range(int* start, int* end) const {
  *start = std::min(anchor, caret);
  *end = std::max(anchor, caret);
}

// Forces a position into 0..length and off the inside of a grapheme. In "a" followed by a
// surrogate pair (length 3), position 2 lies between the halves and goes back to 1.
int TextEditBase::clamp_to_boundary(int pos) const {
  if (pos <= 0) return 0;
  if (pos >= length()) return length();
  return snap_back_to_boundary(text, pos);
}

void TextEditBase::clamp_caret_and_anchor() {
  caret = clamp_to_boundary(caret);
  if (anchor > length()) anchor = length();
  if (anchor < -1) anchor = -1;
  // Only a positive anchor is snapped. clamp_to_boundary(-1) would return 0 and so turn "no
  // selection" into a selection from the start of the text.
  if (anchor > 0) anchor = clamp_to_boundary(anchor);
}

bool TextEditBase::set_selection(int new_anchor, int new_caret) {
  if (new_anchor < 0 || new_anchor > length() || new_caret > length()) return false;
  // A negative caret stands for the end of the text, so (0, -1) selects everything. A negative
  // anchor is refused above.
  if (new_caret < 0) new_caret = length();
  anchor = clamp_to_boundary(new_anchor);
  caret = clamp_to_boundary(new_caret);
  // Compared after snapping, because two different positions inside one grapheme can end up equal;
  // an empty selection is stored as no anchor.
  if (anchor == caret) anchor = -1;
  last_edit_kind = EditKindNone;
  if (!on_text_changed()) return false;
  repaint();
  return true;
}

void TextEditBase::delete_selection() {
  if (!has_selection()) return;
  int start = 0, end = 0;
  selection_range(&start, &end);
  // No undo step is recorded here. The caller does that first, while the selected text is still
  // present.
  splice_text(start, end, {});
  caret = start;
  anchor = -1;
}

std::wstring TextEditBase::normalize_newlines(const wchar_t* value) const {
  return mui::normalize_newlines(value != nullptr ? std::wstring_view(value) : std::wstring_view(), is_multiline());
}

// ---- edits ----------------------------------------------------------------------------------

bool TextEditBase::replace_range(int start, int end, const wchar_t* value, bool notify) {
  if (read_only || start < 0 || end < start || end > length()) return false;
  // The range is widened outward to whole graphemes. With "a" and a surrogate pair, the empty
  // range [2, 2) becomes [1, 3), so the pair is replaced rather than split.
  start = snap_back_to_boundary(text, start);
  if (!is_grapheme_boundary(text, end)) end = next_grapheme_boundary(text, end);
  const std::wstring insert = normalize_newlines(value);

  // The complete resulting text is built and checked before anything changes, so a refusal leaves
  // text, caret and undo history as they were. Checking the insert alone would not do: number
  // syntax depends on the whole line, and the length limit on the whole text.
  if (max_length > 0 || filters_active()) {
    std::wstring candidate;
    candidate.reserve(text.size() - static_cast<std::size_t>(end - start) + insert.size());
    candidate.append(text, 0, static_cast<std::size_t>(start));
    candidate.append(insert);
    candidate.append(text, static_cast<std::size_t>(end));
    if (!fits_max_length(candidate) || !validate_text(candidate)) return false;
  }

  const bool unchanged = static_cast<std::size_t>(end - start) == insert.size() &&
                         text.compare(static_cast<std::size_t>(start), insert.size(), insert) == 0;
  // Replacing text with itself moves the caret but records no undo step, leaves `modified` alone
  // and fires no callback. An empty insert into an empty range ends here too.
  if (unchanged) {
    caret = start + static_cast<int>(insert.size());
    anchor = -1;
    repaint();
    return true;
  }

  // The undo step has to be taken before the splice, while the text and caret are still the old
  // ones.
  push_undo(undo_stack);
  redo_stack.clear();
  last_edit_kind = EditKindOther;
  modified = true;
  splice_text(start, end, insert);
  caret = start + static_cast<int>(insert.size());
  anchor = -1;

  // The subclass hook comes before the change callback here; finish_user_edit calls them the other
  // way round.
  if (!on_text_changed()) return false;
  if (notify && on_change && !fire_text_callback(text)) return false;
  repaint();
  return true;
}

bool TextEditBase::replace_selection(const wchar_t* value, bool notify) {
  clamp_caret_and_anchor();
  // Without a selection the range is empty at the caret, which makes the replacement a plain
  // insertion.
  int start = caret, end = caret;
  if (has_selection()) selection_range(&start, &end);
  return replace_range(start, end, value, notify);
}

bool TextEditBase::set_text_from_script(const std::wstring& value) {
  std::wstring normalized = normalize_newlines(value.c_str());
  // Only the length limit is checked; the input filters are not applied to text set this way, and
  // on_change is not fired.
  if (!fits_max_length(normalized)) return false;
  assign_text(std::move(normalized), false);
  caret = length();
  anchor = -1;
  modified = false;
  clear_undo();
  if (!on_text_changed()) return false;
  repaint();
  return true;
}

void TextEditBase::show_text(const std::wstring& value) {
  // The value is taken as it is: no newline normalization, length check, undo reset or
  // on_text_changed call, unlike set_text_from_script.
  assign_text(value, false);
  caret = length();
  anchor = -1;
  repaint();
}

bool TextEditBase::fire_text_callback(const std::wstring& value) {
  if (!on_change) return true;
  auto call = on_change;  // the script may replace or clear the slot while it runs
  // The answer after the call comes from locals only, since the callback may have destroyed this
  // object. An element without a lifetime token also yields false, so callers then stop as if it
  // were gone.
  const std::weak_ptr<LifetimeState> alive = lifetime;
  const bool had_token = static_cast<bool>(lifetime);
  call(id, value);
  return had_token && !alive.expired();
}

bool TextEditBase::fire_key_callback(int key, int modifiers) {
  if (!on_key) return true;
  auto call = on_key;
  const std::weak_ptr<LifetimeState> alive = lifetime;
  const bool had_token = static_cast<bool>(lifetime);
  call(id, key, modifiers);
  return had_token && !alive.expired();
}

bool TextEditBase::finish_user_edit(bool changed) {
  // Without a change nothing is notified and the result is true, so that the caller can still
  // repaint.
  if (changed) {
    if (on_change && !fire_text_callback(text)) return false;
    if (!on_text_changed()) return false;
  }
  return true;
}

// ---- word motion ------------------------------------------------------------------------------

int TextEditBase::word_left_target(int pos) const {
  if (pos <= 0) return 0;
  // Steps left over spaces, then to the start of the run of one class. In "foo bar" with two
  // trailing spaces, from 9 it passes 8 and 7, lands on the "r" at 6 and runs back to 4.
  int at = prev_grapheme_boundary(text, pos);
  while (at > 0 && char_class(at) == WordClassSpace) at = prev_grapheme_boundary(text, at);
  const int c = char_class(at);
  // Each CJK character counts as a word of its own, so the motion stops after one.
  if (c == WordClassCjk) return at;
  while (at > 0) {
    const int before = prev_grapheme_boundary(text, at);
    if (char_class(before) != c) break;
    at = before;
  }
  return at;
}

int TextEditBase::next_word_boundary(int pos) const {
  const int n = length();
  if (pos >= n) return n;
  int at = std::max(pos, 0);
  // The run under the caret is passed first, then the spaces after it: in "foo  bar" (two spaces),
  // 0 goes to 3 and on to 5. Starting on a space at 3, the first loop already reaches 5.
  const int c = char_class(at);
  if (c == WordClassCjk) {
    at = next_grapheme_boundary(text, at);
  } else {
    while (at < n && char_class(at) == c) at = next_grapheme_boundary(text, at);
    if (c == WordClassSpace) return at;
  }
  while (at < n && char_class(at) == WordClassSpace) at = next_grapheme_boundary(text, at);
  return at;
}

void TextEditBase::word_range_at(int pos, int* start, int* end) const {
  const int n = length();
  if (n == 0) {
    *start = *end = 0;
    return;
  }
  // A position at or past the end uses the last grapheme, so a double-click behind the text picks
  // the last word. The empty text was handled above, so there is always a grapheme to take.
  int p = pos >= n ? prev_grapheme_boundary(text, n) : std::max(0, snap_back_to_boundary(text, pos));
  const int c = char_class(p);
  if (c == WordClassCjk) {
    *start = p;
    *end = next_grapheme_boundary(text, p);
    return;
  }
  int s = p;
  while (s > 0) {
    const int before = prev_grapheme_boundary(text, s);
    if (char_class(before) != c) break;
    s = before;
  }
  int e = next_grapheme_boundary(text, p);
  while (e < n && char_class(e) == c) e = next_grapheme_boundary(text, e);
  *start = s;
  *end = e;
}

// ---- input filter and maximum length ------------------------------------------------------------

bool TextEditBase::filter_input(std::wstring_view piece) const {
  if (piece.empty()) return true;
  // A list of allowed characters replaces the filter mode altogether. It is matched unit by unit,
  // so a surrogate pair passes when both halves are in the list.
  if (!allowed_chars.empty()) {
    return std::all_of(piece.begin(), piece.end(),
                       [this](wchar_t unit) { return allowed_chars.find(unit) != std::wstring::npos; });
  }
  switch (filter_mode) {
    case FilterNone: return true;
    case FilterDigits: return single_unit_in(piece, L"0123456789");
    case FilterNumber: return single_unit_in(piece, L"0123456789.+-");
    case FilterLetters: return passes_letter_test(piece);
    case FilterLettersAndDigits: return single_unit_in(piece, L"0123456789") || passes_letter_test(piece);
    // An unknown mode refuses everything rather than letting all input through.
    default: return false;
  }
}

bool TextEditBase::validate_text(std::wstring_view candidate) const {
  if (!filters_active()) return true;
  std::size_t start = 0;
  while (true) {
    // Lines are checked one at a time, so the line feed itself never meets the filter. "12\n" is
    // checked as "12" and then as an empty line.
    const std::size_t lf = candidate.find(L'\n', start);
    const std::wstring_view line =
        candidate.substr(start, lf == std::wstring_view::npos ? std::wstring_view::npos : lf - start);
    if (!validate_segment(line)) return false;
    if (lf == std::wstring_view::npos) return true;
    start = lf + 1;
  }
}

bool TextEditBase::validate_segment(std::wstring_view line) const {
  // Number mode judges the line as a whole. Its characters are looked at one by one only when an
  // allowed list narrows them further.
  if (filter_mode == FilterNumber) {
    if (!number_line_syntax_ok(line)) return false;
    if (allowed_chars.empty()) return true;
  }
  const int n = static_cast<int>(line.size());
  for (int at = 0; at < n;) {
    // Goes by grapheme, not by unit, so that a combining mark reaches the letter test together
    // with its letter; alone it would be refused.
    const int next = next_grapheme_boundary(line, at);
    if (!filter_input(line.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(next - at)))) return false;
    at = next;
  }
  return true;
}

bool TextEditBase::accept_char_unit(wchar_t unit, std::wstring& out) {
  out.clear();
  // A supplementary character arrives as two calls. D83D is kept and returns false; DE00 then
  // returns both units in `out`. A low half with nothing kept is dropped.
  if (is_high_surrogate(unit)) {
    pending_high_surrogate = static_cast<uint16_t>(unit);
    return false;
  }
  if (is_low_surrogate(unit)) {
    if (pending_high_surrogate == 0) return false;
    out.push_back(static_cast<wchar_t>(pending_high_surrogate));
    out.push_back(unit);
    pending_high_surrogate = 0;
    return true;
  }
  // Any ordinary unit discards a waiting high half, so it cannot pair with a low half that comes
  // later.
  pending_high_surrogate = 0;
  out.push_back(unit);
  return true;
}

bool TextEditBase::fits_max_length(std::wstring_view candidate) const {
  // Counts graphemes, not UTF-16 units, so a surrogate pair uses up one. Zero or less means no
  // limit.
  return max_length <= 0 || grapheme_count(candidate) <= max_length;
}

// ---- keyboard ------------------------------------------------------------------------------------

void TextEditBase::apply_shift_rule(bool shift) {
  if (shift) {
    if (anchor < 0) anchor = caret;
  } else {
    anchor = -1;
  }
}

void TextEditBase::move_caret(int target, bool shift) {
  // Must come before the caret moves: a selection started with Shift is anchored at the old caret.
  apply_shift_rule(shift);
  caret = target;
  last_edit_kind = EditKindNone;
}

void TextEditBase::press_caret(int pos) {
  if (shift_held()) {
    if (anchor < 0) anchor = caret;
  } else {
    anchor = -1;
    // Only remembers where the press was. The anchor stays -1 until the pointer moves, so a simple
    // click selects nothing.
    drag_anchor = pos;
  }
  caret = pos;
  last_edit_kind = EditKindNone;
  repaint();
}

bool TextEditBase::delete_by_key(bool forward, bool word) {
  // A selection takes precedence: either key, with or without the word option, deletes just the
  // selection.
  if (has_selection()) {
    begin_edit(EditKindOther);
    delete_selection();
    return true;
  }
  if (forward) {
    // Returning before begin_edit keeps a key press at the end of the text from leaving an empty
    // undo step; the check at the start of the text below does the same.
    if (caret >= length()) return false;
    const int end = word ? next_word_boundary(caret) : next_grapheme_boundary(text, caret);
    begin_edit(word ? EditKindOther : EditKindDeleting);
    splice_text(caret, end, {});
    anchor = -1;
    return true;
  }
  if (caret <= 0) return false;
  const int target = word ? word_left_target(caret) : prev_grapheme_boundary(text, caret);
  begin_edit(word ? EditKindOther : EditKindDeleting);
  splice_text(target, caret, {});
  caret = target;
  anchor = -1;
  return true;
}

void TextEditBase::on_key_down(int key, int) {
  clamp_caret_and_anchor();
  const bool ctrl = ctrl_held();
  // Set anew at every key press, so it holds only for the character that Ctrl+Backspace itself
  // sends; on_char uses it up.
  swallow_backspace_char_ = ctrl && key == VK_BACK;
  const bool shift = shift_held();
  // Taken before any command runs, because pasting and cutting can lead to callbacks that destroy
  // the element; the repaint afterwards depends on it.
  const auto alive = weak_lifetime();

  if (ctrl) {
    switch (key) {
      case 'Z':
        if (read_only) return;
        if (shift) {
          redo(true);
        } else {
          undo(true);
        }
        return;
      case 'Y':
        if (!read_only) redo(true);
        return;
      case 'A':
        anchor = 0;
        caret = length();
        last_edit_kind = EditKindNone;
        repaint();
        return;
      case 'C':
        copy();
        return;
      case 'V':
        if (!read_only && paste() && lifetime_alive(alive)) repaint();
        return;
      case 'X':
        if (read_only) {
          copy();
        } else {
          cut();
        }
        if (lifetime_alive(alive)) repaint();
        return;
      case VK_LEFT:
        move_caret(word_left_target(caret), shift);
        repaint();
        return;
      case VK_RIGHT:
        move_caret(next_word_boundary(caret), shift);
        repaint();
        return;
      case VK_BACK:
      case VK_DELETE: {
        if (read_only) return;
        const bool changed = delete_by_key(key == VK_DELETE, true);
        if (!finish_user_edit(changed)) return;
        repaint();
        return;
      }
      default:
        break;  // as without Ctrl
    }
  }

  // Without Shift an arrow moves from the caret and drops the selection: anchor 2 and caret 5 with
  // Left give caret 4, not 2.
  switch (key) {
    case VK_LEFT:
      move_caret(prev_grapheme_boundary(text, caret), shift);
      break;
    case VK_RIGHT:
      move_caret(next_grapheme_boundary(text, caret), shift);
      break;
    case VK_HOME:
      move_caret(0, shift);
      break;
    case VK_END:
      move_caret(length(), shift);
      break;
    case VK_DELETE:
      if (!read_only) {
        const bool changed = delete_by_key(true, false);
        if (!finish_user_edit(changed)) return;
      }
      break;
    default:
      break;
  }
  repaint();
}

// ---- character input ---------------------------------------------------------------------------

void TextEditBase::delete_selection_as_new_step() {
  // Pushes a step directly instead of going through begin_edit, so deleting a selection gets its
  // own step whatever the last edit was.
  push_undo(undo_stack);
  redo_stack.clear();
  modified = true;
  last_edit_kind = EditKindOther;
  delete_selection();
}

void TextEditBase::on_char(wchar_t ch) {
  // Read and cleared at once, so at most one character is swallowed; any other character that
  // comes first goes on as usual.
  const bool after_word_deletion = std::exchange(swallow_backspace_char_, false);
  if (after_word_deletion && (ch == kBackspace || ch == kDelete)) return;
  if (!enabled || read_only) return;
  clamp_caret_and_anchor();
  const bool had_error = error_shown;
  // Any character that gets this far hides the error, even one that is then refused. `had_error`
  // makes sure that this is drawn.
  error_shown = false;
  bool changed = false;

  if (ch == kBackspace) {
    if (has_selection()) {
      delete_selection_as_new_step();
      changed = true;
    } else if (caret > 0 && !text.empty()) {
      const int target = prev_grapheme_boundary(text, caret);
      begin_edit(EditKindDeleting);
      splice_text(target, caret, {});
      caret = target;
      changed = true;
    }
  } else if (ch >= kFirstPrintable && ch != kDelete) {
    std::wstring piece;
    if (accept_char_unit(ch, piece)) {
      int start = caret, end = caret;
      if (has_selection()) selection_range(&start, &end);
      bool accepted = true;
      // The candidate already leaves out the selection, so a full field can be typed over: with a
      // limit of 3, "x" over the "b" of "abc" gives "axc" and fits. A refused character leaves the
      // selection in place.
      if (max_length > 0 || filters_active()) {
        std::wstring candidate;
        candidate.reserve(text.size() + piece.size());
        candidate.append(text, 0, static_cast<std::size_t>(start));
        candidate.append(piece);
        candidate.append(text, static_cast<std::size_t>(end));
        accepted = fits_max_length(candidate) && validate_text(candidate);
      }
      if (accepted) {
        // When typing replaces a selection, the deletion's undo step also covers the inserted
        // character, since begin_edit is not called for it.
        if (has_selection()) {
          delete_selection_as_new_step();
        } else {
          begin_edit(EditKindTyping);
        }
        // After a deletion the caret is at the start of the removed range, so inserting at the
        // caret is right in both cases.
        splice_text(caret, caret, piece);
        caret += static_cast<int>(piece.size());
        anchor = -1;
        changed = true;
      }
    }
  }

  if (!finish_user_edit(changed)) return;
  if (changed || had_error) repaint();
}

// ---- mouse and focus ----------------------------------------------------------------------------

void TextEditBase::on_mouse_down(int x, int, MouseButton button) {
  if (button != MouseButton::Left) return;
  clamp_caret_and_anchor();
  press_caret(hit_position(x));
}

void TextEditBase::on_double_click(int x, int, MouseButton button) {
  if (button != MouseButton::Left || text.empty()) return;
  int start = 0, end = 0;
  word_range_at(hit_position(x), &start, &end);
  // The anchor is already set here, so a drag that follows keeps the start of the word and moves
  // only the caret.
  anchor = drag_anchor = start;
  caret = end;
  last_edit_kind = EditKindNone;
  repaint();
}

void TextEditBase::on_mouse_move(int x, int) {
  if (!pressed) return;
  const int p = hit_position(x);
  // Movement within the same text position neither starts a selection nor repaints.
  if (p == caret) return;
  if (anchor < 0) anchor = drag_anchor;
  caret = p;
  invalidate_self();
}

void TextEditBase::on_focus() {
  Element::on_focus();
  if (select_all_on_focus && !text.empty()) {
    caret = length();
    anchor = 0;
    repaint();
  }
}

// ---- hooks into the window host ------------------------------------------------------------------

namespace {

using SetTextByClass = bool (*)(Element&, const std::wstring&, LastErrorCode*);
// A hook installed before this one (another widget family that keeps its
// text its own way) still answers for its classes.
SetTextByClass g_previous_set_text = nullptr;

bool set_editor_text(Element& element, const std::wstring& value, LastErrorCode* code) {
  auto* editor = dynamic_cast<TextEditBase*>(&element);
  // The result tells whether some hook handles this element; whether the text was accepted is told
  // through `code`. A refused text therefore still returns true.
  if (editor == nullptr) return g_previous_set_text != nullptr && g_previous_set_text(element, value, code);
  *code = editor->set_text_from_script(value) ? LastErrorCode::Success : LastErrorCode::InvalidArgument;
  return true;
}

bool apply_edit_choice(Element& element, int choice) {
  auto* editor = dynamic_cast<TextEditBase*>(&element);
  // False means that the element is not an editor. An editor returns true even when the choice did
  // nothing, as with cutting from a read-only one.
  if (editor == nullptr) return false;
  switch (choice) {
    case 0:
      if (!editor->read_only && editor->has_selection()) editor->cut();
      break;
    case 1:
      editor->copy();
      break;
    case 2:
      if (!editor->read_only) editor->paste();
      break;
    case 3:
      editor->caret = editor->length();
      editor->anchor = 0;
      editor->on_text_changed();
      break;
    default:
      break;
  }
  return true;
}

bool show_editor_text(Element& element, const std::wstring& value) {
  auto* editor = dynamic_cast<TextEditBase*>(&element);
  if (editor == nullptr) return false;
  editor->show_text(value);
  return true;
}

void reset_edit_kind(Element& element) {
  // The next edit then no longer finds the kind of the previous one, as after a caret move.
  if (auto* editor = dynamic_cast<TextEditBase*>(&element)) editor->last_edit_kind = EditKindNone;
}

}  // namespace

void install_text_editors() {
  ServiceHooks& hooks = service_hooks();
  // Keeps a second call from saving this hook as its own predecessor, which would make
  // set_editor_text call itself without end for an element that is not an editor. The hooks below
  // are simply overwritten, so repeating them does no harm.
  if (hooks.set_text_by_class != &set_editor_text) {
    g_previous_set_text = hooks.set_text_by_class;
    hooks.set_text_by_class = &set_editor_text;
  }
  hooks.apply_edit_choice = &apply_edit_choice;
  hooks.reset_edit_kind = &reset_edit_kind;
  hooks.show_editor_text = &show_editor_text;
}

}  // namespace mui
