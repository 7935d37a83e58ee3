/*
 * Decides whether names, dates, media addresses and typed property values are acceptable, writing
 * to nothing but its out parameters. A property value enters through checkPropValue, which asks
 * propValueProblem for the first problem and puts it into words. Texts pass the byte size, UTF-8,
 * length and list checks in that order, because the later counts rely on valid UTF-8. forEachItem
 * alone cuts list texts, so itemProblem and measureValueAtLimit agree on what an item is and how
 * it is numbered. The media check rests on the path helpers, which decode %XX escapes for file
 * addresses only.
 */
#include "designer/document/validation/value_checks.h"

#include <array>
#include <cmath>
#include <string>

#include "designer/catalog/list_formats.h"
#include "designer/document/text_scan.h"

namespace kiv::designer {
namespace {

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Works on ASCII alone: the result does not depend on the locale, and the bytes of a multi-byte
// UTF-8 character pass unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // Keeps the loop below from reading past the end of a text shorter than the prefix.
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
  return true;
}

// Answers -1 for a character that is no hex digit; callers test for that before they combine two
// digits into a byte.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the byte or %XX escape at pos that encodes `wanted` (0 when it does not).
std::size_t encodedCharAt(std::string_view text, std::size_t pos, bool allowEscape,
                          bool (*wanted)(char)) {
  if (pos >= text.size()) return 0;
  if (wanted(text[pos])) return 1;
  // Both digits must lie inside the text, hence pos + 2 < size. In "%5C" they give 5 * 16 + 12 =
  // 92, a backslash, so a search for separators answers 3. An escape with a bad digit falls
  // through to 0.
  if (allowEscape && text[pos] == '%' && pos + 2 < text.size()) {
    const int hi = hexValue(text[pos + 1]);
    const int lo = hexValue(text[pos + 2]);
    if (hi >= 0 && lo >= 0 && wanted(static_cast<char>(hi * 16 + lo))) return 3;
  }
  return 0;
}

bool isQuestionMark(char c) { return c == '?'; }

// True when the text at pos begins with "??" and a separator: the prefix of a
// native object path (\??\C:\..., \??\UNC\host\share\...), which reaches
// devices and network shares past the checks for drive letters and "\\".
bool startsWithObjectPrefix(std::string_view text, std::size_t pos, bool allowEscape) {
  // Either question mark may be plain or escaped on its own, so pos advances by what was matched:
  // with escapes allowed, "%3F?/" moves it by 3, then by 1, and leaves it at the slash.
  for (int i = 0; i < 2; ++i) {
    const std::size_t n = encodedCharAt(text, pos, allowEscape, isQuestionMark);
    if (n == 0) return false;
    pos += n;
  }
  return encodedCharAt(text, pos, allowEscape, isSeparator) != 0;
}

// True when a path component names a device rather than a file: the system
// maps CON, PRN, AUX, NUL, COM0-COM9 and LPT0-LPT9 (also with superscript
// digits), CONIN$ and CONOUT$ to devices in every folder, whatever extension
// follows and with trailing blanks or dots ignored ("nul.mp4", "CON .txt").
bool isReservedDeviceName(std::string_view component) {
  // Cuts at the first dot, not the last, so "nul.tar.gz" is judged as "nul". Without a dot, find
  // answers npos and substr keeps the whole component.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
  std::string lower(base);
  for (char& c : lower) c = lowerAscii(c);
  for (std::string_view name : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (lower == name) return true;
  // Past this line the name has at least four characters, so the rest after "com" or "lpt" is not
  // empty. "com" alone is an ordinary name, and so is "compute", whose rest "pute" is no single
  // digit.
  if (lower.size() < 4 || (lower.compare(0, 3, "com") != 0 && lower.compare(0, 3, "lpt") != 0)) return false;
  const std::string_view digit = std::string_view(lower).substr(3);
  // A digit, or the UTF-8 form of superscript one, two or three.
  return (digit.size() == 1 && isAsciiDigit(static_cast<unsigned char>(digit[0]))) || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// True when any component of a local path (split at both separators) names a
// device. With `escaped`, %XX escapes are decoded first, as a file address is.
bool namesReservedDevice(std::string_view path, bool escaped) {
  std::string decoded;
  // Decodes in a single pass: "%2541" becomes "%41" and is not decoded again. An incomplete or
  // non-hex escape is kept as written.
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (escaped && path[i] == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 && hexValue(path[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2])));
      i += 2;
    } else {
      decoded.push_back(path[i]);
    }
  }
  // Splitting comes after decoding, so that an escaped separator such as %2F parts components too.
  std::size_t start = 0;
  // With <= the last component is looked at even when it is empty; start then lies past the end
  // and the loop stops. "C:\clips\aux.mp4" gives an empty name (its drive removed), "clips" and
  // "aux.mp4", and the last one is a device.
  while (start <= decoded.size()) {
    std::size_t end = decoded.find_first_of("/\\", start);
    if (end == std::string::npos) end = decoded.size();
    std::string_view component = std::string_view(decoded).substr(start, end - start);
    // A drive letter ("C:", "C:nul") is not part of the name.
    if (start == 0 && component.size() >= 2 && component[1] == ':') component.remove_prefix(2);
    if (isReservedDeviceName(component)) return true;
    start = end + 1;
  }
  return false;
}

