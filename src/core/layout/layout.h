#pragma once

#include "src/core/layout/units.h"

namespace mui {

class Element;

// Turns the aspect ratio (height / width) of every shown element of the
// subtree, children first, into a requested height from its laid-out width.
// The window then measures and lays out once more so the heights take effect.
void aspect_pass(Element& element, float scale);

}  // namespace mui
