#pragma once
// The structure tree: the active design window's nodes as indented rows with
// collapse boxes. A pressed row is reported as a selection; a row dragged
// before, after or into another row is reported as a move. It reads the
// document directly and keeps no copy of the tree.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "designer/document/document.h"
#include "src/core/element/element.h"

namespace kiv::designer {

class OutlineTree : public mui::Element {
 public:
  struct Row {
    const DesignNode* node = nullptr;
    int depth = 0;
  };
  // Drop positions relative to the target row.
  enum DropPosition : int { DropNone = -1, DropBefore = 0, DropAfter = 1, DropInside = 2 };

  std::wstring_view type_name() const override;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override;
  bool focus_on_press(int x, int y) override;
  void on_mouse_down(int x, int y, mui::MouseButton button) override;
  void on_mouse_up(int x, int y, mui::MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  // The active root and its descendants in pre-order (collapsed nodes keep
  // their row, their descendants get none).
  std::vector<Row> rows() const;
  // Sets the requested height to rows x rowHeight and returns it.
  int updateContentHeight();
  // What a flagged control's row says at its end, in the current language.
  static std::wstring flagMark();
  // What the row of a Tabs' child says at its end: the page it is on ("页 2",
  // counted from 0 as the selected page is); empty for any other node.
  static std::wstring pageMark(const DesignNode& node);
  // Marks the rows in view for repainting when what they show (the nodes,
  // their names, the selection, the flags) is no longer what was last drawn:
  // the design changed under the tree, which has no other way to know.
  void repaintIfChanged();
  // The row under y and where a drop there would go; (0, DropNone) without rows.
  std::pair<uint64_t, int> dropAt(int y) const;

  Document* document = nullptr;
  uint64_t selectedUid = 0;
  // The controls holding a value the library cannot take, which the preview
  // leaves out: their rows carry a warning mark and say so.
  std::set<uint64_t> flagged;
  int rowHeight = 24;
  std::function<void(uint64_t uid)> onSelect;
  std::function<void(uint64_t uid, uint64_t targetUid, int position)> onMoveNode;
  std::set<uint64_t> collapsed;
  uint64_t pressedUid = 0;
  bool dragging = false;
  int pressX = 0;
  int pressY = 0;
  uint64_t dropTargetUid = 0;
  int dropPosition = DropNone;

 private:
  int physicalRowHeight() const;
  // A digest of what the rows show, and the one the last paint showed.
  uint64_t shownDigest(const std::vector<Row>& list) const;
  uint64_t paintedDigest = 0;
};

}  // namespace kiv::designer
