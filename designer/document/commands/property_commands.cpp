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

std::string withoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// The "|"-separated pieces of a text as views into it, so that each one's
// position in the text is known.
std::vector<std::string_view> pipePieces(const std::string& text) {
  std::vector<std::string_view> pieces;
  for (std::size_t first = 0;;) {
    const std::size_t bar = text.find('|', first);
    pieces.emplace_back(text.data() + first, (bar == std::string::npos ? text.size() : bar) - first);
    if (bar == std::string::npos) return pieces;
    first = bar + 1;
  }
}

}  // namespace

std::vector<int64_t> followTitles(const std::string& oldTitles, const std::string& newTitles) {
  // Positions are taken in the texts as splitPipe reads them, without CR.
  const std::string oldText = withoutCr(oldTitles), newText = withoutCr(newTitles);
  const std::size_t oldSize = oldText.size(), newSize = newText.size();
  const std::size_t shorter = std::min(oldSize, newSize);
  // The one span the edit replaced: oldText[start, oldEnd) became
  // newText[start, newEnd); everything around it is untouched.
  std::size_t start = 0;
  while (start < shorter && oldText[start] == newText[start]) ++start;
  std::size_t tail = 0;
  while (tail < shorter && oldText[oldSize - 1 - tail] == newText[newSize - 1 - tail]) ++tail;
  if (start + tail >= shorter) {
    // Text only inserted or only removed. Where the texts repeat, the same
    // edit fits at several places; one that adds or removes whole titles
    // (a title and its bar) is the reading that leaves the others intact, so
    // the latest such place is taken, else the latest place of all.
    const std::string& longer = oldSize > newSize ? oldText : newText;
    const std::size_t length = longer.size() - shorter;
    const std::size_t earliest = shorter - tail;
    for (std::size_t at = start + 1; length > 0 && at-- > earliest;) {
      const bool barAfter = longer[at + length - 1] == '|' && (at == 0 || longer[at - 1] == '|');
      const bool barBefore = longer[at] == '|' && (at + length == longer.size() || longer[at + length] == '|');
      if (barAfter || barBefore) {
        start = at;
        break;
      }
    }
    tail = shorter - start;
  }
  const std::size_t oldEnd = oldSize - tail, newEnd = newSize - tail;
  // Which new title holds the character at a position of the new text.
  std::vector<uint32_t> newTitleAt(newSize + 1, 0);
  for (std::size_t i = 0; i < newSize; ++i) newTitleAt[i + 1] = newTitleAt[i] + (newText[i] == '|');
  const auto titleAt = [&](std::size_t position) { return static_cast<int64_t>(newTitleAt[position]); };
  const auto moved = [&](std::size_t position) { return position - oldEnd + newEnd; };
  // A bar survives the edit when it lies outside the span.
  const auto kept = [&](std::size_t bar) { return bar < start || bar >= oldEnd; };

  const std::vector<std::string_view> oldPieces = pipePieces(oldText), newPieces = pipePieces(newText);
  std::vector<int64_t> target(oldPieces.size(), -1);
  std::vector<bool> claimed(newPieces.size(), false);
  std::vector<std::size_t> unexplained;
  for (std::size_t index = 0; index < oldPieces.size(); ++index) {
    const auto first = static_cast<std::size_t>(oldPieces[index].data() - oldText.data());
    const std::size_t last = first + oldPieces[index].size();
    // Letters before the span stay where they are, letters after it move
    // with the text behind it; the title goes where most of them went (the
    // earlier piece on a tie), as a caret is carried through an edit.
    const std::size_t lettersBefore = first < start ? std::min(last, start) - first : 0;
    const std::size_t firstAfter = std::max(first, oldEnd);
    const std::size_t lettersAfter = last > firstAfter ? last - firstAfter : 0;
    int64_t& place = target[index];
    if (lettersBefore + lettersAfter > 0) {
      place = lettersBefore >= lettersAfter ? titleAt(first) : titleAt(moved(firstAfter));
    } else if ((index == 0 || kept(first - 1)) && (index + 1 == oldPieces.size() || kept(last))) {
      // An empty title, or one the span covers, with both its bars intact:
      // it was edited in place (a title typed into an empty one included).
      place = first <= start ? titleAt(first) : titleAt(moved(first));
    } else {
      unexplained.push_back(index);  // a bar of it went with the span
      continue;
    }
    claimed[static_cast<std::size_t>(place)] = true;
  }
  if (unexplained.empty()) return target;

  // Titles the span does not explain (removed, or the whole list replaced in
  // one step) take the new titles nobody claimed: first by equal text, equal
  // titles in their order; then, when as many are left on both sides, in
  // order (every title retyped at once). What is left has no place.
  std::unordered_map<std::string_view, std::deque<std::size_t>> freeByText;
  for (std::size_t j = 0; j < newPieces.size(); ++j)
    if (!claimed[j]) freeByText[newPieces[j]].push_back(j);
  std::vector<std::size_t> unmatched;
  for (const std::size_t index : unexplained) {
    const auto found = freeByText.find(oldPieces[index]);
    if (found == freeByText.end() || found->second.empty()) {
      unmatched.push_back(index);
      continue;
    }
    target[index] = static_cast<int64_t>(found->second.front());
    claimed[found->second.front()] = true;
    found->second.pop_front();
  }
  std::vector<std::size_t> unclaimed;
  for (std::size_t j = 0; j < newPieces.size(); ++j)
    if (!claimed[j]) unclaimed.push_back(j);
  if (unclaimed.size() == unmatched.size())
    for (std::size_t k = 0; k < unmatched.size(); ++k) target[unmatched[k]] = static_cast<int64_t>(unclaimed[k]);
  return target;
}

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
    const std::string oldText = oldValue.tag == PropValue::kString ? oldValue.stringValue : std::string();
    const std::string& newText = newValue.stringValue;
    // A removed item's page, and a selection that lost its item, fall back to
    // the selection when the list still reaches it, else to the last item: for
    // Tabs the last tab the library builds (tab 0 when it builds none).
    const auto count = static_cast<int64_t>(node->type == "Tabs" ? tabPageCount(newText) : splitPipe(newText).size());
    const int64_t last = std::max<int64_t>(count, 1) - 1;
    const int64_t fallback = selectedBefore <= last ? selectedBefore : last;
    const std::vector<int64_t> targets = followTitles(oldText, newText);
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
