// Editing and arrangement actions: add from the palette, move up and down,
// delete, duplicate, copy and paste, group and ungroup, align, distribute,
// match size, and the inspector's style, align, direction and convert
// buttons. The plans of designer/document/editing decide what changes; this
// file pushes the command and brings the canvas, inspector and status up to date.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "designer/app/edit_actions.h"
#include "designer/app/property_panel_editing.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

std::wstring number(std::size_t n) { return std::to_wstring(n); }

// The document refused the change (no uid left for a copy or a new node).
void reportRefused(ShellState& shell) { setStatus(shell, trW(L"修改未生效")); }

void selectOnly(ShellState& shell, uint64_t uid) {
  if (shell.canvas == nullptr) return;
  shell.canvas->extraSelection.clear();
  shell.canvas->primary = uid;
  shell.canvas->selectedPreview.reset();
}

// Rebuilds the preview and refreshes the inspector; the further uids are
// selected again (the rebuild keeps the primary only).
void rebuildAndRefresh(ShellState& shell, const std::vector<uint64_t>& extras = {}) {
  rebuildCanvas(shell.rebuild);
  if (shell.canvas != nullptr) {
    for (uint64_t uid : extras) {
      if (uid != shell.canvas->primary) shell.canvas->extraSelection.insert(uid);
    }
  }
  InvalidateRect(shell.hwnd, nullptr, FALSE);
  refreshInspector(shell, selectedNode(shell));
}

std::wstring displayName(ShellState& shell, const std::string& type) {
  return fromUtf8(widgetDisplayName(shellCatalog(shell), type));
}

// What the status line adds when copies lost their click actions: the
// widgets, named by type and name, and why each lost it.
std::wstring droppedLinksNote(ShellState& shell, const std::vector<DroppedWindowLink>& dropped) {
  std::wstring ownWindow, elsewhere;
  for (const DroppedWindowLink& link : dropped) {
    const DesignNode* node = shell.document.findNodeByUid(link.uid);
    if (node == nullptr) continue;
    std::wstring& names = link.ownWindow ? ownWindow : elsewhere;
    if (!names.empty()) names += L", ";
    names += displayName(shell, node->type);
    if (!node->name.empty()) names += L" " + fromUtf8(node->name);
  }
  std::wstring note;
  const std::wstring head = trW(L"；点击动作已设为“无”") + labelColon();
  if (!ownWindow.empty()) note += head + ownWindow + L" " + trW(L"会打开它所在的窗口");
  if (!elsewhere.empty()) note += head + elsewhere + L" " + trW(L"要打开的窗口不是本设计的子窗口");
  return note;
}

// Puts a copy of the subtree under the target (a window redirected to its
// first container child); false when there is no room. The copy takes its
// uids only once the target has room, so that a refused copy leaves the
// document's uid counter, which the file saves, as it was.
// Click actions of the copy that would open no other child window from there
// become none in the same step; *note then says which.
bool insertCopy(ShellState& shell, const DesignNode& source, InsertTarget target, std::wstring* note) {
  target = redirectWindowTarget(shellCatalog(shell), target);
  if (!canAcceptChildren(target.parent, 1, false)) {
    setStatus(shell, trW(L"该容器的子项槽位已满，无法复制或粘贴"));
    return false;
  }
  DesignNodePtr node = shell.document.cloneSubtree(source);
  if (!node) {
    reportRefused(shell);
    return false;
  }
  if (target.parent->dir == 0) offsetCopy(*node);
  const std::vector<DroppedWindowLink> dropped = dropBrokenWindowLinks(*node, shell.document, *target.parent);
  const uint64_t uid = node->uid;
  auto add = std::make_unique<AddNodeCmd>(target.parent->uid, target.index, std::move(node));
  if (!pushEdit(shell, std::move(add), false)) return false;
  selectOnly(shell, uid);
  rebuildAndRefresh(shell);
  *note = droppedLinksNote(shell, dropped);
  return true;
}

}  // namespace

