/*
 * Builds the script text for a design in two passes. The first gives every child window its
 * function and variable names, and the second emits the windows, which also fills the shared
 * GenerationState with stubs and click actions. The text is put together after that, because the
 * Global lines at its top and the handlers near its end are known only once the windows have been
 * emitted. Names must be taken in a fixed order: the script's own functions, the designed
 * handlers, the Build functions, then whatever the emission adds. A refused design yields a single
 * comment line in place of a script.
 */
#include "designer/codegen/code_generator.h"

#include <vector>

#include "designer/catalog/script_literals.h"
#include "designer/catalog/script_text.h"
#include "designer/codegen/handler_names.h"
#include "designer/codegen/window_emitter.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/document_validation.h"

namespace kiv::designer {
namespace {

// The surface pointer borrows from the document, so an entry must not outlive it. The three
// strings stay empty until the naming loop in generate fills them, which has to happen before a
// window is emitted.
struct ChildWindow {
  const DesignSurface* surface;
  std::string buildFunc;
  std::string windowVar;
  std::string handlerSuffix;
};

// Names go in lower-cased because the script language ignores case in function names: "OnRun" and
// "onrun" would be the same function.
void collectHandlerNames(const DesignNode& node, std::set<std::string>& taken) {
  for (const auto& [event, handler] : node.events)
    if (!handler.empty()) taken.insert(toLowerAscii(handler));
  for (const DesignNodePtr& child : node.children)
    if (child) collectHandlerNames(*child, taken);
}

// Wraps the emitted window text in a function that first tries to show the window it built
// earlier. The text runs when there is none or it has been closed.
void appendBuildFunction(std::string& out, const ChildWindow& child, const std::string& windowText) {
  const DesignNode& root = *child.surface->tree;
  const bool modal = root.props.getBool("modal", false);
  const PropValue* title = root.props.find("title");
  // A title property of another type than string is passed over in favour of the surface's own
  // title.
  const std::string& t = title && title->tag == PropValue::kString ? title->stringValue : child.surface->title;
  const std::string& v = child.windowVar;

  out += "; KIV-SURFACE-ID: " + au3Quote(child.surface->id) + "\n";
  // A modal window needs an owner to lock, so its parameter has no default; any other window may
  // be opened without an argument.
  out += "Func " + child.buildFunc + (modal ? "($owner)" : "($owner = 0)") + "   ; 子窗口: " + commentText(t) +
         (modal ? "（模态）" : "") + "\n";
  // This test precedes everything else, so a modal call with a missing or dead owner returns 0
  // before a window is built or shown.
  if (modal) out += "\tIf $owner = 0 Or Not _UI_IsAlive($owner) Then Return 0\n";
  // The variable starts as a Global 0, so the first call falls through to the building part. The
  // liveness test covers a handle that is still set after its window has gone.
  out += "\tIf " + v + " <> 0 And _UI_IsAlive(" + v + ") Then\n";
  if (modal)
    out += "\t\tIf _UI_WindowShowModal(" + v + ", $owner) = 0 Then Return 0\n";
  else
    out += "\t\tIf _UI_WindowShow(" + v + ") = 0 Then Return 0\n";
  out += "\t\tReturn " + v + "\n\tEndIf\n";
  out += windowText;
  if (modal)
    out += "\tIf _UI_WindowShowModal(" + v + ", $owner) = 0 Then Return 0   ; 模态：锁定 $owner 直到本窗口关闭\n\tReturn " + v;
  else
    out += "\tIf _UI_WindowShow(" + v + ") = 0 Then Return 0\n\tReturn " + v;
  out += "\nEndFunc\n\n";
}

void appendHandlers(std::string& out, const GenerationState& state) {
  for (const auto& [name, parameters] : state.stubs) {
    out += "Func " + name + "(" + parameters + ")\n";
    out += "\t; TODO: 你的逻辑\n";
    // The stub returns 1 so that a window whose handler has not been written yet can still be
    // closed.
    if (state.beforeCloseNames.count(toLowerAscii(name))) out += "\tReturn 1   ; 返回 1 允许关闭，返回 0 阻止关闭\n";
    out += "EndFunc\n\n";
  }
  for (const auto& [name, action] : state.openActions) {
    out += "Func " + name + "($id)   ; 点击打开子窗口\n";
    // The user's click handler runs before the window opens. It is called from here because the
    // control's click is bound to this generated function instead.
    if (!action.userHandler.empty()) out += "\t" + action.userHandler + "($id)\n";
    out += "\t" + action.buildFunc + "(" + action.ownerVar + ")\n";
    out += "EndFunc\n\n";
  }
  for (const auto& [name, action] : state.msgActions) {
    out += "Func " + name + "($id)   ; " + (action.notify ? "点击弹通知" : "点击弹消息框") + "\n";
    if (!action.userHandler.empty()) out += "\t" + action.userHandler + "($id)\n";
    const std::string& w = action.windowVar;
    if (action.notify) {
      appendScriptLine(out, "\t_UI_Notify(" + w + ", " + au3Quote(action.title) + ", " + au3Quote(action.body) +
                                ", $KIV_VAR_DEFAULT, 5000)");
    } else {
      appendScriptLine(out, "\tLocal $d = _UI_Dialog(" + w + ", " + au3Quote(action.title) + ", " +
                                au3Quote(action.body) + ", " + au3Quote(action.buttons) + ")");
      out += "\t; 需处理点了哪个按钮时：_UI_OnValue(" + w + ", $d, \"你的回调\")，回调收到 $iValue = 按钮下标(0 起)\n";
    }
    out += "EndFunc\n\n";
  }
}

}  // namespace

std::string CodeGenerator::generate(const Document& doc, const std::string& include,
                                    const std::set<std::string>& userFuncs) {
  return generate(doc, include, userFuncs,
                  [](const Document& design, std::string* message) { return validateDocumentForGenerate(design, message); });
}

std::string CodeGenerator::generate(const Document& doc, const std::string& include,
                                    const std::set<std::string>& userFuncs, const DesignCheck& check) {
  if (!doc.activeTree()) return "; (空文档)\n";
  std::string message;
  // From here on the main surface and the trees are used without a null test. The check therefore
  // has to refuse a document that lacks a main surface or a tree.
  if (!check(doc, &message)) return "; Designer schema 校验失败: " + commentText(message) + "\n";
  // A handler named like a function the script already has would define that
  // function twice: the script would not run.
  if (const std::optional<HandlerClash> clash = findHandlerClash(doc))
    return "; 无法生成脚本: " + commentText(describeHandlerClash(*clash, handlerClashReason(clash->kind))) + "\n";

  const DesignSurface* mainSurface = nullptr;
  std::vector<ChildWindow> children;
  for (const DesignSurface& surface : doc.surfaces) {
    if (surface.isMain)
      mainSurface = &surface;
    else
      children.push_back({&surface, {}, {}, {}});
  }

  std::set<std::string> userLower;
  for (const std::string& name : userFuncs) userLower.insert(toLowerAscii(name));

  GenerationState state;
  // Seeding the set with the script's functions and the handlers of all windows makes the
  // generated names give way to them, not the other way round.
  state.takenNames = userLower;
  collectHandlerNames(*mainSurface->tree, state.takenNames);
  for (const ChildWindow& child : children) collectHandlerNames(*child.surface->tree, state.takenNames);

  // The window variables are taken before any control is named. (A child
  // window's controls carry its name as a prefix, so none of them can be the
  // Build function's "$owner".)
  state.variables.reserve("hWin");
  std::set<std::string> windowNames;
  std::map<std::string, uint64_t> windowNameResume;
  // All children are named before any window is emitted, since a button may open a window that
  // comes later in the document and needs its Build name by then.
  for (ChildWindow& child : children) {
    const std::string base = surfaceFuncName(child.surface->id);
    // The Build name and the variable name are numbered separately. With the base Login and a
    // script that already has BuildLogin, the function gets another name while the variable can
    // stay $hWin_Login.
    child.buildFunc = uniqueHandlerName("Build" + base, state.takenNames, state.handlerNameResume);
    const std::string name = firstFreeNumbered(
        base, [&](const std::string& lower) { return windowNames.count(lower) != 0; }, windowNameResume);
    windowNames.insert(toLowerAscii(name));
    child.windowVar = "$hWin_" + name;
    child.handlerSuffix = name + "_";
    state.variables.reserve("hWin_" + name);
    state.buildFuncs[child.surface->id] = child.buildFunc;
  }

  // The main window's text runs at script level and gets no list for globals. A child's text runs
  // inside a function, so the variables it reports are declared Global at the top.
  const std::string mainText = emitWindowGui(*mainSurface->tree, userLower, "$hWin", "", nullptr, state);
  std::vector<std::string> globals;
  std::string childText;
  for (const ChildWindow& child : children) {
    const std::string text =
        emitWindowGui(*child.surface->tree, userLower, child.windowVar, child.handlerSuffix, &globals, state);
    appendBuildFunction(childText, child, text);
  }

  std::string out;
  out.reserve(mainText.size() + childText.size() + 8192);
  out += "#include " + au3Quote(include) + "\n\n";
  std::map<std::string, const ChildWindow*> byId;
  for (const ChildWindow& child : children) byId[child.surface->id] = &child;
  // Going through the map writes these lines in order of surface id, whatever the order of the
  // surfaces in the document.
  for (const auto& [id, child] : byId) out += "Global " + child->windowVar + " = 0\n";
  for (const std::string& var : globals) out += "Global " + var + " = 0\n";
  if (!byId.empty() || !globals.empty()) out += "\n";

  out += ";#region KIV-GUI  （此区由设计器整体重写）\n";
  out += mainText;
  out += "_UI_WindowShow($hWin)\n;#endregion\n\n";
  if (!children.empty()) {
    out += ";#region KIV-SUBWINDOWS  （子窗口：在某按钮的 click 处理里调用 BuildXxx() 打开）\n";
    out += childText;
    out += ";#endregion\n\n";
  }
  out += ";#region KIV-HANDLERS\n";
  appendHandlers(out, state);
  out += ";#endregion\n\n";
  // A statement starts its line, and no literal holds a raw line feed, so
  // the helper's call is found only where a tree hands its outline over.
  const std::string helperCall = "\n" + std::string(kTreeOutlineHelper) + "(";
  if (mainText.find(helperCall) != std::string::npos || childText.find(helperCall) != std::string::npos) {
    out += treeOutlineHelperText();
    out += "\n";
  }
  // The loop starts last, when the main window has been built, bound and shown.
  out += "_UI_Run()\n";
  return out;
}

}  // namespace kiv::designer
