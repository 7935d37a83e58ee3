// In-window notification exports: timed cards stacked in the window's
// top-right corner, named by 64-bit ids.
#include <cstdint>
#include <string>
#include <utility>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/base/frame_rules.h"
#include "src/widgets/notifications.h"

namespace {

using mui::LastErrorCode;

// Variants 0 to 3 are accepted, four in all.
constexpr int kMaxVariant = 3;
// One minute is the longest time a card may ask for. The shortest is 1 ms, so 0 is refused and
// cannot stand for a card without a time limit.
constexpr int kMaxDurationMs = 60000;

// Holds copies of both texts until all checks have passed, so an update that is refused leaves the
// shown card as it was.
struct NotificationTexts {
  std::wstring title;
  std::wstring body;
};

// The bool form serves read_card, whose callers only need to know whether to go on.
bool fail(LastErrorCode code) {
  mui::set_last_error(code);
  return false;
}

// Does the same for the exports, which answer with an int 0.
int refuse(LastErrorCode code) {
  mui::set_last_error(code);
  return 0;
}

// Only a null pointer or a zero-length text counts; a single space is already content.
bool is_empty(const wchar_t* text) { return text == nullptr || text[0] == L'\0'; }

// The checks of a new or updated card, in their order: both texts empty (NULL
// counts as empty) 4, kind or duration out of range 7, a text too long 9.
bool read_card(const wchar_t* title, const wchar_t* body, int variant, int duration_ms, NotificationTexts& out) {
  // One text is enough: a card with only a title or only a body passes.
  if (is_empty(title) && is_empty(body)) return fail(LastErrorCode::InvalidArgument);
  if (variant < 0 || variant > kMaxVariant || duration_ms < 1 || duration_ms > kMaxDurationMs) {
    return fail(LastErrorCode::OutOfRange);
  }
  // The title is read first, and the body is skipped when the title is refused. `out` may then be
  // half filled, so callers must discard it on false, as both do.
  return mui::read_text_arg(title, mui::kElementTextLimit, out.title, false) &&
         mui::read_text_arg(body, mui::kElementTextLimit, out.body, false);
}

// The shown card with the id; code 7 and null for an id of 0 or less or one not shown.
mui::NotificationRecord* find_card(mui::Window& window, int64_t id) {
  mui::NotificationRecord* record = mui::find_notification(window, id);
  // Only a miss touches the last-error code; on a hit the caller decides whether to record
  // Success.
  if (record == nullptr) mui::set_last_error(LastErrorCode::OutOfRange);
  return record;
}

// Copies a card's text out; an unknown id writes an empty text and answers 0 with code 7.
template <class Field>
int copy_out_card_text(HWND window, int64_t id, wchar_t* buffer, int capacity, Field field) {
  mui::Window* target = mui::find_window(window);
  // With no window the buffer is left untouched; it is emptied only when the window exists but the
  // card does not.
  if (target == nullptr) return 0;
  mui::NotificationRecord* record = find_card(*target, id);
  if (record == nullptr) {
    // The capacity test guards the write, since a buffer of size 0 has no room even for the
    // terminator.
    if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
    return 0;
  }
  // `field` is a pointer to member, which lets the title and body exports share this function.
  return mui::copy_out_string(record->*field, buffer, capacity);
}

}  // namespace

KIV_EXPORT(int64_t, 0, _UI_Notify,
           (HWND window, const wchar_t* title, const wchar_t* body, int variant, int duration_ms),
           (window, title, body, variant, duration_ms)) {
  mui::Window* target = mui::find_window(window);
  NotificationTexts texts;
  // The window is tested first, so a bad window is reported even when the texts are bad too. The
  // texts are moved out on the next line and are empty or unspecified afterwards.
  if (target == nullptr || !read_card(title, body, variant, duration_ms, texts)) return 0;
  const int64_t id = mui::add_notification(*target, std::move(texts.title), std::move(texts.body), variant, duration_ms);
  mui::set_last_error(LastErrorCode::Success);
  return id;
}

KIV_EXPORT(int, 0, _UI_NotifyUpdate,
           (HWND window, int64_t id, const wchar_t* title, const wchar_t* body, int variant, int duration_ms),
           (window, id, title, body, variant, duration_ms)) {
  mui::Window* target = mui::find_window(window);
  NotificationTexts texts;
  // The new content is checked before the card is looked up. An update with two empty texts for an
  // unknown id therefore reports InvalidArgument, not OutOfRange.
  if (target == nullptr || !read_card(title, body, variant, duration_ms, texts)) return 0;
  mui::NotificationRecord* record = find_card(*target, id);
  if (record == nullptr) return 0;
  // Changes the existing record in place, so the script goes on using the same id.
  mui::update_notification(*target, *record, std::move(texts.title), std::move(texts.body), variant, duration_ms);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_NotifyGetTitle, (HWND window, int64_t id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return copy_out_card_text(window, id, buffer, capacity, &mui::NotificationRecord::title);
}

KIV_EXPORT(int, 0, _UI_NotifyGetBody, (HWND window, int64_t id, wchar_t* buffer, int capacity),
           (window, id, buffer, capacity)) {
  return copy_out_card_text(window, id, buffer, capacity, &mui::NotificationRecord::body);
}

// 0 is a valid variant, so failure has to be -1. The conditional avoids dereferencing a null
// window and keeps the code of whichever lookup failed.
KIV_EXPORT(int, -1, _UI_NotifyGetVariant, (HWND window, int64_t id), (window, id)) {
  mui::Window* target = mui::find_window(window);
  mui::NotificationRecord* record = target != nullptr ? find_card(*target, id) : nullptr;
  return record != nullptr ? record->variant : -1;
}

KIV_EXPORT(int, -1, _UI_NotifyGetDuration, (HWND window, int64_t id), (window, id)) {
  mui::Window* target = mui::find_window(window);
  mui::NotificationRecord* record = target != nullptr ? find_card(*target, id) : nullptr;
  return record != nullptr ? record->duration_ms : -1;
}

KIV_EXPORT(int, -1, _UI_NotifyGetCount, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  // 0 means that the window holds no cards, and -1 that there is no such window.
  return target != nullptr ? static_cast<int>(target->notifications.records.size()) : -1;
}

KIV_EXPORT(int, 0, _UI_NotifyClose, (HWND window, int64_t id), (window, id)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // A card that has already gone is an error here: closing the same id twice gives 1 and then,
  // once the record can no longer be closed, 0 with OutOfRange.
  if (!mui::close_notification(*target, id)) return refuse(LastErrorCode::OutOfRange);
  mui::set_last_error(LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_NotifyGetOpen, (HWND window, int64_t id), (window, id)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // An id of 0 or less is refused with a code. A positive id that is not shown is a normal answer
  // of 0, so find_notification is called directly: find_card would record OutOfRange for it.
  if (id <= 0) return refuse(LastErrorCode::OutOfRange);
  return mui::find_notification(*target, id) != nullptr ? 1 : 0;
}

KIV_EXPORT(int, -1, _UI_NotifyCloseAll, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  // -1 marks a missing window; otherwise the result of close_all_notifications is passed on.
  return target != nullptr ? mui::close_all_notifications(*target) : -1;
}
