#pragma once
// Language packs: translations of the designer's Chinese source texts, one
// pack per language code. A pack file holds lines of the form
//
//   stable.id | 中文源文 = translation
//
// and every entry enters its id and its source text as two keys of the same
// translation. The table of loaded packs and the current language are
// process-wide and touched on the UI thread only.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::designer {

// Key (stable id or source text) -> translation, both UTF-8.
using LanguagePack = std::map<std::string, std::string>;

// Largest pack text the parser accepts; larger files are refused whole.
inline constexpr std::size_t kMaxLanguagePackBytes = 16u * 1024u * 1024u;

// Language code -> pack, in byte order of the codes.
std::map<std::string, LanguagePack>& languagePacks();
// The active language; "" and "zh" both mean the Chinese source texts.
std::string& currentLanguage();

// Decodes the escapes \n, \r, \t and \\ of a trimmed pack value; a backslash
// before anything else, or at the very end, stays as written.
std::string unescapePackValue(std::string_view value);

// Parses one pack and, when every line is sound, installs it under the code
// (replacing the whole pack that code had). Returns the number of entries, or
// 0 with a message in *error (cleared first) and the table unchanged.
std::size_t parseLanguagePack(const std::string& code, std::string_view text, std::string* error);

// "zh" first, then every loaded code but "zh" in byte order.
std::vector<std::string> availableLanguages();
// The pack's own name for its language ("meta.language_name"), else the code.
std::string languageDisplayName(const std::string& code);
// Adds "label: message" as a line of the load report.
void appendLoadReport(std::string& report, std::string_view label, std::string_view message);

}  // namespace kiv::designer
