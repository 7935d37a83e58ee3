#pragma once
// Bounded undo and redo history with revision ids for the unsaved-changes flag.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "designer/document/commands/command.h"
#include "designer/document/validation/design_fault.h"

namespace kiv::designer {

struct HistoryEntry {
  std::unique_ptr<Command> command;
  uint64_t revisionBefore = 0;
  uint64_t revisionAfter = 0;
  uint32_t cost = 0;  // cached by trimming
  // The document's uid counter before the step's nodes were made and after
  // the step; undo gives the counter back when nothing took a uid since.
  uint64_t nextUidBefore = 0;
  uint64_t nextUidAfter = 0;
};

class CommandStack {
 public:
  static constexpr std::size_t kMaxEntries = 512;
  static constexpr uint32_t kMaxTotalCost = 64u * 1024u * 1024u;
  static constexpr uint32_t kEntryOverhead = 32;

  // A check of the whole design (the validation that saving runs) that
  // every pushed step must pass once applied, whenever the design passed it
  // before the step. A step that fails it is reverted and leaves no trace:
  // the history, revision, merging and uid counter stay as they were, and
  // refusal() says why (refusalFault() gives the rule, for wording it in the
  // user's language). A step taken while the design already fails the
  // check is recorded, so that edits can still repair it.
  using DesignCheck = bool (*)(const Document& document, std::string* message, DesignFault* fault);
  void setDesignCheck(DesignCheck check) {
    designCheck_ = check;
    passedRevision_ = 0;
  }
  // The values of a design that the check lets stand but the library cannot
  // take (a file from a version that did not know a limit may hold them).
  // With a finder installed, a push whose design passes the check is still
  // refused when it leaves such a value on a control and property that had
  // none before it. A flagged value may stay, and may be edited while it is
  // still beyond the limit (an address typed letter by letter, a list
  // shortened one item at a time): its flag follows it and goes once it is
  // within the limit, and every other edit is taken as ever.
  using FlagFinder = std::vector<DesignFlag> (*)(const Document& document);
  void setFlagFinder(FlagFinder finder) { flagFinder_ = finder; }
  // The check's message for the last push it refused; empty otherwise.
  const std::string& refusal() const { return refusal_; }
  // The rule the check named for the last push it refused; rule None otherwise.
  const DesignFault& refusalFault() const { return refusalFault_; }
  // Whether the design as the last push left it passed the check: false
  // without a check, after a refused or failed push, and after a step taken
  // while the design fails. A caller that needs a valid design after a push
  // need not validate it again when this holds.
  bool lastPushPassedCheck() const { return lastPushPassed_; }
  // The design check for those that need a valid design after an edit (the
  // canvas, the code preview, the Preview window): it runs only when the
  // design as it stands has not passed it yet. Each state of the design has a
  // revision of its own, so the revision that last passed the check (after a
  // push, or in an earlier call) needs no second run. `message` gets the
  // check's reason when it fails, and `fault` (when given) the rule it names.
  // Without a check nothing is known about the design: the answer is false,
  // so that no caller takes an unchecked design for a valid one.
  bool checkDesign(const Document& document, std::string* message, DesignFault* fault = nullptr);

  // Applies the command and records it; a mergeable push may fold into the last step.
  bool push(Document& document, std::unique_ptr<Command> command, bool mergeable);
  bool undo(Document& document);
  bool redo(Document& document);
  // Reverts the last undo step and forgets it, as if it had never been
  // pushed: the revision (and so the saved state) and the uid counter go back
  // to where the step found them, and merging closes. The redo steps go too,
  // as a push drops them: each was made on the state the withdrawn step left.
  // For an edit that is taken back before the user could undo it.
  bool withdrawLast(Document& document);
  // Forgets the history; the current state counts as saved.
  void clear();
  void markSaved();
  // Marks the current state as one with nothing to lose (a new blank design):
  // it counts as not modified, and the saved state stays where it was, so
  // that going back to it by undo still counts as saved.
  void markBlank();
  // Marks the document modified without a history entry (after an import).
  void markModified();
  // Records the document's uid counter as the point from which the next
  // step's new nodes take their uids (call it before making them). Each
  // push, undo and redo records the counter too, so this matters only for
  // the first step after the document was replaced, and it does nothing
  // once a step has recorded it.
  void noteUidCounter(const Document& document);
  // The next mergeable push starts a step of its own.
  void closeMerging() { mergeOpen_ = false; }
  // Whether the next mergeable push may fold into the last step.
  bool mergingOpen() const { return mergeOpen_; }
  bool isDirty() const { return currentRevision_ != savedRevision_ && currentRevision_ != blankRevision_; }

  const std::vector<HistoryEntry>& undoEntries() const { return undoEntries_; }
  const std::vector<HistoryEntry>& redoEntries() const { return redoEntries_; }
  uint32_t totalCost() const { return totalCost_; }
  uint64_t currentRevision() const { return currentRevision_; }
  uint64_t savedRevision() const { return savedRevision_; }

 private:
  // Reverts the last undo step in the document and the counters; the caller
  // decides where the entry goes.
  bool revertLast(Document& document);
  void trim();
  void recomputeCosts();
  void dropOldest();
  bool passesDesignCheck(Document& document, Command& command, uint64_t uidBefore);
  // Called with the command applied and the design passing the check: false,
  // with the command reverted and the refusal set, when it leaves a flag on
  // a control's property that had none before it.
  bool keepsFlagsStanding(Document& document, Command& command);

  std::vector<HistoryEntry> undoEntries_;
  std::vector<HistoryEntry> redoEntries_;
  uint32_t totalCost_ = 0;
  bool mergeOpen_ = false;
  uint64_t currentRevision_ = 1;
  uint64_t savedRevision_ = 1;
  uint64_t nextRevision_ = 2;
  uint64_t blankRevision_ = 0;  // 0: none (revisions start at 1)
  uint64_t settledNextUid_ = 0;  // 0: not known since the last clear
  DesignCheck designCheck_ = nullptr;
  FlagFinder flagFinder_ = nullptr;
  std::string refusal_;
  DesignFault refusalFault_;
  bool lastPushPassed_ = false;
  uint64_t passedRevision_ = 0;  // the revision that last passed the design check; 0: none
};

}  // namespace kiv::designer
