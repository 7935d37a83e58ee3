#pragma once

namespace mui {

// Installs the adjustment _UI_SetBounds makes for widgets that size
// themselves: a combo box's automatic width, a radio group's and a sidebar's
// automatic height (switched on by a size of 0 or less, which also sets the
// requested height from the items).
void install_self_sizing_widgets();

}  // namespace mui
