#pragma once
// The script importer: reads a generated AutoIt script (possibly edited by
// hand) back into a design document. It is no interpreter: it reads the
// window-building lines of the KIV-GUI region, the click-action comments and
// the child windows' Build functions, and passes over everything else.

#include <cstddef>
#include <cstdint>
#include <string>

#include "designer/catalog/script_text.h"
#include "designer/codegen/handler_names.h"
#include "designer/document/document.h"
#include "designer/document/document_json.h"

namespace kiv::designer {

// Strict: every reported problem fails the import. Any other value is
// lenient: problems add message lines and the import goes on.
enum class ImportMode : int32_t {
  Strict = 0,
  Lenient = 1,
};

// Largest script the importer reads. A script carries each text of its
// design at most twice (a click action's message texts stand in its metadata
// comment and in its handler), and the costliest escape turns the 2 bytes of a
// line feed in a design file into the 13 of " & @CRLF & ": so a design of
// the largest size gives at most 13 times its bytes. 16 times leaves room for
// broken long lines and a file saved with CRLF line ends.
inline constexpr std::size_t kMaxScriptBytes = 16 * kMaxDocumentBytes;

// A tree outline's explicit lines (kMaxTreeOutlineExpansion) stay within the
// 13 x of the texts above.
static_assert(kMaxTreeOutlineExpansion < kMaxScriptBytes / kMaxDocumentBytes,
              "an outline's explicit lines must fit the script limit with margin");

// Imports the script. On success the target is replaced as a whole (its file
// path emptied) and true is returned; on failure it is untouched. Messages are
// appended to *messages as lines joined by "\n" (none at the end); a null
// pointer drops them. A text over kMaxScriptBytes is refused. Values beyond
// the library's limits are kept, for the designer to flag. A script whose
// handler findHandlerClash reports is refused in either mode, with its
// description as the message and, when `clash` is given, the clash there.
bool importCode(const std::string& text, Document& target, ImportMode mode, std::string* messages,
                HandlerClash* clash = nullptr);

// The import itself into a fresh document, without validating the result.
bool importCodeImpl(const std::string& text, Document& doc, ImportMode mode, std::string* messages);

}  // namespace kiv::designer
