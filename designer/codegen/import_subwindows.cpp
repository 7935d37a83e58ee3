// Click-action metadata comments and the child windows of the KIV-SUBWINDOWS
// region: each Build function's body is imported on its own, as a KIV-GUI
// region, and its window becomes a surface of the document.

#include <set>

#include "designer/catalog/script_literals.h"
#include "designer/catalog/script_text.h"
#include "designer/codegen/import_context.h"
#include "designer/codegen/import_readers.h"
#include "designer/codegen/script_names.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/value_checks.h"

namespace kiv::designer {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

struct FunctionRecord {
  std::string surfaceId;
  std::string name;
  std::string title;
  std::string body;
};

// Names already given while the region is read.
struct SubWindowNames {
  std::set<std::string> windowNames;  // lower-cased
  std::map<std::string, uint64_t> windowNameResume;
  std::set<std::string> surfaceIds;   // exact
  std::map<std::string, uint64_t> surfaceIdResume;
};

// A child window is modal when its body shows it with its owner locked; the
// call counts in code only, never inside a string literal or a comment.
bool showsModally(std::string_view body) {
  std::size_t pos = 0;
  while (pos < body.size()) {
    const std::size_t lf = body.find('\n', pos);
    const std::string_view line = body.substr(pos, (lf == std::string_view::npos ? body.size() : lf) - pos);
    pos = lf == std::string_view::npos ? body.size() : lf + 1;
    const std::string_view code = line.substr(0, codeLength(line));
    // A literal in the code part still hides the text: look only outside them.
    bool inLiteral = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (code[i] == '"') inLiteral = !inLiteral;
      if (!inLiteral && code.compare(i, 20, "_UI_WindowShowModal(") == 0) return true;
    }
  }
  return false;
}

}  // namespace

void stripWindowPrefix(DesignNode& root, const std::string& prefix) {
  std::vector<DesignNode*> stack{&root};
  while (!stack.empty()) {
    DesignNode* node = stack.back();
    stack.pop_back();
    if (node->type != "Window" && node->name.size() > prefix.size() && startsWithIgnoreCase(node->name, prefix)) {
      // A rest that is no variable name (a hand-written name such as
      // Settings_1) keeps the whole name instead.
      const std::string rest = node->name.substr(prefix.size());
      if (isValidIdentifier(rest, false)) node->name = rest;
    }
    for (DesignNodePtr& child : node->children)
      if (child) stack.push_back(child.get());
  }
}

namespace {

int32_t windowSide(const DesignNode& root, const char* key, int32_t field, int32_t fallback) {
  const PropValue* v = root.props.find(key);
  if (v && v->tag == PropValue::kInt) return static_cast<int32_t>(static_cast<uint32_t>(v->intValue));
  return field >= 1 ? field : fallback;
}

void importSubWindow(ImportContext& ctx, const FunctionRecord& record, SubWindowNames& names) {
  if (record.name.empty() || record.body.empty()) return;

  std::string id = record.surfaceId;
  if (id.empty()) id = startsWith(record.name, "Build") ? record.name.substr(5) : record.name;
  if (id.empty()) id = "window";

  // The window name is only taken once the body has imported; its prefix
  // comes off the control names before the body is validated, since the
  // generator writes a name of the longest allowed size with it.
  std::string base = identifierLetters(id);
  if (base.empty()) base = "Window";
  std::map<std::string, uint64_t> windowNameResume = names.windowNameResume;
  const std::string windowName = firstFreeNumbered(
      base, [&](const std::string& lower) { return names.windowNames.count(lower) != 0; }, windowNameResume);

  Document body;
  std::string bodyMessages;
  const bool imported = importScript(";#region KIV-GUI\n" + record.body + ";#endregion\n", body, ctx.mode,
                                     &bodyMessages, WindowReferences::Deferred, false, windowName + "_");
  const DesignNode* root = imported ? body.activeTree() : nullptr;
  if (!root) {
    std::string message = "子窗口 " + quotedLine(record.name) + " 解析失败";
    if (!bodyMessages.empty()) message += "：" + bodyMessages;
    ctx.append(message);
    if (ctx.mode == ImportMode::Strict) ctx.failed = true;
    return;
  }
  names.windowNameResume = std::move(windowNameResume);
  names.windowNames.insert(toLowerAscii(windowName));

  // Surface ids differ with exact case: the id, else the id with 2, 3, … after it.
  uint64_t& last = names.surfaceIdResume[id];
  std::string uniqueId;
  for (uint64_t n = last + 1;; ++n) {
    uniqueId = n == 1 ? id : id + std::to_string(n);
    if (names.surfaceIds.count(uniqueId) == 0) {
      last = n;
      break;
    }
  }
  names.surfaceIds.insert(uniqueId);

  DesignNodePtr copy = ctx.doc.cloneSubtree(*root);
  if (!copy) {
    ctx.append("子窗口 " + quotedLine(record.name) + " 解析失败");
    if (ctx.mode == ImportMode::Strict) ctx.failed = true;
    return;
  }
  copy->props.set("modal", PropValue(showsModally(record.body)));

  DesignSurface surface;
  surface.id = uniqueId;
  // The title the window is created with is the one that counts; the Build
  // function's comment holds it only without its line breaks.
  const PropValue* title = root->props.find("title");
  surface.title = title && title->tag == PropValue::kString ? title->stringValue
                  : record.title.empty()                     ? std::string("窗口")
                                                             : record.title;
  surface.w = windowSide(*root, "w", root->w, 480);
  surface.h = windowSide(*root, "h", root->h, 320);
  surface.isMain = false;
  surface.tree = std::move(copy);
  ctx.doc.surfaces.push_back(std::move(surface));
}

}  // namespace

