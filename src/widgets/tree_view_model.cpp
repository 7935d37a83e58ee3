/*
 * Holds a tree as a flat node list with parent links, an index from id to list position, and
 * tables of visible rows derived from both. A change to the nodes ends in mark_dirty, which
 * rebuilds the tables and the requested height at once, or leaves that to end_update inside an
 * update bracket; readers that need rows rebuild them on demand. Selection, hover and drag state
 * hold ids, not positions, so they survive reordering. Mouse and key handlers translate pixels to
 * rows and rows to ids, change the state, and call the script's callbacks last, because a callback
 * may destroy the element.
 */
#include "src/widgets/tree_view_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <utility>

#include "src/core/element/window_services.h"
#include "src/core/layout/units.h"

namespace mui {

namespace {

// add_node stops at this value, so raising the counter cannot overflow.
constexpr int64_t kLargestId = std::numeric_limits<int64_t>::max();
constexpr float kDragThreshold = 5.0f;   // logical pixels of vertical movement
constexpr float kScrollMargin = 4.0f;    // logical pixels kept around a row scrolled into view
constexpr double kDropBeforeBelow = 0.3;  // fraction of the row height
constexpr double kDropAfterAbove = 0.7;

// The largest size_t, which no list position can reach.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The tree's parent links as lists of children by node position, every list
// in node-list order. A node whose parent is -1, itself or not in the tree is
// a root.
struct ChildLists {
  std::vector<std::size_t> parent;  // position of the parent, kNone for a root
  std::vector<std::size_t> start;   // children of position p: items[start[p] .. start[p + 1])
  std::vector<std::size_t> items;
  std::vector<std::size_t> roots;

