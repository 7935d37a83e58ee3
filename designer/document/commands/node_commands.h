#pragma once
// Commands that change the geometry, layout fields, type, place or existence
// of single design nodes. Targets are named by uid and looked up on every call.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "designer/document/commands/command.h"
#include "designer/document/design_node.h"

namespace kiv::designer {

class MoveCmd final : public Command {
 public:
  MoveCmd(uint64_t uid, int32_t x, int32_t y) : uid(uid), x(x), y(y) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "move"; }
  bool mergeWith(const Command& newer) override;
  uint32_t cost() const override { return 40; }

  uint64_t uid;
  int32_t x, y;
  int32_t oldX = 0, oldY = 0;
  bool captured = false;
};

class ResizeCmd final : public Command {
 public:
  ResizeCmd(uint64_t uid, int32_t x, int32_t y, int32_t w, int32_t h) : uid(uid), x(x), y(y), w(w), h(h) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "resize"; }
  bool mergeWith(const Command& newer) override;
  uint32_t cost() const override { return 56; }

  uint64_t uid;
  int32_t x, y, w, h;
  int32_t oldX = 0, oldY = 0, oldW = 0, oldH = 0;
  bool captured = false;
};

class AlignCmd final : public Command {
 public:
  AlignCmd(uint64_t uid, int32_t align) : uid(uid), align(align) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "align"; }
  uint32_t cost() const override { return 32; }

  uint64_t uid;
  int32_t align;
  int32_t oldAlign = 0;
  bool captured = false;
};

class SetLayoutCmd final : public Command {
 public:
  SetLayoutCmd(uint64_t uid, LayoutField field, int32_t value) : uid(uid), field(field), value(value) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "set-layout"; }
  bool mergeWith(const Command& newer) override;
  uint32_t cost() const override { return 32; }

  uint64_t uid;
  LayoutField field;
  int32_t value;
  int32_t oldValue = 0;
  bool captured = false;
};

// Sets a Window node's "w" and "h" properties; the surface follows through
// Document::syncSurfaceMetadata.
class SetWindowSizeCmd final : public Command {
 public:
  SetWindowSizeCmd(uint64_t uid, int32_t w, int32_t h) : uid(uid), w(w), h(h) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "set-window-size"; }
  uint32_t cost() const override;

  uint64_t uid;
  int32_t w, h;
  int32_t oldW = 0, oldH = 0;
  bool captured = false;
  // "w" and "h" as they were; revert puts them back exactly and removes a
  // property that apply created.
  std::optional<PropValue> previousW, previousH;
};

// Every layout field of a node except the geometry that other commands own.
struct NodeStyleFields {
  int32_t dir = 0;
  std::array<int32_t, 4> pad{};
  std::array<int32_t, 4> mar{};
  int32_t gap = 0, grow = 0, aspectW = 0, aspectH = 0, dragHandle = 0, fontSize = 0, fontFamily = 0;
  int32_t fgColor = 0, bgColor = 0, disabled = 0, wrapText = 0, elevated = 0, align = 0, justify = 0;
};

// What a type change could not carry over, for the designer to say: each
// property reset to the new type's default (its value does not suit the new
// type, or breaks a rule that ties the new type's properties together), each
// property the new type does not have (and whose value was not the old
// type's default), each event the new type does not raise, and how many
// layout or style fields it does not use were cleared.
struct ConversionLosses {
  std::vector<std::string> resetKeys;
  std::vector<std::string> droppedKeys;
  std::vector<std::string> droppedEvents;
  int clearedFields = 0;

  bool empty() const {
    return resetKeys.empty() && droppedKeys.empty() && droppedEvents.empty() && clearedFields == 0;
  }
};

// Converts a node to another widget type (a member of its family, or another
// basic container for the direction button). The node becomes a node of the
// new type that keeps every value the type can hold: a shared property keeps
// its value when it has the right kind and suits the new type, also a value
// beyond one of the library's limits, which keeps its flag; a value that
// breaks a rule tying the new type's properties together is reset, only the
// property whose default mends it. Properties the type does not have are
// dropped, missing ones get their defaults, events it does not raise are
// unbound and style fields it does not support are cleared; `losses` says
// which. Revert restores the old type, map, events and fields.
class ChangeTypeCmd final : public Command {
 public:
  ChangeTypeCmd(uint64_t uid, std::string type, int32_t dir) : uid(uid), newType(std::move(type)), newDir(dir) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "change-type"; }
  uint32_t cost() const override;

  uint64_t uid;
  std::string newType;
  int32_t newDir;
  std::string oldType;
  int32_t oldDir = 0;
  bool captured = false;
  PropertyMap oldProps;
  EventMap oldEvents;
  NodeStyleFields oldFields;
  // What the conversion could not carry over; `reportLossesTo`, when set,
  // gets a copy from the first apply (the caller's, read after the push).
  ConversionLosses losses;
  ConversionLosses* reportLossesTo = nullptr;
};

class ReorderCmd final : public Command {
 public:
  ReorderCmd(uint64_t uid, int32_t index) : uid(uid), newIndex(index) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "reorder"; }
  uint32_t cost() const override { return 32; }

  uint64_t uid;
  int32_t newIndex;
  int32_t oldIndex = -1;
  bool captured = false;
};

// Moves a node under another parent, right after the anchor sibling (0: first).
class ReparentCmd final : public Command {
 public:
  ReparentCmd(uint64_t uid, uint64_t newParentUid, uint64_t anchorUid)
      : uid(uid), newParentUid(newParentUid), anchorUid(anchorUid) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "reparent"; }
  uint32_t cost() const override { return 56; }

  uint64_t uid;
  uint64_t newParentUid;
  uint64_t anchorUid;
  uint64_t oldParentUid = 0;
  uint64_t oldAnchorUid = 0;
  bool captured = false;
  // Pane or page the node held in its old parent, put back on revert.
  int32_t oldSlot = -1;
};

// Inserts a node it owns until applied (and again after each revert).
class AddNodeCmd final : public Command {
 public:
  AddNodeCmd(uint64_t parentUid, int32_t index, DesignNodePtr node)
      : parentUid(parentUid), index(index), node(std::move(node)), nodeUid(this->node ? this->node->uid : 0) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "add"; }
  uint32_t cost() const override;

  uint64_t parentUid;
  int32_t index;
  DesignNodePtr node;
  uint64_t nodeUid;
};

// Removes a node and holds it while applied.
class DeleteNodeCmd final : public Command {
 public:
  explicit DeleteNodeCmd(uint64_t uid) : uid(uid) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "delete"; }
  uint32_t cost() const override;

  uint64_t uid;
  uint64_t parentUid = 0;
  int32_t index = -1;
  DesignNodePtr node;
};

}  // namespace kiv::designer
