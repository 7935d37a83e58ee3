// The undo history of the text editors (whole-text snapshots, typing merged
// into one step, bounded by a step limit and a memory budget per stack) and
// their exchange of text with the system clipboard.
#include <windows.h>

#include <algorithm>

#include "src/core/base/last_error.h"
#include "src/core/text/grapheme.h"
#include "src/core/window/clipboard.h"
#include "src/core/window/window.h"
#include "src/widgets/text_edit_base.h"

namespace mui {

namespace {

// An estimate in bytes: two per UTF-16 unit and eight per extras pair, so 1,000 units with 10 line
// colours cost 2,080.
int64_t snapshot_cost(const TextEditBase::Snapshot& s) {
  return static_cast<int64_t>(s.text.size()) * 2 + static_cast<int64_t>(s.extras.size()) * 8;
}

// Drops the oldest snapshots beyond the step limit, then beyond the memory
// budget (the newest one always stays).
void trim_stack(std::vector<TextEditBase::Snapshot>& stack, int limit) {
  // Clamped here as well, because a negative limit would turn into a huge size_t and trim nothing.
  const std::size_t steps = static_cast<std::size_t>(std::clamp(limit, 0, kMaxUndoLimit));
  if (stack.size() > steps) stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - steps));
  int64_t total = 0;
  for (const auto& s : stack) total += snapshot_cost(s);
  // Counts the steps to drop first and erases them in one go. With costs of 3,000,000, 1,000,000
  // and 2,000,000, oldest first, the total of 6,000,000 is over the budget; dropping the first
  // leaves 3,000,000 and the loop stops.
  std::size_t drop = 0;
  while (stack.size() - drop >= 2 && total > kUndoStackBudget) total -= snapshot_cost(stack[drop++]);
  if (drop > 0) stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(drop));
}

HWND owner_handle(const Element& element) { return element.window != nullptr ? element.window->handle : nullptr; }

}  // namespace

// ---- history --------------------------------------------------------------------------------

void TextEditBase::push_undo(std::vector<Snapshot>& stack) {
  // With a limit of 0 the whole-text copy below is not even made.
  if (undo_limit <= 0) return;
  Snapshot s;
  s.text = text;
  s.caret = caret;
  s.anchor = anchor;
  s.modified = modified;
  save_snapshot_extras(s);
  stack.push_back(std::move(s));
  trim_stack(stack, undo_limit);
}

// Call this before the text changes: push_undo copies the state as it stands, and that state is
// what undo brings back.
void TextEditBase::begin_edit(EditKind kind) {
  // Typing "abc" records a snapshot at 'a' only; 'b' and 'c' find the same kind on record and join
  // it, so one undo removes all three. A selection or an empty stack forces a new step.
  const bool merges = undo_limit > 0 && kind == last_edit_kind && (kind == EditKindTyping || kind == EditKindDeleting) &&
                      !has_selection() && !undo_stack.empty();
  if (!merges) push_undo(undo_stack);
  // The redo snapshots follow from a state this edit leaves behind, so they go even when the edit
  // merges.
  redo_stack.clear();
  last_edit_kind = kind;
  modified = true;
}

// Resetting the kind keeps the next character from merging into a step that is gone. The modified
// flag is left to the caller.
void TextEditBase::clear_undo() {
  undo_stack.clear();
  redo_stack.clear();
  last_edit_kind = EditKindNone;
}

void TextEditBase::set_undo_limit(int limit) {
  undo_limit = std::clamp(limit, 0, kMaxUndoLimit);
  trim_stack(undo_stack, undo_limit);
  trim_stack(redo_stack, undo_limit);
}

// Returns false both for an empty stack and when the element did not survive the restore, so a
// caller cannot tell the two apart.
bool TextEditBase::undo(bool notify) {
  if (undo_stack.empty()) return false;
  push_undo(redo_stack);
  // Moved into a local because the restore runs callbacks, and a reference into the stack would
  // dangle if one of them changed the history.
  Snapshot s = std::move(undo_stack.back());
  undo_stack.pop_back();
  return restore_snapshot(s, notify);
}

bool TextEditBase::redo(bool notify) {
  if (redo_stack.empty()) return false;
  // Pushed directly and not through begin_edit, which would clear the redo stack being walked.
  push_undo(undo_stack);
  Snapshot s = std::move(redo_stack.back());
  redo_stack.pop_back();
  return restore_snapshot(s, notify);
}

bool TextEditBase::restore_snapshot(const Snapshot& s, bool notify) {
  // The text comes first, since the clamps below measure caret and anchor against it.
  assign_text(s.text, true);
  restore_snapshot_extras(s);
  caret = clamp_to_boundary(s.caret);
  anchor = s.anchor >= 0 && s.anchor <= length() ? clamp_to_boundary(s.anchor) : -1;
  // Two different positions may fall back to the same cluster start, which is no selection.
  if (anchor == caret) anchor = -1;
  modified = s.modified;
  last_edit_kind = EditKindNone;
  // After a false from either call the element is gone, so no member may be touched, not even for
  // the repaint.
  if (!on_text_changed()) return false;
  if (notify && on_change && !fire_text_callback(text)) return false;
  repaint();
  return true;
}

