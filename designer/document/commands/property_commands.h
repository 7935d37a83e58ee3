#pragma once
// Commands that change a node's property values, event bindings, click action
// and variable name.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "designer/document/commands/command.h"
#include "designer/document/commands/title_run.h"
#include "designer/document/prop_value.h"

namespace kiv::designer {

struct SlotChange {
  uint64_t uid = 0;
  int32_t slot = -1;
};

// A run of edits of one list's text (the steps one undo step merges), from
// the titles, the pages' slots, the selection and the count of tabs it began
// with.
struct ListRun {
  TitleRun titles;
  std::vector<SlotChange> startSlots;
  int64_t startSelected = 0;
  int64_t startTabs = 0;
};

// Sets one property. Editing the titles ("options") of a Tabs container also
// moves its selected page and its pages' slots along with their titles, read
// over the whole run of edits that merge into one step (TitleRun); a page
// whose title went away, or has no tab, waits on the selected tab; editing
// another list that a "selected" index points into (a Combo's options, a
// Sidebar's items) moves the index to the last item when the list no longer
// reaches it, so that removing the selected option leaves a valid selection.
class SetPropCmd final : public Command {
 public:
  SetPropCmd(uint64_t uid, std::string key, PropValue value)
      : uid(uid), key(std::move(key)), newValue(std::move(value)) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "set-prop"; }
  bool mergeWith(const Command& newer) override;
  void continueRun(const Command& previous) override;
  uint32_t cost() const override;

  uint64_t uid;
  std::string key;
  PropValue newValue;
  PropValue oldValue;
  bool captured = false;
  std::vector<SlotChange> slotsBefore;
  std::vector<SlotChange> slotsAfter;
  int64_t selectedBefore = 0;
  int64_t selectedAfter = 0;
  bool tabsCaptured = false;
  // Whether the key (and, for a list edit, "selected") existed before
  // the first apply; revert removes a key that the edit created.
  bool hadOldValue = false;
  bool hadSelected = false;
  // The run a list edit belongs to, and the controls whose title the run took
  // away or left without a tab, shown meanwhile on the fallback page (the
  // selected one).
  std::shared_ptr<ListRun> run;
  std::vector<uint64_t> pagesOnFallback;
  int64_t fallbackPage = 0;
};

// Click actions: 0 none, 1 open the window in "opensWindow", 2 message box
// ("msgBody"), 3 notification ("notifyBody").
class SetClickActionCmd final : public Command {
 public:
  SetClickActionCmd(uint64_t uid, int32_t action, std::string target)
      : uid(uid), action(action), target(std::move(target)) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "click-action"; }
  uint32_t cost() const override;

  uint64_t uid;
  int32_t action;
  int32_t oldAction = 0;
  std::string target;
  std::string oldOpensWindow, oldMsgBody, oldNotifyBody;
  bool captured = false;
  // Which of "clickAction", "opensWindow", "msgBody" and "notifyBody" existed
  // before; revert removes those that apply created.
  std::array<bool, 4> hadKeys{};
};

// Binds an event to a handler, or unbinds it for an empty handler name.
class SetEventCmd final : public Command {
 public:
  SetEventCmd(uint64_t uid, std::string event, std::string handler)
      : uid(uid), event(std::move(event)), handler(std::move(handler)) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "set-event"; }
  bool mergeWith(const Command& newer) override;
  uint32_t cost() const override;

  uint64_t uid;
  std::string event;
  std::string handler;
  std::string oldHandler;
  bool captured = false;
};

class RenameCmd final : public Command {
 public:
  RenameCmd(uint64_t uid, std::string name) : uid(uid), newName(std::move(name)) {}
  bool apply(Document& document) override;
  bool revert(Document& document) override;
  std::string_view name() const override { return "rename"; }
  bool mergeWith(const Command& newer) override;
  uint32_t cost() const override;

  uint64_t uid;
  std::string newName;
  std::string oldName;
  bool captured = false;
};

}  // namespace kiv::designer
