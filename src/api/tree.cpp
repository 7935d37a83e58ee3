// Tree view exports: creation, nodes, expansion, queries by position, text
// search, moving, selection, options, scrolling and the three callbacks. Node
// ids cross as signed 64-bit integers; -1 is "no node" and, as a parent, the
// top level. Every node-id result is -1 on failure too: the last error tells
// the two apart.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/base/frame_rules.h"
#include "src/core/base/text_limits.h"
#include "src/widgets/tree_view.h"

namespace {

using mui::LastErrorCode;
using mui::TreeView;

// Turns calls with a window, an element id and node ids into operations on one tree. A typical
// call finds the tree, checks its nodes with require_node or require_parent, acts on the model and
// ends in a succeed helper that resets the last error. The nodes lie in one flat list, and each
// names its parent; positions, child order and text search follow the order of that list.
// Callbacks are kept on the tree, wrapped together with the window and id they were registered
// with.
constexpr int kDefaultHeight = 28;            // logical pixels, for a requested height below 1
constexpr std::size_t kMaxNodes = mui::kMaxTreeNodes;
constexpr std::size_t kNodeTextLimit = mui::kTreeNodeTextLimit;

using NodeFunction = void(__stdcall*)(HWND, int, int64_t);
using ReorderFunction = void(__stdcall*)(HWND, int, int64_t, int64_t, int);

TreeView* find_tree(HWND window, int id) { return mui::find_element_as<TreeView>(window, id); }

// Sets the code and answers false when `node` is not in the tree.
bool require_node(const TreeView& tree, int64_t node) {
  if (tree.find_node(node) != nullptr) return true;
  mui::set_last_error(LastErrorCode::OutOfRange);
  return false;
}

// -1 or a node of the tree.
bool require_parent(const TreeView& tree, int64_t node) { return node == mui::kNoNode || require_node(tree, node); }

// Resetting the code lets a caller tell a 0 that is a real answer from a 0 that means failure.
int succeed(int result = 1) {
  mui::set_last_error(LastErrorCode::Success);
  return result;
}

// Sets Success for -1 as well, for questions where "no node" is a proper answer, such as the
// parent of a top-level node.
int64_t succeed_node(int64_t node) {
  mui::set_last_error(LastErrorCode::Success);
  return node;
}

// The strict counterpart of succeed_node: here "no node" means that the requested place does not
// exist.
int64_t node_or_out_of_range(int64_t node) {
  if (node == mui::kNoNode) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return mui::kNoNode;
  }
  return succeed_node(node);
}

// A count above INT_MAX is held at INT_MAX, since a plain cast could turn it negative.
int count_result(std::size_t count) { return succeed(static_cast<int>(std::min<std::size_t>(count, INT_MAX))); }

// A flag setter: stores the value and repaints the window.
int set_flag(HWND window, int id, bool mui::TreeViewModel::*flag, int on) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  // The member pointer picks the field, so one function serves several options. Any non-zero value
  // counts as on.
  tree->*flag = on != 0;
  tree->invalidate();
  return succeed();
}

int get_flag(HWND window, int id, bool mui::TreeViewModel::*flag) {
  TreeView* tree = find_tree(window, id);
  // The flag is read only when the tree exists; 0 therefore means either off or no tree.
  return tree != nullptr && tree->*flag ? 1 : 0;
}

// Stores a script callback on the tree; it is called with the window and the
// element id of this call, then the event's values.
template <class Slot, class Pointer, class Make>
int bind_callback(HWND window, int id, Pointer pointer, Slot mui::TreeViewModel::*slot, Make make, bool repaint) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  // NULL stores an empty slot and so removes an earlier callback. `make` runs only for a real
  // pointer, so no wrapper is ever built around NULL.
  tree->*slot = pointer != nullptr ? Slot(make()) : Slot();
  if (repaint) tree->invalidate();
  return succeed();
}

}  // namespace

// ---- creation and the update bracket -------------------------------------------------

