#pragma once
// Saving a design document to a .kivd file and loading one back. Paths are
// UTF-8; messages are one English sentence on failure and empty on success.

#include <string>
#include <string_view>

#include "designer/document/document.h"
#include "designer/document/validation/design_fault.h"
#include "designer/document/file_layer.h"

namespace kiv::designer {

// Serializes the document and puts the text in place through a temporary
// file; the document itself (its file path included) is not changed.
bool saveDocumentFile(const Document& document, std::string_view path, std::string* message);
bool saveDocumentFile(FileLayer& files, const Document& document, std::string_view path, std::string* message);

// Reads the whole file (at most 16 MiB) and, when it is a valid design
// document, moves it into target with its file path set to `path`. On
// failure target is unchanged; a document that the validation refuses names
// the rule it breaks in *fault (when given).
bool loadDocumentFile(std::string_view path, Document& target, std::string* message, DesignFault* fault = nullptr);
bool loadDocumentFile(FileLayer& files, std::string_view path, Document& target, std::string* message,
                      DesignFault* fault = nullptr);

}  // namespace kiv::designer
