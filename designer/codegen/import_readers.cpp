/*
 * Turns the argument texts of script calls back into property values. A call's arguments are first
 * split into pieces, and setPropFromArg then picks the reader that fits the argument's kind:
 * string expressions, named constants or plain numbers. The readers keep no state and report text
 * they cannot read by returning false, except the string reader, which takes whatever it
 * recognises. The table of creation functions is derived from the widget catalog, so reading
 * follows what the catalog writes.
 */
#include "designer/codegen/import_readers.h"

#include <cerrno>
#include <cstdlib>

#include "designer/catalog/code_ctx.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_scan.h"

namespace kiv::designer {
namespace {

// Plain comparisons keep these tests independent of the locale. Bytes of UTF-8 characters,
// negative where char is signed, simply do not match, whereas the <cctype> functions must not be
// given negative values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The result points into the caller's text and is valid only as long as that is.
std::string_view trimView(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The match is exact, case included, and `value` is untouched without one. Callers that ignore
// case lower the text first and keep their table in lower case.
template <typename T, std::size_t N>
bool lookupName(std::string_view text, const std::pair<const char*, T> (&table)[N], T& value) {
  for (const auto& [name, v] : table)
    if (text == name) {
      value = v;
      return true;
    }
  return false;
}

// The names stand without their "$" because parseWindowFlags steps over that character before it
// reads a name.
constexpr std::pair<const char*, uint32_t> kWindowFlags[] = {
    {"KIV_WIN_NO_ROUNDED", 0x2},    {"KIV_WIN_MICA", 0x4},          {"KIV_WIN_ACRYLIC", 0x8},
    {"KIV_WIN_NO_TITLEBAR", 0x10},  {"KIV_WIN_TOOL", 0x20},         {"KIV_WIN_TOPMOST", 0x40},
    {"KIV_WIN_CENTER", 0x80},       {"KIV_WIN_DARK_FORCED", 0x100}, {"KIV_WIN_LIGHT_FORCED", 0x200},
    {"KIV_WIN_NO_MINMAX", 0x400},   {"KIV_WIN_NO_THEME_BTN", 0x800}, {"KIV_WIN_FIXED", 0x1000},
};

constexpr std::pair<const char*, int64_t> kChartTypes[] = {
    {"$KIV_CHART_LINE", 0}, {"$KIV_CHART_BAR", 1}, {"$KIV_CHART_PIE", 2}, {"$KIV_CHART_AREA", 3}};
constexpr std::pair<const char*, int64_t> kDrawerSides[] = {
    {"$KIV_DRAWER_LEFT", 0}, {"$KIV_DRAWER_RIGHT", 1}, {"$KIV_DRAWER_TOP", 2}, {"$KIV_DRAWER_BOTTOM", 3}};

// The parameter type fixes the tables at four entries, so a longer one needs another signature. A
// number is taken as it is, whether or not the table names it.
bool parseNamedInt64(std::string_view text, const std::pair<const char*, int64_t> (&table)[4], int64_t& value) {
  const std::string_view t = trimView(text);
  if (lookupName(t, table, value)) return true;
  return parseInt64(std::string(t), value);
}

}  // namespace

// Splits at commas outside quotes and parentheses. The text $a, "x, y", f(1, 2) gives three
// pieces. Quotes stay in the pieces, because parseAu3StringExpr needs them to tell literals from
// the rest.
std::vector<std::string> splitCallArgs(std::string_view text) {
  std::vector<std::string> args;
  std::string piece;
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      piece += c;
      if (c == '"') {
        // A doubled quote is an escaped one. Both characters are taken in one step, otherwise the
        // first would end the string and a comma after it would split the argument.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          piece += '"';
          ++i;
        } else {
          inString = false;
        }
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      args.emplace_back(trimView(piece));
      piece.clear();
      continue;
    }
    piece += c;
  }
  const std::string_view last = trimView(piece);
  // Empty text gives no arguments at all, while a trailing comma gives an empty last one: "a,"
  // becomes "a" and "".
  if (!last.empty() || !args.empty()) args.emplace_back(last);
  return args;
}

