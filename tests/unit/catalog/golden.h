#pragma once
// Golden-file comparison for the catalog tests. Set KIV_UPDATE_GOLDEN=1 to
// rewrite a golden file from the current output (then review the diff).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace catalog_test {

inline std::string sourcePath(const std::string& relative) {
#ifdef KIV_SOURCE_DIR
  return std::string(KIV_SOURCE_DIR) + "/" + relative;
#else
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/" + relative;
#endif
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Compares with the file at the path relative to the source tree.
inline void expectGoldenFile(const std::string& relative, const std::string& actual) {
  const std::string& name = relative;
  const std::string path = sourcePath(relative);
  const char* update = std::getenv("KIV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = readFile(path);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
  if (expected == actual) return;
  // Point at the first differing line rather than dumping both texts.
  std::istringstream e(expected), a(actual);
  std::string le, la;
  int line = 1;
  while (true) {
    bool he = static_cast<bool>(std::getline(e, le));
    bool ha = static_cast<bool>(std::getline(a, la));
    if (!he && !ha) break;
    if (!he || !ha || le != la) {
      ADD_FAILURE() << name << " differs at line " << line << "\n  expected: " << (he ? le : "<end>")
                    << "\n  actual:   " << (ha ? la : "<end>");
      return;
    }
    ++line;
  }
  ADD_FAILURE() << name << " differs (line endings)";
}

inline void expectGolden(const std::string& name, const std::string& actual) {
  expectGoldenFile("tests/data/catalog/" + name, actual);
}

}  // namespace catalog_test
