#pragma once
// The two designs the designer builds in code: the login form shown at
// start-up and the blank design a new document starts from. Their texts are
// built in the language active when they are made.

#include "designer/document/document.h"

namespace kiv::designer {

// A "Window" titled "窗口" (480 x 360) holding the empty free-layout panel "idForm".
Document buildBlankDocument();
// The blank design titled "登录" with a heading, a user-name input and a
// primary login button (bound to "OnLogin") in the form panel.
Document buildStarterDocument();

}  // namespace kiv::designer