  // Valid for the last position too, since start has one entry more than there are nodes.
  std::size_t count(std::size_t p) const { return start[p + 1] - start[p]; }
};

// A counting sort in linear time. For A, B under A, C under A and D under B, the counts in start
// are 0 2 1 0 0, the running sums 0 2 3 3 3 and items 1 2 3: A owns items 0 and 1, B owns item 2.
ChildLists build_child_lists(const std::vector<TreeNode>& nodes,
                             const std::unordered_map<int64_t, std::size_t>& index) {
  const std::size_t n = nodes.size();
  ChildLists lists;
  lists.parent.assign(n, kNone);
  lists.start.assign(n + 1, 0);
  for (std::size_t p = 0; p < n; ++p) {
    const TreeNode& node = nodes[p];
    if (node.parent == kNoNode || node.parent == node.id) continue;
    const auto found = index.find(node.parent);
    if (found == index.end()) continue;
    lists.parent[p] = found->second;
    // Counted one slot ahead, so that the running sum leaves each parent's first slot at its own
    // position.
    ++lists.start[found->second + 1];
  }
  for (std::size_t p = 0; p < n; ++p) lists.start[p + 1] += lists.start[p];
  lists.items.resize(lists.start[n]);
  // The next free slot of each parent. It is a copy because start must stay intact for the
  // readers; filling in ascending position keeps siblings in list order.
  std::vector<std::size_t> fill(lists.start.begin(), lists.start.end() - 1);
  for (std::size_t p = 0; p < n; ++p) {
    if (lists.parent[p] == kNone) {
      lists.roots.push_back(p);
    } else {
      lists.items[fill[lists.parent[p]]++] = p;
    }
  }
  return lists;
}

int64_t clamp_to_int(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

}  // namespace

// The rows are records in node_list, not child elements.
TreeViewModel::TreeViewModel() { accepts_children = false; }

TreeViewModel::~TreeViewModel() = default;

// ---- lookups -------------------------------------------------------------------

int64_t TreeViewModel::position_of(int64_t id) const {
  const auto found = node_index.find(id);
  return found == node_index.end() ? -1 : static_cast<int64_t>(found->second);
}

// The pointer leads into node_list, so adding, removing or moving a node may invalidate it. Keep
// the id across such calls and look the node up again.
const TreeNode* TreeViewModel::find_node(int64_t id) const {
  const int64_t p = position_of(id);
  return p < 0 ? nullptr : &node_list[static_cast<std::size_t>(p)];
}

TreeNode* TreeViewModel::find_node(int64_t id) {
  const int64_t p = position_of(id);
  return p < 0 ? nullptr : &node_list[static_cast<std::size_t>(p)];
}

// An unknown id gives the list size, one past the last valid position, so make sure the node
// exists before using the result as an index.
std::size_t TreeViewModel::index_of(int64_t id) const {
  const int64_t p = position_of(id);
  return p < 0 ? node_list.size() : static_cast<std::size_t>(p);
}

// kNoNode stands both for a top-level node and for an unknown id.
int64_t TreeViewModel::parent_of(int64_t id) const {
  const TreeNode* node = find_node(id);
  return node != nullptr ? node->parent : kNoNode;
}

// Compares the stored links, so kNoNode lists the nodes without a parent. List order is sibling
// order, which the drop code and the reported index rely on.
std::vector<int64_t> TreeViewModel::children_of(int64_t id) const {
  std::vector<int64_t> children;
  for (const TreeNode& node : node_list) {
    if (node.parent == id) children.push_back(node.id);
  }
  return children;
}

std::size_t TreeViewModel::child_count(int64_t id) const {
  return static_cast<std::size_t>(
      std::count_if(node_list.begin(), node_list.end(), [id](const TreeNode& node) { return node.parent == id; }));
}

// Climbs from id towards the top, and a node counts as part of its own subtree. The step limit
// ends the climb when parent links loop.
bool TreeViewModel::is_in_subtree(int64_t root, int64_t id) const {
  int64_t at = id;
  for (std::size_t step = 0; step <= node_list.size() + 1; ++step) {
    if (at == kNoNode) return false;
    if (at == root) return true;
    const TreeNode* node = find_node(at);
    if (node == nullptr) return false;
    at = node->parent;
  }
  return false;
}

bool TreeViewModel::has_children(int64_t id) {
  // parent_ids holds a flag for each list position and matches node_list only after a rebuild.
  rebuild_visible_rows();
  const int64_t p = position_of(id);
  return p >= 0 && parent_ids[static_cast<std::size_t>(p)] != 0;
}

// ---- changes ---------------------------------------------------------------------

int64_t TreeViewModel::add_node(int64_t parent, std::wstring text) {
  if (parent != kNoNode && position_of(parent) < 0) return kNoNode;
  // Ids are handed out upwards and not reused, even after clear_nodes, so an old id cannot come to
  // mean another node.
  if (next_id <= 0 || next_id == kLargestId) return kNoNode;
  const int64_t id = next_id;
  const std::size_t position = node_list.size();
  const int32_t height_before = requested.h;
  // Done before the try block: if this insertion throws, nothing has changed yet and nothing needs
  // undoing.
  node_index.emplace(id, position);
  try {
    node_list.push_back(TreeNode{id, std::move(text), parent, true});
    ++next_id;
    mark_dirty();
  } catch (...) {
    // Nothing of the node may stay behind: list, index, counter and rows.
    if (node_list.size() > position) node_list.pop_back();
    node_index.erase(id);
    next_id = id;
    // The rows may already have been rebuilt with the node in them, so they must be counted again.
    rows_dirty = true;
    requested.h = height_before;  // the rows were counted with the node before the relayout failed
    throw;
  }
  return id;
}

bool TreeViewModel::remove_node(int64_t id) {
  const int64_t removed_position = position_of(id);
  if (removed_position < 0) return false;
  // The successor search below reads visible_rows and row_of, which must describe the tree as it
  // is before the removal.
  rebuild_visible_rows();
  const std::size_t n = node_list.size();
  const std::size_t top = static_cast<std::size_t>(removed_position);

  // The node and its descendants.
  const ChildLists lists = build_child_lists(node_list, node_index);
  std::vector<uint8_t> removed(n, 0);
  std::size_t removed_count = 0;
  // An explicit stack instead of recursion, so a deep tree cannot exhaust the call stack; the
  // removed flags also end the walk when links loop.
  std::vector<std::size_t> pending{top};
  while (!pending.empty()) {
    const std::size_t p = pending.back();
    pending.pop_back();
    if (removed[p]) continue;
    removed[p] = 1;
    ++removed_count;
    for (std::size_t i = lists.start[p]; i < lists.start[p + 1]; ++i) pending.push_back(lists.items[i]);
  }
  // Looks ids up in the old index, so each question must be asked before node_index is swapped.
  auto was_removed = [&](int64_t node) {
    const int64_t p = position_of(node);
    return p >= 0 && removed[static_cast<std::size_t>(p)] != 0;
  };

  // The successor of a removed current node: the parent, or for a top-level
  // node the nearest row above that stays, else the nearest one below.
  int64_t successor = kNoNode;
  // With top-level rows A, B, C and a child B1 under B, removing B while B or B1 is current makes
  // A current. Removing A makes B current, and removing B1 makes its parent B current.
  if (lists.parent[top] != kNone) {
    successor = node_list[lists.parent[top]].id;
  } else {
    const int32_t row = row_of[top];
    if (row >= 0) {
      for (int32_t r = row - 1; r >= 0 && successor == kNoNode; --r) {
        if (!was_removed(visible_rows[static_cast<std::size_t>(r)])) successor = visible_rows[static_cast<std::size_t>(r)];
      }
      for (std::size_t r = static_cast<std::size_t>(row) + 1; r < visible_rows.size() && successor == kNoNode; ++r) {
        if (!was_removed(visible_rows[r])) successor = visible_rows[r];
      }
    }
  }
  const bool current_removed = was_removed(current_node);

  // Everything that can fail is made before the tree changes.
  std::unordered_map<int64_t, std::size_t> kept_index;
  kept_index.reserve(n - removed_count);
  std::size_t k = 0;
  // The kept nodes close up without changing their order, so k counts out their new positions.
  for (std::size_t p = 0; p < n; ++p) {
    if (!removed[p]) kept_index.emplace(node_list[p].id, k++);
  }
  std::vector<TreeNode> kept;
  kept.reserve(k);
  // Inserted while the old tree still stands, because the insertion may throw. The erasing loop
  // below leaves the successor in, as it is not among the removed nodes.
  if (multi_select && current_removed && successor != kNoNode) selected_nodes.insert(successor);

  const bool hover_gone = was_removed(hover_node);
  const bool anchor_gone = was_removed(anchor_node);
  const bool context_gone = was_removed(context_node);
  for (auto it = selected_nodes.begin(); it != selected_nodes.end();) {
    it = was_removed(*it) ? selected_nodes.erase(it) : std::next(it);
  }
  // The reserved capacity covers every kept node, so these moves cause no reallocation.
  for (std::size_t p = 0; p < n; ++p) {
    if (!removed[p]) kept.push_back(std::move(node_list[p]));
  }
  node_list.swap(kept);
  node_index.swap(kept_index);

  if (hover_gone) hover_node = kNoNode;
  if (anchor_gone) anchor_node = kNoNode;
  if (context_gone) context_node = kNoNode;
  // Comes after the anchor test, because a new current node takes the anchor with it.
  if (current_removed) {
    current_node = successor;
    anchor_node = successor;
  }
  // The drag source or the drop target may have been among the removed nodes.
  reset_drag();
  mark_dirty();
  return true;
}

// The index counts the new siblings without the moved node: with A, B, C, moving A to index 1
// gives B, A, C. Too large an index means the end. Selection and hover need no update, since they
// go by id.
bool TreeViewModel::move_node(int64_t id, int64_t new_parent, int index) {
  const int64_t moved_position = position_of(id);
  if (moved_position < 0) return false;
  if (new_parent != kNoNode && position_of(new_parent) < 0) return false;
  if (new_parent == id) return false;
  // A node placed below itself would cut its subtree off from the roots.
  if (new_parent != kNoNode && is_in_subtree(id, new_parent)) return false;
  const std::size_t moved = static_cast<std::size_t>(moved_position);
  const std::size_t n = node_list.size();

  // The lists of the tree as it is, with the node taken out of its parent's
  // list and put into the new parent's at the clamped index.
  ChildLists lists = build_child_lists(node_list, node_index);
  const std::size_t target = new_parent == kNoNode ? kNone : static_cast<std::size_t>(position_of(new_parent));
  std::vector<std::size_t> siblings;
  if (target == kNone) {
    siblings = lists.roots;
  } else {
    siblings.assign(lists.items.begin() + static_cast<std::ptrdiff_t>(lists.start[target]),
                    lists.items.begin() + static_cast<std::ptrdiff_t>(lists.start[target + 1]));
  }
  siblings.erase(std::remove(siblings.begin(), siblings.end(), moved), siblings.end());
  const std::size_t at = static_cast<std::size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), moved);

