/*
 * Each call to make() draws one command from the document as it stands and returns it unapplied,
 * so the caller pushes it before asking for the next. All draws come from one generator; the last
 * kind and node are remembered to produce runs of similar edits. A seed repeats its sequence only
 * within one build, because the results of uniform_int_distribution and the evaluation order of
 * several pick() arguments are left to the implementation.
 */
#pragma once
// Random edits of multi-window documents: one command at a time, of every kind
// the designer pushes, on existing and missing nodes and surfaces, with values
// of the right and the wrong kinds. The command history tests replay them;
// other tests use them to reach varied documents.

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "designer/document/commands/document_commands.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "tests/unit/commands/command_fixture.h"

namespace kiv::designer::testing {

// The caller owns the command. The key joins the kind, the uid and, where a command sets one of
// several things, which one: field 3 of node 7 gives "layout:7:3". Equal non-empty keys mark edits
// of the same target.
struct Generated {
  std::unique_ptr<Command> command;
  std::string mergeKey;  // empty for kinds that never merge
};

class HistoryFuzzer {
 public:
  explicit HistoryFuzzer(uint32_t seed) : rng_(seed) {}

  // Returns 0 to n - 1. n must be at least 1, since the distribution needs a non-empty range;
  // callers index a list with the result, so that list must not be empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  uint64_t anyUid(Document& doc) {
    if (chance(5)) return 987654321;  // a node that does not exist
    std::vector<DesignNode*> nodes = allNodes(doc);
    return nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))]->uid;
  }

  // Null when the document holds nothing but roots; the caller must check.
  DesignNode* anyNonRoot(Document& doc) {
    std::vector<DesignNode*> nodes;
    for (DesignNode* n : allNodes(doc))
      if (n->parent) nodes.push_back(n);
    return nodes.empty() ? nullptr : nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
  }

  std::string anySurfaceId(Document& doc) {
    if (chance(10)) return "missing";
    return doc.surfaces[static_cast<std::size_t>(pick(static_cast<int>(doc.surfaces.size())))].id;
  }

  PropValue valueLike(const PropValue* current) {
    // Keeps the current kind about four times in five. Otherwise, or without a current value, one
    // of five tags is drawn, which may still be the same kind.
    const int tag = current && chance(80) ? current->tag : pick(5);
    switch (tag) {
      case PropValue::kInt: return PropValue(int64_t{pick(7) - 1});
      // Quarters from 0 to 24.75, which a double holds exactly.
      case PropValue::kDouble: return PropValue(pick(100) / 4.0);
      case PropValue::kBool: return PropValue(chance(50));
      case PropValue::kColor: return PropValue(static_cast<uint32_t>(0xFF000000u + pick(1000)));
      default: {
        static const char* texts[] = {"", "a|b", "X|Y|Z", "Z|X", "页|面", "x"};
        return PropValue(texts[pick(6)]);
      }
    }
  }

  std::string otherType(const DesignNode& node) {
    static const std::vector<std::string> containers{"Panel", "Row", "Column", "Grid"};
    std::vector<std::string> family = WidgetCatalog::instance().sameFamilyTypes(node.type);
    // These four convert among one another whatever the catalog lists. The result may also be the
    // node's own type.
    if (std::find(containers.begin(), containers.end(), node.type) != containers.end()) family = containers;
    // One draw in ten ignores the family, so that conversions that must be refused occur as well,
    // such as a Panel with children to a Button.
    if (family.empty() || chance(10)) family = {"Button", "Text", "Panel"};
    return family[static_cast<std::size_t>(pick(static_cast<int>(family.size())))];
  }

  Generated make(Document& doc, int depth = 0) {
    // Often the same kind of edit on the same node again, as when typing or
    // dragging, so that runs of mergeable edits occur.
    const bool again = depth == 0 && lastKind_ >= 0 && chance(40);
    // Inside a composite only kinds 0 to 13 are drawn. That rules out nested composites, which
    // bounds the recursion to one level, and also new documents and window changes.
    const int kind = again ? lastKind_ : pick(depth > 0 ? 14 : 18);
    const uint64_t uid = again ? lastUid_ : anyUid(doc);
    // Children of a composite are not remembered, so they do not disturb a run of top-level edits.
    if (depth == 0) {
      lastKind_ = kind;
      lastUid_ = uid;
    }
    const std::string id = std::to_string(uid);
    switch (kind) {
      case 0: return {std::make_unique<MoveCmd>(uid, pick(300), pick(300)), "move:" + id};
      case 1: return {std::make_unique<ResizeCmd>(uid, pick(50), pick(50), pick(200), pick(200)), "resize:" + id};
      case 2: return {std::make_unique<AlignCmd>(uid, pick(4)), ""};
      case 3: {
        // Gives 0 to 22; SetLayoutCmd refuses field 22, so refusals are drawn too.
        const int field = pick(23);
        return {std::make_unique<SetLayoutCmd>(uid, static_cast<LayoutField>(field), pick(4)),
                "layout:" + id + ":" + std::to_string(field)};
      }
      case 4: return {std::make_unique<SetWindowSizeCmd>(uid, 120 + pick(500), 80 + pick(500)), ""};
      case 5: {
        DesignNode* node = anyNonRoot(doc);
        // Every path has to return a command, so a plain move stands in when there is no node to
        // convert.
        if (!node) return {std::make_unique<MoveCmd>(uid, 1, 1), "move:" + id};
        const std::string type = otherType(*node);
        const WidgetDef* def = WidgetCatalog::instance().find(type);
        return {std::make_unique<ChangeTypeCmd>(node->uid, type, def ? def->childLayout : 0), ""};
      }
      case 6: return {std::make_unique<ReorderCmd>(uid, pick(8) - 2), ""};
      case 7: {
        const uint64_t parentUid = anyUid(doc);
        // Anchor 0 means first place. Otherwise it is a child of the new parent, which can be the
        // moved node itself.
        uint64_t anchor = 0;
        if (const DesignNode* parent = doc.findNodeByUid(parentUid); parent && !parent->children.empty() && chance(70))
          anchor = parent->children[static_cast<std::size_t>(pick(static_cast<int>(parent->children.size())))]->uid;
        return {std::make_unique<ReparentCmd>(uid, parentUid, anchor), ""};
      }
      case 8: {
        static const char* types[] = {"Button", "Panel", "Text", "Tabs", "SplitPane", "Row"};
        return {std::make_unique<AddNodeCmd>(uid, pick(6) - 1, makeNode(doc, types[pick(6)])), ""};
      }
      case 9: return {std::make_unique<DeleteNodeCmd>(uid), ""};
      case 10: {
        DesignNode* node = doc.findNodeByUid(uid);
        // Fixed keys keep the list non-empty when the node is missing, and let properties be set
        // that the node does not have yet.
        std::vector<std::string> keys{"extra", "options", "selected"};
        if (node)
          for (const auto& [key, value] : node->props) keys.push_back(key);
        const std::string key = keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
        const PropValue* current = node ? node->props.find(key) : nullptr;
        // A window's title and size keep their kind: the surface mirrors them.
        PropValue value = valueLike(current);
        if (node && node->type == "Window" && (key == "title" || key == "w" || key == "h") && current)
          while (value.tag != current->tag) value = valueLike(current);
        return {std::make_unique<SetPropCmd>(uid, key, std::move(value)), "prop:" + id + ":" + key};
      }
      case 11: return {std::make_unique<SetClickActionCmd>(uid, pick(6) - 1, anySurfaceId(doc)), ""};
      case 12: {
        static const char* events[] = {"click", "change", "value"};
        static const char* handlers[] = {"", "OnA", "OnB"};
        const std::string event = events[pick(3)];
        return {std::make_unique<SetEventCmd>(uid, event, handlers[pick(3)]), "event:" + id + ":" + event};
      }
      case 13: {
        static const char* names[] = {"", "a", "btnOk"};
        return {std::make_unique<RenameCmd>(uid, names[pick(3)]), "rename:" + id};
      }
      case 14: {
        auto composite = std::make_unique<CompositeCmd>(chance(50) ? "batch" : "成组");
        const int count = pick(4);
        // All children are made against the same document, before any is applied. A later one may
        // therefore name a node that an earlier one deletes, and then the whole composite is
        // refused.
        for (int i = 0; i < count; ++i) composite->add(make(doc, depth + 1).command);
        return {std::move(composite), ""};
      }
      case 15: {
        Document blank;
        blank.ensureMainSurface();
        DesignNodePtr root = makeNode(blank, "Window");
        addNode(blank, *root, "Panel");
        blank.setActiveTree(std::move(root));
        return {std::make_unique<NewDocCmd>(std::move(blank)), ""};
      }
      case 16: {
        // Usually a new id: the counter only grows, so "s1" is not generated again after its
        // window is deleted. A reused id tests the refusal of duplicates.
        const std::string newId = chance(15) ? anySurfaceId(doc) : "s" + std::to_string(++surfaceCounter_);
        DesignSurface surface = makeSurface(doc, newId, false);
        addNode(doc, *surface.tree, "Button");
        return {std::make_unique<AddSurfaceCmd>(std::move(surface), pick(5) - 1, chance(50)), ""};
      }
      // Kind 17. The id may be "main" or "missing", both of which are refused.
      default: return {std::make_unique<DeleteSurfaceCmd>(anySurfaceId(doc)), ""};
    }
  }

 private:
  std::mt19937 rng_;
  int surfaceCounter_ = 0;
  // -1 until the first top-level command, so that one is never a repeat.
  int lastKind_ = -1;
  uint64_t lastUid_ = 0;
};

}  // namespace kiv::designer::testing
