// Feeds arbitrary bytes to the AutoIt script importer, in strict and in lenient
// mode. Besides crashes, hangs, leaks and undefined behaviour it checks that a
// failed import names its reason, and that whatever imports generates a script
// that imports back strictly, without a message, and generates the same script,
// unless it holds a value the library does not take (it imports flagged, with
// nothing lost), when the generator refuses it until the value is fixed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/validation/document_validation.h"

using namespace kiv::designer;

namespace {

void require(bool condition, const char* what, const std::string& message) {
  if (!condition) {
    std::fprintf(stderr, "broken promise: %s (%s)\n", what, message.substr(0, 2000).c_str());
    std::abort();
  }
}

// False when the import refused the script.
bool check(const std::string& text, ImportMode mode) {
  Document doc;
  std::string messages;
  if (!importCode(text, doc, mode, &messages)) {
    require(!messages.empty(), "a refused script names its reason", messages);
    return false;
  }
  const std::string script = CodeGenerator::generate(doc, "KIV.au3", {});
  if (!findLibraryLimitFlags(doc).empty()) {
    require(script.rfind("#include", 0) != 0, "a design holding a flagged value makes no script", script);
    return true;
  }
  require(script.rfind("#include", 0) == 0, "an imported design generates a script", script);
  Document again;
  messages.clear();
  require(importCode(script, again, ImportMode::Strict, &messages), "a generated script imports", messages);
  require(messages.empty(), "a generated script imports without a message", messages);
  require(CodeGenerator::generate(again, "KIV.au3", {}) == script, "the script is a fixed point", script);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // What imports strictly imports the same leniently.
  if (!check(text, ImportMode::Strict)) check(text, ImportMode::Lenient);
  return 0;
}
