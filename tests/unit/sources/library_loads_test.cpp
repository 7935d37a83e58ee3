// Every DLL the library and the designer load at run time goes through
// mui::load_system_library, which searches the system folder only. A plain
// LoadLibraryW would search the program's folder first: inside a script host
// that is the script's folder, where a planted DLL would be loaded. This test
// reads the sources and finds every call of the loader functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The loader functions called in a text: "LoadLibraryW", "LoadLibraryExW"...
// once per call, in name order, comments and string literals left out.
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
  // A name that starts where no identifier continues, and a call bracket.
  auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  std::vector<std::string> found;
  for (const std::string stem : {"LoadLibrary", "LoadPackagedLibrary"}) {
    for (std::size_t at = code.find(stem); at != std::string::npos; at = code.find(stem, at + 1)) {
      if (at > 0 && identifier(code[at - 1])) continue;
      std::size_t end = at + stem.size();
      while (end < code.size() && identifier(code[end])) ++end;
      const std::string name = code.substr(at, end - at);
      const std::string suffix = name.substr(stem.size());
      if (stem == "LoadLibrary" && suffix != "" && suffix != "A" && suffix != "W" && suffix != "Ex" &&
          suffix != "ExA" && suffix != "ExW") {
        continue;
      }
      if (stem == "LoadPackagedLibrary" && !suffix.empty()) continue;
      while (end < code.size() && std::isspace(static_cast<unsigned char>(code[end])) != 0) ++end;
      if (end < code.size() && code[end] == '(') found.push_back(name);
    }
  }
  std::sort(found.begin(), found.end());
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
      {R"(LoadLibraryExW(n, nullptr, 0); LoadLibrary(TEXT("x"));)", {"LoadLibrary", "LoadLibraryExW"}},
      {"LoadPackagedLibrary(L\"x.dll\", 0);", {"LoadPackagedLibrary"}},
      {"LoadLibraryExA(\n  name, nullptr, 0)", {"LoadLibraryExA"}},
      {R"(load_system_library(L"d3d11.dll"); GetModuleHandleW(L"user32.dll");)", {}},
      {"// a plain LoadLibraryW(name) searches the program's folder\nint x;", {}},
      {"/* LoadLibraryW(L\"a\") */ int y;", {}},
      {R"x(log("LoadLibraryW(failed)"); MyLoadLibraryW(x);)x", {}},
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
      const std::string content = text.str();
      if (content.find("Load") == std::string::npos) continue;  // most files: nothing to strip
      for (const std::string& call : loaderCalls(content)) {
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