// The month must be 1 to 12, as it indexes the table; parseDateYmd clamps it before calling.
// February has 28 days in 1900, which 100 divides but 400 does not, and 29 in 2000.
int daysInMonth(int32_t year, int32_t month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[static_cast<std::size_t>(month - 1)];
}

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// UTF-16 code units of valid UTF-8: one per character, two from a 4-byte one.
int64_t utf16Units(std::string_view text) {
  int64_t units = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Continuation bytes (10xxxxxx) add nothing, and a lead byte from 0xF0 up starts a character
    // that needs a surrogate pair. The two bytes of "é" thus count one unit.
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The items of a list held in the text as the exports cut it, each handed to
// `visit` (false stops); answers the number of items visited.
template <class Visit>
int64_t forEachItem(std::string_view text, TextItems items, Visit&& visit) {
  int64_t count = 0;
  // Pieces between the separators, every piece kept (the last one too).
  const auto pieces = [&](std::string_view list, std::string_view separators) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = list.find_first_of(separators, start);
      // Counted before the visit, so a walk stopped by `visit` answers the number, from 1, of the
      // item it stopped at. measureValueAtLimit depends on this.
      ++count;
      if (!visit(list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) return;
      if (end == std::string_view::npos) return;
      start = end + 1;
    }
  };
  switch (items) {
    case TextItems::None: break;
    case TextItems::BarList:
      // An empty text holds no items, whereas `pieces` would find one empty item in it. Empty
      // items inside a text do count: "a||b" holds three.
      if (!text.empty()) pieces(text, "|");
      break;
    // "OK|Cancel|" gives two items, while "OK||" gives "OK" and an empty one, since just one bar
    // is dropped. A lone "|" is not shortened and gives two empty items.
    case TextItems::Buttons:
      // A "|" at the very end ends the list rather than starting an item.
      if (!text.empty()) pieces(text.back() == '|' && text.size() > 1 ? text.substr(0, text.size() - 1) : text, "|");
      break;
    case TextItems::ColumnTitles:
      if (!text.empty()) pieces(text, "|\t");
      break;
    case TextItems::Outline:
      forEachTreeLine(text, [&](int32_t, std::string_view line) {
        ++count;
        return visit(line);
      });
      break;
    // Here the count is of rows while `visit` receives cells, so a stop inside a row answers the
    // number of that row.
    case TextItems::TableRows: {
      // Rows at LF less one CR before it, empty ones skipped; a row's cells at
      // TAB, less one more CR at the row's end.
      std::size_t start = 0;
      while (start <= text.size()) {
        const std::size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
          ++count;
          // The line is known not to be empty, so back() is valid. It may become empty here; the
          // row still counts and shows one empty cell.
          if (line.back() == '\r') line.remove_suffix(1);
          std::size_t cell = 0;
          for (;;) {
            const std::size_t tab = line.find('\t', cell);
            if (!visit(line.substr(cell, tab == std::string_view::npos ? std::string_view::npos : tab - cell)))
              return count;
            if (tab == std::string_view::npos) break;
            cell = tab + 1;
          }
        }
        if (lf == std::string_view::npos) break;
        start = lf + 1;
      }
      break;
    }
  }
  return count;
}

