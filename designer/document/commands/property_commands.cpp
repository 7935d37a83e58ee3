#include "designer/document/commands/property_commands.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/document.h"
#include "designer/document/validation/widget_rules.h"

namespace kiv::designer {
namespace {

// How many characters two titles share at their start and at their end
// (never more than the shorter holds): how alike an edit left them.
std::size_t sharedEnds(const std::string& a, const std::string& b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t start = 0;
  while (start < shorter && a[start] == b[start]) ++start;
  std::size_t end = 0;
  while (end < shorter - start && a[a.size() - 1 - end] == b[b.size() - 1 - end]) ++end;
  return start + end;
}

// Where each old title's page goes among the new titles, -1 where it has no
// place. A title found again (unchanged, or moved) takes its page along,
// equal titles in their order. A title edited in place is found as the new
// title that stands where it stood among the titles found again; where one
// step left as many titles unfound on both sides, they pair in order (a
// title retyped whole), else each pairs with the one most like it (two
// titles joined, or one split). A title removed has no place.
std::vector<int64_t> followTitles(const std::vector<std::string>& oldTitles,
                                  const std::vector<std::string>& newTitles) {
  const std::size_t oldCount = oldTitles.size(), newCount = newTitles.size();
  std::vector<int64_t> target(oldCount, -1);
  std::vector<bool> taken(newCount, false);
  std::unordered_map<std::string_view, std::deque<std::size_t>> places;
  for (std::size_t j = 0; j < newCount; ++j) places[newTitles[j]].push_back(j);
  std::size_t unfoundOld = 0;
  for (std::size_t i = 0; i < oldCount; ++i) {
    const auto found = places.find(oldTitles[i]);
    if (found == places.end() || found->second.empty()) {
      ++unfoundOld;
      continue;
    }
    target[i] = static_cast<int64_t>(found->second.front());
    taken[found->second.front()] = true;
    found->second.pop_front();
  }
  const std::size_t unfoundNew = newCount - (oldCount - unfoundOld);
  if (unfoundOld == 0 || unfoundNew == 0) return target;
  // An edited title stays on the same side of every title found again: after
  // the last place those before it went to, before the first those after it went to.
  std::vector<int64_t> after(oldCount, -1), before(oldCount, static_cast<int64_t>(newCount));
  for (std::size_t i = 1; i < oldCount; ++i) after[i] = std::max(after[i - 1], target[i - 1]);
  for (std::size_t i = oldCount - 1; i > 0; --i)
    before[i - 1] = target[i] >= 0 ? std::min(before[i], target[i]) : before[i];
  // Likeness is weighed only for a handful of titles: a step that replaces a
  // whole long list leaves its pages where they were.
  const bool weigh = unfoundOld != unfoundNew && unfoundOld * unfoundNew <= 4096;
  for (std::size_t i = 0; i < oldCount; ++i) {
    if (target[i] >= 0) continue;
    int64_t best = -1;
    std::size_t bestShared = 0;
    for (int64_t j = after[i] + 1; j < before[i]; ++j) {
      if (taken[static_cast<std::size_t>(j)]) continue;
      if (unfoundOld == unfoundNew) {
        best = j;
        break;
      }
      if (!weigh) break;
      const std::size_t shared = sharedEnds(oldTitles[i], newTitles[static_cast<std::size_t>(j)]);
      if (shared > bestShared) {
        best = j;
        bestShared = shared;
      }
    }
    if (best >= 0) {
      target[i] = best;
      taken[static_cast<std::size_t>(best)] = true;
    }
  }
  return target;
}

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
    const std::vector<std::string> oldTitles =
        splitPipe(oldValue.tag == PropValue::kString ? oldValue.stringValue : std::string());
    const std::vector<std::string> newTitles = splitPipe(newValue.stringValue);
    const auto last = static_cast<int64_t>(newTitles.size()) - 1;
    const int64_t fallback = selectedBefore <= last ? selectedBefore : last;
    const std::vector<int64_t> targets = followTitles(oldTitles, newTitles);
    // A Tabs container's selected page follows its title; another list's
    // selection keeps its index while the list still has that item.
    selectedAfter = node->type == "Tabs" ? follow(targets, selectedBefore, fallback) : fallback;
    for (const DesignNodePtr& child : node->children) {
      if (!child) continue;
      slotsBefore.push_back({child->uid, child->slot});
      slotsAfter.push_back({child->uid, static_cast<int32_t>(follow(targets, child->slot, fallback))});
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
    tabsCaptured = true;
  }
  return true;
}

uint32_t SetPropCmd::cost() const {
  uint32_t total = addCost(208, key.capacity());
  if (newValue.tag == PropValue::kString) total = addCost(total, newValue.stringValue.capacity());
  if (oldValue.tag == PropValue::kString) total = addCost(total, oldValue.stringValue.capacity());
  total = addCost(total, 16ull * slotsBefore.capacity());
  return addCost(total, 16ull * slotsAfter.capacity());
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
