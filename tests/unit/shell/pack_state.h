#pragma once
// The language-pack tests share process-wide state: the loaded packs and the
// current language. PackState starts a case from none and leaves none behind.
#include "designer/language/language_packs.h"

namespace kiv::designer {

struct PackState {
  PackState() {
    languagePacks().clear();
    currentLanguage().clear();
  }
  ~PackState() {
    languagePacks().clear();
    currentLanguage().clear();
  }
  PackState(const PackState&) = delete;
  PackState& operator=(const PackState&) = delete;
};

}  // namespace kiv::designer
