#include "designer/catalog/script_literals.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "designer/document/document.h"

namespace kiv::designer {

std::string formatNumber(double v) {
  // to_chars without a format picks the shortest round-trip digits and then the
  // shorter of fixed and scientific notation, fixed on a tie, with at least two
  // exponent digits: exactly the form the generated scripts use.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

namespace {
bool isTrimByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && isTrimByte(text[b])) ++b;
  while (e > b && isTrimByte(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::vector<std::pair<int32_t, std::string>> parseIndexedLines(const std::string& text) {
  std::vector<std::pair<int32_t, std::string>> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    pos = lf == std::string::npos ? text.size() : lf + 1;
    if (line.empty()) continue;
    size_t sep = line.find('=');
    if (sep == std::string::npos) sep = line.find('\t');
    if (sep == std::string::npos) continue;
    std::string index = trim(line.substr(0, sep));
    std::string value = trim(line.substr(sep + 1));
    if (index.empty() || value.empty()) continue;
    bool digits = true;
    uint64_t n = 0;
    for (char c : index) {
      if (c < '0' || c > '9') { digits = false; break; }
      // Anything past the 32-bit limit is rejected, so stop counting there and
      // never overflow.
      if (n <= 2147483647u) n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (!digits || n > 2147483647u) continue;
    out.emplace_back(static_cast<int32_t>(n), std::move(value));
  }
  return out;
}

bool parseUInt32(const std::string& text, uint32_t& out) {
  std::string t = trim(text);
  if (t.empty()) return false;
  const char* begin = t.c_str();
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(begin, &end, 0);
  if (end == begin || errno == ERANGE) return false;
  // An embedded NUL or any trailing byte leaves the number short of the end.
  if (end != begin + t.size()) return false;
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

std::string formatHex8(uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x00000000";
  for (int i = 9; i >= 2; --i) {
    s[i] = kDigits[v & 0xF];
    v >>= 4;
  }
  return s;
}

namespace {

// A C0 control other than TAB, LF and CR: it never stands raw in a script, so
// it leaves the literal as a ChrW call.
bool isLiteralControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

void appendControl(std::string& q, char c) {
  q += "\" & ChrW(";
  q += std::to_string(static_cast<unsigned char>(c));
  q += ") & \"";
}

}  // namespace

std::string au3Quote(std::string_view text) {
  // Sized first: a long text with many line breaks would otherwise grow the
  // literal several times over.
  std::size_t size = text.size() + 2;
  for (char c : text) {
    if (c == '"') size += 1;
    else if (c == '\n') size += 12;
    else if (c == '\t') size += 11;
    else if (isLiteralControl(c)) size += 15;
  }
  std::string q;
  q.reserve(size);
  q += '"';
  for (char c : text) {
    switch (c) {
      case '"': q += "\"\""; break;
      case '\n': q += "\" & @CRLF & \""; break;
      case '\r': break;
      case '\t': q += "\" & @TAB & \""; break;
      default:
        if (isLiteralControl(c))
          appendControl(q, c);
        else
          q += c;
        break;
    }
  }
  q += '"';
  return q;
}

std::string variantConst(int64_t i) {
  switch (i) {
    case 1: return "$KIV_VAR_PRIMARY";
    case 2: return "$KIV_VAR_SUCCESS";
    case 3: return "$KIV_VAR_WARNING";
    case 4: return "$KIV_VAR_DANGER";
    case 5: return "$KIV_VAR_GHOST";
    case 6: return "$KIV_VAR_TEXT";
    default: return "$KIV_VAR_DEFAULT";
  }
}

const char* fontFamilyName(int32_t index) {
  static constexpr const char* kNames[kFontFamilyCount] = {"Microsoft YaHei", "SimSun",          "SimHei",  "KaiTi",
                                                           "Arial",           "Times New Roman", "Consolas"};
  return index >= 1 && index <= kFontFamilyCount ? kNames[index - 1] : nullptr;
}

std::string alignConst(int64_t i) {
  switch (i) {
    case 1: return "$KIV_ALIGN_CENTER";
    case 2: return "$KIV_ALIGN_END";
    case 3: return "$KIV_ALIGN_STRETCH";
    default: return "$KIV_ALIGN_START";
  }
}

std::string rectArgs(const DesignNode& node) {
  return std::to_string(node.x) + ", " + std::to_string(node.y) + ", " + std::to_string(node.w) + ", " +
         std::to_string(node.h);
}

}  // namespace kiv::designer
