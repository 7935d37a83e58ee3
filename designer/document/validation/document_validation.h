#pragma once
// Whole-document validation: the one gate before saving, previewing and
// generating, and after loading and importing.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "designer/document/document.h"
#include "designer/document/validation/tree_validation.h"

namespace kiv::designer {

template <int Form>
using ValidatedDocument = std::conditional_t<Form == kNormalisingValidation, Document, const Document>;

// Whether click actions that open a window must name another window of the
// same document. Deferred serves a child window read on its own (the script
// importer reads each one apart), whose targets are checked once the whole
// document is together.
enum class WindowReferences { Checked, Deferred };

// visit_document<kReadOnlyValidation> only reads; visit_document<kNormalisingValidation>
// also repairs what the normalising tree walk repairs, copies each Window
// root's title and size into its surface record and moves nextUid past the
// largest uid. On failure *message (when given) is replaced; on success it is
// left alone.
template <int Form>
bool visit_document(ValidatedDocument<Form>& document, std::string* message,
                    WindowReferences references = WindowReferences::Checked);

// Read-only validation that empties *message first, so that an empty message
// afterwards means success.
bool validateDocumentForGenerate(const Document& document, std::string* message);

// Checks that each handler name (compared without ASCII case) serves events of
// a single callback arity; the map is shared by every tree of a document.
bool checkHandlerSignatures(const DesignNode& node, std::map<std::string, int32_t>& arities,
                            std::string* message);

}  // namespace kiv::designer
