// The edit family: single-line and password inputs, and the operations every
// text editor offers (text and selection access, programmatic edits, undo,
// clipboard, search and the editor's settings). Programmatic edits go through
// the editor's own edit operation, so the filter, the maximum length, the
// read-only flag and the undo history apply as they do to the user's edits;
// none of them fires the change callback except cut and paste.
#include <windows.h>

#include <string>

#include "src/api/edit_support.h"
#include "src/api/export.h"
#include "src/core/text/grapheme.h"
#include "src/widgets/input.h"

namespace {

using kiv::api::fail;
using kiv::api::on_editor;
using kiv::api::succeed;
using mui::LastErrorCode;
using mui::TextEditBase;

// Largest padding accepted for one side; the same limit holds for all four.
constexpr int kMaxPadding = 4096;

// Copies out an empty text when the buffer can take one (the answer to a
// range or index that does not exist).
void write_empty(wchar_t* buffer, int capacity) {
  // The capacity test matters as much as the pointer: with a size of zero even the NUL would not
  // fit.
  if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
}

// Shared by the plain and the password input, which differ just in the element type T.
// create_editor takes care of the arguments and the placing, and calls back for the one step that
// needs the type.
template <class T>
int create_input(HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y, int w, int h) {
  return kiv::api::create_editor(window, parent_id, placeholder, text, x, y, w, h,
                                 [](mui::Element& parent, const std::wstring& hint, const std::wstring& value) {
                                   // Runs inside create_editor, with the placeholder and the text
                                   // already turned into strings.
                                   return parent.add_child<T>(hint.c_str(), value.c_str());
                                 });
}

// Settings that store a value and answer 1.
template <class Store>
int store_setting(HWND window, int id, Store&& store) {
  // The store callback has no way to report failure. Settings with a range to check therefore call
  // on_editor themselves.
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    store(editor);
    return succeed(1);
  });
}

}  // namespace

// ---- creation --------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_Input,
           (HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y, int w, int h),
           (window, parent_id, placeholder, text, x, y, w, h)) {
  return create_input<mui::Input>(window, parent_id, placeholder, text, x, y, w, h);
}

KIV_EXPORT(int, 0, _UI_PasswordInput,
           (HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y, int w, int h),
           (window, parent_id, placeholder, text, x, y, w, h)) {
  return create_input<mui::PasswordInput>(window, parent_id, placeholder, text, x, y, w, h);
}

// ---- text and selection ------------------------------------------------------------------------

KIV_EXPORT(int, -1, _UI_EditGetTextLength, (HWND window, int id), (window, id)) {
  // An empty editor has the genuine length 0, so failure is -1.
  return on_editor(window, id, -1, [](TextEditBase& editor) { return succeed(editor.length()); });
}

KIV_EXPORT(int, 0, _UI_EditGetTextRange, (HWND window, int id, int start, int end, wchar_t* buffer, int capacity),
           (window, id, start, end, buffer, capacity)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // Together these tests give 0 <= start <= end <= length, which substr needs in order not to
    // throw. With "hello" the range 1 to 4 yields "ell", 5 to 5 is a valid empty range, and 4 to 6
    // is refused.
    if (start < 0 || end < start || end > editor.length()) {
      write_empty(buffer, capacity);
      return fail(LastErrorCode::OutOfRange, 0);
    }
    // The end is exclusive, so the count is end - start. Working on a view avoids copying the
    // whole text for a short range.
    return mui::copy_out_string(std::wstring_view(editor.text).substr(static_cast<std::size_t>(start),
                                                                      static_cast<std::size_t>(end - start)),
                                buffer, capacity);
  });
}