KIV_EXPORT(int, 0, _UI_Tree, (HWND window, int parent_id, int x, int y, int w, int h),
           (window, parent_id, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  mui::Element* parent = mui::resolve_parent(*target, parent_id);
  if (parent == nullptr) return 0;
  // Only the height has a default: 0 and -5 both become 28, while 1 stays 1.
  return mui::add_element(target, parent->add_child<TreeView>(), x, y, w, h < 1 ? kDefaultHeight : h);
}

KIV_EXPORT(int, 0, _UI_TreeBeginUpdate, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  if (!tree->begin_update()) {
    mui::set_last_error(LastErrorCode::OutOfMemory);
    return 0;
  }
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeEndUpdate, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  if (!tree->end_update()) {
    mui::set_last_error(LastErrorCode::InvalidState);
    return 0;
  }
  return succeed();
}

// ---- nodes -----------------------------------------------------------------------------

KIV_EXPORT(int64_t, -1, _UI_TreeAdd, (HWND window, int id, int64_t parent, const wchar_t* text),
           (window, id, parent, text)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return -1;
  std::wstring copy;
  // The text is copied and measured before the tree is touched, so a refused text adds no node.
  if (!mui::read_text_arg(text, kNodeTextLimit, copy)) return -1;
  if (!require_parent(*tree, parent)) return -1;
  // The node limit is tested ahead of add_node, which leaves its own failure to mean something
  // else. Both cases answer OutOfMemory.
  if (tree->node_count() >= kMaxNodes) {
    mui::set_last_error(LastErrorCode::OutOfMemory);
    return -1;
  }
  // The text is moved into the tree, so `copy` must not be used after this line.
  const int64_t node = tree->add_node(parent, std::move(copy));
  if (node == mui::kNoNode) {
    mui::set_last_error(LastErrorCode::OutOfMemory);  // the ids are used up
    return -1;
  }
  return succeed_node(node);
}

KIV_EXPORT(int, 0, _UI_TreeSetText, (HWND window, int id, int64_t node, const wchar_t* text),
           (window, id, node, text)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  std::wstring copy;
  if (!mui::read_text_arg(text, kNodeTextLimit, copy)) return 0;
  mui::TreeNode* record = tree->find_node(node);
  if (record == nullptr) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return 0;
  }
  // The new text was complete before the lookup, so every failure above keeps the old label.
  // Swapping needs no allocation, and the old text is freed with `copy`.
  record->text.swap(copy);
  tree->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeGetText, (HWND window, int id, int64_t node, wchar_t* buffer, int capacity),
           (window, id, node, buffer, capacity)) {
  // Every failure leaves an empty text in a buffer that can take one.
  if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  // NULL with capacity 0 is the one pair without a usable buffer that passes on to
  // copy_out_string. NULL with another capacity, or a buffer with a capacity of 0 or less, is
  // refused.
  if ((buffer == nullptr && capacity != 0) || (buffer != nullptr && capacity <= 0)) {
    mui::set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  const mui::TreeNode* record = tree->find_node(node);
  if (record == nullptr) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return 0;
  }
  return mui::copy_out_string(record->text, buffer, capacity);
}

KIV_EXPORT(int, 0, _UI_TreeExpand, (HWND window, int id, int64_t node, int expanded), (window, id, node, expanded)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return 0;
  tree->set_expanded(node, expanded != 0);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeGetExpanded, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return 0;
  // The pointer can be used without a test because require_node has just found the same node.
  return succeed(tree->find_node(node)->expanded ? 1 : 0);
}

KIV_EXPORT(int, 0, _UI_TreeExpandAll, (HWND window, int id, int64_t node, int expanded),
           (window, id, node, expanded)) {
  TreeView* tree = find_tree(window, id);
  // Unlike _UI_TreeExpand, this also takes -1, so the call can start from the top level.
  if (tree == nullptr || !require_parent(*tree, node)) return 0;
  tree->expand_all(node, expanded != 0);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeRemove, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return 0;
  tree->remove_node(node);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeClear, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  tree->clear_nodes();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeMove, (HWND window, int id, int64_t node, int64_t new_parent, int index),
           (window, id, node, new_parent, index)) {
  TreeView* tree = find_tree(window, id);
  // The moved node must exist, while the new parent may also be -1.
  if (tree == nullptr || !require_node(*tree, node) || !require_parent(*tree, new_parent)) return 0;
  // Putting a node below its own descendant would close the parent chain into a loop: with A above
  // B above C, A cannot go under C. The top level is no node and cannot lie in a subtree, so it
  // skips the test.
  if (new_parent != mui::kNoNode && tree->is_in_subtree(node, new_parent)) {
    mui::set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  // The index is not checked here; a move that the tree refuses is reported as Failed.
  if (!tree->move_node(node, new_parent, index)) {
    mui::set_last_error(LastErrorCode::Failed);
    return 0;
  }
  tree->invalidate();
  return succeed();
}

// ---- queries ------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_TreeGetCount, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  return tree != nullptr ? count_result(tree->node_count()) : 0;
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetNodeAt, (HWND window, int id, int position), (window, id, position)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return -1;
  // The position counts through the whole node list, regardless of expansion; with 5 nodes, 0 to 4
  // are valid. The sign is tested before the cast to an unsigned type.
  if (position < 0 || static_cast<std::size_t>(position) >= tree->node_count()) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  return succeed_node(tree->node_list[static_cast<std::size_t>(position)].id);
}