SelectionSet canvasSelection(const ShellState& shell) {
  SelectionSet selection;
  if (shell.canvas != nullptr) {
    selection.primary = shell.canvas->primary;
    selection.extra = shell.canvas->extraSelection;
  }
  return selection;
}

const WidgetCatalog& shellCatalog(ShellState& shell) {
  return shell.catalog != nullptr ? *shell.catalog : WidgetCatalog::instance();
}

void addFromPalette(ShellState& shell, const std::string& type) {
  shell.commands.noteUidCounter(shell.document);
  const WidgetCatalog& catalog = shellCatalog(shell);
  if (catalog.find(type) == nullptr) {
    setStatus(shell, trW(L"内部错误：控件目录中不存在") + L" " + fromUtf8(type));
    return;
  }
  const InsertTarget target = paletteTarget(catalog, shell.document, selectedNode(shell));
  if (target.parent == nullptr) return;
  if (!canAcceptChildren(target.parent, 1, false)) {
    setStatus(shell, trW(L"该容器的子项槽位已满"));
    return;
  }
  DesignNodePtr node = localizedPropertyDefault(catalog, type, shell.document);
  if (!node) {
    reportRefused(shell);
    return;
  }
  if (type == "Column" && node->h == 0) node->h = kFlowColumnHeight;
  const uint64_t uid = node->uid;
  if (!shell.commands.push(shell.document, std::make_unique<AddNodeCmd>(target.parent->uid, target.index, std::move(node)),
                           false)) {
    reportRefusedEdit(shell, trW(L"目标容器的子项槽位已满"));
    return;
  }
  if (shell.canvas != nullptr) {
    shell.canvas->primary = uid;
    shell.canvas->selectedPreview.reset();
  }
  if (!insertNodePreview(shell.rebuild, shell.document.findNodeByUid(uid), nullptr, nullptr)) rebuildCanvas(shell.rebuild);
  refreshInspector(shell, shell.document.findNodeByUid(uid));
  setStatus(shell, trW(L"已添加") + L" " + displayName(shell, type) + trW(L"（可撤销）"));
}

void moveSelectionUpDown(ShellState& shell, int delta) {
  DesignNode* node = selectedNode(shell);
  if (node == nullptr || node->parent == nullptr) {
    setStatus(shell, trW(L"请先选择一个控件"));
    return;
  }
  const int64_t index = node->indexInParent();
  const int64_t target = index + delta;
  if (index < 0 || target < 0 || target >= static_cast<int64_t>(node->parent->children.size())) return;
  const uint64_t uid = node->uid;
  if (!pushEdit(shell, std::make_unique<ReorderCmd>(uid, static_cast<int32_t>(target)), false)) return;
  selectOnly(shell, uid);
  rebuildAndRefresh(shell);
  setStatus(shell, trW(delta < 0 ? L"已上移（可撤销）" : L"已下移（可撤销）"));
}

void deleteSelection(ShellState& shell) {
  const std::vector<uint64_t> uids = selectedTopLevelUids(shell.document, canvasSelection(shell));
  if (uids.empty()) {
    setStatus(shell, trW(L"请先选择一个控件（窗口不可删）"));
    return;
  }
  if (!pushEdit(shell, planDelete(uids), false)) return;
  if (shell.canvas != nullptr) shell.canvas->clearSelection();
  rebuildCanvas(shell.rebuild);
  refreshInspector(shell, nullptr);
  if (uids.size() == 1) {
    setStatus(shell, trW(L"已删除（可撤销）"));
  } else {
    setStatus(shell, trW(L"已删除") + L" " + number(uids.size()) + L" " + trW(L"个（可撤销）"));
  }
}

