// Event bindings, handler stubs and click actions of the nodes of one window.
// Handlers are named as text: a binding passes the handler's name as a string
// and the include file turns it into a callback.

#include "designer/catalog/script_literals.h"
#include "designer/catalog/script_text.h"
#include "designer/codegen/window_emitter.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

// One row serves both sides of an event: `function` is the library call that binds it,
// `parameters` is the parameter list of the stub. A window event is bound without a control
// variable.
struct BindingRow {
  const char* event;
  const char* function;
  const char* parameters;
  bool windowEvent;
};

// The parameter list must match what the library passes to the callback, because the stub is
// declared with exactly this text. The keys are distinct, so the order of the rows does not
// matter.
constexpr BindingRow kBindings[] = {
    {"click", "_UI_OnClick", "$id", false},
    {"change", "_UI_OnChange", "$id, $sText", false},
    {"value", "_UI_OnValue", "$id, $iValue", false},
    {"number", "_UI_OnNumberChange", "$id, $nValue", false},
    {"key", "_UI_OnKey", "$id, $iVk, $iMods", false},
    {"media", "_UI_MediaViewOnEvent", "$iEvent", false},
    {"dataviewdbl", "_UI_DataViewOnRowDblClick", "$iRow", false},
    {"cellclick", "_UI_DataViewOnCellClick", "$iRow, $iCol", false},
    {"dataviewreorder", "_UI_DataViewOnReorder", "$iFrom, $iTo", false},
    {"dataviewcheck", "_UI_DataViewOnCheck", "$iRow, $bChecked", false},
    {"treeselect", "_UI_TreeOnSelect", "$iNode", false},
    {"treedbl", "_UI_TreeOnNodeDblClick", "$iNode", false},
    {"treereorder", "_UI_TreeOnReorder", "$iNode, $iParent, $iPosition", false},
    {"close", "_UI_OnClose", "$hWnd", true},
    {"resize", "_UI_OnResize", "$hWnd, $iW, $iH", true},
    {"beforeclose", "_UI_OnBeforeClose", "$hWnd, $iAction", true},
};

std::string stringProp(const DesignNode& node, const char* key, const char* fallback) {
  return node.props.getString(key, fallback);
}

}  // namespace

// Compares the key exactly, case included. For an unknown event the three outputs keep their
// previous values.
bool eventBinding(const std::string& event, std::string& function, std::string& parameters, bool& windowEvent) {
  for (const BindingRow& row : kBindings) {
    if (event != row.event) continue;
    function = row.function;
    parameters = row.parameters;
    windowEvent = row.windowEvent;
    return true;
  }
  return false;
}

// Writes one binding per event that has a handler and queues the stubs that are still needed. A
// bad name or an unknown event leaves a comment in the script and gets neither binding nor stub.
void emitEventBindings(Emitter& emitter, const DesignNode& node, const std::string& var,
                       const std::set<std::string>& userLower, bool hasClickAction) {
  for (const auto& [event, handler] : node.events) {
    if (handler.empty()) continue;
    if (!isValidHandlerName(handler, false)) {
      emitter.addLine("; [忽略非法处理函数名: " + commentText(handler) + "]");
      continue;
    }
    std::string function, parameters;
    bool windowEvent = false;
    if (!eventBinding(event, function, parameters, windowEvent)) {
      emitter.addLine("; [忽略当前版本未知的事件: " + commentText(event) + " -> " + commentText(handler) + "]");
      continue;
    }
    // With a click action the control's click belongs to the generated handler, which calls the
    // user's handler itself. Binding both here would compete for the same event. The stub below is
    // still queued, since that call needs a function to exist.
    if (!(event == "click" && hasClickAction)) {
      if (windowEvent)
        emitter.addLine(function + "($hWin, " + au3Quote(handler) + ")");
      else
        emitter.addLine(function + "($hWin, " + var + ", " + au3Quote(handler) + ")");
    }
    const std::string lower = toLowerAscii(handler);
    // A function the script already has gets no stub, and a second binding of a name adds none.
    // Two buttons bound to "OnRun" and "onrun" give two bindings and one stub, spelled as in the
    // first.
    if (userLower.count(lower) || !emitter.stubNames.insert(lower).second) continue;
    emitter.stubs.emplace_back(handler, parameters);
    // appendHandlers looks this name up to give the stub its return value.
    if (event == "beforeclose") emitter.beforeCloseNames.insert(lower);
  }
}