KIV_EXPORT(int, -1, _UI_TreeGetNodeIndex, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return -1;
  // The node is known to exist at this point, so index_of is not asked about an unknown id.
  return succeed(static_cast<int>(tree->index_of(node)));
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetParent, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return -1;
  // For a top-level node this is -1 with Success, while the failures above return -1 without it.
  return succeed_node(tree->parent_of(node));
}

KIV_EXPORT(int, -1, _UI_TreeGetChildCount, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  // With -1 as the node, the top-level nodes are counted.
  if (tree == nullptr || !require_parent(*tree, node)) return -1;
  return count_result(tree->child_count(node));
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetChildAt, (HWND window, int id, int64_t node, int index), (window, id, node, index)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return -1;
  // A negative index ends the test early; an unknown parent gets the same code.
  if (index < 0 || !require_parent(*tree, node)) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  int seen = 0;
  for (const mui::TreeNode& child : tree->node_list) {
    // `seen` grows only for children of `node`, because the parent test comes first. If the list
    // holds 1, 2 (under 1), 3 and 4 (under 1), index 1 under node 1 passes 2 with seen at 0 and
    // returns 4 with seen at 1.
    if (child.parent == node && seen++ == index) return succeed_node(child.id);
  }
  mui::set_last_error(LastErrorCode::OutOfRange);
  return -1;
}

KIV_EXPORT(int, 0, _UI_TreeHasChildren, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_parent(*tree, node)) return 0;
  return succeed(tree->child_count(node) > 0 ? 1 : 0);
}

KIV_EXPORT(int, -1, _UI_TreeGetDepth, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return -1;
  std::size_t depth = 0;
  // Counts the ancestors: a top-level node has depth 0, its child 1 and its grandchild 2.
  for (int64_t at = tree->parent_of(node); at != mui::kNoNode; at = tree->parent_of(at)) {
    // A sound chain has fewer ancestors than the tree has nodes, so a higher count proves a loop
    // and ends the walk. The lookup stops at an ancestor that is not in the tree before its parent
    // is asked for.
    if (++depth > tree->node_count() || tree->find_node(at) == nullptr) {
      mui::set_last_error(LastErrorCode::Failed);  // a looping or broken parent chain
      return -1;
    }
  }
  return succeed(static_cast<int>(depth));
}

KIV_EXPORT(int64_t, -1, _UI_TreeFindText, (HWND window, int id, const wchar_t* text, int start, int case_sensitive),
           (window, id, text, start, case_sensitive)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return -1;
  if (text == nullptr) {
    mui::set_last_error(LastErrorCode::InvalidArgument);
    return -1;
  }
  // A start equal to the node count is allowed and finds nothing. A caller can thus continue from
  // the last hit plus one: with 5 nodes, 5 is accepted and 6 is refused.
  if (start < 0 || static_cast<std::size_t>(start) > tree->node_count()) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  // A sought text longer than any node text finds nothing; it is never read
  // past that length.
  const std::size_t length = mui::bounded_length(text, kNodeTextLimit);
  if (length <= kNodeTextLimit) {
    const std::wstring_view sought(text, length);
    for (std::size_t p = static_cast<std::size_t>(start); p < tree->node_count(); ++p) {
      const std::wstring& candidate = tree->node_list[p].text;
      // The whole text has to match, not a part of it, so "Doc" does not find "Docs". Comparing
      // sizes first skips most of the costlier comparisons.
      if (candidate.size() != sought.size()) continue;
      // Both forms compare code units without locale rules; the Windows call with TRUE also
      // ignores case.
      const bool equal = case_sensitive != 0
                             ? candidate == sought
                             : CompareStringOrdinal(candidate.data(), static_cast<int>(candidate.size()), sought.data(),
                                                    static_cast<int>(sought.size()), TRUE) == CSTR_EQUAL;
      if (equal) return succeed_node(tree->node_list[p].id);
    }
  }
  // Finding nothing is a valid answer, so -1 comes with Success here.
  return succeed_node(mui::kNoNode);
}

KIV_EXPORT(int, -1, _UI_TreeGetVisibleCount, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  return tree != nullptr ? succeed(tree->visible_count()) : -1;
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetVisibleAt, (HWND window, int id, int row), (window, id, row)) {
  TreeView* tree = find_tree(window, id);
  // The row is not checked beforehand; a "no node" result from visible_at is what becomes
  // OutOfRange.
  return tree != nullptr ? node_or_out_of_range(tree->visible_at(row)) : -1;
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetContextNode, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  // -1 with Success means that there is no context node at present.
  return tree != nullptr ? succeed_node(tree->context_node) : -1;
}

