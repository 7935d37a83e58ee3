// The importer's entry, the KIV-GUI region, line classification and the
// window, control and structural statements.

#include "designer/codegen/script_importer.h"

#include <algorithm>

#include "designer/catalog/script_text.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/import_context.h"
#include "designer/codegen/import_readers.h"
#include "designer/document/document_json.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/tree_validation.h"

namespace kiv::designer {
namespace {

// Bounds how much script text one message can repeat, so a very long line does not flood the
// message list.
constexpr std::size_t kMaxQuotedLineBytes = 512;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text, which must outlive it; text made only of blanks
// gives an empty view.
std::string_view trimView(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// substr clamps at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The separator goes in front of a message, and only when something is already there, so the list
// never ends in a line break of its own.
void appendLine(std::string& messages, std::string_view message) {
  if (!messages.empty()) messages += '\n';
  messages.append(message);
}

// The window-flag bits and the Window properties they set.
void applyWindowFlags(DesignNode& window, uint32_t flags) {
  PropertyMap& p = window.props;
  // These first two bits switch a feature off, while most of the others switch one on: flags
  // 0x1082 give resizable false, rounded false and centered true.
  p.set("resizable", PropValue((flags & 0x1000) == 0));
  p.set("rounded", PropValue((flags & 0x2) == 0));
  p.set("mica", PropValue((flags & 0x4) != 0));
  p.set("noTitlebar", PropValue((flags & 0x10) != 0));
  p.set("topmost", PropValue((flags & 0x40) != 0));
  p.set("centered", PropValue((flags & 0x80) != 0));
  // Bit 0x100 is tested first, so flags with both theme bits set (0x300) give theme 1, not 2.
  p.set("theme", PropValue(int64_t{(flags & 0x100) ? 1 : (flags & 0x200) ? 2 : 0}));
  p.set("noMinMax", PropValue((flags & 0x400) != 0));
  p.set("noThemeBtn", PropValue((flags & 0x800) != 0));
}

// Builds the window node and makes it the document's active tree. Problems with the arguments are
// only reported, so a lenient import still gets a window, with the values createNode gave it
// wherever an argument could not be read.
void importWindowCreation(ImportContext& ctx, const std::string& function, const std::string* resultVar,
                          const std::vector<std::string>& args, std::string_view line) {
  const bool ex = function == "_UI_WindowCreateEx";
  if (args.size() != (ex ? 6u : 3u) || !resultVar) ctx.reportLine("窗口创建器参数数量或结果变量无效: ", line);
  if (ctx.window) {
    ctx.report("同一 KIV-GUI 区包含多个窗口创建器。");
    // The earlier tree is about to go: names bound to its nodes must not be
    // used any more.
    ctx.vars.clear();
    ctx.trees.clear();
  }
  DesignNodePtr node = ctx.createNode("Window", line);
  if (!node) return;
  if (!args.empty()) node->props.set("title", PropValue(parseAu3StringExpr(args[0])));

  // The extended call has x and y between the title and the size, which moves width and height
  // from arguments 1 and 2 to 3 and 4.
  const std::size_t sizeAt = ex ? 3 : 1;
  int32_t w = 0, h = 0;
  // Both sides must parse before either is stored. They go into the properties and into the node's
  // own fields, and the two have to agree.
  if (args.size() > sizeAt + 1 && parseInt32(args[sizeAt], w) && parseInt32(args[sizeAt + 1], h)) {
    node->props.set("w", PropValue(int64_t{w}));
    node->props.set("h", PropValue(int64_t{h}));
    node->w = w;
    node->h = h;
  } else {
    ctx.reportLine("无法解析窗口尺寸: ", line);
  }
  if (ex) {
    int32_t x = 0, y = 0;
    // The position is parsed only to check it; neither x nor y is stored on the node.
    if (!(args.size() > 2 && parseInt32(args[1], x) && parseInt32(args[2], y)))
      ctx.reportLine("无法解析窗口坐标: ", line);
    if (args.size() >= 6) {
      uint32_t flags = 0;
      if (!parseWindowFlags(args[5], flags)) ctx.reportLine("无法解析窗口标志: ", args[5]);
      applyWindowFlags(*node, flags);
    }
  }
  // The document takes ownership here and leaves `node` empty, so the pointer for later lines has
  // to be read back from the document.
  ctx.doc.setActiveTree(std::move(node));
  ctx.window = ctx.doc.activeTree();
  if (resultVar) ctx.vars[*resultVar] = ctx.window;
}

// The container a creation call names. `resolved` stays false for a name
// that is not bound, a getter without its element or with a bad slot, and
// anything else; the parent then is the window, or the container a getter
// found.
DesignNode* resolveParent(ImportContext& ctx, const WidgetDef& def, const std::vector<std::string>& args,
                          DesignNode& node, bool& resolved) {
  // Starts out false so that each early return below counts as unresolved unless it says
  // otherwise; the caller reports it and a lenient import places the control in the returned
  // parent.
  resolved = false;
  if (def.parentArg < 0) {
    resolved = true;
    return ctx.window;
  }
  if (static_cast<std::size_t>(def.parentArg) >= args.size()) return ctx.window;
  const std::string& p = args[static_cast<std::size_t>(def.parentArg)];
  // A literal 0 names the window itself, so it counts as resolved.
  if (p == "0") {
    resolved = true;
    return ctx.window;
  }
  if (startsWith(p, "$")) {
    DesignNode* bound = ctx.lookup(std::string_view(p).substr(1));
    resolved = bound != nullptr;
    return bound ? bound : ctx.window;
  }
  const bool split = startsWith(p, "_UI_SplitGetPane(");
  const bool tabs = startsWith(p, "_UI_TabsGetPage(");
  if (!split && !tabs && !startsWith(p, "_UI_ScrollGetContent(")) return ctx.window;
  const std::size_t open = p.find('(');
  // Searching from the back keeps nested parentheses inside the argument text.
  const std::size_t close = p.rfind(')');
  if (close == std::string::npos || close < open) return ctx.window;
  const std::vector<std::string> inner = splitCallArgs(std::string_view(p).substr(open + 1, close - open - 1));
  if (inner.size() < 2 || !startsWith(inner[1], "$")) return ctx.window;
  DesignNode* container = ctx.lookup(std::string_view(inner[1]).substr(1));
  if (!container) return ctx.window;
  resolved = true;
  // A split takes slots 0 and 1, tabs any slot from 0 up to INT32_MAX. A call without a third
  // argument stays resolved but leaves the slot as it was, and importControlCreation reports a
  // slot still negative under a SplitPane or Tabs parent.
  if ((split || tabs) && inner.size() >= 3) {
    int64_t slot = 0;
    if (parseInt64(inner[2], slot) && slot >= 0 && slot <= INT32_MAX && (!split || slot <= 1))
      node.slot = static_cast<int32_t>(slot);
    else
      resolved = false;
  }
  return container;
}

// Creates one control from its catalog definition, finds its parent, reads position, size and
// properties, and binds the result variable last. In lenient mode an unreadable argument costs
// only its own value, while a missing window or an unknown type drops the whole control.
void importControlCreation(ImportContext& ctx, const std::string& function, const std::string& type,
                           const std::string& resultVar, const std::vector<std::string>& args, std::string_view line) {
  // Without a window there is no parent to fall back on. This check is also what guarantees that
  // resolveParent below returns a usable pointer.
  if (!ctx.window) {
    ctx.report("控件出现在窗口创建之前：" + function);
    return;
  }
  const WidgetDef* def = WidgetCatalog::instance().find(type);
  if (!def) {
    ctx.reportUnknownStatement(line);
    return;
  }
  DesignNodePtr node = ctx.createNode(type, line);
  if (!node) return;
  node->name = resultVar;
  // A tree's nodes are added line by line after it is created; a tree the
  // script adds none to has none (not the sample outline a new tree shows).
  if (type == "Tree") node->props.set("nodes", PropValue(std::string()));

  // The expected argument count follows from the highest index the definition uses: a highest
  // index of 7 needs exactly 8 arguments. The comparison is signed, so an empty list gives -1
  // rather than a huge number.
  int32_t highest = std::max({def->parentArg, def->xArg, def->yArg, def->wArg, def->hArg});
  for (const PropArg& arg : def->args) highest = std::max(highest, arg.argIndex);
  if (static_cast<int64_t>(highest) != static_cast<int64_t>(args.size()) - 1)
    ctx.reportLine("控件创建器参数数量与当前目录不一致: ", line);

  bool resolved = false;
  DesignNode* parent = resolveParent(ctx, *def, args, *node, resolved);
  if (!resolved) ctx.reportLine("无法解析控件父容器: ", line);
  if ((parent->type == "SplitPane" || parent->type == "Tabs") && node->slot < 0)
    ctx.reportLine("复合容器子节点缺少显式槽位: ", line);

  // A negative position means the creator has no such argument, which gives false without a
  // report. An argument that is missing or does not parse is reported, and the field keeps its
  // default.
  auto coordinate = [&](int32_t position, int32_t& field, const char* label) {
    if (position < 0) return false;
    int32_t v = 0;
    if (static_cast<std::size_t>(position) < args.size() && parseInt32(args[static_cast<std::size_t>(position)], v)) {
      field = v;
      return true;
    }
    ctx.reportLine(std::string("无法解析控件") + label + "坐标/尺寸: ", line);
    return false;
  };
  coordinate(def->xArg, node->x, " X");
  coordinate(def->yArg, node->y, " Y");
  const bool wRead = coordinate(def->wArg, node->w, "宽度");
  const bool hRead = coordinate(def->hArg, node->h, "高度");
  // Covers creators with a single size argument as well as an unreadable height: a width of 40
  // then gives a 40 by 40 control instead of a mix with the default height.
  if (wRead && !hRead) node->h = node->w;

  for (const PropArg& arg : def->args) {
    if (arg.argIndex < 0) continue;
    // A short argument list was already reported as a count mismatch; here each property that
    // misses its value is named, and it keeps its default.
    if (static_cast<std::size_t>(arg.argIndex) >= args.size()) {
      ctx.report("缺少 " + type + "." + arg.key + " 参数");
      continue;
    }
    const std::string& text = args[static_cast<std::size_t>(arg.argIndex)];
    if (!setPropFromArg(*node, arg.key, arg.kind, text)) ctx.reportLine("无法解析 " + type + "." + arg.key + " 参数: ", text);
  }
  // Ownership moves to the parent, so only the returned pointer may be used from here on. Binding
  // a variable a second time replaces the earlier control, and later lines then reach the newer
  // one.
  DesignNode* placed = assignContainerSlot(*parent, std::move(node));
  ctx.vars[resultVar] = placed;
}

// Calls the importer accepts and ignores, with their argument counts.
void importStructuralCall(ImportContext& ctx, const std::string& function, const std::vector<std::string>& args,
                          std::string_view line) {
  // Names are matched with exact case. A known name with the wrong number of arguments gets its
  // own message, apart from unknown statements.
  static const std::map<std::string, std::size_t, std::less<>> kCalls = {
      {"_UI_BeginUpdate", 1}, {"_UI_EndUpdate", 1}, {"_UI_WindowShow", 1}, {"_UI_WindowShowModal", 2},
      {"_UI_Run", 0},         {"_UI_SetFocus", 2},  {"_UI_Destroy", 2},    {"_UI_WindowClose", 1},
  };
  const auto it = kCalls.find(function);
  if (it == kCalls.end())
    ctx.reportUnknownStatement(line);
  else if (it->second != args.size())
    ctx.reportLine("结构性 KIV 调用参数数量无效: ", line);
}

// Sorts one script line to its reader. Lines that are not library calls are passed over silently,
// since hand-written code may stand in the region; a line that starts like a library call but
// cannot be read is reported.
void importLine(ImportContext& ctx, std::string_view line) {
  if (line.empty()) return;
  // Must come before the general comment test below, which would drop it. The closing parenthesis
  // is required because importClickAction cuts off the last character without looking at it.
  if (line.size() >= 13 && startsWith(line, "; KIV-ACTION(") && line.back() == ')') {
    importClickAction(ctx, line);
    return;
  }
  if (line.front() == ';') return;
  // There is no return here: the line still runs through the checks below, where a declaration
  // without a call drops out.
  if (startsWith(line, "Local $")) importColourArray(ctx, line);

  std::string_view statement = line;
  if (startsWith(statement, "Global "))
    statement = trimView(statement.substr(7));
  else if (startsWith(statement, "Local "))
    statement = trimView(statement.substr(6));
  std::string resultVar;
  bool hasResult = false;
  if (startsWith(statement, "$")) {
    const std::size_t eq = statement.find('=');
    // A variable without an assignment creates nothing and is ignored.
    if (eq == std::string_view::npos) return;
    resultVar = std::string(trimView(statement.substr(1, eq - 1)));
    hasResult = true;
    statement = trimView(statement.substr(eq + 1));
  }
  const std::size_t open = statement.find('(');
  if (open == std::string_view::npos) return;
  // Besides the library's calls, the one function a generated script defines
  // for itself: a tree's outline handed over as one literal.
  const bool outlineCall = trimView(statement.substr(0, open)) == kTreeOutlineHelper;
  // The prefix is compared without case, so a misspelt library call is still noticed and reported
  // rather than taken for foreign code.
  if (!outlineCall && !startsWithIgnoreCase(statement, "_UI_")) return;
  const std::size_t close = statement.rfind(')');
  if (close == std::string_view::npos || close < open) {
    ctx.reportUnknownStatement(line);
    return;
  }
  // Only blanks or a comment may follow the call; with an expression such as `+ 1` behind it, the
  // line is reported as unknown.
  const std::string_view tail = trimView(statement.substr(close + 1));
  if (!tail.empty() && tail.front() != ';') {
    ctx.reportUnknownStatement(line);
    return;
  }
  std::string function(trimView(statement.substr(0, open)));
  // This one name is accepted in any ASCII case and brought to a single spelling before the
  // dispatch, whose own comparisons are exact.
  if (toLowerAscii(function) == "_ui_mediaviewsetfit") function = "_UI_MediaViewSetFit";
  const std::vector<std::string> args = splitCallArgs(statement.substr(open + 1, close - open - 1));
  // A null pointer tells the readers that the script drops the call's result.
  const std::string* result = hasResult ? &resultVar : nullptr;

  if (outlineCall) {
    importTreeOutline(ctx, args, line);
  } else if (function == "_UI_TreeAdd") {
    importTreeAdd(ctx, result, args, line);
  } else if (function == "_UI_WindowCreate" || function == "_UI_WindowCreateEx") {
    importWindowCreation(ctx, function, result, args, line);
  } else if (function == "_UI_OnBeforeClose" || function == "_UI_OnClose" || function == "_UI_OnResize") {
    // A creator counts only when its result is assigned, because the variable is the control's
    // name; without one the call falls through to the branches below.
    importWindowEvent(ctx, function, args, line);
  } else if (const auto creator = funcToKey().find(function); hasResult && creator != funcToKey().end()) {
    // Calls with fewer than two arguments must be taken out first, since the next branch reads
    // args[1].
    importControlCreation(ctx, function, creator->second, resultVar, args, line);
  } else if (args.size() < 2) {
    importStructuralCall(ctx, function, args, line);
  } else if (DesignNode* target = setterTarget(ctx, args[1])) {
    importTargetCall(ctx, *target, function, args, line);
  } else {
    importStructuralCall(ctx, function, args, line);
  }
}

}  // namespace

std::string quotedLine(std::string_view line) {
  if (line.size() <= kMaxQuotedLineBytes) return std::string(line);
  // Steps back over UTF-8 continuation bytes so that no character is split: when a three-byte
  // character starts at byte 511, the cut moves from 512 to 511 and drops it whole.
  std::size_t cut = kMaxQuotedLineBytes;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + "…";
}

// A strict import is only marked as failed here, not stopped, so the remaining lines still add
// their messages; importRegions checks the mark afterwards.
void ImportContext::report(std::string_view message) {
  appendLine(messages, message);
  if (mode == ImportMode::Strict) failed = true;
}

void ImportContext::reportLine(std::string_view message, std::string_view line) {
  report(std::string(message) + quotedLine(line));
}

void ImportContext::reportUnknownStatement(std::string_view line) { reportLine("未识别的 KIV 语句: ", trimView(line)); }

// Adds a message without failing the import in either mode; a caller for whom the problem is fatal
// has to return false or set `failed` itself.
void ImportContext::append(std::string_view message) { appendLine(messages, message); }

DesignNode* ImportContext::lookup(std::string_view name) const {
  const auto it = vars.find(name);
  return it == vars.end() ? nullptr : it->second;
}

DesignNodePtr ImportContext::createNode(const std::string& type, std::string_view line) {
  // Each creation line costs a node of about a kilobyte; a script holding more
  // creation lines than a document may hold nodes can never import, so it is
  // refused before its nodes grow out of proportion to its text.
  if (createdNodes >= static_cast<std::size_t>(kMaxDocumentNodes)) {
    reportLine("控件数量超过设计文档上限: ", line);
    return nullptr;
  }
  // The count never goes down, so the nodes of a window replaced by a later one still count
  // towards the limit.
  ++createdNodes;
  return WidgetCatalog::instance().createNode(type, doc);
}

bool importCodeImpl(const std::string& text, Document& doc, ImportMode mode, std::string* messages) {
  std::string dropped;
  // The context keeps writing to one string, so a null `messages` is replaced by a local one that
  // is thrown away.
  ImportContext ctx(doc, mode, messages ? *messages : dropped);
  return importRegions(ctx, text);
}

bool importRegions(ImportContext& ctx, std::string_view text) {
  // Markers count only at the start of a line: a marker quoted inside a
  // string literal never opens or ends a region.
  const std::size_t start = findLineMarker(text, ";#region KIV-GUI", 0);
  if (start == std::string_view::npos) {
    ctx.append("未找到 ;#region KIV-GUI 区，无法解析");
    return false;
  }
  // The search begins at the opening marker, so an end marker of an earlier region is not mistaken
  // for this one's.
  const std::size_t end = findLineMarker(text, ";#endregion", start);
  if (end == std::string_view::npos) {
    ctx.append("KIV-GUI 区缺少 ;#endregion");
    return false;
  }
  // The slice still holds the opening marker line, which importLine skips as a comment.
  ScriptLineReader reader(text.substr(start, end - start));
  std::string line;
  while (reader.next(line)) importLine(ctx, line);

  // The trees are completed only after all lines are read and none has failed; completing them can
  // report problems too, hence the second check below.
  if (ctx.failed) return false;
  finishTrees(ctx);
  if (!ctx.window) {
    ctx.append("未解析出窗口节点");
    return false;
  }
  if (ctx.failed) return false;
  // The main surface has to exist before child windows are read, because importSubWindowRegion
  // collects the ids already in use from the document's surfaces.
  ctx.doc.ensureMainSurface();
  if (ctx.readSubWindows && !importSubWindowRegion(ctx, text)) return false;
  return !ctx.failed;
}

bool importScript(const std::string& text, Document& target, ImportMode mode, std::string* messages,
                  WindowReferences references, bool readSubWindows, const std::string& stripPrefix) {
  std::string dropped;
  std::string& out = messages ? *messages : dropped;
  // Everything is built in a separate document and moved into the target at the very end, so no
  // failure on the way leaves the target half changed.
  Document fresh;
  ImportContext ctx(fresh, mode, out);
  // Child window bodies come through here with this off, which keeps the recursion one level deep.
  ctx.readSubWindows = readSubWindows;
  if (!importRegions(ctx, text)) return false;
  if (!stripPrefix.empty())
    for (DesignSurface& surface : fresh.surfaces)
      if (surface.tree) stripWindowPrefix(*surface.tree, stripPrefix);
  // A value the library does not take (a page on a tab the titles do not
  // make) comes in as it stands, flagged in the designer as a design file's
  // would be, rather than lost with the whole script.
  std::string message;
  // A validation failure refuses the script in lenient mode too.
  if (!visit_document<kNormalisingValidation>(fresh, &message, references, nullptr, LibraryLimits::Flagged)) {
    appendLine(out, message);
    return false;
  }
  target = std::move(fresh);
  return true;
}

bool importCode(const std::string& text, Document& target, ImportMode mode, std::string* messages,
                HandlerClash* clash) {
  if (text.size() > kMaxScriptBytes) {
    if (messages) appendLine(*messages, "脚本超过 " + std::to_string(kMaxScriptBytes >> 20) + " MiB，无法导入");
    return false;
  }
  // importScript overwrites its target on success, but the clash check still follows; this extra
  // document keeps the caller's design untouched if it fails.
  Document imported;
  if (!importScript(text, imported, mode, messages, WindowReferences::Checked, true)) return false;
  // The design itself may hold such a handler, but the script it came from
  // defined a function twice, and generating it again would too.
  if (const std::optional<HandlerClash> found = findHandlerClash(imported)) {
    if (messages) appendLine(*messages, describeHandlerClash(*found, handlerClashReason(found->kind)));
    if (clash) *clash = *found;
    return false;
  }
  target = std::move(imported);
  return true;
}

}  // namespace kiv::designer
