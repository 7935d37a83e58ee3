#include "designer/catalog/script_text.h"

namespace kiv::designer {
namespace {

bool isIdentifierByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimView(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

struct CodeScan {
  std::size_t codeEnd;  // where a comment starts, or the line's length
  bool openLiteral;     // the line ends inside a string literal
};

CodeScan scanCode(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      // A doubled quote stands for itself and leaves the literal open; closing
      // and reopening at once has the same effect here.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      return {i, false};
    }
  }
  return {line.size(), quote != 0};
}

// Whether the trimmed physical line's code ends in a continuation " _"; then
// `keep` is the length to join on (the line without the underscore and any
// comment after it).
bool statementContinues(std::string_view line, std::size_t& keep) {
  const CodeScan scan = scanCode(line);
  if (scan.openLiteral) return false;
  std::string_view code = line.substr(0, scan.codeEnd);
  while (!code.empty() && isBlank(code.back())) code.remove_suffix(1);
  if (code.size() < 2 || code.back() != '_' || (code[code.size() - 2] != ' ' && code[code.size() - 2] != '\t'))
    return false;
  keep = code.size() - 1;
  return true;
}

bool endsWithContinuation(std::string_view line) {
  return line.size() >= 2 && line.back() == '_' && (line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t');
}

}  // namespace

std::string commentText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxCommentTextBytes + 3));
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) continue;
    out += c;
    if (out.size() > kMaxCommentTextBytes) break;
  }
  if (out.size() > kMaxCommentTextBytes) {
    std::size_t cut = kMaxCommentTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "…";
  }
  return out;
}

std::string replaceWindowVariable(std::string_view line, std::string_view windowVar) {
  static constexpr std::string_view kMain = "$hWin";
  std::string out;
  out.reserve(line.size() + 16);
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t stop = line.find_first_of("\";$", i);
    if (stop == std::string_view::npos) break;
    out.append(line.substr(i, stop - i));
    i = stop;
    const char c = line[i];
    if (c == ';') break;  // a trailing comment is copied as it is
    if (c == '"') {
      // The literal up to its closing quote (a doubled quote closes and reopens).
      const std::size_t close = line.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
      out.append(line.substr(i, end - i));
      i = end;
    } else if (line.compare(i, kMain.size(), kMain) == 0 &&
               (i + kMain.size() == line.size() || !isIdentifierByte(line[i + kMain.size()]))) {
      out += windowVar;
      i += kMain.size();
    } else {
      out += c;
      ++i;
    }
  }
  out.append(line.substr(i));
  return out;
}

