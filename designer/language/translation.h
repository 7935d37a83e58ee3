#pragma once
// Looking texts up in the pack of the current language. The designer's texts
// are written in Chinese and those texts are the keys; a fixed set of texts
// (toolbar captions, context-menu items, event names ...) is looked up by a
// stable id first. A missing pack, key or translation gives the source text.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/document/design_node.h"
#include "designer/document/document.h"

namespace kiv::designer {

class WidgetCatalog;

// Translation of a UTF-8 source text.
std::string tr(const std::string& source);
// Translation by stable id, else tr(source).
std::string trKeyUtf8(const std::string& id, const std::string& source);
// Translation of the items of a choice list, joined with "|": the pack's
// translation of the whole list where it has one with as many items, else
// each item translated on its own.
std::string trChoiceList(const std::vector<std::string>& items);
// The UTF-16 forms of tr and trKeyUtf8 (a null id counts as empty).
std::wstring trW(std::wstring_view source);
std::wstring trKey(const char* id, std::wstring_view source);

// The colon that ends a label: "：" in Chinese, ": " otherwise.
std::wstring labelColon();
// What stands between two words joined in code: nothing in Chinese, a space
// otherwise (the packs' translations lose their outer blanks).
std::wstring wordGap();
// A remark after a phrase: "（remark）" in Chinese, " (remark)" otherwise.
std::wstring inParentheses(std::wstring_view remark);
// What stands between the clauses of a list: "；" in Chinese, "; " otherwise.
std::wstring clauseSeparator();
// What stands between the names of a list: "、" in Chinese, ", " otherwise.
std::wstring nameSeparator();
// The words with each "#" in turn replaced by the next of the texts.
std::wstring fillNumbers(std::wstring words, std::initializer_list<std::wstring> numbers);
// The words with each "#" in turn replaced by the next number ("第 # 行").
template <class... Numbers>
std::wstring withNumbers(std::wstring words, Numbers... numbers) {
  return fillNumbers(std::move(words), {std::to_wstring(numbers)...});
}
// The whole number with its thousands grouped by commas ("100,000").
std::wstring groupedNumber(int64_t number);
// withNumbers with each number so grouped ("holds 100,000 characters").
template <class... Numbers>
std::wstring withGroupedNumbers(std::wstring words, Numbers... numbers) {
  return fillNumbers(std::move(words), {groupedNumber(static_cast<int64_t>(numbers))...});
}
// Main window title: the translated application name, " — " and the version.
std::wstring appTitle();
// The designer's version text shown in titles and the About dialog.
inline constexpr wchar_t kDesignerVersion[] = L"0.9.0 Beta";

// A new node of the type (null for an unknown type) whose text defaults are
// translated into the current language.
std::unique_ptr<DesignNode> localizedPropertyDefault(const WidgetCatalog& catalog, const std::string& type,
                                                     Document& document);

// The widget type's display name from the catalog, translated like every
// other text the designer shows; the type itself when the catalog lacks it.
std::string widgetDisplayName(const WidgetCatalog& catalog, const std::string& type);

// Caption of the language button: the name of the language a click switches
// to ("Language" when there is nothing to switch to).
std::wstring nextLanguage();
// The code of that language; none when there is nothing to switch to.
std::optional<std::string> nextLanguageCode();

// Locale name the library windows follow for their built-in texts.
std::wstring windowLocaleName();

}  // namespace kiv::designer
