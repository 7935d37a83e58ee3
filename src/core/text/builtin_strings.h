#pragma once
// The library's own texts (placeholders, dialog buttons, picker labels, the edit
// menu) in Chinese and English, chosen per window by its locale, and the
// per-window overrides a script sets.
#include <string>
#include <string_view>
#include <unordered_map>

namespace mui {

inline constexpr int kBuiltinStringCount = 17;

// Ids of the built-in texts.
enum class BuiltinString : int {
  Loading = 0,          // image placeholder
  ImageLoadFailed = 1,  // image placeholder
  Image = 2,            // image placeholder
  Cancel = 3,           // dialog buttons
  Ok = 4,               // dialog buttons
  WebViewUnavailable = 5,
  WebPageLoading = 6,
  Hour = 7,    // time picker
  Minute = 8,  // time picker
  Cut = 9,     // edit menu
  Copy = 10,
  Paste = 11,
  SelectAll = 12,
  Media = 13,  // media view
  MediaLoading = 14,
  Audio = 15,
  MediaError = 16,
};

// A window's locale: its locale name (empty = the user's default locale) and
// its text overrides by id (only non-empty texts are stored).
struct LocaleRecord {
  std::wstring locale_name;
  std::unordered_map<int, std::wstring> overrides;
};

// True for "zh", "zh-..." and "zh_..." in any letter case; "zho" and "z" are
// not Chinese.
bool is_chinese_locale_name(std::wstring_view name);

// True when the record's locale, or the user's default locale when the record
// has none, is Chinese.
bool is_chinese_locale(const LocaleRecord& locale);

// The override for the id when one is set, else the built-in text in the
// effective language. Ids outside 0..16 without an override give an empty text.
std::wstring get_builtin_string(const LocaleRecord& locale, int id);
std::wstring get_builtin_string(const LocaleRecord& locale, BuiltinString id);

// The built-in text itself, without overrides; empty outside 0..16.
std::wstring builtin_string_text(int id, bool chinese);

}  // namespace mui
