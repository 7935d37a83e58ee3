/*
 * Picks the text for an id in two steps: an override in the window's record wins, otherwise the
 * language decides which column of a fixed table is read. The language comes from the record's
 * locale name, or from the system's default when that name is empty. Nothing is cached, so a
 * changed record takes effect on the next lookup.
 */
#include "src/core/text/builtin_strings.h"

#include "src/core/text/system_text.h"
#include "src/core/text/text_utils.h"

namespace mui {
namespace {

// One table row. Rows are indexed by id, so their order must follow the BuiltinString values.
struct BuiltinText {
  std::u16string_view chinese;
  std::u16string_view english;
};

// The Chinese ellipsis is the one character U+2026; the English one three full stops.
constexpr BuiltinText kTexts[kBuiltinStringCount] = {
    {u"加载中…", u"Loading..."},
    {u"图片加载失败", u"Failed to load image"},
    {u"图片", u"Image"},
    {u"取消", u"Cancel"},
    {u"确定", u"OK"},
    {u"无法初始化 WebView2——请安装 Microsoft Edge WebView2 运行时",
     u"Unable to initialize WebView2. Install the Microsoft Edge WebView2 Runtime."},
    {u"网页加载中…", u"Loading page..."},
    {u"时", u"Hour"},
    {u"分", u"Minute"},
    {u"剪切", u"Cut"},
    {u"复制", u"Copy"},
    {u"粘贴", u"Paste"},
    {u"全选", u"Select all"},
    {u"媒体", u"Media"},
    {u"媒体加载中…", u"Loading media..."},
    {u"音频", u"Audio"},
    {u"媒体错误", u"Media error"},
};

// Locale names are held in a buffer of 85 units (LOCALE_NAME_MAX_LENGTH).
constexpr std::size_t kLocaleNameMax = 84;

}  // namespace

bool is_chinese_locale_name(std::wstring_view name) {
  if (name.size() > kLocaleNameMax) name = name.substr(0, kLocaleNameMax);
  if (name.size() < 2) return false;
  if ((name[0] != L'z' && name[0] != L'Z') || (name[1] != L'h' && name[1] != L'H')) return false;
  // The size test comes first because name[2] exists only in longer names. "zh-CN" passes on its
  // third character, as does a name that still carries its terminator.
  return name.size() == 2 || name[2] == L'\0' || name[2] == L'-' || name[2] == L'_';
}

bool is_chinese_locale(const LocaleRecord& locale) {
  if (!locale.locale_name.empty()) return is_chinese_locale_name(locale.locale_name);
  return is_chinese_locale_name(system_text_source().user_default_locale_name());
}

std::wstring builtin_string_text(int id, bool chinese) {
  if (id < 0 || id >= kBuiltinStringCount) return {};
  return wide_from_utf16(chinese ? kTexts[id].chinese : kTexts[id].english);
}

std::wstring get_builtin_string(const LocaleRecord& locale, int id) {
  // Overrides are searched before the id is range-checked, so an override stored under an id
  // outside the table is still returned.
  const auto found = locale.overrides.find(id);
  if (found != locale.overrides.end()) return found->second;
  return builtin_string_text(id, is_chinese_locale(locale));
}

std::wstring get_builtin_string(const LocaleRecord& locale, BuiltinString id) {
  return get_builtin_string(locale, static_cast<int>(id));
}

}  // namespace mui
