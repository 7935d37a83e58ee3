#pragma once
// Names in generated scripts: the name bases of windows and controls, unique
// function names, and the one register of variable names for a whole script.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace kiv::designer {

// The ASCII letters, digits and "_" of the text, in order.
std::string identifierLetters(std::string_view text);

// The name base of a surface: the identifier letters of its id, or "Window".
std::string surfaceFuncName(const std::string& id);

// The base of a node's variable: the identifier letters of its name, "id" +
// type when none remain, with "_" in front of a leading digit.
std::string sanitizeIdentifier(const std::string& name, const std::string& type);

// The first of base, base2, base3, … whose ASCII-lower-cased form `isTaken`
// refuses, without a separator before the number. A candidate longer than
// `maxBytes` loses the end of its base so that the number still fits (the
// bases are ASCII identifiers, so any cut is a valid name). `resume`
// remembers, per lower-cased base, the number found last: names only ever
// become taken, so a later search for the same base starts after it, and many
// equal bases cost no rescans.
template <typename IsTaken>
std::string firstFreeNumbered(const std::string& base, IsTaken&& isTaken, std::map<std::string, uint64_t>& resume,
                              std::size_t maxBytes = std::string::npos) {
  std::string lowerBase = base;
  for (char& c : lowerBase)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  uint64_t& last = resume[lowerBase];
  for (uint64_t n = last + 1;; ++n) {
    const std::string suffix = n == 1 ? std::string() : std::to_string(n);
    const std::size_t stem =
        base.size() + suffix.size() <= maxBytes ? base.size() : (maxBytes > suffix.size() ? maxBytes - suffix.size() : 0);
    if (isTaken(lowerBase.substr(0, stem) + suffix)) continue;
    last = n;
    return base.substr(0, stem) + suffix;
  }
}

// A function name built from the base ("GeneratedHandler" when empty) that is
// not in `taken` (lower-cased names); it is entered there.
std::string uniqueHandlerName(const std::string& base, std::set<std::string>& taken);
std::string uniqueHandlerName(const std::string& base, std::set<std::string>& taken,
                              std::map<std::string, uint64_t>& resume);

// The variable names of one generated script, compared without ASCII case.
// Controls of all windows, the window variables, the Build functions'
// parameter and the helper variables that a control's setup declares (a
// colour picker's "<name>_palette" array, a tree's "<name>_n0", "<name>_n1", …
// node variables) all share it, so no two of them ever name the same variable.
class ScriptVariableNames {
 public:
  // Takes the name as it is (the window variables and "$owner").
  void reserve(const std::string& name);
  // The first free name of base, base2, …, such that its helper names are
  // free too; the name and its helpers are taken. A name never grows past
  // `maxBytes`: the number shortens the base instead.
  std::string claim(const std::string& base, uint64_t treeNodes, bool palette,
                    std::size_t maxBytes = std::string::npos);
  bool isFree(const std::string& lower) const;

 private:
  bool treeNodesFree(const std::string& lowerPrefix, uint64_t count) const;

  std::set<std::string> used_;
  // "<lower-cased tree variable>_n" -> number of node variables.
  std::map<std::string, uint64_t> treeNodeCounts_;
  std::map<std::string, uint64_t> resume_;
};

}  // namespace kiv::designer