void duplicateSelection(ShellState& shell) {
  shell.commands.noteUidCounter(shell.document);
  const std::vector<uint64_t> uids = selectedTopLevelUids(shell.document, canvasSelection(shell));
  if (uids.empty()) {
    setStatus(shell, trW(L"请先选择一个控件（窗口不可复制）"));
    return;
  }
  if (uids.size() == 1) {
    const DesignNode* node = shell.document.findNodeByUid(uids.front());
    std::wstring note;
    if (insertCopy(shell, *node, InsertTarget{node->parent, node->indexInParent() + 1}, &note)) {
      setStatus(shell, trW(L"已复制（可撤销）") + note);
    }
    return;
  }
  DuplicatePlan plan = planDuplicateMany(shellCatalog(shell), shell.document, uids);
  if (plan.overLimit) {
    setStatus(shell, trW(L"批量复制会超过容器子项上限"));
    return;
  }
  if (!plan.command || !pushEdit(shell, std::move(plan.command), false)) return;
  selectOnly(shell, plan.copies.front());
  rebuildAndRefresh(shell, plan.copies);
  setStatus(shell, trW(L"已复制") + L" " + number(plan.copies.size()) + L" " + trW(L"个（可撤销）") +
                       droppedLinksNote(shell, plan.droppedLinks));
}

void copyNodes(ShellState& shell) {
  const DesignNode* node = selectedNode(shell);
  if (node == nullptr || node->parent == nullptr) {
    setStatus(shell, trW(L"请选择一个控件拷贝（窗口不可拷贝）"));
    return;
  }
  // The clipboard holds the nodes as they are; a paste gives its copy fresh
  // uids, so a copy takes none from the document outside its history.
  shell.clipboard = copySubtree(*node);
  setStatus(shell, trW(L"已拷贝到剪贴板（Ctrl+V 粘贴，可跨容器）"));
}

void pasteNodes(ShellState& shell) {
  shell.commands.noteUidCounter(shell.document);
  if (!shell.clipboard) {
    setStatus(shell, trW(L"剪贴板为空（先 Ctrl+C 拷贝）"));
    return;
  }
  const InsertTarget target = pasteTarget(shellCatalog(shell), shell.document, selectedNode(shell));
  if (target.parent == nullptr) return;
  std::wstring note;
  if (!insertCopy(shell, *shell.clipboard, target, &note)) return;
  offsetCopy(*shell.clipboard);
  setStatus(shell, trW(L"已粘贴（可撤销）") + note);
}

void groupSelection(ShellState& shell) {
  shell.commands.noteUidCounter(shell.document);
  const std::vector<const DesignNode*> members = groupMembers(shell.document, canvasSelection(shell));
  if (members.empty()) {
    setStatus(shell, trW(L"成组需选中同一自由面板内的 2 个以上控件"));
    return;
  }
  GroupPlan plan = planGroup(members, localizedPropertyDefault(shellCatalog(shell), "Panel", shell.document));
  if (!pushEdit(shell, std::move(plan.command), false)) return;
  selectOnly(shell, plan.panelUid);
  rebuildAndRefresh(shell);
  setStatus(shell, trW(L"已成组") + L" " + number(plan.members) + L" " + trW(L"个控件到新面板（可撤销）"));
}

void ungroupPanel(ShellState& shell) {
  UngroupPlan plan = planUngroup(selectedNode(shell));
  if (plan.refusal == UngroupPlan::kNotNestedPanel) {
    setStatus(shell, trW(L"取消成组：请选中一个“面板”（且其父级也是自由面板）"));
    return;
  }
  if (plan.refusal == UngroupPlan::kEmpty) {
    setStatus(shell, trW(L"该面板没有子控件可释放"));
    return;
  }
  if (!pushEdit(shell, std::move(plan.command), false)) return;
  selectOnly(shell, plan.released.front());
  rebuildAndRefresh(shell, plan.released);
  setStatus(shell, trW(L"已取消成组，释放") + L" " + number(plan.released.size()) + L" " + trW(L"个控件（可撤销）"));
}