// The first item at fault decides the problem and ends the walk. A limit of 0 in the PropSpec
// means that there is none.
PropValueProblem itemProblem(const PropSpec& propSpec, std::string_view text) {
  PropValueProblem problem = PropValueProblem::None;
  const int64_t count = forEachItem(text, propSpec.textItems, [&](std::string_view item) {
    if (propSpec.maxItemUnits != 0 && utf16Units(item) > propSpec.maxItemUnits)
      problem = PropValueProblem::ItemTooLong;
    else if (propSpec.textItems == TextItems::Buttons && item.empty())
      problem = PropValueProblem::EmptyItem;
    return problem == PropValueProblem::None;
  });
  // With no item at fault the walk has run to the end, so count is the full number of items. An
  // item that is too long is therefore reported ahead of too many items.
  if (problem == PropValueProblem::None && propSpec.maxItems != 0 && count > propSpec.maxItems)
    problem = PropValueProblem::TooManyItems;
  return problem;
}

}  // namespace

// Bytes above 0x7F match none of the ASCII classes, so a name with accented letters is refused.
bool isValidIdentifier(std::string_view text, bool allowEmpty) {
  if (text.empty()) return allowEmpty;
  const auto first = static_cast<unsigned char>(text[0]);
  if (!isAsciiLetter(first) && first != '_') return false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
  }
  return true;
}

bool isReservedWord(std::string_view text) {
  // The words must be in lower case, as only the text is lowered. The size must match the list:
  // surplus entries would be empty, and the empty text would then count as a reserved word.
  static constexpr std::array<std::string_view, 45> kWords{
      "and",     "byref",    "case",      "const",     "continuecase", "continueloop", "default",
      "dim",     "do",       "else",      "elseif",    "endfunc",      "endif",        "endselect",
      "endswitch", "endwith", "enum",     "exit",      "exitloop",     "false",        "for",
      "func",    "global",   "if",        "in",        "local",        "next",         "not",
      "null",    "or",       "redim",     "return",    "select",       "static",       "step",
      "switch",  "then",     "to",        "true",      "until",        "volatile",     "wend",
      "while",   "with",     "xor"};
  std::string lower(text);
  for (char& c : lower) c = lowerAscii(c);
  for (std::string_view word : kWords)
    if (lower == word) return true;
  return false;
}

bool isValidHandlerName(std::string_view text, bool allowEmpty) {
  if (!isValidIdentifier(text, allowEmpty)) return false;
  // An empty text gets this far only when allowEmpty let it through above.
  return text.empty() || !isReservedWord(text);
}

const char* valueKindName(int tag) {
  switch (tag) {
    case 0: return "string";
    case 1: return "integer";
    case 2: return "double";
    case 3: return "boolean";
    case 4: return "color";
    default: return "unknown";
  }
}

bool validateUtf8(std::string_view text, std::size_t* units) {
  std::size_t count = 0;
  uint32_t scalar;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = decodeUtf8(text, pos, scalar);
    // The length is tested first because scalar holds nothing before a successful decode. A length
    // of 0 must also end the loop, since pos would no longer advance. `units` is left untouched on
    // failure.
    if (length == 0 || scalar == 0) return false;
    count += scalar > 0xFFFF ? 2 : 1;
    pos += length;
  }
  if (units) *units = count;
  return true;
}

bool isValidSurfaceId(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_' && c != '-') return false;
  }
  return true;
}

// Tries the kinds in turn: web address, file address, then plain local path. In a plain path '%'
// is an ordinary character, so its checks run without decoding. The empty text is accepted.
bool isAllowedMediaSource(std::string_view text) {
  if (text.empty()) return true;
  // Control characters are refused before the kind is known, so this holds for web addresses as
  // well.
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20) return false;
  if (startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://")) return true;
  if (startsWithNoCase(text, "file:")) {
    if (text.size() == 5) return false;
    std::size_t pos = 5;
    int separators = 0;
    // Counts separators in either form, plain or escaped, and leaves pos at the first character
    // after them.
    while (const std::size_t n = encodedCharAt(text, pos, true, isSeparator)) {
      ++separators;
      pos += n;
    }
    if (separators == 2 || separators >= 4) return false;
    // After the separators the address names a local path; a native object
    // prefix there would lead to a share or a device all the same.
    if (separators > 0 && startsWithObjectPrefix(text, pos, true)) return false;
    return !namesReservedDevice(text.substr(pos), true);
  }
  // Two leading separators, in any mix of slash and backslash, begin a network or device path.
  if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) return false;
  if (isSeparator(text[0]) && startsWithObjectPrefix(text, 1, false)) return false;
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && !(colon == 1 && isAsciiLetter(static_cast<unsigned char>(text[0]))))
    return false;
  return !namesReservedDevice(text, false);
}

