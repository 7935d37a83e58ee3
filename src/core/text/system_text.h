#pragma once
// What text handling reads from the system: the user's default locale name and
// the combining-mark classes of Basic Multilingual Plane characters. The
// Windows runtime installs its reader when it is wired; elsewhere, and until then,
// a stand-in answers with no default locale and a built-in mark table.
#include <cstdint>
#include <string>

namespace mui {

// Mark classes of a character, with the values of the system's character-type
// query (CT_CTYPE3).
inline constexpr std::uint16_t kMarkNonspacing = 0x0001;
inline constexpr std::uint16_t kMarkDiacritic = 0x0002;
inline constexpr std::uint16_t kMarkVowel = 0x0004;

class SystemTextSource {
 public:
  virtual ~SystemTextSource() = default;
  // The user's default locale name ("zh-CN", "en-US" ...); empty when it
  // cannot be read.
  virtual std::wstring user_default_locale_name() const = 0;
  // The mark classes (kMark* bits) of one BMP character; 0 for none.
  virtual std::uint16_t mark_classes(char16_t c) const = 0;
};

const SystemTextSource& system_text_source();
// Installs a source (nullptr restores the stand-in); not owned.
void set_system_text_source(const SystemTextSource* source);

// The built-in mark table: general categories Mn and Me as nonspacing, Mc as
// vowel marks.
std::uint16_t builtin_mark_classes(char16_t c);

}  // namespace mui