namespace {

// The texts of one multi-node arrangement: refusal for too small a group,
// the "nothing to change" note, and the done message around the count.
struct ArrangementTexts {
  std::size_t minimum;
  const wchar_t* tooFew;
  const wchar_t* unchanged;
  const wchar_t* done;
  const wchar_t* doneTail;
};

// Runs a plan over the selected panel group; the whole selection stays selected.
template <class Plan>
void arrange(ShellState& shell, const ArrangementTexts& texts, Plan plan) {
  const SelectionSet before = canvasSelection(shell);
  const std::vector<const DesignNode*> group = arrangementGroup(shell.document, before);
  if (group.size() < texts.minimum) {
    setStatus(shell, trW(texts.tooFew));
    return;
  }
  std::unique_ptr<Command> command = plan(group);
  if (!command) {
    setStatus(shell, trW(texts.unchanged));
    return;
  }
  if (!pushEdit(shell, std::move(command), false)) return;
  selectOnly(shell, before.primary);
  rebuildAndRefresh(shell, std::vector<uint64_t>(before.extra.begin(), before.extra.end()));
  setStatus(shell, trW(texts.done) + L" " + number(group.size()) + L" " + trW(texts.doneTail));
}

}  // namespace

void alignOrDistribute(ShellState& shell, int mode) {
  const bool distribute = mode == 6 || mode == 7;
  const ArrangementTexts texts{distribute ? 3u : 2u,
                               distribute ? L"分布需选中同一面板内 3 个以上控件" : L"对齐需选中同一面板内 2 个以上控件",
                               L"这些控件已对齐，无需调整", L"已对齐 / 分布", L"个（可撤销）"};
  arrange(shell, texts, [mode](const auto& group) { return planAlign(group, mode); });
}

void matchSize(ShellState& shell, int mode) {
  const ArrangementTexts texts{2u, L"统一尺寸需选中同一面板内 2 个以上控件", L"这些控件尺寸已一致，无需调整",
                               L"已统一尺寸", L"个（取组内最大，可撤销）"};
  arrange(shell, texts, [mode](const auto& group) { return planMatchSize(group, mode); });
}

void switchButtonVariant(ShellState& shell) {
  const DesignNode* node = selectedNode(shell);
  if (node == nullptr || node->type != "Button") {
    setStatus(shell, trW(L"“样式”仅对按钮有效"));
    return;
  }
  auto variant = std::make_unique<SetPropCmd>(node->uid, "variant", PropValue(nextButtonVariant(*node)));
  if (!pushEdit(shell, std::move(variant), false)) return;
  rebuildAndRefresh(shell);
  setStatus(shell, trW(L"已切换样式"));
}

void switchContainerAlign(ShellState& shell) {
  const DesignNode* node = selectedNode(shell);
  if (node == nullptr || !supportsAlignment(shellCatalog(shell), *node)) {
    setStatus(shell, trW(L"“对齐”仅对容器有效"));
    return;
  }
  // A stored value outside 0..3 starts the cycle again rather than going on out of range.
  const int32_t next = node->align >= 0 && node->align < 3 ? node->align + 1 : 0;
  if (!pushEdit(shell, std::make_unique<AlignCmd>(node->uid, next), false)) return;
  rebuildAndRefresh(shell);
  setStatus(shell, trW(L"已切换对齐"));
}

namespace {

// Changes the node's type in one undoable step, the canvas and inspector
// brought up to date. What the change could not keep, in the status line's
// words (empty when it kept everything); nothing when the step was refused.
std::optional<std::wstring> changeType(ShellState& shell, const DesignNode& node, const std::string& type,
                                       int32_t dir) {
  const std::string oldType = node.type;
  auto change = std::make_unique<ChangeTypeCmd>(node.uid, type, dir);
  ConversionLosses losses;
  change->reportLossesTo = &losses;
  if (!pushEdit(shell, std::move(change), false)) return std::nullopt;
  rebuildAndRefresh(shell);
  return conversionLossWords(oldType, type, losses);
}

}  // namespace