// Evaluates literals, macros and ChrW calls joined by "&". Operators, blanks and other characters
// outside quotes are skipped, so "a" & @CRLF & "b" gives a, one line feed and b.
std::string parseAu3StringExpr(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      while (i < text.size()) {
        const std::size_t quote = text.find('"', i);
        // Without a closing quote the rest of the text counts as the literal's content.
        if (quote == std::string_view::npos) {
          out.append(text.substr(i));
          i = text.size();
          break;
        }
        out.append(text.substr(i, quote - i));
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
          out += '"';
          i = quote + 2;
        } else {
          i = quote + 1;
          break;
        }
      }
    } else if (c == '@') {
      std::size_t end = i + 1;
      while (end < text.size() && (isLetter(text[end]) || isDigit(text[end]))) ++end;
      const std::string_view macro = text.substr(i + 1, end - i - 1);
      // All three line break macros become one line feed. Macro names are matched with their case,
      // and any other macro adds nothing.
      if (macro == "TAB")
        out += '\t';
      else if (macro == "CRLF" || macro == "LF" || macro == "CR")
        out += '\n';
      i = end;
    } else if (text.compare(i, 5, "ChrW(") == 0) {
      // A control character the generator wrote outside the literal; any
      // other call, ChrW(0) among them, contributes nothing.
      std::size_t end = i + 5;
      // The digit loop stops after three digits, which keeps the number from overflowing. A longer
      // one such as ChrW(1234) then finds no closing parenthesis, and its remains are skipped
      // character by character.
      unsigned code = 0;
      while (end < text.size() && isDigit(text[end]) && end - i < 8) code = code * 10 + static_cast<unsigned>(text[end++] - '0');
      if (end > i + 5 && end < text.size() && text[end] == ')') {
        // ChrW(31) adds a byte, ChrW(32) adds nothing: from 0x20 on a character has no need to
        // stand outside the literal.
        if (code >= 1 && code < 0x20) out += static_cast<char>(code);
        i = end + 1;
      } else {
        i += 5;
      }
    } else {
      ++i;
    }
  }
  return out;
}

bool parseBoolLiteral(std::string_view text, bool& value) {
  const std::string t = toLowerAscii(std::string(trimView(text)));
  if (t == "true" || t == "1") {
    value = true;
    return true;
  }
  if (t == "false" || t == "0") {
    value = false;
    return true;
  }
  return false;
}

// Names are matched with their case. Any 64-bit number is accepted too, including one without a
// name here.
bool parseVariantConst(std::string_view text, int64_t& value) {
  static constexpr std::pair<const char*, int64_t> kNames[] = {
      {"$KIV_VAR_DEFAULT", 0}, {"$KIV_VAR_PRIMARY", 1}, {"$KIV_VAR_SUCCESS", 2}, {"$KIV_VAR_WARNING", 3},
      {"$KIV_VAR_DANGER", 4},  {"$KIV_VAR_GHOST", 5},   {"$KIV_VAR_TEXT", 6}};
  const std::string_view t = trimView(text);
  if (lookupName(t, kNames, value)) return true;
  return parseInt64(std::string(t), value);
}

bool parseAlignConst(std::string_view text, int32_t& value) {
  static constexpr std::pair<const char*, int32_t> kNames[] = {
      {"$KIV_ALIGN_START", 0}, {"$KIV_ALIGN_CENTER", 1}, {"$KIV_ALIGN_END", 2}, {"$KIV_ALIGN_STRETCH", 3}};
  const std::string_view t = trimView(text);
  if (lookupName(t, kNames, value)) return true;
  return parseInt32(std::string(t), value);
}

bool parseFitConst(std::string_view text, int64_t& value) {
  static constexpr std::pair<const char*, int64_t> kNames[] = {
      {"$kiv_fit_contain", 0}, {"$kiv_fit_cover", 1}, {"$kiv_fit_stretch", 2}};
  const std::string t = toLowerAscii(std::string(trimView(text)));
  if (lookupName(std::string_view(t), kNames, value)) return true;
  int64_t v = 0;
  // Unlike the variants, numbers are held to the named range, and `value` keeps its old content
  // when the text is refused.
  if (!parseInt64(t, v) || v < 0 || v > 2) return false;
  value = v;
  return true;
}

bool parseNetConst(std::string_view text, int64_t& value) {
  static constexpr std::pair<const char*, int64_t> kNames[] = {{"$kiv_net_default", 0},
                                                               {"$kiv_net_allow_invalid_cert", 1},
                                                               {"$kiv_net_allow_insecure_redirect", 2}};
  const std::string t = toLowerAscii(std::string(trimView(text)));
  // Both options together, as in a BitOR of the two, equal no single table entry, so they are
  // looked for first. The result 3 is the two values 1 and 2 combined, which is also why numbers
  // up to 3 are accepted below.
  if (t.find("$kiv_net_allow_invalid_cert") != std::string::npos &&
      t.find("$kiv_net_allow_insecure_redirect") != std::string::npos) {
    value = 3;
    return true;
  }
  if (lookupName(std::string_view(t), kNames, value)) return true;
  int64_t v = 0;
  if (!parseInt64(t, v) || v < 0 || v > 3) return false;
  value = v;
  return true;
}

