#include "designer/document/commands/property_commands.h"

#include <algorithm>
#include <unordered_map>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "designer/document/validation/widget_rules.h"

namespace kiv::designer {
namespace {

// Where an old index lands: the place its title's page goes to, else the fallback.
int64_t follow(const std::vector<int64_t>& targets, int64_t index, int64_t fallback) {
  if (index < 0 || index >= static_cast<int64_t>(targets.size())) return fallback;
  const int64_t found = targets[static_cast<std::size_t>(index)];
  return found >= 0 ? found : fallback;
}

constexpr std::array<const char*, 4> kClickActionKeys{"clickAction", "opensWindow", "msgBody", "notifyBody"};

void applySlots(Document& document, const std::vector<SlotChange>& slots) {
  for (const SlotChange& change : slots)
    if (DesignNode* node = document.findNodeByUid(change.uid)) node->slot = change.slot;
}

}  // namespace

bool SetPropCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  if (!captured) {
    const PropValue* old = node->props.find(key);
    hadOldValue = old != nullptr;
    oldValue = old ? *old : PropValue();
    captured = true;
  }
  node->props.set(key, newValue);
  const char* listKey = tabsCaptured ? nullptr : selectedListKey(node->type);
  if (listKey != nullptr && key == listKey && newValue.tag == PropValue::kString) {
    hadSelected = node->props.contains("selected");
    selectedBefore = node->props.getInt("selected", 0);
    for (const DesignNodePtr& child : node->children)
      if (child) slotsBefore.push_back({child->uid, child->slot});
    const std::string oldText = oldValue.tag == PropValue::kString ? oldValue.stringValue : std::string();
    const std::string& newText = newValue.stringValue;
    // The run of edits this one goes on with, or one that starts here: the
    // pages follow the titles from where the typing began.
    if (!run || !run->titles.holds(oldText))
      run = std::make_shared<ListRun>(ListRun{TitleRun(oldText), slotsBefore, selectedBefore,
                                              static_cast<int64_t>(tabPageCount(oldText))});
    run->titles.edit(newText);
    const std::vector<int64_t>& places = run->titles.places();
    // Counted as the library builds them: for Tabs no tab after a final "|",
    // and none of an empty text.
    const bool isTabs = node->type == "Tabs";
    const auto count = static_cast<int64_t>(isTabs ? tabPageCount(newText) : splitPipe(newText).size());
    const int64_t last = std::max<int64_t>(count, 1) - 1;
    const auto onTab = [count](int64_t at) { return at >= 0 && at < count; };
    if (isTabs) {
      // The selected page follows its title while the title has a tab. While
      // it waits, the selection stays on the tab it was on before this edit,
      // as that tab's title moves, else at its index where the titles still
      // reach it, else on the last tab. Pages whose title went away, or has
      // no tab (the last title emptied), wait on the selected tab; a page
      // that had no tab when the run began stays with its title.
      const int64_t own = follow(places, run->startSelected, -1);
      const int64_t carried = follow(run->titles.moves(), selectedBefore, -1);
      const bool ownStands = onTab(own) || (own >= 0 && run->startSelected >= run->startTabs);
      selectedAfter = ownStands        ? own
                      : onTab(carried) ? carried
                      : selectedBefore <= last ? selectedBefore
                                               : last;
    } else {
      // Another list's selection keeps its index while the list still has
      // that item.
      selectedAfter = run->startSelected <= last ? run->startSelected : last;
    }
    const int64_t fallback = selectedAfter;
    pagesOnFallback.clear();
    fallbackPage = fallback;
    std::unordered_map<uint64_t, int32_t> startSlots;
    for (const SlotChange& atStart : run->startSlots) startSlots.emplace(atStart.uid, atStart.slot);
    for (const SlotChange& before : slotsBefore) {
      const auto found = startSlots.find(before.uid);
      const int32_t startSlot = found == startSlots.end() ? before.slot : found->second;
      const int64_t place = follow(places, startSlot, -1);
      const bool waits = startSlot >= 0 && startSlot < static_cast<int64_t>(places.size()) && !onTab(place) &&
                         (place < 0 || startSlot < run->startTabs);
      slotsAfter.push_back({before.uid, static_cast<int32_t>(waits || place < 0 ? fallback : place)});
      if (waits) pagesOnFallback.push_back(before.uid);
    }
    tabsCaptured = true;
  }
  // Replayed on every apply, also when a merged run ended on a value that is
  // not a text: the pages stay where the run left them.
  if (tabsCaptured) {
    node->props.set("selected", PropValue(selectedAfter));
    applySlots(document, slotsAfter);
  }
  return true;
}

bool SetPropCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  if (hadOldValue)
    node->props.set(key, oldValue);
  else
    node->props.erase(key);
  if (tabsCaptured) {
    if (hadSelected)
      node->props.set("selected", PropValue(selectedBefore));
    else
      node->props.erase("selected");
    applySlots(document, slotsBefore);
  }
  return true;
}

void SetPropCmd::continueRun(const Command& previous) {
  const auto* last = dynamic_cast<const SetPropCmd*>(&previous);
  // A copy: the previous step keeps its own should this one be refused.
  if (last && last->uid == uid && last->key == key && last->run) run = std::make_shared<ListRun>(*last->run);
}

