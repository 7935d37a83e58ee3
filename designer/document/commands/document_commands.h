#pragma once
// Commands that act on the document as a whole: grouped steps, a new design,
// and adding or deleting child windows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "designer/document/commands/command.h"
#include "designer/document/document.h"

namespace kiv::designer {

// Several commands as one undo step, applied entirely or not at all.
class CompositeCmd final : public Command {
 public:
  explicit CompositeCmd(std::string label = "batch") : label(std::move(label)) {}
  // Appends a child; a null command is ignored.
  void add(std::unique_ptr<Command> command);
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return label; }
  uint32_t cost() const override;

  std::vector<std::unique_ptr<Command>> children;
  std::string label;
};

// Swaps the whole design (file path included) with the one it holds.
class NewDocCmd final : public Command {
 public:
  explicit NewDocCmd(Document document) : document(std::move(document)) {}
  bool apply(Document& target) override;
  bool revert(Document& target) override { return apply(target); }
  std::string_view name() const override { return "new-doc"; }
  uint32_t cost() const override;

  Document document;
};

// Adds a child window; holds the surface record until applied and after each revert.
class AddSurfaceCmd final : public Command {
 public:
  AddSurfaceCmd(DesignSurface surface, int32_t index, bool activate)
      : surface(std::move(surface)), index(index), activate(activate), surfaceId(this->surface.id) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "add-surface"; }
  uint32_t cost() const override;

  DesignSurface surface;
  int32_t index;
  bool activate;
  bool captured = false;
  std::string surfaceId;
  std::string previousActiveId;
};

// Deletes a child window and clears the click actions that opened it.
class DeleteSurfaceCmd final : public Command {
 public:
  explicit DeleteSurfaceCmd(std::string id) : surfaceId(std::move(id)) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "delete-surface"; }
  uint32_t cost() const override;

  std::string surfaceId;
  std::string previousActiveId;
  std::string fallbackId;
  int32_t index = -1;
  bool captured = false;
  DesignSurface surface;  // held while applied
  std::vector<uint64_t> refUids;
  std::vector<int64_t> refActions;
};

}  // namespace kiv::designer
