// Every DLL the library and the designer load at run time goes through
// mui::load_system_library, which searches the system folder only. A plain
// LoadLibraryW would search the program's folder first: inside a script host
// that is the script's folder, where a planted DLL would be loaded. This test
// reads the sources and finds every call of the loader functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The loader functions called in a text: "LoadLibraryW", "LoadLibraryExW"...
// once per call, comments and string literals left out.
std::vector<std::string> loaderCalls(const std::string& text) {
  std::string code;
  code.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      code += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      code += ' ';
    } else if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      code += "\"\"";
    } else {
      code += text[i];
    }
  }
  static const std::regex call(R"(\b(LoadLibrary(?:Ex)?[AW]?|LoadPackagedLibrary)\s*\()");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

TEST(LibraryLoads, FindsEveryLoaderCallAndNothingElse) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {R"(HMODULE m = LoadLibraryW(L"shcore.dll");)", {"LoadLibraryW"}},
      {R"(m = ::LoadLibraryA ("x.dll");)", {"LoadLibraryA"}},
      {R"(LoadLibrary(TEXT("x")); LoadLibraryExW(n, nullptr, 0);)", {"LoadLibrary", "LoadLibraryExW"}},
      {"LoadLibraryExA(\n  name, nullptr, 0)", {"LoadLibraryExA"}},
      {R"(load_system_library(L"d3d11.dll"); GetModuleHandleW(L"user32.dll");)", {}},
      {"// a plain LoadLibraryW(name) searches the program's folder\nint x;", {}},
      {"/* LoadLibraryW(L\"a\") */ int y;", {}},
      {R"(log("LoadLibraryW(failed)"); MyLoadLibraryW(x);)", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loaderCalls(c.text), c.calls) << c.text;
  }
}

TEST(LibraryLoads, OnlyTheSystemLoaderAndTheBrowserLoaderCallTheLoaderFunctions) {
  // The browser runtime's loader is not a system DLL: it is searched beside
  // the library and in the application's folder on purpose, with explicit
  // search flags.
  const std::set<std::pair<std::string, std::string>> allowed = {
      {"src/core/platform/system_library.cpp", "LoadLibraryExW"},
      {"src/services/webview/web_runtime.cpp", "LoadLibraryExW"},
  };
  const std::string root = KIV_SOURCE_DIR;
  std::set<std::pair<std::string, std::string>> seen;
  std::size_t files = 0;
  for (const char* folder : {"src", "designer"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/" + folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      ++files;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
      for (const std::string& call : loaderCalls(text.str())) {
        seen.insert({relative, call});
        EXPECT_TRUE(allowed.count({relative, call}) == 1)
            << relative << " calls " << call << ": load system DLLs with mui::load_system_library";
      }
    }
  }
  EXPECT_GT(files, 100u) << "the sources were not found under " << root;
  // The allowed calls are still there: a scan that finds nothing proves nothing.
  EXPECT_EQ(seen, allowed);
}

}  // namespace
