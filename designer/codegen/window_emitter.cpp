/*
 * Turns a window's design tree into the script text that builds it, in two passes over one
 * Emitter. emitWindowGui first has assignVars name the nodes below the root, then writes the
 * creation line and the root's events, and has emitNode append the controls, parent before child,
 * between _UI_BeginUpdate and _UI_EndUpdate. Naming must come first, as emitNode and the parent
 * expressions read varOfUid. Variable and click handler names are claimed directly in the shared
 * GenerationState, while stubs and actions gather in the Emitter and are merged at the end.
 */
#include "designer/codegen/window_emitter.h"

#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/script_text.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/tree_validation.h"

namespace kiv::designer {
namespace {

constexpr const char* kMainWindowVar = "$hWin";

// Number of node variables a Tree's setup lines declare.
uint64_t treeNodeCount(const DesignNode& node) {
  if (node.type != "Tree") return 0;
  return parseScriptTreeText(node.props.getString("nodes", "")).size();
}

}  // namespace

Emitter::Emitter(std::string windowVar, std::string handlerSuffix, bool declareGlobal, GenerationState& state)
    : windowVar(std::move(windowVar)),
      handlerSuffix(std::move(handlerSuffix)),
      declareGlobal(declareGlobal),
      buildFuncs(state.buildFuncs),
      state(state) {}

void Emitter::addLine(std::string line) {
  // Callers write "$hWin" in every window; the swap for a child window's own variable happens only
  // here, so a line added to output directly would miss it.
  if (windowVar != kMainWindowVar) line = replaceWindowVariable(line, windowVar);
  // A comment line passes "; " as its prefix, a statement passes none.
  appendScriptLine(output, line, !line.empty() && line[0] == ';' ? "; " : "");
}

std::string Emitter::uniqueVarName(const std::string& candidate, uint64_t treeNodes, bool palette) {
  // The importer takes the variable, less the window's prefix, as the node's
  // name: a collision number must not make that name longer than a name may be.
  return state.variables.claim(candidate.empty() ? std::string("id") : candidate, treeNodes, palette,
                               handlerSuffix.size() + kMaxNodeNameBytes);
}

std::string Emitter::actionHandlerName(const std::string& key, const std::string& base) {
  // Nodes with an equal key share one handler, in whichever window they are; the base of a later
  // call is then ignored.
  const auto it = state.actionHandlers.find(key);
  if (it != state.actionHandlers.end()) return it->second;
  std::string name = uniqueHandlerName(base, state.takenNames, state.handlerNameResume);
  state.actionHandlers.emplace(key, name);
  return name;
}

void assignVars(Emitter& emitter, const DesignNode& root) {
  for (const DesignNodePtr& child : root.children) {
    if (!child) continue;
    const DesignNode& node = *child;
    // True under the same condition by which emitNodeStyle declares the extra "_palette" array: at
    // least one piece parses as a number. The two tests must stay alike, or the claim no longer
    // matches the variables written.
    const bool palette = node.type == "ColorPicker" && [&] {
      for (const std::string& piece : splitPipe(node.props.getString("palette", ""))) {
        uint32_t argb = 0;
        if (parseUInt32(piece, argb)) return true;
      }
      return false;
    }();
    const std::string name = emitter.uniqueVarName(emitter.handlerSuffix + sanitizeIdentifier(node.name, node.type),
                                                   treeNodeCount(node), palette);
    emitter.varOfUid[node.uid] = "$" + name;
    // Child windows only: their creation lines carry no "Global", so the names are handed up
    // through globals.
    if (!emitter.declareGlobal) emitter.globals.push_back("$" + name);
    assignVars(emitter, node);
  }
}

int32_t clickActionOf(const DesignNode& node) {
  const PropValue* v = node.props.find("clickAction");
  if (!v || v->tag != PropValue::kInt) return 0;
  // Keeps the low 32 bits: 4294967297 becomes 1, and 4294967296 becomes 0, which counts as no
  // action.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v->intValue)));
}

void emitNode(Emitter& emitter, const DesignNode& node, CodeCtx& ctx, const std::set<std::string>& userLower) {
  const WidgetDef* def = WidgetCatalog::instance().find(node.type);
  if (!def || !def->emitCreate) {
    emitter.addLine("; [未知控件类型: " + commentText(node.type) + "]");
    // Its children go into the container the unknown node would have used.
    emitter.varOfUid[node.uid] = ctx.parentExpr(node);
  } else {
    const std::string var = emitter.varOfUid[node.uid];
    emitter.addLine((emitter.declareGlobal ? "Global " : "") + var + " = " + def->emitCreate(node, ctx));
    if (def->emitSetup)
      for (std::string& line : def->emitSetup(node, var)) emitter.addLine(std::move(line));
    emitNodeStyle(emitter, node, var);
    const int32_t action = clickActionOf(node);
    // The last argument tells the bindings that a click action follows, so that a "click" handler
    // is left to the generated one.
    emitEventBindings(emitter, node, var, userLower, action != 0);
    if (action != 0) emitClickAction(emitter, node, var, action);
    const std::string tooltip = node.props.getString("tooltip", "");
    if (!tooltip.empty() && node.type != "IconButton")
      emitter.addLine("_UI_TooltipSetText($hWin, " + var + ", " + au3Quote(tooltip) + ")");
    const std::string menu = node.props.getString("contextMenu", "");
    if (!menu.empty()) emitter.addLine("_UI_ContextMenu($hWin, " + var + ", " + au3Quote(menu) + ")");
  }
  for (const DesignNodePtr& child : node.children)
    if (child) emitNode(emitter, *child, ctx, userLower);
}

std::string emitWindowGui(const DesignNode& root, const std::set<std::string>& userLower, const std::string& windowVar,
                          const std::string& handlerSuffix, std::vector<std::string>* globals, GenerationState& state) {
  Emitter emitter(windowVar, handlerSuffix, globals == nullptr, state);
  // The root stays "$hWin" even in a child window, since addLine rewrites it in each finished
  // line.
  emitter.varOfUid[root.uid] = kMainWindowVar;
  assignVars(emitter, root);
  // Holds varOfUid by reference, so children of an unknown control see the parent expression that
  // emitNode stores for it later.
  CodeCtx ctx{[&](const DesignNode& node) { return parentExpression(node, &root, emitter.varOfUid); }};

  const WidgetDef* def = WidgetCatalog::instance().find(root.type);
  const std::string create =
      def && def->emitCreate ? def->emitCreate(root, ctx) : std::string("_UI_WindowCreate(\"KIV 窗口\", 800, 600)");
  emitter.addLine(globals == nullptr ? "Global $hWin = " + create : windowVar + " = " + create);
  emitEventBindings(emitter, root, windowVar, userLower, false);
  emitter.addLine("_UI_BeginUpdate($hWin)");
  for (const DesignNodePtr& child : root.children)
    if (child) emitNode(emitter, *child, ctx, userLower);
  emitter.addLine("_UI_EndUpdate($hWin)");

  // Stubs are compared in lower case because AutoIt function names ignore case; the first window
  // to bring a name keeps its parameter list.
  for (HandlerStub& stub : emitter.stubs)
    if (state.stubNames.insert(toLowerAscii(stub.first)).second) state.stubs.push_back(std::move(stub));
  state.beforeCloseNames.insert(emitter.beforeCloseNames.begin(), emitter.beforeCloseNames.end());
  for (auto& [name, action] : emitter.openActions) state.openActions[name] = std::move(action);
  for (auto& [name, action] : emitter.msgActions) state.msgActions[name] = std::move(action);
  if (globals) globals->insert(globals->end(), emitter.globals.begin(), emitter.globals.end());
  // A member is not moved implicitly on return, so without std::move the whole text would be
  // copied.
  return std::move(emitter.output);
}

}  // namespace kiv::designer
