#pragma once
// A small reader of the AutoIt forms the catalog writes: string expressions
// (double-quoted literals joined by & with @CRLF, @TAB and ChrW(0)) and call
// expressions fn(arg, arg, ...). It accepts nothing else, so any text that
// would end a literal early or add a statement fails to read.

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace catalog_test {

// Decodes a string expression; @CRLF reads back as LF (the writer drops CR).
inline std::optional<std::string> decodeStringExpr(const std::string& s) {
  std::string out;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && s[i] == ' ') ++i;
  };
  bool expectTerm = true;
  while (true) {
    skipBlanks();
    if (i == s.size()) return expectTerm ? std::nullopt : std::optional<std::string>(out);
    if (!expectTerm) {
      if (s[i] != '&') return std::nullopt;
      ++i;
      expectTerm = true;
      continue;
    }
    if (s[i] == '"') {
      ++i;
      while (true) {
        if (i == s.size()) return std::nullopt;
        char c = s[i];
        if (c == '\r' || c == '\n') return std::nullopt;  // a literal never spans lines
        if (c == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            out += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += c;
        ++i;
      }
    } else if (s.compare(i, 5, "@CRLF") == 0) {
      out += '\n';
      i += 5;
    } else if (s.compare(i, 4, "@TAB") == 0) {
      out += '\t';
      i += 4;
    } else if (s.compare(i, 7, "ChrW(0)") == 0) {
      out += '\0';
      i += 7;
    } else {
      return std::nullopt;
    }
    expectTerm = false;
  }
}

struct ParsedCall {
  std::string name;
  std::vector<std::string> args;  // raw argument texts, outer blanks removed
};

// Reads "name(arg, ...)" that spans the whole text; commas inside literals and
// nested parentheses do not split arguments.
inline std::optional<ParsedCall> parseCall(const std::string& s) {
  ParsedCall call;
  size_t open = s.find('(');
  if (open == std::string::npos || open == 0) return std::nullopt;
  call.name = s.substr(0, open);
  for (char c : call.name)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
  int depth = 0;
  bool inString = false;
  std::string current;
  size_t i = open + 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') return std::nullopt;
    if (inString) {
      current += c;
      if (c == '"') {
        if (i + 1 < s.size() && s[i + 1] == '"') {
          current += '"';
          ++i;
        } else {
          inString = false;
        }
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      current += c;
    } else if (c == '(') {
      ++depth;
      current += c;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
      current += c;
    } else if (c == ',' && depth == 0) {
      call.args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (i != s.size() - 1 || inString) return std::nullopt;  // must close exactly at the end
  call.args.push_back(current);
  for (std::string& a : call.args) {
    size_t b = a.find_first_not_of(' ');
    size_t e = a.find_last_not_of(' ');
    a = b == std::string::npos ? std::string() : a.substr(b, e - b + 1);
  }
  if (call.args.size() == 1 && call.args[0].empty()) call.args.clear();
  return call;
}

}  // namespace catalog_test
