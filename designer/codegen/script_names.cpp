/*
 * Turns free text into names a script can use and keeps them distinct without regard to ASCII
 * case. Text is reduced to identifier bytes, a fallback stands in when none remain, and
 * firstFreeNumbered then counts up until a test supplied here finds the name free. Function names
 * are tested against a set the caller owns, variable names against the register in
 * ScriptVariableNames. Names passed to reserve must be entered before the claims that should avoid
 * them, because reserve itself checks nothing.
 */
#include "designer/codegen/script_names.h"

#include "designer/document/text_scan.h"

namespace kiv::designer {
namespace {

bool isIdentifierByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string identifierLetters(std::string_view text) {
  std::string out;
  for (char c : text)
    if (isIdentifierByte(c)) out += c;
  return out;
}

std::string surfaceFuncName(const std::string& id) {
  std::string base = identifierLetters(id);
  return base.empty() ? "Window" : base;
}

std::string sanitizeIdentifier(const std::string& name, const std::string& type) {
  std::string base = identifierLetters(name);
  if (base.empty()) return "id" + type;
  // AutoIt code built from "1st" thus uses "_1st"; digits elsewhere in the name stay as they are.
  if (base[0] >= '0' && base[0] <= '9') base.insert(base.begin(), '_');
  return base;
}

std::string uniqueHandlerName(const std::string& base, std::set<std::string>& taken) {
  std::map<std::string, uint64_t> resume;
  return uniqueHandlerName(base, taken, resume);
}

std::string uniqueHandlerName(const std::string& base, std::set<std::string>& taken,
                              std::map<std::string, uint64_t>& resume) {
  const std::string name = firstFreeNumbered(
      base.empty() ? std::string("GeneratedHandler") : base,
      [&](const std::string& lower) { return taken.count(lower) != 0; }, resume);
  taken.insert(toLowerAscii(name));
  return name;
}

void ScriptVariableNames::reserve(const std::string& name) { used_.insert(toLowerAscii(name)); }

bool ScriptVariableNames::isFree(const std::string& lower) const {
  if (used_.count(lower)) return false;
  // A tree's node variable: "<tree>_n" followed by a node number below its count.
  const std::size_t marker = lower.rfind("_n");
  if (marker == std::string::npos) return true;
  const std::string_view number = std::string_view(lower).substr(marker + 2);
  // Numbers with a leading zero or more than 19 digits are never node variables, and 19 digits
  // always fit uint64_t, so stoull cannot overflow.
  if (!isDigits(number) || (number.size() > 1 && number[0] == '0') || number.size() > 19) return true;
  const auto it = treeNodeCounts_.find(lower.substr(0, marker + 2));
  // With a count of 3, "t_n0" to "t_n2" are taken and "t_n3" is free.
  return it == treeNodeCounts_.end() || std::stoull(std::string(number)) >= it->second;
}

bool ScriptVariableNames::treeNodesFree(const std::string& lowerPrefix, uint64_t count) const {
  if (treeNodeCounts_.count(lowerPrefix)) return false;
  // The reverse of isFree: the set is sorted, so names sharing the prefix stand together and the
  // walk ends at the first other one.
  for (auto it = used_.lower_bound(lowerPrefix); it != used_.end() && it->compare(0, lowerPrefix.size(), lowerPrefix) == 0;
       ++it) {
    const std::string_view number = std::string_view(*it).substr(lowerPrefix.size());
    if (isDigits(number) && (number.size() == 1 || number[0] != '0') && number.size() <= 19 &&
        std::stoull(std::string(number)) < count)
      return false;
  }
  return true;
}

std::string ScriptVariableNames::claim(const std::string& base, uint64_t treeNodes, bool palette,
                                       std::size_t maxBytes) {
  const std::string name = firstFreeNumbered(
      base,
      [&](const std::string& lower) {
        if (!isFree(lower)) return true;
        if (palette && !isFree(lower + "_palette")) return true;
        return treeNodes > 0 && !treeNodesFree(lower + "_n", treeNodes);
      },
      resume_, maxBytes);
  const std::string lower = toLowerAscii(name);
  used_.insert(lower);
  if (palette) used_.insert(lower + "_palette");
  // Only the count is stored, so a tree with thousands of nodes costs one entry.
  if (treeNodes > 0) treeNodeCounts_[lower + "_n"] = treeNodes;
  return name;
}

}  // namespace kiv::designer
