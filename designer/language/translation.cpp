/*
 * Looks up designer texts in the current language's pack and supplies the punctuation, number
 * formatting and language switching that go with them. The lookups pass through currentPack and
 * usableTranslation, and fall back from id to source key to the source text itself. Nothing is
 * cached here: the language code and pack table are read on each call, so a switch affects the
 * next lookup, while strings already returned keep their old wording.
 */
#include "designer/language/translation.h"

#include <algorithm>
#include <vector>

#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/language/language_packs.h"

namespace kiv::designer {
namespace {

bool isSourceLanguage() {
  const std::string& code = currentLanguage();
  return code.empty() || code == "zh";
}

// Null both for Chinese and for a language without a loaded pack; callers then return the source
// text. The pointer leads into the shared table, so it is used within one call and not kept.
const LanguagePack* currentPack() {
  if (isSourceLanguage()) return nullptr;
  const auto found = languagePacks().find(currentLanguage());
  return found == languagePacks().end() ? nullptr : &found->second;
}

// The translation stored under the key when it can stand for the source: not
// empty and, for a "|" list, with as many items as the source list (a list
// of another length would shift every option index the designer stores).
const std::string* usableTranslation(const LanguagePack& pack, const std::string& key, const std::string& source) {
  const auto found = pack.find(key);
  if (found == pack.end() || found->second.empty()) return nullptr;
  const auto bars = [](const std::string& text) { return std::count(text.begin(), text.end(), '|'); };
  const auto sourceBars = bars(source);
  // A source "a|b|c" has two bars, so "x|y" with one is refused. A source without bars is not
  // checked, because a bar may be plain text there.
  if (sourceBars > 0 && bars(found->second) != sourceBars) return nullptr;
  return &found->second;
}

}  // namespace

std::string tr(const std::string& source) {
  const LanguagePack* pack = currentPack();
  if (pack == nullptr) return source;
  const std::string* text = usableTranslation(*pack, source, source);
  return text ? *text : source;
}

std::string trKeyUtf8(const std::string& id, const std::string& source) {
  const LanguagePack* pack = currentPack();
  if (pack == nullptr) return tr(source);
  const std::string* text = usableTranslation(*pack, id, source);
  // With an empty source and no usable entry for the id the result is empty, since the parser
  // never stores an empty source key; localizedPropertyDefault uses that to detect a miss.
  return text ? *text : tr(source);
}

std::string trChoiceList(const std::vector<std::string>& items) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined.push_back('|');
    joined += items[i];
  }
  const LanguagePack* pack = currentPack();
  if (pack == nullptr) return joined;
  // A translation that splits into another number of items would shift
  // every option index the designer stores, so it is not used.
  const auto translated = [pack](const std::string& source) -> const std::string* {
    const std::string* text = usableTranslation(*pack, source, source);
    const auto bars = [](const std::string& t) { return std::count(t.begin(), t.end(), '|'); };
    // Stricter than usableTranslation: an item without a bar whose translation has one is refused
    // too, as it would split into two items in the joined list.
    return text != nullptr && bars(*text) == bars(source) ? text : nullptr;
  };
  // Packs translate a choice list as one entry, so that its words can be
  // chosen for one another; a list the pack lacks is translated item by item.
  if (const std::string* whole = translated(joined)) return *whole;
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back('|');
    const std::string* text = translated(items[i]);
    out += text != nullptr ? *text : items[i];
  }
  return out;
}

std::wstring trW(std::wstring_view source) { return fromUtf8(tr(toUtf8(source))); }

std::wstring trKey(const char* id, std::wstring_view source) {
  return fromUtf8(trKeyUtf8(id ? std::string(id) : std::string(), toUtf8(source)));
}

// The choice goes by the language code alone, not by whether a pack is loaded for it.
std::wstring labelColon() { return isSourceLanguage() ? L"\uFF1A" : L": "; }

std::wstring wordGap() { return isSourceLanguage() ? L"" : L" "; }

std::wstring inParentheses(std::wstring_view remark) {
  return (isSourceLanguage() ? L"\uFF08" : L" (") + std::wstring(remark) + (isSourceLanguage() ? L"\uFF09" : L")");
}

