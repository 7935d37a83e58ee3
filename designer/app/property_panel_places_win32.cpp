// Where the user is in the inspector, and keeping it there: the field being
// typed in stays where it is on screen when a notice above it comes or goes,
// and another control's inspector shows the same property where the last one
// showed it.
#include <algorithm>
#include <string>

#include "designer/app/property_panel_editing.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

mui::Element* elementOf(const ShellState& shell, int id) {
  return id != 0 && shell.window != nullptr ? shell.window->element_by_id(id) : nullptr;
}

// The row of the inspector's content column that holds the element (the
// element itself when it is one); null outside the inspector.
const mui::Element* rowHolding(const mui::Element* content, const mui::Element* element) {
  while (element != nullptr && element->parent != content) element = element->parent;
  return element;
}

// Whether the element and every element it lies in, up to the scroll view, show.
bool shownIn(const mui::Element& scroll, const mui::Element& element) {
  for (const mui::Element* e = &element; e != nullptr && e != &scroll; e = e->parent)
    if (!e->visible) return false;
  return true;
}

// Whether the element shows, and its top lies within the inspector's view.
bool topInView(const mui::Element& scroll, const mui::Element& element) {
  return shownIn(scroll, element) && element.bounds.h > 0 && element.bounds.y >= scroll.bounds.y &&
         element.bounds.y < scroll.bounds.y + scroll.bounds.h;
}

}  // namespace

void registerInspectorPlace(ShellState& shell, int id, const std::string& key) {
  if (id != 0 && !key.empty()) shell.inspectorSections.places[id] = key;
}

InspectorPlace inspectorPlaceInView(const ShellState& shell) {
  InspectorPlace place;
  const mui::Element* scroll = elementOf(shell, shell.ids.inspectorScroll);
  const mui::Element* content = elementOf(shell, shell.inspector.content);
  if (scroll == nullptr || content == nullptr) return place;
  const std::map<int, std::string>& places = shell.inspectorSections.places;
  const auto keyOf = [&](const mui::Element* row) -> const std::string* {
    const auto found = row != nullptr ? places.find(row->id) : places.end();
    return found != places.end() ? &found->second : nullptr;
  };
  // The field being typed in, else the one with the keyboard, when it shows;
  // else the first property whose top shows.
  const mui::Element* chosen = nullptr;
  for (const mui::Element* field : {static_cast<const mui::Element*>(elementOf(shell, shell.inspectorSections.changingField)),
                                    static_cast<const mui::Element*>(shell.window->focused)}) {
    const mui::Element* row = rowHolding(content, field);
    if (row != nullptr && keyOf(row) != nullptr && topInView(*scroll, *field)) {
      chosen = row;
      break;
    }
  }
  if (chosen == nullptr)
    for (const auto& row : content->children)
      if (keyOf(row.get()) != nullptr && topInView(*scroll, *row)) {
        chosen = row.get();
        break;
      }
  if (chosen == nullptr) return place;
  place.key = *keyOf(chosen);
  for (const auto& row : content->children) {
    if (row.get() == chosen) break;
    if (const std::string* key = keyOf(row.get()); key != nullptr && *key == place.key) ++place.rank;
  }
  place.row = chosen->id;
  place.top = chosen->bounds.y;
  return place;
}

int inspectorRowOf(const ShellState& shell, const InspectorPlace& place) {
  const mui::Element* content = elementOf(shell, shell.inspector.content);
  const mui::Element* scroll = elementOf(shell, shell.ids.inspectorScroll);
  if (content == nullptr || scroll == nullptr || place.key.empty()) return 0;
  const std::map<int, std::string>& places = shell.inspectorSections.places;
  std::size_t rank = 0;
  for (const auto& row : content->children) {
    const auto found = places.find(row->id);
    if (found == places.end() || found->second != place.key) continue;
    if (rank++ != place.rank) continue;
    return shownIn(*scroll, *row) ? row->id : 0;
  }
  return 0;
}

void keepInspectorPlace(ShellState& shell, int row, int top) {
  mui::Element* scroll = elementOf(shell, shell.ids.inspectorScroll);
  if (scroll == nullptr || shell.window == nullptr) return;
  shell.window->relayout();
  const mui::Element* element = elementOf(shell, row);
  if (element == nullptr) return;
  const int range = std::max(0, scroll->content_height - scroll->bounds.h);
  const int wanted = scroll->scroll_offset + element->bounds.y - top;
  const int clamped = std::clamp(wanted, 0, range);
  if (clamped == scroll->scroll_offset) return;
  scroll->scroll_offset = clamped;
  shell.window->relayout();
  shell.window->invalidate();
}

const mui::Element* inspectorPanelHolding(const ShellState& shell, int id) {
  const mui::Element* panel = elementOf(shell, shell.ids.inspectorScroll);
  for (const mui::Element* up = id != 0 ? elementOf(shell, id) : nullptr; up != nullptr; up = up->parent) {
    if (up == panel) return panel;
  }
  return nullptr;
}

}  // namespace kiv::designer
