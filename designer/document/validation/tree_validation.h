#pragma once
// Validation of one design tree against the widget catalog, in two forms: the
// read-only form only checks; the normalising form (for freshly imported
// documents) adds missing properties with their defaults and sets parent links.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "designer/catalog/widget_def.h"
#include "designer/document/design_node.h"
#include "designer/document/validation/design_fault.h"

namespace kiv::designer {

inline constexpr int kReadOnlyValidation = 0;
inline constexpr int kNormalisingValidation = 1;

template <int Form>
using ValidatedNode = std::conditional_t<Form == kNormalisingValidation, DesignNode, const DesignNode>;

// Largest nesting depth (the root has depth 1) and node count of a document.
inline constexpr int32_t kMaxTreeDepth = 128;
inline constexpr int32_t kMaxDocumentNodes = 32768;
// A node's x and y lie within +-kMaxLayoutCoordinate, its w and h within 0 and it.
inline constexpr int32_t kMaxLayoutCoordinate = 1000000;
// Longest node name and event handler name, in bytes.
inline constexpr std::size_t kMaxNodeNameBytes = 128;
inline constexpr std::size_t kMaxHandlerNameBytes = 128;

// The values a layout or style field may hold (both bounds inclusive).
struct LayoutFieldRange {
  int32_t min = 0;
  int32_t max = 0;
};
LayoutFieldRange layoutFieldRange(LayoutField field);

// Why a node of the type cannot carry the name, or None when it can.
enum class NodeNameProblem { None, TooLong, NotIdentifier };
NodeNameProblem nodeNameProblem(const std::string& type, std::string_view name);

// Calls fn(capability flag, field) for each layout or style field that the
// flag must allow before the field may be non-zero.
template <typename Node, typename Fn>
void forEachGatedField(Node& node, Fn&& fn) {
  for (auto& v : node.pad) fn(kCapPadding, v);
  fn(kCapGap, node.gap);
  fn(kCapAlign, node.align);
  fn(kCapAlign, node.justify);
  for (auto& v : node.mar) fn(kCapMargin, v);
  fn(kCapAspect, node.aspectW);
  fn(kCapAspect, node.aspectH);
  fn(kCapDragHandle, node.dragHandle);
  fn(kCapFontSize, node.fontSize);
  fn(kCapFontFamily, node.fontFamily);
  fn(kCapForeground, node.fgColor);
  fn(kCapBackground, node.bgColor);
  fn(kCapDisabled, node.disabled);
  fn(kCapWrap, node.wrapText);
  fn(kCapElevated, node.elevated);
}

// Walks the node and its subtree. The counter and uid set are shared by every
// tree of a document; on failure *message (when given) is replaced and
// *failedNode (when given) points at the node the message is about and
// *fault (when given) says which rule failed.
// With LibraryLimits::Flagged the values the library cannot take pass (see
// libraryLimitFaults).
template <int Form>
bool validateNodes(ValidatedNode<Form>& node, int32_t depth, int32_t& nodeCount, std::set<uint64_t>& uids,
                   std::string* message, const DesignNode** failedNode = nullptr, DesignFault* fault = nullptr,
                   LibraryLimits limits = LibraryLimits::Refused);

// The read-only walk of one tree from its root.
bool validateTree(const DesignNode& root, int32_t& nodeCount, std::set<uint64_t>& uids, std::string* message,
                  LibraryLimits limits = LibraryLimits::Refused);

// The values of the node alone that the library cannot take: each property
// past an export's limit, then each library rule of its type that it breaks
// (a grid's columns and its rows each a fault of their own), with the value
// at fault measured. Empty for a node the library can build as it stands.
std::vector<DesignFault> libraryLimitFaults(const DesignNode& node);

}  // namespace kiv::designer