void appendScriptLine(std::string& out, std::string_view line, std::string_view continuationPrefix) {
  if (line.size() < kMaxScriptLineBytes) {
    out.append(line);
    out += '\n';
    return;
  }
  // Room kept at the end of a physical line for closing a literal: `" & _`.
  constexpr std::size_t kCloseLiteral = 5;
  // The physical line being filled, and the position in it just after the last
  // "," or "&" outside literals: where it may be broken outside a literal.
  std::string current;
  current.reserve(kMaxScriptLineBytes + 64);
  std::size_t breakAfter = std::string::npos;
  auto finish = [&] {
    out += current;
    out += '\n';
  };
  auto breakInsideLiteral = [&] {
    current += "\" & _";
    finish();
    current.assign(continuationPrefix);
    current += '"';
    breakAfter = std::string::npos;
  };
  bool inLiteral = false;
  std::size_t i = 0;
  while (i < line.size()) {
    if (inLiteral) {
      const std::size_t quote = std::min(line.find('"', i), line.size());
      while (i < quote) {
        const std::size_t room = kMaxScriptLineBytes - kCloseLiteral - std::min(current.size(), kMaxScriptLineBytes - kCloseLiteral);
        if (quote - i <= room) {
          current.append(line.substr(i, quote - i));
          i = quote;
          break;
        }
        // Cut at a character boundary: never inside a multi-byte character.
        std::size_t cut = i + room;
        while (cut > i && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        current.append(line.substr(i, cut - i));
        i = cut;
        breakInsideLiteral();
      }
      if (i >= line.size()) break;
      if (i + 1 < line.size() && line[i + 1] == '"') {
        // A doubled quote stands for one quote and is never split.
        if (current.size() + 2 + kCloseLiteral > kMaxScriptLineBytes) breakInsideLiteral();
        current += "\"\"";
        i += 2;
      } else {
        current += '"';
        ++i;
        inLiteral = false;
      }
      continue;
    }
    const std::size_t stop = line.find_first_of("\",&", i);
    const std::size_t runEnd = stop == std::string_view::npos ? line.size() : stop + 1;
    if (current.size() + (runEnd - i) + 2 > kMaxScriptLineBytes && breakAfter != std::string::npos) {
      std::string_view rest = std::string_view(current).substr(breakAfter);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      std::string next(continuationPrefix);
      next.append(rest);
      current.resize(breakAfter);
      current += " _";
      finish();
      current = std::move(next);
      breakAfter = std::string::npos;
    }
    current.append(line.substr(i, runEnd - i));
    i = runEnd;
    if (stop == std::string_view::npos) break;
    if (line[stop] == '"')
      inLiteral = true;
    else
      breakAfter = current.size();
  }
  finish();
}

std::size_t codeLength(std::string_view line) { return scanCode(line).codeEnd; }

std::string_view ScriptLineReader::physical() {
  const std::size_t lf = text_.find('\n', pos_);
  const std::size_t end = lf == std::string_view::npos ? text_.size() : lf;
  std::string_view line = text_.substr(pos_, end - pos_);
  pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
  return line;
}

bool ScriptLineReader::next(std::string& line) {
  if (pos_ >= text_.size()) return false;
  const std::string_view first = trimView(physical());
  if (!first.empty() && first.front() == ';') {
    line.assign(first);
    if (first.substr(0, 13) == "; KIV-ACTION(") {
      while (endsWithContinuation(line) && pos_ < text_.size()) {
        const std::size_t resume = pos_;
        std::string_view more = trimView(physical());
        if (more.empty() || more.front() != ';') {
          pos_ = resume;
          break;
        }
        line.pop_back();
        line.append(trimView(more.substr(1)));
      }
    }
    return true;
  }
  std::size_t keep = 0;
  if (!statementContinues(first, keep)) {
    line.assign(first);
    return true;
  }
  line.assign(first.substr(0, keep));
  while (pos_ < text_.size()) {
    const std::string_view more = trimView(physical());
    if (!statementContinues(more, keep)) {
      line.append(more);
      break;
    }
    line.append(more.substr(0, keep));
  }
  while (!line.empty() && isBlank(line.back())) line.pop_back();
  return true;
}

std::string_view treeOutlineHelperText() {
  // The depth of a line counts each TAB and each pair of blanks before its
  // text (a TAB also drops a pending single blank); a line hangs under the
  // latest node still open one level up, else at the top level.
  static constexpr std::string_view kText =
      "; 设计器生成：按大纲文本逐行添加树节点（TAB 或两个空格为一级）\n"
      "Func __KivDesigner_TreeAddOutline($hWindow, $iTree, $sOutline)\n"
      "\tLocal $aLines = StringSplit(StringStripCR($sOutline), @LF)\n"
      "\tLocal $aDepth[$aLines[0] + 1], $aNode[$aLines[0] + 1], $iOpen = 0\n"
      "\tLocal $sLine, $iLen, $iDepth, $bBlank, $j, $c, $iParent\n"
      "\tFor $i = 1 To $aLines[0]\n"
      "\t\t$sLine = $aLines[$i]\n"
      "\t\t$iLen = StringLen($sLine)\n"
      "\t\t$iDepth = 0\n"
      "\t\t$bBlank = False\n"
      "\t\t$j = 1\n"
      "\t\tWhile $j <= $iLen\n"
      "\t\t\t$c = StringMid($sLine, $j, 1)\n"
      "\t\t\tIf $c == @TAB Then\n"
      "\t\t\t\t$iDepth += 1\n"
      "\t\t\t\t$bBlank = False\n"
      "\t\t\tElseIf $c == \" \" Then\n"
      "\t\t\t\tIf $bBlank Then $iDepth += 1\n"
      "\t\t\t\t$bBlank = Not $bBlank\n"
      "\t\t\tElse\n"
      "\t\t\t\tExitLoop\n"
      "\t\t\tEndIf\n"
      "\t\t\t$j += 1\n"
      "\t\tWEnd\n"
      "\t\tIf $j > $iLen Then ContinueLoop\n"
      "\t\tWhile $iOpen > 0 And $aDepth[$iOpen] >= $iDepth\n"
      "\t\t\t$iOpen -= 1\n"
      "\t\tWEnd\n"
      "\t\t$iParent = -1\n"
      "\t\tIf $iDepth > 0 And $iOpen > 0 And $aDepth[$iOpen] = $iDepth - 1 Then $iParent = $aNode[$iOpen]\n"
      "\t\t$iOpen += 1\n"
      "\t\t$aDepth[$iOpen] = $iDepth\n"
      "\t\t$aNode[$iOpen] = _UI_TreeAdd($hWindow, $iTree, $iParent, StringMid($sLine, $j))\n"
      "\tNext\n"
      "EndFunc\n";
  return kText;
}

std::size_t findLineMarker(std::string_view text, std::string_view marker, std::size_t from) {
  std::size_t pos = from;
  while ((pos = text.find(marker, pos)) != std::string_view::npos) {
    std::size_t start = pos;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    if (start == 0 || text[start - 1] == '\n') return pos;
    ++pos;
  }
  return std::string_view::npos;
}

}  // namespace kiv::designer
