#pragma once
// Numbers typed into the inspector's position and size fields.
#include <cstdint>
#include <string>

namespace kiv::designer {

// Leading blanks, an optional sign, decimal digits up to the first other
// character; no digits give 0 and values beyond 32 bits saturate.
int32_t parseFieldNumber(const std::wstring& text);

}  // namespace kiv::designer