void importClickAction(ImportContext& ctx, std::string_view line) {
  const std::size_t open = line.find('(');
  const std::vector<std::string> args = splitCallArgs(line.substr(open + 1, line.size() - open - 2));
  if (args.size() != 9) {
    ctx.reportLine("KIV-ACTION 元数据参数数量无效: ", line);
    return;
  }
  std::string_view name = args[0];
  if (!name.empty() && name.front() == '$') name.remove_prefix(1);
  DesignNode* node = ctx.lookup(name);
  int64_t action = 0;
  if (!node || !parseInt64(args[1], action) || action < 0 || action > 3) {
    ctx.reportLine("KIV-ACTION 元数据目标或动作无效: ", line);
    return;
  }
  node->props.set("clickAction", PropValue(action));
  static constexpr const char* kKeys[] = {"opensWindow", "msgTitle",    "msgBody",
                                          "msgButtons",  "notifyTitle", "notifyBody"};
  for (std::size_t i = 0; i < 6; ++i) node->props.set(kKeys[i], PropValue(parseAu3StringExpr(args[2 + i])));
  std::string handler = parseAu3StringExpr(args[8]);
  if (!handler.empty()) node->events["click"] = std::move(handler);
}

bool importSubWindowRegion(ImportContext& ctx, std::string_view text) {
  const std::size_t start = findLineMarker(text, ";#region KIV-SUBWINDOWS", 0);
  if (start == std::string_view::npos) return true;
  const std::size_t end = findLineMarker(text, ";#endregion", start);
  if (end == std::string_view::npos) {
    ctx.append("KIV-SUBWINDOWS 区缺少 ;#endregion");
    return false;
  }
  const std::string_view region = text.substr(start, end - start);
  SubWindowNames names;
  for (const DesignSurface& surface : ctx.doc.surfaces) names.surfaceIds.insert(surface.id);
  FunctionRecord record;
  bool inFunction = false;
  std::size_t pos = 0;
  while (pos < region.size()) {
    const std::size_t lf = region.find('\n', pos);
    const std::string_view raw = region.substr(pos, (lf == std::string_view::npos ? region.size() : lf) - pos);
    pos = lf == std::string_view::npos ? region.size() : lf + 1;
    const std::string line = trim(std::string(raw));
    if (inFunction) {
      if (line == "EndFunc") {
        importSubWindow(ctx, record, names);
        record = FunctionRecord{};
        inFunction = false;
      } else {
        record.body.append(raw);
        record.body += '\n';
      }
      continue;
    }
    if (startsWith(line, "; KIV-SURFACE-ID:")) {
      record.surfaceId = parseAu3StringExpr(trim(line.substr(17)));
    } else if (startsWith(line, "Func ")) {
      const std::size_t open = line.find('(');
      if (open == std::string::npos) {
        ctx.reportLine("子窗口函数声明无效: ", line);
        continue;
      }
      record.name = trim(line.substr(5, open - 5));
      static constexpr std::string_view kTitle = "; 子窗口:";
      static constexpr std::string_view kModal = "（模态）";
      const std::size_t mark = line.find(kTitle, open);
      record.title = mark == std::string::npos ? std::string("窗口") : trim(line.substr(mark + kTitle.size()));
      if (record.title.size() >= kModal.size() &&
          record.title.compare(record.title.size() - kModal.size(), kModal.size(), kModal) == 0)
        record.title.resize(record.title.size() - kModal.size());
      record.body.clear();
      inFunction = true;
    }
  }
  if (inFunction) {
    ctx.report("子窗口函数缺少 EndFunc: " + quotedLine(record.name));
    importSubWindow(ctx, record, names);
  }
  return true;
}

}  // namespace kiv::designer
