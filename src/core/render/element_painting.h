#pragma once
// The drawing side of the element base and the panel: the tree walk (culling
// near the dirty rectangle, opacity layers, press shrink, clipping, the
// generic scroll bar, the focus ring), the base background and the panel's
// fill and border.

namespace mui {

// Installs the painter the element code dispatches to. Idempotent.
void install_element_painter();

}  // namespace mui