  // Depth-first preorder of the changed tree.
  auto children = [&](std::size_t p, std::vector<std::size_t>& out) {
    out.clear();
    if (p == target) {
      out = siblings;
      return;
    }
    for (std::size_t i = lists.start[p]; i < lists.start[p + 1]; ++i) {
      if (lists.items[i] != moved) out.push_back(lists.items[i]);
    }
  };
  std::vector<std::size_t> order;
  order.reserve(n);
  std::vector<uint8_t> visited(n, 0);
  std::vector<std::size_t> stack;
  std::vector<std::size_t> kids;
  std::vector<std::size_t> roots;
  if (target == kNone) {
    roots = siblings;
  } else {
    for (std::size_t p : lists.roots) {
      if (p != moved) roots.push_back(p);
    }
  }
  for (std::size_t root : roots) {
    stack.push_back(root);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      if (visited[p]) continue;
      visited[p] = 1;
      order.push_back(p);
      children(p, kids);
      // Pushed last to first, so that the first child is popped first and siblings keep their
      // order.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
  }
  // Nodes in a loop are not reached from a root, so the order comes out short. Nothing has been
  // moved out of node_list up to here.
  if (order.size() < n) return false;  // looping parent links: keep the old list

  std::unordered_map<int64_t, std::size_t> new_index;
  new_index.reserve(n);
  for (std::size_t i = 0; i < n; ++i) new_index.emplace(node_list[order[i]].id, i);
  std::vector<TreeNode> rewritten;
  rewritten.reserve(n);
  for (std::size_t p : order) rewritten.push_back(std::move(node_list[p]));
  // The parent link changes only on the rewritten list, found through the new index because the
  // node's position has changed.
  rewritten[new_index[id]].parent = new_parent;
  node_list.swap(rewritten);
  node_index.swap(new_index);
  mark_dirty();
  return true;
}

// next_id keeps its value. Inside an update bracket the row tables stay as they were until a
// reader or end_update rebuilds them.
void TreeViewModel::clear_nodes() {
  node_list.clear();
  node_index.clear();
  parent_ids.clear();
  current_node = kNoNode;
  anchor_node = kNoNode;
  hover_node = kNoNode;
  context_node = kNoNode;
  reset_drag();
  selected_nodes.clear();
  mark_dirty();
}

bool TreeViewModel::set_expanded(int64_t id, bool expanded) {
  TreeNode* node = find_node(id);
  if (node == nullptr) return false;
  // Only this node's flag changes; its descendants keep theirs, so reopening it brings back the
  // shape they had.
  node->expanded = expanded;
  mark_dirty();
  return true;
}

