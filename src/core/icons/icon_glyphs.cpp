/*
 * Turns icon names into glyph characters, draws item texts that may carry a glyph before a TAB,
 * and asks Windows for a locale's month header and first weekday. Names are looked up in a table
 * built from a constant list on first use. Both locale functions turn an empty name into null,
 * which Windows reads as the user's default locale, and fall back to fixed results when a call
 * fails.
 */
#include "src/core/icons/icon_glyphs.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <unordered_map>

#include "src/core/render/render_context.h"
#include "src/core/text/builtin_strings.h"
#include "src/core/theme/theme.h"

namespace mui {
namespace {

// Names in the list must be lower-case, because icon_glyph lower-cases its key before the lookup.
struct IconName {
  const wchar_t* name;
  wchar_t glyph;
};

// Several names share a glyph.
constexpr IconName kIcons[] = {
    {L"home", 0xE80F},     {L"settings", 0xE713}, {L"gear", 0xE713},      {L"search", 0xE721},
    {L"close", 0xE8BB},    {L"cancel", 0xE711},   {L"check", 0xE73E},     {L"ok", 0xE73E},
    {L"done", 0xE73E},     {L"add", 0xE710},      {L"plus", 0xE710},      {L"remove", 0xE738},
    {L"minus", 0xE738},    {L"delete", 0xE74D},   {L"trash", 0xE74D},     {L"edit", 0xE70F},
    {L"pencil", 0xE70F},   {L"menu", 0xE700},     {L"more", 0xE712},      {L"back", 0xE72B},
    {L"forward", 0xE72A},  {L"up", 0xE70E},       {L"down", 0xE70D},      {L"left", 0xE76B},
    {L"right", 0xE76C},    {L"refresh", 0xE72C},  {L"reload", 0xE72C},    {L"sync", 0xE895},
    {L"save", 0xE74E},     {L"folder", 0xE8B7},   {L"file", 0xE8A5},      {L"document", 0xE8A5},
    {L"download", 0xE896}, {L"upload", 0xE898},   {L"share", 0xE72D},     {L"send", 0xE724},
    {L"link", 0xE71B},     {L"info", 0xE946},     {L"warning", 0xE7BA},   {L"error", 0xE783},
    {L"help", 0xE897},     {L"star", 0xE734},     {L"heart", 0xEB51},     {L"favorite", 0xE734},
    {L"like", 0xE19F},     {L"user", 0xE77B},     {L"person", 0xE77B},    {L"account", 0xE77B},
    {L"contact", 0xE77B},  {L"mail", 0xE715},     {L"email", 0xE715},     {L"calendar", 0xE787},
    {L"clock", 0xE823},    {L"play", 0xE768},     {L"pause", 0xE769},     {L"stop", 0xE71A},
    {L"volume", 0xE767},   {L"lock", 0xE72E},     {L"unlock", 0xE785},    {L"filter", 0xE71C},
    {L"comment", 0xE90A},  {L"copy", 0xE8C8},     {L"paste", 0xE77F},     {L"print", 0xE749},
    {L"phone", 0xE717},    {L"camera", 0xE722},   {L"location", 0xE707},  {L"pin", 0xE707},
    {L"zoomin", 0xE8A3},   {L"zoomout", 0xE71F},
};

const std::unordered_map<std::wstring, wchar_t>& icon_table() {
  // Built once, thread-safely, and never changed afterwards.
  static const std::unordered_map<std::wstring, wchar_t> table = [] {
    std::unordered_map<std::wstring, wchar_t> t;
    // emplace keeps an existing entry, so if a name were listed twice the first glyph would win.
    for (const IconName& icon : kIcons) t.emplace(icon.name, icon.glyph);
    return t;
  }();
  return table;
}

// The pointer borrows the string's buffer and is valid only while that string lives unchanged.
const wchar_t* locale_argument(const std::wstring& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

std::wstring icon_glyph(std::wstring_view name) {
  // Text that already starts with a glyph passes through, so resolving a name twice is harmless.
  if (name.empty() || (name[0] >= 0xE000 && name[0] <= 0xF8FF)) return std::wstring(name);
  std::wstring key(name);
  for (wchar_t& c : key) {
    // Folding only A to Z by hand keeps the lookup independent of the C locale.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  const auto& table = icon_table();
  if (auto it = table.find(key); it != table.end()) return std::wstring(1, it->second);
  return std::wstring(name);
}

void draw_icon_glyph(RenderContext& ctx, const Theme& theme, const Rect& rect, std::wstring_view text, uint32_t argb,
                     int align_h, bool bold) {
  const size_t tab = text.find(L'\t');
  if (tab == std::wstring_view::npos) {
    ctx.draw_text(text, rect, argb, theme.font_size, theme.font_family, align_h, kAlignCentre, bold, false);
    return;
  }
  const std::wstring glyph(text.substr(0, tab));
  const std::wstring label(text.substr(tab + 1));
  const float s = ctx.scale();
  const int box = static_cast<int>(20.0f * s);
  const int gap = static_cast<int>(4.0f * s);
  // Any alignment other than centre starts the group at the left edge.
  int start = rect.x;
  if (align_h == kAlignCentre) {
    const float label_width = ctx.measure_text(theme.font_size, label, theme.font_family, false);
    // With a width of 200, a label of 64, a gap of 6 and a box of 30, the group starts 50 pixels
    // in. A group wider than the rectangle starts at its left edge instead of before it.
    start = std::max(rect.x, rect.x + static_cast<int>((rect.w - label_width - gap - box) / 2.0f));
  }
  // The glyph keeps its box even when the icon font is missing, so the label
  // never moves.
  ctx.draw_text(glyph, Rect{start, rect.y, box, rect.h}, argb, theme.font_size + 2.0f, kIconFontFamily, kAlignLeading,
                kAlignCentre, false, false);
  const int label_x = start + gap + box;
  const int right = rect.x + rect.w;
  // The width stops at 0 when the box and gap alone use up the rectangle.
  ctx.draw_text(label, Rect{label_x, rect.y, std::max(0, right - label_x), rect.h}, argb, theme.font_size,
                theme.font_family, kAlignLeading, kAlignCentre, bold, false);
}

std::wstring format_year_month(const std::wstring& locale_name, int year, int month) {
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(year);
  date.wMonth = static_cast<WORD>(month);
  // The date must be a real one for Windows to format it, and every month has a first day.
  date.wDay = 1;
  wchar_t pattern[96];
  if (GetLocaleInfoEx(locale_argument(locale_name), LOCALE_SYEARMONTH, pattern, 96) > 0) {
    wchar_t formatted[128];
    // The flags are 0 because Windows does not accept format flags together with an explicit
    // pattern.
    if (GetDateFormatEx(locale_argument(locale_name), 0, &date, pattern, formatted, 128, nullptr) > 0) {
      return formatted;
    }
  }
  // Reached when either call fails. March 2024 becomes 2024-03, with the month padded to two
  // digits, while the Chinese form leaves it unpadded.
  wchar_t buffer[64];
  LocaleRecord locale;
  locale.locale_name = locale_name;
  if (is_chinese_locale(locale)) {
    std::swprintf(buffer, 64, L"%d\u5E74%d\u6708", year, month);
  } else {
    std::swprintf(buffer, 64, L"%04d-%02d", year, month);
  }
  return buffer;
}

int first_day_of_week(const std::wstring& locale_name) {
  wchar_t value[8];
  if (GetLocaleInfoEx(locale_argument(locale_name), LOCALE_IFIRSTDAYOFWEEK, value, 8) <= 0) return 0;
  wchar_t* end = nullptr;
  const long d = std::wcstol(value, &end, 10);
  // No digits at all leaves end at the start of the value; that and numbers outside 0 to 6 count
  // as unknown.
  if (end == value || d < 0 || d > 6) return 0;
  // Windows counts from 0 for Monday to 6 for Sunday, so 6 becomes 0 and 0 becomes 1.
  return static_cast<int>((d + 1) % 7);
}

}  // namespace mui
