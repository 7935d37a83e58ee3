#pragma once
// The text of one window of a generated script: its creation, its events, and
// every control of its tree with setup lines, setters, event bindings, click
// actions, tooltip and context menu. One Emitter serves one window; the state
// that all windows of a script share lives in a GenerationState.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "designer/catalog/code_ctx.h"
#include "designer/codegen/script_names.h"
#include "designer/document/design_node.h"

namespace kiv::designer {

class Emitter;

struct OpenAction {
  std::string buildFunc;
  std::string ownerVar;
  std::string userHandler;
};

struct MessageAction {
  std::string title;
  std::string body;
  std::string buttons;
  std::string windowVar;
  std::string userHandler;
  bool notify = false;
};

using HandlerStub = std::pair<std::string, std::string>;  // name, AutoIt parameter list

// What every window of one generation adds to and reads from.
struct GenerationState {
  // Lower-cased names that generated functions avoid: user functions, event
  // handlers, Build functions and click handlers chosen so far.
  std::set<std::string> takenNames;
  std::map<std::string, uint64_t> handlerNameResume;
  std::vector<HandlerStub> stubs;
  std::set<std::string> stubNames;
  std::set<std::string> beforeCloseNames;
  std::map<std::string, OpenAction> openActions;
  std::map<std::string, MessageAction> msgActions;
  // Surface id -> Build function of that child window.
  std::map<std::string, std::string> buildFuncs;
  // Click-action key -> its generated handler.
  std::map<std::string, std::string> actionHandlers;
  ScriptVariableNames variables;
};

class Emitter {
 public:
  Emitter(std::string windowVar, std::string handlerSuffix, bool declareGlobal, GenerationState& state);

  // Appends one statement or comment: in a child window "$hWin" in its code
  // reads as the window variable; a long line is broken over continued lines.
  void addLine(std::string line);
  // A variable for the base that no variable of the script has yet.
  std::string uniqueVarName(const std::string& candidate, uint64_t treeNodes = 0, bool palette = false);
  // The generated click handler for the action key, chosen once per key.
  std::string actionHandlerName(const std::string& key, const std::string& base);

  std::string windowVar;
  std::string handlerSuffix;
  bool declareGlobal;
  std::string output;
  // This window's stubs, merged into the shared list when the window is done.
  std::vector<HandlerStub> stubs;
  std::set<std::string> stubNames;
  std::set<std::string> beforeCloseNames;
  std::map<uint64_t, std::string> varOfUid;
  std::map<std::string, OpenAction> openActions;
  std::map<std::string, MessageAction> msgActions;
  const std::map<std::string, std::string>& buildFuncs;
  // Variables of a child window's controls in naming order (declared at the
  // top of the script).
  std::vector<std::string> globals;
  GenerationState& state;
};

// The text of one window; `globals` is null for the main window, else it
// receives the child window's control variables.
std::string emitWindowGui(const DesignNode& root, const std::set<std::string>& userLower, const std::string& windowVar,
                          const std::string& handlerSuffix, std::vector<std::string>* globals, GenerationState& state);

// Names every node below the root, in pre-order.
void assignVars(Emitter& emitter, const DesignNode& root);

// Writes one node and its subtree.
void emitNode(Emitter& emitter, const DesignNode& node, CodeCtx& ctx, const std::set<std::string>& userLower);

// The layout, style and extra-property setters of a created control.
void emitNodeStyle(Emitter& emitter, const DesignNode& node, const std::string& var);

// The binding function and stub parameters of an event key; false for a key
// the script format does not know.
bool eventBinding(const std::string& event, std::string& function, std::string& parameters, bool& windowEvent);

// The node's event bindings and stubs; a "click" handler of a node with a
// click action is called by the generated click handler instead.
void emitEventBindings(Emitter& emitter, const DesignNode& node, const std::string& var,
                       const std::set<std::string>& userLower, bool hasClickAction);

// The metadata comment and the handler binding of a control's click action.
void emitClickAction(Emitter& emitter, const DesignNode& node, const std::string& var, int32_t action);

// The node's click action: its integer "clickAction" as a signed 32-bit
// number, 0 when absent or of another kind.
int32_t clickActionOf(const DesignNode& node);

}  // namespace kiv::designer