// Action 1 opens a child window, 2 shows a message box and 3 a notification. Any other value
// leaves just the metadata comment. The function bodies are not written here: the entries stored
// at the end of each branch are turned into text by appendHandlers.
void emitClickAction(Emitter& emitter, const DesignNode& node, const std::string& var, int32_t action) {
  const std::string opensWindow = stringProp(node, "opensWindow", "");
  const std::string msgTitle = stringProp(node, "msgTitle", "提示");
  const std::string msgBody = stringProp(node, "msgBody", "");
  const std::string msgButtons = stringProp(node, "msgButtons", "确定");
  const std::string notifyTitle = stringProp(node, "notifyTitle", "通知");
  const std::string notifyBody = stringProp(node, "notifyBody", "");
  const auto clickEvent = node.events.find("click");
  const std::string userHandler = clickEvent == node.events.end() ? std::string() : clickEvent->second;

  // The comment holds the settings of all actions, not just the chosen one, so that importing the
  // script can restore them. It is written before the early return below, so an action without a
  // usable target keeps its settings too.
  emitter.addLine("; KIV-ACTION(" + var + ", " + std::to_string(action) + ", " + au3Quote(opensWindow) + ", " +
                  au3Quote(msgTitle) + ", " + au3Quote(msgBody) + ", " + au3Quote(msgButtons) + ", " +
                  au3Quote(notifyTitle) + ", " + au3Quote(notifyBody) + ", " + au3Quote(userHandler) + ")");

  const std::string& windowVar = emitter.windowVar;
  const bool childWindow = windowVar != "$hWin";
  // Handlers of a child window carry its variable's letters at the end, which tells them from
  // those of a like-named control in the main window.
  const std::string windowTag = childWindow ? "_" + identifierLetters(windowVar) : std::string();
  // The generated handler calls the user's own click handler by name, so only
  // a name that is a valid handler is called; any other was already refused
  // (as a comment) by the bindings.
  const std::string callFirst = isValidHandlerName(userHandler, true) ? userHandler : std::string();

  if (action == 1) {
    const auto build = emitter.buildFuncs.find(opensWindow);
    // Only child windows have an entry in buildFuncs, so the main window's id ends here as well as
    // an empty or unknown one.
    if (opensWindow.empty() || build == emitter.buildFuncs.end()) return;
    // The first argument identifies the action by window, target and control, with line feeds
    // keeping the parts from running together. The second is the name to start from.
    const std::string handler = emitter.actionHandlerName(
        "open\n" + windowVar + "\n" + opensWindow + "\n" + var, "Open" + surfaceFuncName(opensWindow) + windowTag);
    emitter.addLine("_UI_OnClick($hWin, " + var + ", " + au3Quote(handler) + ")");
    emitter.openActions[handler] = OpenAction{build->second, windowVar, callFirst};
  } else if (action == 2 || action == 3) {
    const bool notify = action == 3;
    std::string letters = identifierLetters(var);
    // A variable may hold nothing usable in an identifier; the fixed word keeps the name from
    // being a bare prefix.
    if (letters.empty()) letters = "Ctrl";
    const std::string handler =
        emitter.actionHandlerName(std::string(notify ? "notify\n" : "message\n") + windowVar + "\n" + var,
                                  (notify ? "Notify_" : "Msg_") + letters + windowTag);
    emitter.addLine("_UI_OnClick($hWin, " + var + ", " + au3Quote(handler) + ")");
    MessageAction entry;
    entry.title = notify ? notifyTitle : msgTitle;
    entry.body = notify ? notifyBody : msgBody;
    entry.buttons = notify ? std::string() : msgButtons;
    entry.windowVar = windowVar;
    // Left empty when the user's name is missing or invalid, in which case appendHandlers writes
    // no call.
    entry.userHandler = callFirst;
    entry.notify = notify;
    emitter.msgActions[handler] = std::move(entry);
  }
}

}  // namespace kiv::designer