KIV_EXPORT(int, 0, _UI_EditGetSelection, (HWND window, int id, int* start, int* end), (window, id, start, end)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // The stored positions are brought back within the text before they are read, so the answer
    // fits the text as it is now.
    editor.clamp_caret_and_anchor();
    // Without a selection both results are the caret, so a script sees an empty range at the caret
    // and needs no special case.
    int from = editor.caret, to = editor.caret;
    if (editor.has_selection()) editor.selection_range(&from, &to);
    // Either pointer may be NULL for a caller who wants one end only.
    if (start != nullptr) *start = from;
    if (end != nullptr) *end = to;
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_EditSetSelection, (HWND window, int id, int anchor, int caret), (window, id, anchor, caret)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // A position equal to the length is allowed, as it is the place behind the last character.
    if (anchor < 0 || anchor > editor.length() || caret > editor.length()) return fail(LastErrorCode::OutOfRange, 0);
    // The anchor is the fixed end and the caret the moving one, so their order gives the direction
    // of the selection. If set_selection declines, the answer is 0 but goes through succeed, not
    // through the OutOfRange path.
    return succeed(editor.set_selection(anchor, caret) ? 1 : 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditGetSelectedText, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    editor.clamp_caret_and_anchor();
    // Stays empty when nothing is selected, so the copy below then hands out an empty text and not
    // an error.
    std::wstring_view selected;
    if (editor.has_selection()) {
      int from = 0, to = 0;
      editor.selection_range(&from, &to);
      // A selection from 2 to 5 gives 5 - 2 = 3 characters.
      selected = std::wstring_view(editor.text).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }
    return mui::copy_out_string(selected, buffer, capacity);
  });
}

KIV_EXPORT(int, 0, _UI_EditSelectAll, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    // The anchor goes to the start and the caret to the end of the text.
    return succeed(editor.set_selection(0, editor.length()) ? 1 : 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditDeselect, (HWND window, int id), (window, id)) {
  return store_setting(window, id, [](TextEditBase& editor) {
    // An anchor of -1 stands for no selection. The caret is not moved, so it stays at the end of
    // the selection where it was.
    editor.anchor = -1;
    editor.last_edit_kind = mui::EditKindNone;
    editor.repaint();
  });
}

KIV_EXPORT(int, -1, _UI_EditFindText, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  return on_editor(window, id, -1, [&](TextEditBase& editor) {
    // A start equal to the length passes this test and is answered below as not found.
    if (text == nullptr || text[0] == L'\0' || start < 0 || start > editor.length()) {
      return fail(LastErrorCode::InvalidArgument, -1);
    }
    const std::wstring needle(text);
    const int source_length = editor.length() - start;
    // FindNLSStringEx does not accept a source length of 0, and nothing can be found behind the
    // last character, so this case is answered without the call. It counts as a successful search
    // with no match.
    if (source_length == 0) return succeed(-1);
    // The case is ignored by linguistic rules. Together with the invariant locale passed below,
    // the result does not depend on the user's language settings.
    const DWORD flags = FIND_FROMSTART | (case_sensitive != 0 ? 0 : LINGUISTIC_IGNORECASE);
    int found_length = 0;
    const int found = FindNLSStringEx(LOCALE_NAME_INVARIANT, flags, editor.text.c_str() + start, source_length,
                                      needle.c_str(), static_cast<int>(needle.size()), &found_length, nullptr, nullptr,
                                      0);
    // The position found is relative to where the search began, so start is added back. Searching
    // "abcabc" for "a" from 1 finds it at 2 within "bcabc", which gives 3. No match is -1 as well,
    // but through succeed, which sets it apart from a bad argument.
    return succeed(found >= 0 ? found + start : -1);
  });
}

// ---- edits -------------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_EditInsertText, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // Held in a local, so the pointer handed to the editor stays valid during the edit.
    const std::wstring value = kiv::api::any_text(text);
    // Inserting is replacing the selection, so text that is selected gives way to the new text. A
    // refusal by the editor is reported as InvalidArgument, whatever its cause.
    return editor.replace_selection(value.c_str(), false) ? succeed(1) : fail(LastErrorCode::InvalidArgument, 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditReplaceSelection, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  // Calls the implementation behind _UI_EditInsertText, so the two exports behave alike and a
  // change there applies here too.
  return KivImpl_UI_EditInsertText(window, id, text);
}

KIV_EXPORT(int, 0, _UI_EditReplaceRange, (HWND window, int id, int start, int end, const wchar_t* text),
           (window, id, start, end, text)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    const std::wstring value = kiv::api::any_text(text);
    // The range is not checked here but left to the editor. A bad range thus reports
    // InvalidArgument, not OutOfRange as when reading a range.
    return editor.replace_range(start, end, value.c_str(), false) ? succeed(1) : fail(LastErrorCode::InvalidArgument, 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditCopy, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    // A copy that the editor declines is InvalidState: the call was well formed, but the editor
    // could not carry it out at this moment.
    return editor.copy() ? succeed(1) : fail(LastErrorCode::InvalidState, 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditCut, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    // Changes the text as well as the clipboard, so unlike copy it depends on the editor accepting
    // the edit.
    return editor.cut() ? succeed(1) : fail(LastErrorCode::InvalidState, 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditPaste, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    return editor.paste() ? succeed(1) : fail(LastErrorCode::InvalidState, 0);
  });
}

KIV_EXPORT(int, 0, _UI_EditCanPaste, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    // The read-only flag is tested first, so for such an editor the clipboard is not asked at all.
    // The answer holds for this moment, as another program can change the clipboard before the
    // paste.
    return succeed(!editor.read_only && TextEditBase::clipboard_has_text() ? 1 : 0);
  });
}