bool TreeViewModel::expand_all(int64_t id, bool expanded) {
  if (id == kNoNode) {
    for (TreeNode& node : node_list) node.expanded = expanded;
    mark_dirty();
    return true;
  }
  const int64_t top = position_of(id);
  if (top < 0) return false;
  // Parents stand before their children: one pass finds the subtree.
  std::vector<uint8_t> taken(node_list.size(), 0);
  // add_node appends behind an existing parent and move_node writes parents first, so a parent's
  // taken flag is settled before its children ask for it. With A, B under A, C at the top and D
  // under B, starting at A takes A, B and D.
  for (std::size_t p = static_cast<std::size_t>(top); p < node_list.size(); ++p) {
    TreeNode& node = node_list[p];
    bool take = p == static_cast<std::size_t>(top);
    if (!take && node.parent != kNoNode) {
      const int64_t parent = position_of(node.parent);
      take = parent >= 0 && static_cast<std::size_t>(parent) < p && taken[static_cast<std::size_t>(parent)] != 0;
    }
    if (!take) continue;
    taken[p] = 1;
    node.expanded = expanded;
  }
  mark_dirty();
  return true;
}

bool TreeViewModel::scroll_to_node(int64_t id) {
  const TreeNode* node = find_node(id);
  if (node == nullptr) return false;
  // Only the ancestors are opened, since a node under a collapsed parent has no row to scroll to;
  // the node's own flag stays. A chain that loops is cut by the id test or the step limit.
  int64_t at = node->parent;
  for (std::size_t step = 0; step <= node_list.size() + 1 && at != kNoNode; ++step) {
    TreeNode* ancestor = find_node(at);
    if (ancestor == nullptr || ancestor->id == id) break;
    ancestor->expanded = true;
    at = ancestor->parent;
  }
  mark_dirty();
  // row_of_node rebuilds stale rows itself, so this also finds the row inside an update bracket,
  // where mark_dirty only sets the flag.
  scroll_row_into_view(row_of_node(id));
  return true;
}

// ---- update bracket -------------------------------------------------------------------

bool TreeViewModel::begin_update() {
  // Refuses rather than overflow the depth; a caller that gets false must not call end_update for
  // it.
  if (update_depth == INT32_MAX) return false;
  ++update_depth;
  return true;
}

bool TreeViewModel::end_update() {
  if (update_depth <= 0) return false;
  // Brackets nest: after two begins the first end only lowers the depth to 1, and the second does
  // the rebuild and the layout. Without an open bracket the call returns false.
  if (--update_depth == 0) {
    rebuild_visible_rows();
    apply_rows_height();
  }
  return true;
}

// ---- selection ---------------------------------------------------------------------------

bool TreeViewModel::set_selected(int64_t id) {
  if (id != kNoNode && find_node(id) == nullptr) return false;
  if (multi_select) {
    // The new set is built aside and swapped in, so a failed insertion leaves the old selection
    // whole. kNoNode gives an empty selection.
    std::set<int64_t> only;
    if (id != kNoNode) only.insert(id);
    selected_nodes.swap(only);
  }
  current_node = id;
  anchor_node = id;
  repaint();
  return true;
}

bool TreeViewModel::set_node_selected(int64_t id, bool on) {
  if (find_node(id) == nullptr) return false;
  if (!multi_select) {
    if (on) return set_selected(id);
    if (id == current_node) {
      current_node = kNoNode;
      anchor_node = kNoNode;
    }
    repaint();
    return true;
  }
  if (on) {
    selected_nodes.insert(id);
    current_node = id;
    anchor_node = id;
  } else {
    selected_nodes.erase(id);
    // The set is ordered by id, so the smallest selected id becomes current: taking 9 out of 3, 5,
    // 9 while it is current leaves 3.
    if (id == current_node) current_node = selected_nodes.empty() ? kNoNode : *selected_nodes.begin();
    // Must follow the line above, because the anchor takes over the current node just chosen.
    if (id == anchor_node) anchor_node = current_node;
  }
  repaint();
  return true;
}

void TreeViewModel::clear_selection() {
  current_node = kNoNode;
  anchor_node = kNoNode;
  selected_nodes.clear();
  repaint();
}

void TreeViewModel::select_all_visible() {
  rebuild_visible_rows();
  // Visible means not hidden under a collapsed parent; rows scrolled out of sight are included.
  std::set<int64_t> all(visible_rows.begin(), visible_rows.end());
  selected_nodes.swap(all);
  current_node = visible_rows.empty() ? kNoNode : visible_rows.front();
  anchor_node = current_node;
  repaint();
}

bool TreeViewModel::set_multi_select(bool on) {
  // False means that the mode was already set, not that something failed.
  if (multi_select == on) return false;
  std::set<int64_t> selection;
  // Switching on starts the set with the current node. Switching off drops the set, while
  // current_node stays and is then the whole selection.
  if (on && current_node != kNoNode) selection.insert(current_node);
  selected_nodes.swap(selection);
  multi_select = on;
  return true;
}

void TreeViewModel::select_range(int64_t from, int64_t to) {
  const int a = row_of_node(from);
  const int b = row_of_node(to);
  // If either end has no row there is no range to span: the target joins the existing selection,
  // which is otherwise replaced.
  if (a < 0 || b < 0) {
    selected_nodes.insert(to);
    return;
  }
  // The ends may come in either order: rows 5 and 2 select rows 2 to 5, four nodes. The added 1
  // makes the end exclusive, as the iterator range needs.
  const auto first = visible_rows.begin() + std::min(a, b);
  const auto last = visible_rows.begin() + std::max(a, b) + 1;
  std::set<int64_t> range(first, last);
  selected_nodes.swap(range);
}

