#pragma once
// The structural safety scan that SVG bytes pass before the platform parses
// them: it bounds the document's size and shape and keeps every markup
// declaration out, so that no entity can be defined or expanded.
#include <cstddef>
#include <cstdint>

namespace mui {

inline constexpr std::size_t kMaxSvgBytes = 4194304;
inline constexpr std::size_t kMaxSvgCharacterData = 1048576;
inline constexpr std::size_t kMaxSvgElements = 8192;
inline constexpr std::size_t kMaxSvgAttributes = 32768;
inline constexpr std::size_t kMaxSvgDepth = 64;

// True for 1 to 4 MiB of UTF-8 (or any ASCII-compatible) markup with at least
// one element, balanced nesting at most 64 deep, at most 8,192 elements,
// 32,768 attribute assignments and 1 MiB of character data, every comment,
// CDATA section, processing instruction and tag terminated, and no "<!"
// declaration.
bool svg_markup_is_safe(const uint8_t* bytes, std::size_t length);

}  // namespace mui
