#include "designer/document/commands/command_stack.h"

#include "designer/document/document.h"

namespace kiv::designer {

void CommandStack::noteUidCounter(const Document& document) {
  if (settledNextUid_ == 0) settledNextUid_ = document.nextUid;
}

namespace {

// Nodes a refused step would have added took their uids before the push;
// with them gone and none taken since, the counter goes back, so that a
// refusal leaves the saved next uid as it was.
void giveBackUids(Document& document, uint64_t uidBefore) {
  if (uidBefore < document.nextUid && largestUid(document) < uidBefore) document.nextUid = uidBefore;
}

// Whether the flag names a value (the control and its property) that one of
// the flags names. The problem itself is not compared: it may change as the
// value is edited (an empty web address becomes "h", still not an address
// with a host; a text too long becomes a list with too many items).
bool flagsSameValue(const std::vector<DesignFlag>& flags, const DesignFlag& flag) {
  for (const DesignFlag& other : flags)
    if (other.uid == flag.uid && other.fault.key == flag.fault.key) return true;
  return false;
}

}  // namespace

bool CommandStack::keepsFlagsStanding(Document& document, Command& command) {
  if (flagFinder_ == nullptr) return true;
  const std::vector<DesignFlag> after = flagFinder_(document);
  if (after.empty()) return true;
  if (!command.revert(document)) return true;
  document.syncSurfaceMetadata();
  const std::vector<DesignFlag> before = flagFinder_(document);
  const DesignFlag* added = nullptr;
  for (const DesignFlag& flag : after)
    if (added == nullptr && !flagsSameValue(before, flag)) added = &flag;
  if (added == nullptr) {
    if (!command.apply(document)) return false;
    document.syncSurfaceMetadata();
    return true;
  }
  refusal_ = "A value on widget " + added->fault.type + " goes beyond what the library takes.";
  refusalFault_ = added->fault;
  return false;
}

// Called with the command applied; false when the step is not to be
// recorded, the document being as it was before it.
bool CommandStack::passesDesignCheck(Document& document, Command& command, uint64_t uidBefore) {
  if (!designCheck_ || designCheck_(document, &refusal_, &refusalFault_)) {
    refusal_.clear();
    refusalFault_ = {};
    lastPushPassed_ = designCheck_ != nullptr;
    if (!keepsFlagsStanding(document, command)) {
      lastPushPassed_ = false;
      giveBackUids(document, uidBefore);
      return false;
    }
    return true;
  }
  // A step that cannot be taken back is recorded like any other, rather than
  // left in the document without an undo step.
  if (!command.revert(document)) {
    refusal_.clear();
    refusalFault_ = {};
    return true;
  }
  document.syncSurfaceMetadata();
  if (designCheck_(document, nullptr, nullptr)) {
    giveBackUids(document, uidBefore);
    return false;
  }
  // The design failed before the step: the step is no cause, and taking it
  // keeps the design open to the edits that repair it.
  refusal_.clear();
  refusalFault_ = {};
  if (!command.apply(document)) return false;
  document.syncSurfaceMetadata();
  return true;
}

bool CommandStack::push(Document& document, std::unique_ptr<Command> command, bool mergeable) {
  refusal_.clear();
  refusalFault_ = {};
  lastPushPassed_ = false;
  if (!command) return false;
  // Room first, so that recording cannot fail once the document has changed.
  undoEntries_.reserve(undoEntries_.size() + 1);
  const uint64_t before = currentRevision_;
  const uint64_t uidBefore =
      settledNextUid_ != 0 && settledNextUid_ <= document.nextUid ? settledNextUid_ : document.nextUid;
  const bool mayMerge = mergeable && mergeOpen_ && !undoEntries_.empty() && undoEntries_.back().command;
  if (mayMerge) command->continueRun(*undoEntries_.back().command);
  if (!command->apply(document)) {
    mergeOpen_ = false;
    giveBackUids(document, uidBefore);
    return false;
  }
  document.syncSurfaceMetadata();
  if (!passesDesignCheck(document, *command, uidBefore)) return false;
  const uint64_t revision = nextRevision_++;
  if (mayMerge && undoEntries_.back().command->mergeWith(*command)) {
    undoEntries_.back().revisionAfter = revision;
    undoEntries_.back().nextUidAfter = document.nextUid;
  } else {
    undoEntries_.push_back(HistoryEntry{std::move(command), before, revision, 0, uidBefore, document.nextUid});
  }
  settledNextUid_ = document.nextUid;
  redoEntries_.clear();
  currentRevision_ = revision;
  if (lastPushPassed_) passedRevision_ = revision;
  mergeOpen_ = mergeable;
  trim();
  return true;
}

bool CommandStack::checkDesign(const Document& document, std::string* message, DesignFault* fault) {
  if (message) message->clear();
  if (designCheck_ == nullptr) {
    if (message) *message = "The design was not checked: no design check is installed.";
    return false;
  }
  if (passedRevision_ == currentRevision_) return true;
  if (!designCheck_(document, message, fault)) return false;
  passedRevision_ = currentRevision_;
  return true;
}

bool CommandStack::revertLast(Document& document) {
  HistoryEntry& entry = undoEntries_.back();
  if (!entry.command || !entry.command->revert(document)) {
    mergeOpen_ = false;
    return false;
  }
  document.syncSurfaceMetadata();
  // The step's uids go back to the counter only when no uid was taken since
  // and no node still in the document holds one of them; a uid is never
  // shared by two nodes of a document.
  if (entry.nextUidBefore != 0 && document.nextUid == entry.nextUidAfter && entry.nextUidBefore < document.nextUid &&
      largestUid(document) < entry.nextUidBefore) {
    document.nextUid = entry.nextUidBefore;
  }
  settledNextUid_ = document.nextUid;
  currentRevision_ = entry.revisionBefore;
  mergeOpen_ = false;
  return true;
}

bool CommandStack::undo(Document& document) {
  if (undoEntries_.empty()) return false;
  redoEntries_.reserve(redoEntries_.size() + 1);
  if (!revertLast(document)) return false;
  redoEntries_.push_back(std::move(undoEntries_.back()));
  undoEntries_.pop_back();
  trim();
  return true;
}

bool CommandStack::withdrawLast(Document& document) {
  if (undoEntries_.empty() || !revertLast(document)) return false;
  undoEntries_.pop_back();
  redoEntries_.clear();
  trim();
  return true;
}

bool CommandStack::redo(Document& document) {
  if (redoEntries_.empty()) return false;
  undoEntries_.reserve(undoEntries_.size() + 1);
  HistoryEntry& entry = redoEntries_.back();
  if (!entry.command || !entry.command->apply(document)) {
    mergeOpen_ = false;
    return false;
  }
  document.syncSurfaceMetadata();
  if (entry.nextUidAfter > document.nextUid) document.nextUid = entry.nextUidAfter;
  settledNextUid_ = document.nextUid;
  currentRevision_ = entry.revisionAfter;
  undoEntries_.push_back(std::move(entry));
  redoEntries_.pop_back();
  mergeOpen_ = false;
  trim();
  return true;
}

void CommandStack::clear() {
  undoEntries_.clear();
  redoEntries_.clear();
  currentRevision_ = savedRevision_ = nextRevision_++;
  blankRevision_ = 0;
  passedRevision_ = 0;
  mergeOpen_ = false;
  totalCost_ = 0;
  settledNextUid_ = 0;
}

void CommandStack::markSaved() {
  savedRevision_ = currentRevision_;
  mergeOpen_ = false;
}

void CommandStack::markBlank() {
  blankRevision_ = currentRevision_;
  mergeOpen_ = false;
}

void CommandStack::markModified() {
  currentRevision_ = nextRevision_++;
  mergeOpen_ = false;
}

void CommandStack::recomputeCosts() {
  uint32_t total = 0;
  for (auto* list : {&undoEntries_, &redoEntries_}) {
    for (HistoryEntry& entry : *list) {
      entry.cost = addCost(kEntryOverhead, entry.command ? entry.command->cost() : 0);
      total = addCost(total, entry.cost);
    }
  }
  totalCost_ = total;
}

// The oldest undo step goes first; with none left, the redo step farthest from the present.
void CommandStack::dropOldest() {
  if (!undoEntries_.empty())
    undoEntries_.erase(undoEntries_.begin());
  else if (!redoEntries_.empty())
    redoEntries_.erase(redoEntries_.begin());
}

void CommandStack::trim() {
  recomputeCosts();
  while (undoEntries_.size() + redoEntries_.size() > kMaxEntries) dropOldest();
  for (;;) {
    recomputeCosts();
    if (totalCost_ <= kMaxTotalCost) break;
    dropOldest();
    if (undoEntries_.empty() && redoEntries_.empty()) {
      recomputeCosts();
      break;
    }
  }
}

}  // namespace kiv::designer
