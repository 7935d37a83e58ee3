/*
 * Registers one hook that finds the widget's kind by dynamic_cast and records whether its size
 * follows its content; other elements pass through unchanged.
 */
#include "src/widgets/self_sizing.h"

#include "src/core/loop/service_hooks.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/radio_group.h"
#include "src/widgets/sidebar.h"

namespace mui {

namespace {

void adjust_set_bounds(Element& element) {
  if (auto* combo = dynamic_cast<ComboBox*>(&element)) {
    // Just the flag is set for a combo box; its requested width stays as given.
    combo->auto_width = element.requested.w <= 0;
  } else if (auto* group = dynamic_cast<RadioGroup*>(&element)) {
    group->auto_height = element.requested.h <= 0;
    // The computed height replaces the request of 0 or less.
    if (group->auto_height) element.requested.h = group->auto_height_value();
  } else if (auto* sidebar = dynamic_cast<Sidebar*>(&element)) {
    sidebar->auto_height = element.requested.h <= 0;
    if (sidebar->auto_height) element.requested.h = sidebar->auto_height_value();
  }
}

}  // namespace

void install_self_sizing_widgets() { service_hooks().adjust_set_bounds = &adjust_set_bounds; }

}  // namespace mui
