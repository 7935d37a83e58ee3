#pragma once
// The text form of a design document (.kivd): UTF-8 JSON, pretty-printed with
// four-space indentation, at most 16 MiB, schema version 6.

#include <cstddef>
#include <string>
#include <string_view>

#include "designer/document/document.h"
#include "designer/document/validation/design_fault.h"

namespace kiv::designer {

// Largest design document text, in bytes, that is written or read.
inline constexpr std::size_t kMaxDocumentBytes = 16u * 1024u * 1024u;

// Validates the document, then serializes it. Returns the text, or an empty
// text with the reason in *message. The writer refuses anything the reader
// would refuse, so a text it returns always reads back. Both keep the values
// the library cannot take (see findLibraryLimitFlags): a file from a version
// that did not know a limit opens and saves whole.
std::string writeDocumentJson(const Document& document, std::string* message);

// Parses the text strictly, builds a fresh document, validates it and only
// then moves it into target (file path empty). On failure target is
// unchanged and *message holds the reason; a document that the validation
// refuses names the rule it breaks in *fault (when given).
bool readDocumentJson(std::string_view text, Document& target, std::string* message, DesignFault* fault = nullptr);

// The same two conversions without the document validation: only the rules
// of the text form itself (strict JSON, known keys, value kinds, uids, the
// surface list and the size limits). For tools that work on the format alone.
std::string encodeDocumentJson(const Document& document, std::string* message);
bool decodeDocumentJson(std::string_view text, Document& target, std::string* message);

}  // namespace kiv::designer
