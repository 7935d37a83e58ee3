#pragma once
// Bounded undo and redo history with revision ids for the unsaved-changes flag.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "designer/document/commands/command.h"

namespace kiv::designer {

struct HistoryEntry {
  std::unique_ptr<Command> command;
  uint64_t revisionBefore = 0;
  uint64_t revisionAfter = 0;
  uint32_t cost = 0;  // cached by trimming
};

class CommandStack {
 public:
  static constexpr std::size_t kMaxEntries = 512;
  static constexpr uint32_t kMaxTotalCost = 64u * 1024u * 1024u;
  static constexpr uint32_t kEntryOverhead = 32;

  // Applies the command and records it; a mergeable push may fold into the last step.
  bool push(Document& document, std::unique_ptr<Command> command, bool mergeable);
  bool undo(Document& document);
  bool redo(Document& document);
  // Forgets the history; the current state counts as saved.
  void clear();
  void markSaved();
  // Marks the document modified without a history entry (after an import).
  void markModified();
  // The next mergeable push starts a step of its own.
  void closeMerging() { mergeOpen_ = false; }
  bool isDirty() const { return currentRevision_ != savedRevision_; }

  const std::vector<HistoryEntry>& undoEntries() const { return undoEntries_; }
  const std::vector<HistoryEntry>& redoEntries() const { return redoEntries_; }
  uint32_t totalCost() const { return totalCost_; }
  uint64_t currentRevision() const { return currentRevision_; }
  uint64_t savedRevision() const { return savedRevision_; }

 private:
  void trim();
  void recomputeCosts();
  void dropOldest();

  std::vector<HistoryEntry> undoEntries_;
  std::vector<HistoryEntry> redoEntries_;
  uint32_t totalCost_ = 0;
  bool mergeOpen_ = false;
  uint64_t currentRevision_ = 1;
  uint64_t savedRevision_ = 1;
  uint64_t nextRevision_ = 2;
};

}  // namespace kiv::designer