// Collects flag names wherever they stand, ignoring punctuation between them: BitOR($KIV_WIN_MICA,
// $KIV_WIN_CENTER) gives 0x4 | 0x80 = 0x84. After a false result `flags` may hold some of the
// bits, so the result has to be tested first.
bool parseWindowFlags(std::string_view text, uint32_t& flags) {
  flags = 0;
  bool sawFlag = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '$') {
      ++i;
      continue;
    }
    if (!isLetter(text[i]) && text[i] != '_') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (isLetter(text[end]) || isDigit(text[end]) || text[end] == '_')) ++end;
    const std::string_view token = text.substr(i, end - i);
    i = end;
    if (token == "BitOR") continue;
    // The default adds no bit but counts as a name, so the result is 0 and the text is not tried
    // as a number.
    if (token == "KIV_WIN_DEFAULT") {
      sawFlag = true;
      continue;
    }
    uint32_t bit = 0;
    if (lookupName(token, kWindowFlags, bit)) {
      flags |= bit;
      sawFlag = true;
    } else if (token.substr(0, 8) == "KIV_WIN_") {
      // An unknown flag refuses the whole expression, since dropping it would silently change the
      // window. Other words are passed over, among them the "x84" of a number written as 0x84.
      return false;
    }
  }
  if (sawFlag) return true;
  const std::string t(trimView(text));
  if (t.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix decide: 132, 0x84 and 0204 all give 132.
  const long long v = std::strtoll(t.c_str(), &end, 0);
  if (end == t.c_str() || end != t.c_str() + t.size() || errno == ERANGE) return false;
  // Only the low 32 bits are kept, so -1 sets them all.
  flags = static_cast<uint32_t>(static_cast<unsigned long long>(v));
  return true;
}

// The property is set after its text has been read, so a refused argument leaves the node's
// earlier value in place. Text kinds cannot fail.
bool setPropFromArg(DesignNode& node, const std::string& key, int32_t kind, const std::string& argument) {
  switch (kind) {
    case kArgText:
    case kArgMultilineText:
      node.props.set(key, PropValue(parseAu3StringExpr(argument)));
      return true;
    case kArgInt: {
      int64_t v = 0;
      if (!parseInt64(argument, v)) return false;
      node.props.set(key, PropValue(v));
      return true;
    }
    case kArgReal: {
      double v = 0.0;
      if (!parseDouble(argument, v)) return false;
      node.props.set(key, PropValue(v));
      return true;
    }
    case kArgColor: {
      uint32_t v = 0;
      if (!parseUInt32(argument, v)) return false;
      node.props.set(key, PropValue(v));
      return true;
    }
    case kArgVariant: {
      int64_t v = 0;
      if (!parseVariantConst(argument, v)) return false;
      node.props.set(key, PropValue(v));
      return true;
    }
    case kArgBool:
    case kArgVerticalBool: {
      bool v = false;
      if (!parseBoolLiteral(argument, v)) return false;
      node.props.set(key, PropValue(v));
      return true;
    }
    case kArgChartType:
    case kArgDrawerSide: {
      int64_t v = 0;
      if (!parseNamedInt64(argument, kind == kArgChartType ? kChartTypes : kDrawerSides, v)) return false;
      node.props.set(key, PropValue(v));
      return true;
    }
    case 10:
      // A position whose value the creation call carries for the library only.
      return true;
    default:
      return false;
  }
}

// Maps the name of each creation function to its widget type. The table is built on the first call
// by letting every catalog entry write its creation call for an empty node and taking the part
// before the first parenthesis.
const std::map<std::string, std::string, std::less<>>& funcToKey() {
  static const std::map<std::string, std::string, std::less<>> table = [] {
    std::map<std::string, std::string, std::less<>> out;
    // The probe nodes belong to no window, so any reference to a node is answered with "0". It
    // does not affect the function's name.
    CodeCtx ctx{[](const DesignNode&) { return std::string("0"); }};
    for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
      if (!def.emitCreate) continue;
      DesignNode probe;
      probe.type = def.type;
      const std::string call = def.emitCreate(probe, ctx);
      const std::size_t open = call.find('(');
      if (open == std::string::npos) continue;
      const std::string name = trim(call.substr(0, open));
      // If two widget types share a creation function, emplace keeps the one that comes first in
      // the catalog.
      if (!name.empty()) out.emplace(name, def.type);
    }
    return out;
  }();
  return table;
}

}  // namespace kiv::designer