// ---- options ----------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_TreeSetZebra, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &TreeView::zebra, on);
}

KIV_EXPORT(int, 0, _UI_TreeGetZebra, (HWND window, int id), (window, id)) {
  return get_flag(window, id, &TreeView::zebra);
}

KIV_EXPORT(int, 0, _UI_TreeSetReorderable, (HWND window, int id, int on), (window, id, on)) {
  return set_flag(window, id, &TreeView::reorderable, on);
}

KIV_EXPORT(int, 0, _UI_TreeGetReorderable, (HWND window, int id), (window, id)) {
  return get_flag(window, id, &TreeView::reorderable);
}

KIV_EXPORT(int, 0, _UI_TreeSetMultiSelect, (HWND window, int id, int on), (window, id, on)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  // Multi-selection goes through a method of the tree instead of set_flag, and the method's result
  // decides whether to repaint.
  if (tree->set_multi_select(on != 0)) tree->invalidate();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeGetMultiSelect, (HWND window, int id), (window, id)) {
  return get_flag(window, id, &TreeView::multi_select);
}

// ---- selection ---------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_TreeGetSelectedCount, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  return tree != nullptr ? succeed(tree->selected_count()) : 0;
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetSelected, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  // Reports the current node alone; with several nodes selected, the others are reached through
  // _UI_TreeGetSelectedAt.
  return tree != nullptr ? succeed_node(tree->current_node) : -1;
}

KIV_EXPORT(int64_t, -1, _UI_TreeGetSelectedAt, (HWND window, int id, int index), (window, id, index)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return -1;
  // Valid indexes run from 0 to the selected count minus 1, so an empty selection refuses every
  // index.
  if (index < 0 || index >= tree->selected_count()) {
    mui::set_last_error(LastErrorCode::OutOfRange);
    return -1;
  }
  return succeed_node(tree->selected_at(index));
}

KIV_EXPORT(int, 0, _UI_TreeIsSelected, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return 0;
  return succeed(tree->is_node_selected(node) ? 1 : 0);
}

KIV_EXPORT(int, 0, _UI_TreeSetNodeSelected, (HWND window, int id, int64_t node, int selected),
           (window, id, node, selected)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return 0;
  tree->set_node_selected(node, selected != 0);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeSetSelected, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  // -1 passes the check and reaches set_selected as "no node", while any other id has to exist.
  if (tree == nullptr || !require_parent(*tree, node)) return 0;
  tree->set_selected(node);
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeClearSelection, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  tree->clear_selection();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeSelectAllVisible, (HWND window, int id), (window, id)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr) return 0;
  // Without multi-selection the call is refused and the selection stays as it was.
  if (!tree->multi_select) {
    mui::set_last_error(LastErrorCode::InvalidArgument);
    return 0;
  }
  tree->select_all_visible();
  return succeed();
}

KIV_EXPORT(int, 0, _UI_TreeScrollToNode, (HWND window, int id, int64_t node), (window, id, node)) {
  TreeView* tree = find_tree(window, id);
  if (tree == nullptr || !require_node(*tree, node)) return 0;
  tree->scroll_to_node(node);
  tree->invalidate();
  return succeed();
}

// ---- callbacks --------------------------------------------------------------------------------------

KIV_EXPORT(int, 0, _UI_TreeOnSelect, (HWND window, int id, NodeFunction fn), (window, id, fn)) {
  // The inner lambda holds copies of fn, window and id because it outlives this call. The outer
  // lambda only builds it on demand, which bind_callback does for a non-NULL fn. The final false
  // means that registering does not repaint.
  return bind_callback(window, id, fn, &TreeView::on_select,
                       [=] { return [fn, window, id](int64_t node) { fn(window, id, node); }; }, false);
}

KIV_EXPORT(int, 0, _UI_TreeOnNodeDblClick, (HWND window, int id, NodeFunction fn), (window, id, fn)) {
  // Wrapped in the same way as the select callback, but registering this one also repaints the
  // tree.
  return bind_callback(window, id, fn, &TreeView::on_node_dbl_click,
                       [=] { return [fn, window, id](int64_t node) { fn(window, id, node); }; }, true);
}

KIV_EXPORT(int, 0, _UI_TreeOnReorder, (HWND window, int id, ReorderFunction fn), (window, id, fn)) {
  return bind_callback(
      window, id, fn, &TreeView::on_reorder,
      [=] {
        // The script receives window and id first, then the moved node, its new parent and the
        // index, in the order that ReorderFunction declares.
        return [fn, window, id](int64_t node, int64_t new_parent, int index) { fn(window, id, node, new_parent, index); };
      },
      true);
}