std::wstring clauseSeparator() { return isSourceLanguage() ? L"\uFF1B" : L"; "; }
std::wstring nameSeparator() { return isSourceLanguage() ? L"\u3001" : L", "; }

std::wstring fillNumbers(std::wstring words, std::initializer_list<std::wstring> numbers) {
  std::size_t from = 0;
  for (const std::wstring& number : numbers) {
    const std::size_t at = words.find(L'#', from);
    if (at == std::wstring::npos) break;
    words.replace(at, 1, number);
    // The search resumes after the inserted text, so a "#" inside it is not filled: "# / #" with
    // "a#" and "b" gives "a# / b". Surplus texts are ignored and surplus "#" signs stay.
    from = at + number.size();
  }
  return words;
}

std::wstring groupedNumber(int64_t number) {
  const bool negative = number < 0;
  // Through the unsigned magnitude: the smallest number has no positive twin.
  std::wstring digits = std::to_wstring(negative ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number));
  // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
  // 1234,567 at 7 and 1,234,567 at 4, then the loop stops at 1. The sign is added afterwards, or
  // -123 would count as four digits.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, L',');
  return negative ? L"-" + digits : digits;
}

std::wstring appTitle() { return trKey("app.name", L"KIV 设计器") + L" \u2014 " + kDesignerVersion; }

std::unique_ptr<DesignNode> localizedPropertyDefault(const WidgetCatalog& catalog, const std::string& type,
                                                     Document& document) {
  std::unique_ptr<DesignNode> node = catalog.createNode(type, document);
  const WidgetDef* def = catalog.find(type);
  if (!node || def == nullptr) return node;
  const std::string prefix = "property." + toLowerAscii(type) + ".";
  for (const PropSpec& propDef : def->props) {
    if (propDef.defaultValue.tag != PropValue::kString || propDef.defaultValue.stringValue.empty()) continue;
    PropValue* value = node->props.find(propDef.key);
    // Only a property that still holds the catalog's default is translated; a value the new node
    // was given otherwise is kept.
    if (value == nullptr || value->tag != PropValue::kString || value->stringValue != propDef.defaultValue.stringValue) {
      continue;
    }
    // The wording for this type comes first, then the one shared by all types: for "items" of a
    // Sidebar, "property.sidebar.items.default" and then "property.default.items". The empty
    // source makes a miss on the first key visible as empty text. In Chinese the second call
    // returns the default itself, leaving the node as created.
    std::string text = trKeyUtf8(prefix + propDef.key + ".default", std::string());
    if (text.empty()) text = trKeyUtf8("property.default." + propDef.key, propDef.defaultValue.stringValue);
    value->stringValue = std::move(text);
  }
  return node;
}

std::string widgetDisplayName(const WidgetCatalog& catalog, const std::string& type) {
  const WidgetDef* def = catalog.find(type);
  if (def == nullptr || def->displayName.empty()) return type;
  return tr(def->displayName);
}

std::optional<std::string> nextLanguageCode() {
  const std::vector<std::string> codes = availableLanguages();
  // "zh" is always in the list, so fewer than two codes means there is no other language to go to.
  if (codes.size() < 2) return std::nullopt;
  const std::string current = currentLanguage().empty() ? "zh" : currentLanguage();
  const auto at = std::find(codes.begin(), codes.end(), current);
  // A current code that is not in the list counts as index 0, so the switch goes to the entry
  // after "zh". From the last of three codes, (2 + 1) % 3 leads back to "zh".
  const std::size_t index = at == codes.end() ? 0 : static_cast<std::size_t>(at - codes.begin());
  return codes[(index + 1) % codes.size()];
}

std::wstring nextLanguage() {
  const std::optional<std::string> next = nextLanguageCode();
  if (!next) return L"Language";
  if (next->empty() || *next == "zh") return L"Chinese";
  return fromUtf8(languageDisplayName(*next));
}

std::wstring windowLocaleName() {
  if (isSourceLanguage()) return L"zh-CN";
  if (currentLanguage() == "en") return L"en-US";
  // Any other code is handed on unchanged, so the code a pack is installed under also serves as
  // the locale name.
  return fromUtf8(currentLanguage());
}

}  // namespace kiv::designer