bool TreeViewModel::is_node_selected(int64_t id) const {
  return multi_select ? selected_nodes.count(id) != 0 : id == current_node;
}

int TreeViewModel::selected_count() const {
  if (multi_select) return static_cast<int>(std::min<std::size_t>(selected_nodes.size(), INT32_MAX));
  return current_node != kNoNode ? 1 : 0;
}

int64_t TreeViewModel::selected_at(int n) const {
  if (n < 0) return kNoNode;
  if (!multi_select) return n == 0 ? current_node : kNoNode;
  int seen = 0;
  // Counts through node_list, so the results come in list order and not in the id order of the
  // set. Each call scans from the start.
  for (const TreeNode& node : node_list) {
    if (selected_nodes.count(node.id) == 0) continue;
    if (seen++ == n) return node.id;
  }
  return kNoNode;
}

// ---- visible rows ------------------------------------------------------------------------

void TreeViewModel::rebuild_visible_rows() {
  // The tables are built in locals and swapped in at the end. If an allocation throws, the old
  // tables stay and rows_dirty is still set, so the next reader tries again.
  if (!rows_dirty) return;
  const std::size_t n = node_list.size();
  const ChildLists lists = build_child_lists(node_list, node_index);
  std::vector<int64_t> rows;
  std::vector<int32_t> depths;
  // Stays -1 for a node hidden under a collapsed parent.
  std::vector<int32_t> row_by_position(n, -1);
  std::vector<uint8_t> with_children(n, 0);
  for (std::size_t p = 0; p < n; ++p) {
    if (lists.count(p) > 0) with_children[p] = 1;
  }
  std::vector<uint8_t> appended(n, 0);
  std::vector<std::pair<std::size_t, int32_t>> stack;
  auto append_subtree = [&](std::size_t root) {
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      const auto [p, depth] = stack.back();
      stack.pop_back();
      // A node gets at most one row, which also ends the walk when links loop.
      if (appended[p]) continue;
      appended[p] = 1;
      row_by_position[p] = static_cast<int32_t>(rows.size());
      rows.push_back(node_list[p].id);
      depths.push_back(depth);
      if (!node_list[p].expanded) continue;
      // Tests before decrementing, so the unsigned counter is not taken below the start: for items
      // 2 to 4 it pushes 4, 3, 2, and item 2 is popped first.
      for (std::size_t i = lists.start[p + 1]; i-- > lists.start[p];) stack.emplace_back(lists.items[i], depth + 1);
    }
  };
  for (std::size_t root : lists.roots) append_subtree(root);
  // Nodes that no root reaches through child links (only looping parent
  // links do that) each become a further root. Nodes under a collapsed
  // parent are reached, just not shown.
  if (rows.size() < n) {
    std::vector<uint8_t> reached(n, 0);
    // This walk ignores the expanded flags, which tells nodes that are merely hidden from nodes
    // that no root leads to.
    std::vector<std::size_t> walk(lists.roots);
    while (!walk.empty()) {
      const std::size_t p = walk.back();
      walk.pop_back();
      if (reached[p]) continue;
      reached[p] = 1;
      for (std::size_t i = lists.start[p]; i < lists.start[p + 1]; ++i) walk.push_back(lists.items[i]);
    }
    // Two expanded nodes that name each other as parent show the earlier one at depth 0 and the
    // other beneath it at depth 1.
    for (std::size_t p = 0; p < n; ++p) {
      if (!reached[p] && !appended[p]) append_subtree(p);
    }
  }
  visible_rows.swap(rows);
  row_depths.swap(depths);
  row_of.swap(row_by_position);
  parent_ids.swap(with_children);
  rows_dirty = false;
}

// Call after each change to the nodes or their expanded flags. In a bracket only the flag is set,
// so a thousand additions can share one rebuild.
void TreeViewModel::mark_dirty() {
  rows_dirty = true;
  if (update_depth != 0) return;
  rebuild_visible_rows();
  apply_rows_height();
}

void TreeViewModel::apply_rows_height() {
  const int64_t rows = static_cast<int64_t>(visible_rows.size());
  // An empty tree keeps the height of one row. The product is formed in 64 bits and limited to the
  // int range.
  requested.h = saturate_int(rows == 0 ? kTreeRowHeight : rows * kTreeRowHeight);
  WindowServices* services = window_services();
  // Without a window the height is only stored.
  if (window == nullptr || services == nullptr) return;
  services->relayout(*window);
  services->invalidate(*window);
}

int TreeViewModel::visible_count() {
  rebuild_visible_rows();
  return static_cast<int>(std::min<std::size_t>(visible_rows.size(), INT32_MAX));
}

int64_t TreeViewModel::visible_at(int row) {
  rebuild_visible_rows();
  if (row < 0 || static_cast<std::size_t>(row) >= visible_rows.size()) return kNoNode;
  return visible_rows[static_cast<std::size_t>(row)];
}

