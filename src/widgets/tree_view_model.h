#pragma once
// The tree view's state and every rule of it that needs nothing of the
// platform: the node store with its 64-bit ids, the visible rows and when they
// are rebuilt, adding, removing, moving and expanding nodes, the selection, the
// update bracket, the row geometry, scrolling a row into view, and the mouse
// and key rules (the caller passes in the state of Ctrl and Shift). The
// element that paints and reads the keyboard (mui::TreeView) derives from it.
// UI thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/core/element/element.h"

namespace mui {

// One node of a tree.
struct TreeNode {
  int64_t id = 0;
  std::wstring text;
  int64_t parent = -1;  // -1: a top-level node
  bool expanded = true;
};

// "No node", and as a parent the top level.
inline constexpr int64_t kNoNode = -1;

// Row height and indent per depth level, logical pixels.
inline constexpr int kTreeRowHeight = 28;
inline constexpr int kTreeIndent = 20;

// Where a dragged node would land relative to the row under the pointer.
enum TreeDropPosition : int32_t { kDropNone = -1, kDropBefore = 0, kDropAfter = 1, kDropInto = 2 };

// Virtual-key codes the tree answers (the platform's values).
inline constexpr int kTreeKeyEnter = 0x0D;
inline constexpr int kTreeKeySpace = 0x20;
inline constexpr int kTreeKeyEnd = 0x23;
inline constexpr int kTreeKeyHome = 0x24;
inline constexpr int kTreeKeyLeft = 0x25;
inline constexpr int kTreeKeyUp = 0x26;
inline constexpr int kTreeKeyRight = 0x27;
inline constexpr int kTreeKeyDown = 0x28;
inline constexpr int kTreeKeyA = 0x41;

class TreeViewModel : public Element {
 public:
  TreeViewModel();
  ~TreeViewModel() override;

  // ---- element operations that need no platform ----------------------------
  bool can_focus() const override;
  void prepare_context_menu(int x, int y) override;
  void on_mouse_leave() override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;

  // The release of a press, with the modifier keys as they are now. The point
  // (-1, -1) means the mouse capture was lost. Drops a dragged node or clicks
  // a row, and calls on_reorder or on_select; returns at once when a callback
  // destroyed the tree.
  void release(int x, int y, MouseButton button, bool ctrl, bool shift);
  // A key for the focused tree, with the modifier keys as they are now.
  void key_down(int key, bool ctrl, bool shift);

  // ---- lookups -----------------------------------------------------------------
  const TreeNode* find_node(int64_t id) const;
  TreeNode* find_node(int64_t id);
  // Position in the node list; the node count when the id is not in the tree.
  std::size_t index_of(int64_t id) const;
  // Parent id; -1 for a top-level node and for an id not in the tree.
  int64_t parent_of(int64_t id) const;
  // Nodes whose parent is `id` (-1: the top-level nodes), in node-list order.
  std::vector<int64_t> children_of(int64_t id) const;
  std::size_t child_count(int64_t id) const;
  // True when `id` is `root` or lies below it.
  bool is_in_subtree(int64_t root, int64_t id) const;
  bool has_children(int64_t id);
  std::size_t node_count() const { return node_list.size(); }

  // ---- changes ---------------------------------------------------------------------
  // A new expanded node appended under `parent` (-1: top level); -1 when the
  // parent is not in the tree or the ids are used up. Leaves no trace when it
  // throws.
  int64_t add_node(int64_t parent, std::wstring text);
  // Removes the node with its subtree; a new current node when the old one
  // went with it. No callback.
  bool remove_node(int64_t id);
  // Makes `id` the child at `index` (clamped) of `new_parent` and rewrites the
  // node list in depth-first preorder. Refused for a new parent inside the
  // node's own subtree. No callback.
  bool move_node(int64_t id, int64_t new_parent, int index);
  void clear_nodes();
  bool set_expanded(int64_t id, bool expanded);
  // `id` and its descendants, or every node for -1.
  bool expand_all(int64_t id, bool expanded);
  // Expands the node's ancestors and scrolls its row into view.
  bool scroll_to_node(int64_t id);

