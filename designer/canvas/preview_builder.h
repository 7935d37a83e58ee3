#pragma once
// The live preview builder: every design node of a window's tree becomes a
// real library element, created and configured through the same
// implementation functions that the exported interface runs, so that the
// preview shows exactly what the generated script will show. The builder
// never changes the document; it reports the first failure of a build in one
// UTF-8 line and leaves the window as it was before the build.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "designer/canvas/preview_map.h"
#include "designer/document/document.h"

namespace kiv::designer {

// Depth of the window's top-level nodes (the Window node's children) and the
// limits of one build.
inline constexpr int kPreviewTopDepth = 2;
inline constexpr int kPreviewMaxDepth = 128;
inline constexpr int kPreviewMaxNodes = 32768;

// Creates the element of one node with what its type passes at creation or
// right after it. The element's id, or 0 with *operation (when given) naming
// the failing step ("create-control" until a later step names itself).
int previewCreateElement(HWND window, int parentId, const DesignNode& node, bool loadMedia, const char** operation);

// Builds the node and its subtree under the parent element and enters every
// element that stands for a node into the map. On failure the node's element
// is destroyed again and false is returned with the first failure reported.
// A node holding a value the library cannot take (libraryLimitFaults) is
// left out with its subtree: a LeftOutPlaceholder with the node's place and
// size stands for it in the map instead.
bool previewBuildNode(HWND window, int parentId, const DesignNode& node, PreviewUidMap& map, int depth, int& count,
                      std::string* message, bool loadMedia);

// The check a design must pass before it is shown: the caller's when it has
// one (the shell's knows which states of the design have passed already and
// does not run the validation for them again), else the read-only
// validation that lets the library's limits stand (the nodes past them are
// left out). A check given must reject whatever that validation rejects.
using DesignCheckHook = std::function<bool(const Document& document, std::string* message)>;
bool designPassesCheck(const DesignCheckHook& check, const Document& document, std::string* message);

// Builds the active surface's top-level nodes under the parent element. The
// document has passed the read-only validation (every caller checks it
// first, to report what it finds in its own words). On success the new map
// replaces result; on failure nothing of the build remains and result is
// untouched.
bool rebuildPreview(HWND window, int parentId, const Document& document, PreviewUidMap& result, std::string* message,
                    bool loadMedia);

// The same for one given Window node, built into the window's root element
// (media sources loaded).
bool previewBuildWindow(HWND window, const DesignNode* windowNode, PreviewUidMap& result, std::string* message);

// Gives an element the node's fields that place and size it among its
// siblings: growth, aspect ratio, margins, visibility and size limits. False
// at the first failing step, the library's last error telling why.
bool previewApplyPlacement(HWND window, int id, const DesignNode& node);

// Gives a freshly created element the node's layout and style fields and the
// extended properties many types share. False at the first failing step, the
// library's last error telling why.
bool previewApplyExtendedProps(HWND window, int elementId, const DesignNode& node);

// A node as the preview's reports name it, in the current language: its
// type's name, then its script name or, without one, its number.
std::wstring previewNodeWords(const std::string& type, const std::string& name, uint64_t uid);

// Writes the first failure of a build into *message (when it is still empty),
// in the user's language: the node (its type and name), what could not be
// done and, for a failed library call, why with the library's last error.
// Always false, so that callers can return its result.
bool previewReportFailure(std::string* message, const DesignNode& node, const char* operation, int slot);

// Destroys an element that the build gives up on, keeping the library's last
// error: the destroy sets one of its own, and the report names the code of
// the failure that led here.
void previewDropElement(HWND window, int id);

// A path the preview may load: local (a drive path or a relative path), never
// a network share and never an address such as "https:".
bool isLocalPreviewPath(const std::wstring& path);

}  // namespace kiv::designer