// Returns -1 both for an unknown id and for a node that a collapsed ancestor hides.
int TreeViewModel::row_of_node(int64_t id) {
  rebuild_visible_rows();
  const int64_t p = position_of(id);
  return p < 0 ? -1 : row_of[static_cast<std::size_t>(p)];
}

int TreeViewModel::depth_of_row(int row) {
  rebuild_visible_rows();
  if (row < 0 || static_cast<std::size_t>(row) >= row_depths.size()) return 0;
  return row_depths[static_cast<std::size_t>(row)];
}

// ---- geometry ------------------------------------------------------------------------------

int TreeViewModel::row_height() const { return static_cast<int>(kTreeRowHeight * window_scale()); }

int TreeViewModel::indent() const { return static_cast<int>(kTreeIndent * window_scale()); }

// A y less than one row above the top still gives row 0: with the top at 100 and rows of 20, y 95
// gives -5 / 20, which is 0. The press, hover and click paths test the bounds first.
int TreeViewModel::row_at(int y) {
  rebuild_visible_rows();
  const int h = row_height();
  if (h < 1) return -1;
  // Division truncating towards zero, as the platform's integer division does.
  const int64_t row = (int64_t{y} - bounds.y) / h;
  if (row < 0 || row >= static_cast<int64_t>(visible_rows.size())) return -1;
  return static_cast<int>(row);
}

TreeViewModel::RowSpan TreeViewModel::rows_in_view(const Rect& shown) {
  rebuild_visible_rows();
  const int h = row_height();
  if (h < 1 || visible_rows.empty() || shown.w <= 0 || shown.h <= 0) return {};
  const int64_t top = shown.y, bottom = top + shown.h;
  const int64_t count = static_cast<int64_t>(visible_rows.size());
  const int64_t first = std::clamp<int64_t>((top - bounds.y) / h, 0, count);
  // Rounded up so that a partly shown last row counts. With the tree at 0, rows of 20 and a view
  // from 30 to 70, first is 1 and end is 4, giving rows 1 to 3.
  const int64_t end = std::clamp<int64_t>((bottom - bounds.y + h - 1) / h, 0, count);
  return RowSpan{static_cast<int>(first), static_cast<int>(std::max(first, end))};
}

// The box is one indent wide and as high as the row, and starts after the row's depth in indents.
// Callers check has_children first, since a leaf has a box here too.
Rect TreeViewModel::expander_box(int row) {
  const int64_t h = row_height();
  const int64_t i = indent();
  const int64_t depth = depth_of_row(row);
  return Rect{saturate_int(bounds.x + depth * i), saturate_int(bounds.y + int64_t{row} * h), static_cast<int32_t>(i),
              static_cast<int32_t>(h)};
}

void TreeViewModel::scroll_row_into_view(int row) {
  if (row < 0 || window == nullptr) return;
  Element* scroller = parent;
  while (scroller != nullptr && !scroller->scrollable) scroller = scroller->parent;
  if (scroller == nullptr) return;
  const float s = window_scale();
  const int64_t h = row_height();
  const int64_t row_top = int64_t{bounds.y} + int64_t{row} * h;
  const int64_t row_bottom = row_top + h;
  const Rect box = scroller->content_rect();
  const int64_t v = box.y;
  const int64_t height = box.h;
  const int64_t margin = static_cast<int64_t>(kScrollMargin * s);
  int64_t change = 0;
  // The change is measured in window pixels. For a view from 0 to 200 with a margin of 4, a row
  // from 190 to 210 gives 210 + 4 - 200 = 14, which brings its lower edge to 196.
  if (row_top < v + margin) {
    change = row_top - (v + margin);
  } else if (v + height - margin < row_bottom) {
    change = row_bottom + margin - v - height;
  } else {
    return;
  }
  // A change upwards may exceed the present offset, so the result is held at 0 or more.
  scroller->scroll_offset = saturate_int(std::max<int64_t>(0, int64_t{scroller->scroll_offset} + change));
  WindowServices* services = window_services();
  if (services == nullptr) return;
  services->relayout(*window);
  services->invalidate(*window);
}

// With no current node, or a hidden one, the row is -1 and nothing scrolls.
void TreeViewModel::scroll_current_into_view() { scroll_row_into_view(row_of_node(current_node)); }

// ---- input ------------------------------------------------------------------------------------

bool TreeViewModel::can_focus() const { return enabled; }

void TreeViewModel::prepare_context_menu(int, int y) {
  // Cleared first, so a menu opened below the last row does not keep the node of an earlier one.
  context_node = kNoNode;
  const int row = row_at(y);
  if (row >= 0) context_node = visible_rows[static_cast<std::size_t>(row)];
}

void TreeViewModel::on_mouse_leave() {
  hovered = false;
  if (hover_node == kNoNode) return;
  hover_node = kNoNode;
  invalidate_self();
}