// Strict about the shape, lenient about the numbers: ten characters with dashes at 4 and 7 and
// digits elsewhere, or the parse fails.
bool parseDateYmd(std::string_view text, int32_t& year, int32_t& month, int32_t& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < 10; ++i)
    if (i != 4 && i != 7 && !isAsciiDigit(static_cast<unsigned char>(text[i]))) return false;
  auto number = [&](std::size_t from, std::size_t count) {
    int32_t v = 0;
    for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  // The order matters, as the last day depends on a year and month already in range: "2023-02-31"
  // becomes day 28 of February, and "0000-13-00" becomes year 1, month 12, day 1.
  const int32_t y = clampInt(number(0, 4), 1, 9999);
  const int32_t m = clampInt(number(5, 2), 1, 12);
  const int32_t d = clampInt(number(8, 2), 1, daysInMonth(y, m));
  year = y;
  month = m;
  day = d;
  return true;
}

// Both parts need two digits, so "9:30" fails on its length; "23:59" is the last time accepted and
// "24:00" is refused.
bool isValidHourMinute(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u})
    if (!isAsciiDigit(static_cast<unsigned char>(text[i]))) return false;
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  return hours < 24 && minutes < 60;
}

int32_t eventArity(std::string_view event) {
  // Event names are matched exactly, case included. The size must equal the number of entries: a
  // spare one would have an empty name and arity 0, and the empty event would get 0 instead of -1.
  static constexpr std::array<std::pair<std::string_view, int32_t>, 16> kArity{{
      {"click", 1},       {"close", 1},           {"media", 1},          {"dataviewdbl", 1},
      {"treeselect", 1},  {"treedbl", 1},         {"change", 2},         {"value", 2},
      {"number", 2},      {"cellclick", 2},       {"dataviewreorder", 2}, {"dataviewcheck", 2},
      {"beforeclose", 2}, {"key", 3},             {"resize", 3},         {"treereorder", 3},
  }};
  for (const auto& [name, arity] : kArity)
    if (name == event) return arity;
  return -1;
}

// A bar at the end counts one more, empty field: "a|b|" has three. This differs from the button
// lists in forEachItem, which drop one final bar.
std::size_t countPipeFields(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t count = 1;
  for (char c : text)
    if (c == '|') ++count;
  return count;
}

int32_t valueTagForKind(PropKind kind) {
  switch (kind) {
    case PropKind::Int:
    // An enum value is the index of its choice, which propValueProblem checks against the number
    // of options.
    case PropKind::Enum: return PropValue::kInt;
    case PropKind::Float: return PropValue::kDouble;
    case PropKind::Bool: return PropValue::kBool;
    case PropKind::Color: return PropValue::kColor;
    case PropKind::String:
    case PropKind::Multiline:
    default: return PropValue::kString;
  }
}

// A property's own maxTextBytes wins. With 0 there, the limit is 8 MiB for multiline text and 1
// MiB for any other kind.
int64_t maxStringBytes(const PropSpec& propSpec) {
  if (propSpec.maxTextBytes != 0) return propSpec.maxTextBytes;
  return propSpec.kind == PropKind::Multiline ? 8388608 : 1048576;
}

// The tag of the value picks the checks, not the kind of the property; the first problem met is
// the one returned.
PropValueProblem propValueProblem(const PropSpec& propSpec, const PropValue& value) {
  double number = 0.0;
  switch (value.tag) {
    case PropValue::kString: {
      std::size_t units = 0;
      // The size comes first, so that an oversized text is refused without being decoded.
      if (static_cast<int64_t>(value.stringValue.size()) > maxStringBytes(propSpec))
        return PropValueProblem::TextTooLarge;
      if (!validateUtf8(value.stringValue, &units)) return PropValueProblem::NotUtf8;
      if (propSpec.maxTextUnits != 0 && static_cast<int64_t>(units) > propSpec.maxTextUnits)
        return PropValueProblem::TextTooLong;
      return itemProblem(propSpec, value.stringValue);
    }
    case PropValue::kDouble:
      // NaN compares false with both bounds and would slip through the range test below, so it has
      // to be caught here.
      if (!std::isfinite(value.doubleValue)) return PropValueProblem::NotFinite;
      number = value.doubleValue;
      break;
    case PropValue::kInt:
      // Within 32 bits the conversion to double is exact, so the comparisons below see the true
      // integer.
      if (value.intValue < INT32_MIN || value.intValue > INT32_MAX) return PropValueProblem::IntegerRange;
      number = static_cast<double>(value.intValue);
      break;
    // Booleans and colors end here, as they have neither a text nor a range to check.
    default:
      return PropValueProblem::None;
  }
  if (number < propSpec.minValue || number > propSpec.maxValue) return PropValueProblem::OutOfRange;
  // Choices are numbered from 0: three options accept 0, 1 and 2. An index that also breaks the
  // schema range is already reported as OutOfRange.
  if (propSpec.kind == PropKind::Enum && (number < 0 || number >= static_cast<double>(propSpec.options.size())))
    return PropValueProblem::InvalidChoice;
  return PropValueProblem::None;
}

