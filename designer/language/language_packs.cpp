/*
 * Turns the text of a language pack into a lookup table and holds the table of packs that
 * translation reads. parseLanguagePack cuts the text into lines, checks and splits each, and
 * gathers the results in a local PackBuilder. The shared table is written once, after the last
 * line has passed, so a refused pack never leaves half its entries behind. The language list and
 * display names are read from the same table, so they show what was installed before the call.
 */
#include "designer/language/language_packs.h"

#include <utility>

#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

// The blanks are part of both separators: in "a.b | x=1 = y" the cut falls at the second "=",
// which leaves "x=1" whole as the source.
constexpr std::string_view kValueSeparator = " = ";
constexpr std::string_view kSourceSeparator = " | ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimView(std::string_view text) {
  while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

// Bytes of a multi-byte UTF-8 character never match these ranges, so an id with Chinese characters
// fails isStableId.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isStableId(std::string_view id) {
  if (id.empty() || !isAsciiLetter(id.front())) return false;
  for (char c : id) {
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

std::string lineMessage(std::size_t line, std::string_view suffix) {
  return "第 " + std::to_string(line) + std::string(suffix);
}

// The pack under construction: translations and, per key, its first line.
struct PackBuilder {
  LanguagePack entries;
  std::map<std::string, std::size_t> lines;

  // Adds one key; false with the duplicate message when it is taken.
  bool insertPackKey(const std::string& key, const std::string& translation, std::size_t line, std::string* error) {
    // Ids and source texts share one key space. The same source under two ids is a duplicate even
    // when both translations agree, and so is a line whose source equals its own id.
    const auto found = lines.find(key);
    if (found != lines.end()) {
      if (error) {
        *error = lineMessage(line, " 行：重复 key ‘") + key + "’（首次出现在第 " + std::to_string(found->second) +
                 " 行）";
      }
      return false;
    }
    lines.emplace(key, line);
    entries.emplace(key, translation);
    return true;
  }
};

}  // namespace

std::map<std::string, LanguagePack>& languagePacks() {
  static std::map<std::string, LanguagePack> packs;
  return packs;
}

std::string& currentLanguage() {
  static std::string code;
  return code;
}

std::string unescapePackValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 >= value.size()) {
      out.push_back(c);
      continue;
    }
    const char next = value[i + 1];
    switch (next) {
      case 'n': out.push_back('\n'); ++i; break;
      case 'r': out.push_back('\r'); ++i; break;
      case 't': out.push_back('\t'); ++i; break;
      case '\\': out.push_back('\\'); ++i; break;
      // Only the backslash is written and i stays on it, so the next turn copies the following
      // character as ordinary text.
      default: out.push_back(c); break;
    }
  }
  return out;
}

std::size_t parseLanguagePack(const std::string& code, std::string_view text, std::string* error) {
  if (error) error->clear();
  auto fail = [&](std::string message) -> std::size_t {
    if (error) *error = std::move(message);
    return 0;
  };
  if (code.empty()) return fail("语言码为空");
  if (text.empty()) return fail("语言文件为空");
  if (text.size() > kMaxLanguagePackBytes) return fail("语言文件超过 16 MiB");

  PackBuilder pack;
  std::size_t entryCount = 0;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Without a final newline to find, start moves past text.size(), which ends the loop; the "<="
    // above lets an empty last line through as a blank one.
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNumber;

    // A NUL byte or a broken sequence would make the key or the translation
    // something other than what the file shows; the whole pack is refused.
    if (!line.empty() && !validateUtf8(line)) return fail(lineMessage(lineNumber, " 行：不是有效的 UTF-8 文本"));
    // Must come before the trim, which does not remove these bytes: left in place, they would hide
    // a leading "#" or spoil the id's first letter.
    if (line.size() >= kByteOrderMark.size() && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      line.remove_prefix(kByteOrderMark.size());
    }
    line = trimView(line);
    if (line.empty() || line.front() == '#') continue;

    const std::size_t valueAt = line.find(kValueSeparator);
    if (valueAt == std::string_view::npos) {
      return fail(lineMessage(lineNumber, " 行：应使用 ‘stable.id | 中文源文 = 译文’ 格式"));
    }
    // Trimming comes before unescaping, so a written \n or \t at either end of the translation
    // survives while plain blanks there are dropped.
    const std::string translation = unescapePackValue(trimView(line.substr(valueAt + kValueSeparator.size())));
    const std::string_view head = trimView(line.substr(0, valueAt));
    const std::size_t sourceAt = head.find(kSourceSeparator);
    if (sourceAt == std::string_view::npos) {
      return fail(lineMessage(lineNumber, " 行：缺少稳定 ID 与中文源文分隔符 ‘ | ’"));
    }
    const std::string id(trimView(head.substr(0, sourceAt)));
    const std::string source(trimView(head.substr(sourceAt + kSourceSeparator.size())));
    if (!isStableId(id)) return fail(lineMessage(lineNumber, " 行：稳定 ID 格式无效"));
    // insertPackKey has already filled *error, so 0 is returned directly instead of through fail,
    // which would overwrite the message.
    if (!pack.insertPackKey(id, translation, lineNumber, error)) return 0;
    if (!pack.insertPackKey(source, translation, lineNumber, error)) return 0;
    ++entryCount;
  }
  if (entryCount == 0) return fail("没有有效翻译条目");
  languagePacks()[code] = std::move(pack.entries);
  return entryCount;
}

std::vector<std::string> availableLanguages() {
  std::vector<std::string> codes{"zh"};
  for (const auto& [code, pack] : languagePacks()) {
    if (code != "zh") codes.push_back(code);
  }
  return codes;
}

std::string languageDisplayName(const std::string& code) {
  // find rather than operator[], which would add an empty pack for an unknown code and make
  // availableLanguages list it.
  const auto pack = languagePacks().find(code);
  if (pack != languagePacks().end()) {
    const auto name = pack->second.find("meta.language_name");
    if (name != pack->second.end() && !name->second.empty()) return name->second;
  }
  return code;
}

void appendLoadReport(std::string& report, std::string_view label, std::string_view message) {
  if (!report.empty()) report.push_back('\n');
  report.append(label);
  report.append(": ");
  report.append(message);
}

}  // namespace kiv::designer