// Only records a possible drag. on_mouse_move turns it into a real one past the threshold, and
// release treats it as a click otherwise, so the selection does not change here.
void TreeViewModel::on_mouse_down(int x, int y, MouseButton button) {
  rebuild_visible_rows();
  if (row_height() < 1) return;
  if (button != MouseButton::Left || !reorderable || !bounds.contains(x, y)) return;
  const int row = row_at(y);
  if (row < 0) return;
  const int64_t node = visible_rows[static_cast<std::size_t>(row)];
  // A press on the expander is left to release, which toggles the node.
  if (has_children(node) && expander_box(row).contains(x, y)) return;
  drag_source = node;
  press_y = y;
  dragging = false;
  drop_target = kNoNode;
  drop_position = kDropNone;
}

void TreeViewModel::on_mouse_move(int x, int y) {
  rebuild_visible_rows();
  const int h = row_height();
  if (h < 1) return;
  if (drag_source == kNoNode) {
    int64_t under = kNoNode;
    if (bounds.contains(x, y)) {
      const int row = row_at(y);
      if (row >= 0) under = visible_rows[static_cast<std::size_t>(row)];
    }
    // Repaints only when the pointer comes to another row, not on each movement.
    if (under == hover_node) return;
    hover_node = under;
    invalidate_self();
    return;
  }
  if (!dragging) {
    // Only vertical movement counts. At a scale of 1.5 the threshold is 7 pixels after truncation,
    // so the drag starts at the eighth and then stays on, even if the pointer returns.
    const int64_t threshold = static_cast<int64_t>(kDragThreshold * window_scale());
    if (std::llabs(int64_t{y} - press_y) <= threshold) return;
    dragging = true;
  }
  if (visible_rows.empty()) {
    drop_target = kNoNode;
  } else {
    // The row under the pointer, or the first or last row beyond them.
    const int64_t last = static_cast<int64_t>(visible_rows.size()) - 1;
    const int64_t row = std::clamp<int64_t>((int64_t{y} - bounds.y) / h, 0, last);
    drop_target = visible_rows[static_cast<std::size_t>(row)];
    // The position within the clamped row: in a row of 20 pixels, offsets 0 to 5 drop before, 6 to
    // 14 into and 15 to 19 after. Above the first row the value is negative and means before; past
    // the last row it is over 1 and means after.
    const double f = static_cast<double>(int64_t{y} - (int64_t{bounds.y} + row * h)) / h;
    drop_position = f < kDropBeforeBelow ? kDropBefore : (f > kDropAfterAbove ? kDropAfter : kDropInto);
  }
  invalidate_self();
}

void TreeViewModel::release(int x, int y, MouseButton button, bool ctrl, bool shift) {
  rebuild_visible_rows();
  if (row_height() < 1) return;
  // The point -1, -1 stands for a lost capture and neither drops nor clicks.
  const bool capture_lost = x == -1 && y == -1;
  auto finish = [this] {
    pressed = false;
    repaint();
  };

  if (drag_source != kNoNode) {
    const bool was_dragging = dragging;
    if (!capture_lost && dragging && drop_target != kNoNode && drop_target != drag_source) {
      // Copied because reset_drag clears these members before the move uses them.
      const int64_t source = drag_source;
      const int64_t target = drop_target;
      const int32_t position = drop_position;
      reset_drag();
      const TreeNode* target_node = find_node(target);
      if (target_node == nullptr || find_node(source) == nullptr) {
        finish();
        return;
      }
      int64_t new_parent = kNoNode;
      int64_t index = 0;
      if (position == kDropInto) {
        new_parent = target;
        index = INT32_MAX;  // after the last child
      } else {
        new_parent = target_node->parent;
        std::vector<int64_t> siblings = children_of(new_parent);
        // move_node counts its index without the moved node, so the source is left out here as
        // well. Dragging A behind C in A, B, C, D finds C at 1 in B, C, D, passes 2 and gives B,
        // C, A, D.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), source), siblings.end());
        index = std::find(siblings.begin(), siblings.end(), target) - siblings.begin();
        if (position == kDropAfter) ++index;
      }
      if (!move_node(source, new_parent, static_cast<int>(clamp_to_int(index)))) {
        finish();  // a drop into the node's own subtree changes nothing
        return;
      }
      current_node = source;
      anchor_node = source;
      if (multi_select) {
        std::set<int64_t> only{source};
        selected_nodes.swap(only);
      }
      // Read back after the move, because the requested index may have been clamped, as it is for
      // a drop into a node.
      const int64_t parent_after = parent_of(source);
      const std::vector<int64_t> siblings = children_of(parent_after);
      const int index_after =
          static_cast<int>(std::find(siblings.begin(), siblings.end(), source) - siblings.begin());
      // Must come before the callback, which may destroy the element; nothing touches a member
      // after the call.
      finish();
      if (on_reorder) {
        auto call = on_reorder;  // the script may replace the slot while it runs
        call(source, parent_after, index_after);
      }
      return;
    }
    reset_drag();
    if (was_dragging) {
      finish();
      return;
    }
    // A press that never moved far enough goes on as a click.
  }

  if (capture_lost || !pressed || button != MouseButton::Left || !bounds.contains(x, y)) {
    finish();
    return;
  }
  const int row = row_at(y);
  if (row < 0) {
    finish();
    return;
  }
  const int64_t node = visible_rows[static_cast<std::size_t>(row)];
  // Toggling a node changes neither the selection nor the current node, and on_select is not
  // called.
  if (has_children(node) && expander_box(row).contains(x, y)) {
    TreeNode* record = find_node(node);
    record->expanded = !record->expanded;
    mark_dirty();
    finish();
    return;
  }
  if (!multi_select) {
    current_node = node;
    anchor_node = node;
  } else if (ctrl) {
    if (selected_nodes.count(node) != 0) {
      selected_nodes.erase(node);
      int64_t first = kNoNode;
      // Searches in list order, so the current node becomes the first one still selected from the
      // top of the list, or kNoNode when none is left.
      for (const TreeNode& record : node_list) {
        if (selected_nodes.count(record.id) != 0) {
          first = record.id;
          break;
        }
      }
      current_node = first;
      anchor_node = first;
    } else {
      selected_nodes.insert(node);
      current_node = node;
      anchor_node = node;
    }
  } else if (shift && anchor_node != kNoNode) {
    // The anchor stays put, so a further Shift click spans a new range from the same node.
    select_range(anchor_node, node);
    current_node = node;
  } else {
    std::set<int64_t> only{node};
    selected_nodes.swap(only);
    current_node = node;
    anchor_node = node;
  }
  finish();
  // Last for the same reason as the reorder call, and made even when the click hit the node that
  // was already current.
  notify_select();
}