// ---- clipboard -------------------------------------------------------------------------------

bool TextEditBase::copy() {
  if (!has_selection() || password) return false;
  int start = 0, end = 0;
  selection_range(&start, &end);
  std::wstring out;
  const std::wstring_view selected(text.data() + start, static_cast<std::size_t>(end - start));
  if (is_multiline()) {
    // Every LF grows to CR LF, so "a\nb" takes 4 units; the size limit below is checked on this
    // longer form.
    out.reserve(selected.size() + static_cast<std::size_t>(count_line_feeds(selected)));
    for (wchar_t c : selected) {
      if (c == L'\n') out.push_back(L'\r');
      out.push_back(c);
    }
  } else {
    out.assign(selected);
  }
  if (out.size() >= kMaxCopyUnits) {
    set_last_error(LastErrorCode::OutOfMemory);
    return false;
  }

  return put_clipboard_text(owner_handle(*this), out);
}

bool TextEditBase::cut() {
  // The copy is tried last: a read-only editor leaves the clipboard alone, and the text is removed
  // only after the copy succeeded.
  if (read_only || password || !has_selection() || !copy()) return false;
  int start = 0, end = 0;
  selection_range(&start, &end);
  return replace_range(start, end, L"", true);
}

bool TextEditBase::clipboard_has_text() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

bool TextEditBase::paste() {
  if (read_only || !clipboard_has_text()) return false;
  std::wstring pasted;
  {
    // The inner block ends this object's life before the insertion, which can run callbacks. The
    // data handle belongs to the clipboard and must not be freed here.
    ClipboardScope clipboard(owner_handle(*this));
    if (!clipboard.open()) return false;
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (block == nullptr) return false;
    const SIZE_T bytes = GlobalSize(block);
    if (bytes > kMaxPasteBytes) {
      set_last_error(LastErrorCode::OutOfMemory);
      return false;
    }
    if (bytes == 0 || bytes % 2 != 0) {
      set_last_error(LastErrorCode::InvalidArgument);
      return false;
    }
    const auto* data = static_cast<const wchar_t*>(GlobalLock(block));
    if (data == nullptr) return false;
    const std::size_t units = bytes / sizeof(wchar_t);
    // The block may be larger than its text, so the text ends at the first NUL; the search is
    // bounded by the block's size. The copy is made before the unlock, which ends the pointer's
    // validity.
    const std::size_t end = std::wstring_view(data, units).find(L'\0');
    if (end != std::wstring_view::npos) pasted.assign(data, end);
    GlobalUnlock(block);
    if (end == std::wstring_view::npos) return false;  // no terminating NUL inside the block
  }

  std::wstring insert = mui::normalize_newlines(pasted, is_multiline());
  if (filters_active()) {
    std::wstring kept;
    kept.reserve(insert.size());
    const int n = static_cast<int>(insert.size());
    // Filters cluster by cluster: a refused cluster is left out and the rest is kept. Line feeds
    // pass without being asked about.
    for (int at = 0; at < n;) {
      if (insert[at] == L'\n') {
        kept.push_back(L'\n');
        ++at;
        continue;
      }
      const int next = next_grapheme_boundary(insert, at);
      const std::wstring_view piece(insert.data() + at, static_cast<std::size_t>(next - at));
      if (filter_input(piece)) kept.append(piece);
      at = next;
    }
    insert = std::move(kept);
  }
  if (max_length > 0) {
    clamp_caret_and_anchor();
    int start = caret, end = caret;
    // The paste replaces the selection, so the selected text does not count against the maximum.
    if (has_selection()) selection_range(&start, &end);
    // Counted on the two parts joined: clusters may merge where they meet.
    std::wstring outside = text.substr(0, static_cast<std::size_t>(start));
    outside.append(text, static_cast<std::size_t>(end));
    const int remaining = grapheme_count(outside);
    const int room = std::max(0, max_length - remaining);
    // The list holds each cluster's start and the end of the text, one entry more than there are
    // clusters. With a maximum of 10, 8 clusters outside and 5 pasted, room is 2 and the insert is
    // cut at boundaries[2].
    const std::vector<int> boundaries = grapheme_boundaries(insert);
    const int clusters = static_cast<int>(boundaries.size()) - 1;
    if (clusters > room) insert.resize(static_cast<std::size_t>(boundaries[static_cast<std::size_t>(room)]));
  }
  return replace_selection(insert.c_str(), true);
}

}  // namespace mui