void switchContainerDirection(ShellState& shell) {
  const DesignNode* node = selectedNode(shell);
  const std::string next = node != nullptr ? nextBasicContainer(node->type) : std::string();
  if (next.empty()) {
    setStatus(shell, trW(L"“方向”仅对基础容器（面板/横向/纵向/网格）有效"));
    return;
  }
  const WidgetDef* def = shellCatalog(shell).find(next);
  const std::optional<std::wstring> lost = changeType(shell, *node, next, def != nullptr ? def->childLayout : 0);
  if (!lost) return;
  const DesignNode* changed = selectedNode(shell);
  setStatus(shell, trW(L"已切换方向") + L": " + trW(changed != nullptr ? directionLabel(*changed) : L"—") + *lost);
}

void convertNodeType(ShellState& shell) {
  const DesignNode* node = selectedNode(shell);
  if (node == nullptr) {
    setStatus(shell, trW(L"请先选择一个控件"));
    return;
  }
  const std::string next = nextFamilyType(shellCatalog(shell), node->type);
  if (next.empty()) {
    setStatus(shell, trW(L"该控件没有可替换的同类"));
    return;
  }
  const std::optional<std::wstring> lost = changeType(shell, *node, next, node->dir);
  if (!lost) return;
  const std::wstring kept = lost->empty() ? trW(L"（文本/占位等共有属性已保留，可撤销）") : trW(L"（可撤销）") + *lost;
  setStatus(shell, trW(L"已转换") + L": " + displayName(shell, next) + kept);
}

void bindEditActions(ShellState& shell) {
  mui::Window* window = shell.window;
  const ToolbarIds& t = shell.ids.toolbar;
  bindClick(window, t.remove, [&shell] { deleteSelection(shell); });
  bindClick(window, t.moveUp, [&shell] { moveSelectionUpDown(shell, -1); });
  bindClick(window, t.moveDown, [&shell] { moveSelectionUpDown(shell, +1); });
  bindClick(window, t.language, [&shell] { switchLanguage(shell); });

  const InspectorControls& c = shell.inspector;
  bindClick(window, c.styleButton, [&shell] { switchButtonVariant(shell); });
  bindClick(window, c.convertButton, [&shell] { convertNodeType(shell); });
  bindClick(window, c.alignButton, [&shell] { switchContainerAlign(shell); });
  bindClick(window, c.directionButton, [&shell] { switchContainerDirection(shell); });
  // The buttons stand in two rows of four: left, centre, right, distribute,
  // then top, middle, bottom, distribute.
  static constexpr int kArrangeModes[8] = {0, 1, 2, 6, 3, 4, 5, 7};
  for (std::size_t i = 0; i < c.arrangeButtons.size(); ++i) {
    const int mode = kArrangeModes[i];
    bindClick(window, c.arrangeButtons[i], [&shell, mode] { alignOrDistribute(shell, mode); });
  }
  for (std::size_t i = 0; i < c.matchButtons.size(); ++i) {
    const int mode = static_cast<int>(i);
    bindClick(window, c.matchButtons[i], [&shell, mode] { matchSize(shell, mode); });
  }
  bindClick(window, c.groupButton, [&shell] { groupSelection(shell); });
  bindClick(window, c.ungroupButton, [&shell] { ungroupPanel(shell); });

  if (DesignCanvas* canvas = shell.canvas) {
    canvas->onDelete = [&shell] { deleteSelection(shell); };
    canvas->onDuplicate = [&shell] { duplicateSelection(shell); };
    canvas->onCopy = [&shell] { copyNodes(shell); };
    canvas->onPaste = [&shell] { pasteNodes(shell); };
  }
}

}  // namespace kiv::designer