void TreeViewModel::key_down(int key, bool ctrl, bool shift) {
  if (!enabled || node_list.empty()) return;
  rebuild_visible_rows();
  if (visible_rows.empty()) return;

  if (key == kTreeKeyA && ctrl) {
    if (!multi_select) return;
    std::set<int64_t> all(visible_rows.begin(), visible_rows.end());
    selected_nodes.swap(all);
    // The last row becomes current here, whereas select_all_visible takes the first.
    current_node = visible_rows.back();
    anchor_node = current_node;
    repaint();
    notify_select();
    return;
  }
  if (key == kTreeKeyEnter || key == kTreeKeySpace) {
    if (current_node != kNoNode) notify_select();
    return;
  }
  const int64_t before = current_node;
  // False covers an unhandled key as well as a fold or unfold, which has already repainted;
  // neither touches the selection.
  if (!navigate(key)) return;

  if (multi_select) {
    if (shift && anchor_node != kNoNode) {
      select_range(anchor_node, current_node);
    } else {
      // Runs even if the current node did not move, so Up on the first row still reduces a larger
      // selection to that row.
      std::set<int64_t> only;
      if (current_node != kNoNode) only.insert(current_node);
      selected_nodes.swap(only);
      anchor_node = current_node;
    }
  }
  const bool moved = current_node != before;
  if (moved) scroll_current_into_view();
  repaint();
  if (moved) notify_select();
}

// Changes current_node only and leaves selection, scrolling and reporting to key_down, which also
// makes sure that there is at least one row.
bool TreeViewModel::navigate(int key) {
  const std::size_t count = visible_rows.size();
  const int c = row_of_node(current_node);
  switch (key) {
    case kTreeKeyHome: current_node = visible_rows.front(); return true;
    case kTreeKeyEnd: current_node = visible_rows.back(); return true;
    case kTreeKeyUp:
      current_node = c <= 0 ? visible_rows.front() : visible_rows[static_cast<std::size_t>(c) - 1];
      return true;
    case kTreeKeyDown:
      // With no current row c is -1 and the first row is taken; on the last row the minimum keeps
      // the node where it is.
      current_node = c < 0 ? visible_rows.front() : visible_rows[std::min<std::size_t>(static_cast<std::size_t>(c) + 1, count - 1)];
      return true;
    case kTreeKeyLeft: {
      TreeNode* node = find_node(current_node);
      if (node == nullptr) return true;
      // Left first closes an open node and only a second press climbs to the parent, so this step
      // reports no movement.
      if (has_children(node->id) && node->expanded) {
        node->expanded = false;
        mark_dirty();
        repaint();
        return false;
      }
      if (node->parent != kNoNode && find_node(node->parent) != nullptr) current_node = node->parent;
      return true;
    }
    case kTreeKeyRight: {
      TreeNode* node = find_node(current_node);
      if (node == nullptr || !has_children(node->id)) return true;
      if (!node->expanded) {
        node->expanded = true;
        mark_dirty();
        repaint();
        return false;
      }
      // Right opens a closed node first and enters it on the next press, going to its first child
      // in list order.
      const std::vector<int64_t> children = children_of(node->id);
      if (!children.empty()) current_node = children.front();
      return true;
    }
    default: return false;
  }
}

bool TreeViewModel::notify_select() {
  if (!on_select) return true;
  auto call = on_select;  // the script may replace the slot while it runs
  // The token is taken before the call, because afterwards the element may be gone and its members
  // unreadable. Without a token the result is false, so a caller cannot take the element to be
  // alive.
  const auto alive = weak_lifetime();
  const bool had_token = static_cast<bool>(lifetime);
  call(current_node);
  return had_token && lifetime_alive(alive);
}

// press_y is left alone, since on_mouse_down sets it anew together with the source.
void TreeViewModel::reset_drag() {
  drag_source = kNoNode;
  drop_target = kNoNode;
  drop_position = kDropNone;
  dragging = false;
}

void TreeViewModel::repaint() { invalidate(); }

}  // namespace mui
