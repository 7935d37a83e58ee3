#pragma once
// Whole-document validation: the one gate before saving, previewing and
// generating, and after loading and importing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "designer/document/document.h"
#include "designer/document/validation/design_fault.h"
#include "designer/document/validation/tree_validation.h"

namespace kiv::designer {

// The most surfaces (the main window and its child windows) a document holds.
inline constexpr std::size_t kMaxSurfaces = 128;
// The longest window title, in UTF-16 units.
inline constexpr std::size_t kMaxWindowTitleUnits = 512;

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
// left alone. A failure about one widget or window names it before the rule:
// "Button $btnOk in window dlg: <rule>", "Button in window dlg: <rule>" for a
// widget without a usable name, "Window dlg: <rule>" for a window. *fault
// (when given) is replaced on failure with the rule that failed, for the
// designer to word in the user's language.
// With LibraryLimits::Flagged the values the library cannot take pass; the
// design file's own rules hold as ever.
template <int Form>
bool visit_document(ValidatedDocument<Form>& document, std::string* message,
                    WindowReferences references = WindowReferences::Checked, DesignFault* fault = nullptr,
                    LibraryLimits limits = LibraryLimits::Refused);

// Read-only validation that empties *message (and *fault) first, so that an
// empty message afterwards means success. A design it passes can be built
// whole: the script generator's check.
bool validateDocumentForGenerate(const Document& document, std::string* message, DesignFault* fault = nullptr);
// The same with the values the library cannot take let through: the check
// of a design file and of each edit, which findLibraryLimitFlags completes.
bool validateDocumentKeepingFlags(const Document& document, std::string* message, DesignFault* fault = nullptr);

// Every value of the document the library cannot take, window by window and
// node by node in tree order (libraryLimitFaults of each node).
std::vector<DesignFlag> findLibraryLimitFlags(const Document& document);

// Checks that each handler name (compared without ASCII case) serves events of
// a single callback arity; the map is shared by every tree of a document. On
// failure *failedNode (when given) points at the node whose binding clashed.
bool checkHandlerSignatures(const DesignNode& node, std::map<std::string, int32_t>& arities,
                            std::string* message, const DesignNode** failedNode = nullptr,
                            DesignFault* fault = nullptr);

// Whether the node's click action, when it opens a window, names another,
// non-main window of the document with the id's exact casing; the node is
// (or is about to be) in the window of surfaceIndex.
bool opensWindowLinkHolds(const DesignNode& node, const Document& document, std::size_t surfaceIndex);

}  // namespace kiv::designer
