#pragma once
// Start-up of the language packs.
#include <string>

namespace kiv::designer {

struct LanguageManager {
  // Loads the built-in pack and the pack files beside the program and picks
  // the start language (English on an English user interface). Returns the
  // load report: one line per pack that failed, empty when all loaded.
  static std::string init();
};

}  // namespace kiv::designer