// ---- undo history -----------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_EditCanUndo, (HWND window, int id), (window, id)) {
  // Looks at the history alone. Whether the editor is read-only is tested by the undo export
  // itself.
  return on_editor(window, id, 0, [](TextEditBase& editor) { return succeed(editor.undo_stack.empty() ? 0 : 1); });
}

KIV_EXPORT(int, 0, _UI_EditCanRedo, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) { return succeed(editor.redo_stack.empty() ? 0 : 1); });
}

KIV_EXPORT(int, 0, _UI_EditUndo, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    // The read-only test comes first, so a refused undo leaves the history untouched. An empty
    // history and a read-only editor give the same InvalidState.
    if (editor.read_only || !editor.undo(false)) return fail(LastErrorCode::InvalidState, 0);
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_EditRedo, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) {
    // Mirrors undo, including the read-only test ahead of the step.
    if (editor.read_only || !editor.redo(false)) return fail(LastErrorCode::InvalidState, 0);
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_EditClearUndo, (HWND window, int id), (window, id)) {
  return store_setting(window, id, [](TextEditBase& editor) { editor.clear_undo(); });
}

KIV_EXPORT(int, 0, _UI_EditSetUndoLimit, (HWND window, int id, int limit), (window, id, limit)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // Both ends are allowed, so 0 is a legal limit and not an error.
    if (limit < 0 || limit > mui::kMaxUndoLimit) return fail(LastErrorCode::OutOfRange, 0);
    // Set through a method and not by assignment, so that the editor can bring its history in line
    // with the new limit.
    editor.set_undo_limit(limit);
    return succeed(1);
  });
}

KIV_EXPORT(int, -1, _UI_EditGetUndoLimit, (HWND window, int id), (window, id)) {
  // Since 0 is a legal limit, failure is -1.
  return on_editor(window, id, -1, [](TextEditBase& editor) { return succeed(static_cast<int>(editor.undo_limit)); });
}

KIV_EXPORT(int, 0, _UI_EditIsModified, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) { return succeed(editor.modified ? 1 : 0); });
}

KIV_EXPORT(int, 0, _UI_EditSetModified, (HWND window, int id, int modified), (window, id, modified)) {
  // Changes the flag alone; the text and the undo history stay as they are, so a script can clear
  // it after saving.
  return store_setting(window, id, [&](TextEditBase& editor) { editor.modified = modified != 0; });
}

// ---- settings ---------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_EditSetReadOnly, (HWND window, int id, int read_only), (window, id, read_only)) {
  // Undo, redo and the paste query in these exports test this flag at each call, so it takes
  // effect at once. Nothing is repainted here.
  return store_setting(window, id, [&](TextEditBase& editor) { editor.read_only = read_only != 0; });
}

KIV_EXPORT(int, 0, _UI_EditGetReadOnly, (HWND window, int id), (window, id)) {
  return on_editor(window, id, 0, [](TextEditBase& editor) { return succeed(editor.read_only ? 1 : 0); });
}

KIV_EXPORT(int, 0, _UI_EditSetMaxLength, (HWND window, int id, int max_length), (window, id, max_length)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // A positive limit below the present text is refused, so setting it does not cut text off. The
    // count is in graphemes, not in wchar_t units: an "e" followed by a combining accent is two
    // units but one grapheme, so a limit of 1 is accepted for it. Zero skips the comparison and is
    // accepted with a text of any length.
    if (max_length < 0 || (max_length > 0 && max_length < mui::grapheme_count(editor.text))) {
      return fail(LastErrorCode::OutOfRange, 0);
    }
    editor.max_length = max_length;
    return succeed(1);
  });
}