  // ---- update bracket ----------------------------------------------------------------
  // Inside a bracket changes only mark the rows stale. begin: false at the
  // largest depth; end: false outside a bracket, at the last level the rows
  // are rebuilt, the height requested and the window laid out again.
  bool begin_update();
  bool end_update();

  // ---- selection ----------------------------------------------------------------------
  // Current node and anchor become `id` (-1 allowed); in multiple selection the
  // selection becomes just it. False for another id not in the tree.
  bool set_selected(int64_t id);
  // Adds or removes one node (must be in the tree).
  bool set_node_selected(int64_t id, bool on);
  void clear_selection();
  // Multiple selection only (the caller checks): every visible row.
  void select_all_visible();
  // False when the mode was already `on`.
  bool set_multi_select(bool on);
  // The visible rows between both nodes; just `to` added when either has no row.
  void select_range(int64_t from, int64_t to);
  bool is_node_selected(int64_t id) const;
  int selected_count() const;
  // The n-th selected node in node-list order; -1 when there is none.
  int64_t selected_at(int n) const;

  // ---- visible rows -----------------------------------------------------------------------
  void rebuild_visible_rows();
  void mark_dirty();
  int visible_count();
  int64_t visible_at(int row);
  // The visible row of a node, -1 when it has none.
  int row_of_node(int64_t id);
  int depth_of_row(int row);

  // ---- geometry (physical pixels) ---------------------------------------------------
  int row_height() const;
  int indent() const;
  // The visible row under a client y, -1 when it is not on one.
  int row_at(int y);
  // Rows [first, end) that meet `shown`, the part of the element that can
  // show (as the render context's clips in force leave it).
  struct RowSpan {
    int first = 0;
    int end = 0;
  };
  RowSpan rows_in_view(const Rect& shown);
  // The expander box of a row (it holds a glyph only for a node with children).
  Rect expander_box(int row);

  // Moves the nearest scrollable ancestor so that the row is shown with a
  // small margin.
  void scroll_row_into_view(int row);
  void scroll_current_into_view();

  // ---- fields ---------------------------------------------------------------------------------
  std::vector<TreeNode> node_list;                  // every node after its parent
  std::unordered_map<int64_t, std::size_t> node_index;  // id -> position in node_list
  int64_t next_id = 1;
  int64_t current_node = kNoNode;
  int64_t hover_node = kNoNode;
  bool multi_select = false;
  std::set<int64_t> selected_nodes;  // multiple-selection mode only
  int64_t anchor_node = kNoNode;
  int64_t context_node = kNoNode;
  bool zebra = false;
  std::function<void(int64_t node)> on_select;
  std::function<void(int64_t node)> on_node_dbl_click;
  bool reorderable = false;
  std::function<void(int64_t node, int64_t new_parent, int index)> on_reorder;
  int64_t drag_source = kNoNode;
  int64_t drop_target = kNoNode;
  int32_t drop_position = kDropNone;
  bool dragging = false;
  int32_t press_y = 0;
  std::vector<int64_t> visible_rows;
  std::vector<int32_t> row_depths;
  // By node position: the node's visible row (-1 none) and whether it has a
  // child. Valid while rows_dirty is clear.
  std::vector<int32_t> row_of;
  std::vector<uint8_t> parent_ids;
  bool rows_dirty = true;
  int32_t update_depth = 0;

 private:
  // Position of a node, or -1.
  int64_t position_of(int64_t id) const;
  void rebuild_index();
  // Requested height from the rows, then layout and repaint of the window.
  void apply_rows_height();
  void reset_drag();
  void repaint();
  // Applies a navigation key to the current node. False when the key is not
  // one, or when it folded or unfolded the current node instead (which ends
  // the key).
  bool navigate(int key);
  // Calls on_select with the current node; false when the call destroyed the tree.
  bool notify_select();
};

}  // namespace mui