bool SetPropCmd::mergeWith(const Command& newer) {
  const auto* other = dynamic_cast<const SetPropCmd*>(&newer);
  if (!other || other->uid != uid || other->key != key) return false;
  newValue = other->newValue;
  if (other->tabsCaptured) {
    // When this run's first edit left the pages alone, the state before the
    // newer edit is also the state before the run.
    if (!tabsCaptured) {
      slotsBefore = other->slotsBefore;
      selectedBefore = other->selectedBefore;
      hadSelected = other->hadSelected;
    }
    slotsAfter = other->slotsAfter;
    selectedAfter = other->selectedAfter;
    run = other->run;
    pagesOnFallback = other->pagesOnFallback;
    fallbackPage = other->fallbackPage;
    tabsCaptured = true;
  }
  return true;
}

uint32_t SetPropCmd::cost() const {
  uint32_t total = addCost(208, key.capacity());
  if (newValue.tag == PropValue::kString) total = addCost(total, newValue.stringValue.capacity());
  if (oldValue.tag == PropValue::kString) total = addCost(total, oldValue.stringValue.capacity());
  total = addCost(total, 16ull * slotsBefore.capacity());
  total = addCost(total, 16ull * slotsAfter.capacity());
  total = addCost(total, 8ull * pagesOnFallback.capacity());
  if (run) total = addCost(total, run->titles.bytes() + 16ull * run->startSlots.capacity());
  return total;
}

bool SetClickActionCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  const WidgetDef* def = WidgetCatalog::instance().find(node->type);
  if (!def || !def->textProp.caps[kCapClickAction]) return false;
  if (!captured) {
    const int64_t old = node->props.getInt("clickAction", 0);
    oldAction = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(old)));
    oldOpensWindow = node->props.getString("opensWindow", "");
    oldMsgBody = node->props.getString("msgBody", "");
    oldNotifyBody = node->props.getString("notifyBody", "");
    for (std::size_t i = 0; i < kClickActionKeys.size(); ++i) hadKeys[i] = node->props.contains(kClickActionKeys[i]);
    captured = true;
  }
  const int32_t chosen = action >= 0 && action <= 3 ? action : 0;
  // Built on a copy so that the four properties change together.
  PropertyMap props = node->props;
  props.set("clickAction", PropValue(int64_t{chosen}));
  props.set("opensWindow", PropValue(chosen == 1 ? target : std::string()));
  if (chosen != 2) props.set("msgBody", PropValue(std::string()));
  if (chosen != 3) props.set("notifyBody", PropValue(std::string()));
  node->props = std::move(props);
  return true;
}

bool SetClickActionCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  PropertyMap props = node->props;
  props.set("clickAction", PropValue(int64_t{oldAction}));
  props.set("opensWindow", PropValue(oldOpensWindow));
  props.set("msgBody", PropValue(oldMsgBody));
  props.set("notifyBody", PropValue(oldNotifyBody));
  for (std::size_t i = 0; i < kClickActionKeys.size(); ++i)
    if (!hadKeys[i]) props.erase(kClickActionKeys[i]);
  node->props = std::move(props);
  return true;
}

uint32_t SetClickActionCmd::cost() const {
  uint32_t total = addCost(128, target.capacity());
  total = addCost(total, oldOpensWindow.capacity());
  total = addCost(total, oldMsgBody.capacity());
  return addCost(total, oldNotifyBody.capacity());
}

bool SetEventCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  if (!captured) {
    const auto it = node->events.find(event);
    oldHandler = it == node->events.end() ? std::string() : it->second;
    captured = true;
  }
  if (handler.empty())
    node->events.erase(event);
  else
    node->events[event] = handler;
  return true;
}

bool SetEventCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  if (oldHandler.empty())
    node->events.erase(event);
  else
    node->events[event] = oldHandler;
  return true;
}

bool SetEventCmd::mergeWith(const Command& newer) {
  const auto* other = dynamic_cast<const SetEventCmd*>(&newer);
  if (!other || other->uid != uid || other->event != event) return false;
  handler = other->handler;
  return true;
}

uint32_t SetEventCmd::cost() const {
  uint32_t total = addCost(96, event.capacity());
  total = addCost(total, handler.capacity());
  return addCost(total, oldHandler.capacity());
}

bool RenameCmd::apply(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node) return false;
  if (!captured) {
    oldName = node->name;
    captured = true;
  }
  node->name = newName;
  return true;
}

bool RenameCmd::revert(Document& document) {
  DesignNode* node = document.findNodeByUid(uid);
  if (!node || !captured) return false;
  node->name = oldName;
  return true;
}

bool RenameCmd::mergeWith(const Command& newer) {
  const auto* other = dynamic_cast<const RenameCmd*>(&newer);
  if (!other || other->uid != uid) return false;
  newName = other->newName;
  return true;
}

uint32_t RenameCmd::cost() const { return addCost(addCost(72, newName.capacity()), oldName.capacity()); }

}  // namespace kiv::designer