// The byte limit and the UTF-8 rule are not listed, as they belong to the design file itself.
bool isLibraryLimit(PropValueProblem problem) {
  switch (problem) {
    case PropValueProblem::TextTooLong:
    case PropValueProblem::ItemTooLong:
    case PropValueProblem::TooManyItems:
    case PropValueProblem::EmptyItem: return true;
    default: return false;
  }
}

// Expects the problem that propValueProblem gave for the same text and PropSpec; problems without
// a measure leave all three numbers 0.
ValueAtLimit measureValueAtLimit(const PropSpec& propSpec, std::string_view text, PropValueProblem problem) {
  ValueAtLimit at;
  switch (problem) {
    case PropValueProblem::TextTooLong:
      at.found = utf16Units(text);
      at.limit = propSpec.maxTextUnits;
      break;
    case PropValueProblem::ItemTooLong:
    case PropValueProblem::EmptyItem: {
      // Stopped at the item at fault, the walk answers its number (a table's
      // row, whose cells it visits).
      const int64_t item = forEachItem(text, propSpec.textItems, [&](std::string_view piece) {
        const int64_t units = utf16Units(piece);
        const bool atFault = problem == PropValueProblem::ItemTooLong
                                 ? propSpec.maxItemUnits != 0 && units > propSpec.maxItemUnits
                                 : piece.empty();
        if (atFault) at.found = units;
        return !atFault;
      });
      // An empty item leaves found at 0, so it needs a test of its own. When no item was too long,
      // the walk's answer is the total count and no item number, so item stays 0.
      if (problem == PropValueProblem::EmptyItem || at.found > 0) at.item = item;
      at.limit = problem == PropValueProblem::ItemTooLong ? propSpec.maxItemUnits : 0;
      break;
    }
    case PropValueProblem::TooManyItems:
      // The visitor accepts each item, so the walk runs to the end and its answer is the total.
      at.found = forEachItem(text, propSpec.textItems, [](std::string_view) { return true; });
      at.limit = propSpec.maxItems;
      break;
    default: break;
  }
  return at;
}

bool checkPropValue(const DesignNode& node, const PropSpec& propSpec, const PropValue& value, std::string* message) {
  // Fixed wordings go to suffix and those with a number to limit. A failure fills exactly one of
  // them, and the message takes limit when suffix is null.
  const char* suffix = nullptr;
  std::string limit;
  switch (propValueProblem(propSpec, value)) {
    case PropValueProblem::None: return true;
    case PropValueProblem::TextTooLarge:
      limit = " is larger than " + std::to_string(maxStringBytes(propSpec)) + " bytes.";
      break;
    case PropValueProblem::NotUtf8: suffix = " is not valid UTF-8."; break;
    case PropValueProblem::TextTooLong:
      limit = " is longer than " + std::to_string(propSpec.maxTextUnits) + " UTF-16 code units.";
      break;
    case PropValueProblem::NotFinite: suffix = " must be finite."; break;
    case PropValueProblem::IntegerRange: suffix = " exceeds the supported integer range."; break;
    case PropValueProblem::OutOfRange: suffix = " is outside its schema range."; break;
    case PropValueProblem::InvalidChoice: suffix = " has an invalid enum value."; break;
    case PropValueProblem::ItemTooLong:
      limit = " holds an item longer than " + std::to_string(propSpec.maxItemUnits) + " UTF-16 code units.";
      break;
    case PropValueProblem::TooManyItems: limit = " holds more than " + std::to_string(propSpec.maxItems) + " items."; break;
    case PropValueProblem::EmptyItem: suffix = " holds an empty item."; break;
  }
  if (message) *message = "Property '" + propSpec.key + "' on widget " + node.type + (suffix ? suffix : limit.c_str());
  return false;
}

}  // namespace kiv::designer
