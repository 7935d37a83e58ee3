#pragma once
// The script generator: one complete AutoIt script that builds every window of
// a design document with the library's exported functions, binds the designed
// events to handler functions, provides empty handlers and runs the loop.

#include <functional>
#include <set>
#include <string>

#include "designer/document/document.h"

namespace kiv::designer {

class CodeGenerator {
 public:
  // The script text (UTF-8, one line feed per line), or a one-line comment
  // for a document without an active tree, one that fails validation or one
  // with a handler that findHandlerClash reports.
  // `include` is the include file's name; a handler named like one of
  // `userFuncs` (compared without ASCII case) gets no stub and no generated
  // function takes such a name. Every call is independent.
  static std::string generate(const Document& doc, const std::string& include,
                              const std::set<std::string>& userFuncs);
  // The same with the caller's design check in place of the validation of
  // saving: one that knows the design has passed already need not run it
  // again. It must reject every design that validation rejects.
  using DesignCheck = std::function<bool(const Document& doc, std::string* message)>;
  static std::string generate(const Document& doc, const std::string& include,
                              const std::set<std::string>& userFuncs, const DesignCheck& check);
};

}  // namespace kiv::designer