KIV_EXPORT(int, -1, _UI_EditGetMaxLength, (HWND window, int id), (window, id)) {
  // As 0 can be set as a maximum, failure is -1.
  return on_editor(window, id, -1, [](TextEditBase& editor) { return succeed(static_cast<int>(editor.max_length)); });
}

KIV_EXPORT(int, 0, _UI_EditSetPlaceholder, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return store_setting(window, id, [&](TextEditBase& editor) {
    editor.placeholder = kiv::api::any_text(text);
    // The placeholder can be on screen right now, so the editor is asked to redraw after the
    // change.
    editor.invalidate();
  });
}

KIV_EXPORT(int, 0, _UI_EditGetPlaceholder, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return on_editor(window, id, 0,
                   [&](TextEditBase& editor) { return mui::copy_out_string(editor.placeholder, buffer, capacity); });
}

KIV_EXPORT(int, 0, _UI_EditSetPadding, (HWND window, int id, int left, int top, int right, int bottom),
           (window, id, left, top, right, bottom)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // All four sides are checked before the first is stored, so the padding changes as a whole or
    // not at all. With 8, 8, 8 and 5000 the last value exceeds 4096 and the first three are not
    // applied either.
    for (int value : {left, top, right, bottom}) {
      if (value < 0 || value > kMaxPadding) return fail(LastErrorCode::OutOfRange, 0);
    }
    editor.padding_left = left;
    editor.padding_top = top;
    editor.padding_right = right;
    editor.padding_bottom = bottom;
    editor.invalidate();
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_EditGetPadding, (HWND window, int id, int* left, int* top, int* right, int* bottom),
           (window, id, left, top, right, bottom)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    // Each pointer may be NULL, so a caller can ask for just the sides it needs.
    if (left != nullptr) *left = editor.padding_left;
    if (top != nullptr) *top = editor.padding_top;
    if (right != nullptr) *right = editor.padding_right;
    if (bottom != nullptr) *bottom = editor.padding_bottom;
    return succeed(1);
  });
}

KIV_EXPORT(int, 0, _UI_EditSetFilter, (HWND window, int id, int mode), (window, id, mode)) {
  return on_editor(window, id, 0, [&](TextEditBase& editor) {
    if (mode < 0 || mode > mui::kMaxFilterMode) return fail(LastErrorCode::OutOfRange, 0);
    // Just stores the mode. Text already in the editor is not filtered again by this call.
    editor.filter_mode = mode;
    return succeed(1);
  });
}

KIV_EXPORT(int, -1, _UI_EditGetFilter, (HWND window, int id), (window, id)) {
  // Mode 0 is valid, so failure is -1.
  return on_editor(window, id, -1, [](TextEditBase& editor) { return succeed(static_cast<int>(editor.filter_mode)); });
}

KIV_EXPORT(int, 0, _UI_EditSetAllowedChars, (HWND window, int id, const wchar_t* chars), (window, id, chars)) {
  // Stored as given, without testing the present text against the new set.
  return store_setting(window, id, [&](TextEditBase& editor) { editor.allowed_chars = kiv::api::any_text(chars); });
}

KIV_EXPORT(int, 0, _UI_EditGetAllowedChars, (HWND window, int id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return on_editor(window, id, 0,
                   [&](TextEditBase& editor) { return mui::copy_out_string(editor.allowed_chars, buffer, capacity); });
}

KIV_EXPORT(int, 0, _UI_EditSetError, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  return store_setting(window, id, [&](TextEditBase& editor) {
    editor.error_text = kiv::api::any_text(text);
    // The flag follows from the text: a message turns the error display on and an empty text turns
    // it off. Setting both here keeps them from disagreeing.
    editor.error_shown = !editor.error_text.empty();
    editor.repaint();
  });
}

KIV_EXPORT(int, 0, _UI_EditSetSelectAllOnFocus, (HWND window, int id, int enable), (window, id, enable)) {
  // Applies from the next time the editor is focused; the present selection is not changed here.
  return store_setting(window, id, [&](TextEditBase& editor) { editor.select_all_on_focus = enable != 0; });
}
