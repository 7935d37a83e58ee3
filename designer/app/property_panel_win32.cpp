/*
 * Creates the inspector head's elements through the library's UI calls, keeps their ids in
 * InspectorControls, and later writes texts and visibility from a design node into those same
 * elements. buildInspectorHead must come first, since the other functions reach the elements by
 * the stored ids and treat id 0 as nothing to update. A refresh takes field values from
 * headFieldText and asks the widget catalog which fields apply to the node's type. Warnings are
 * put together as one string from checks on the node and its surroundings, and the line is touched
 * only when that string or its visibility differs. Visibility is set directly on the window's
 * elements, so a layout by the caller has to follow.
 */
#include "designer/app/property_panel.h"

#include <string>
#include <vector>

#include "designer/app/property_panel_editing.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/wrapping_text.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/geometry/editing_geometry.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"
#include "src/widgets/button.h"

namespace kiv::designer {
namespace {

int addText(HWND hwnd, int parent, const std::wstring& text, int w, int h) {
  return KivImpl_UI_Text(hwnd, parent, text.c_str(), 0, 0, w, h);
}

// Returns 0 when the input could not be created, before any option is set on it. Focusing the
// field selects its whole text, so typing replaces the old value.
int addInput(HWND hwnd, int parent, const std::wstring& placeholder, int h, bool grow) {
  const int id = KivImpl_UI_Input(hwnd, parent, placeholder.c_str(), L"", 0, 0, 0, h);
  if (id == 0) return 0;
  KivImpl_UI_EditSetSelectAllOnFocus(hwnd, id, 1);
  if (grow) KivImpl_UI_SetFlexGrow(hwnd, id, 1);
  return id;
}

int addRow(HWND hwnd, int parent, int gap) {
  const int id = KivImpl_UI_Row(hwnd, parent, 0, 0, 0, 32);
  if (id != 0) KivImpl_UI_SetGap(hwnd, id, gap);
  return id;
}

// Takes the untranslated source text and translates it here, so callers pass the Chinese literal
// and not a text that has already gone through trW.
int addGhostButton(HWND hwnd, int parent, const wchar_t* caption, int h, bool grow) {
  const int id = KivImpl_UI_Button(hwnd, parent, trW(caption).c_str(), mui::kButtonGhost, 0, 0, 0, h);
  if (id != 0 && grow) KivImpl_UI_SetFlexGrow(hwnd, id, 1);
  return id;
}

void setText(InspectorControls& c, int id, const std::wstring& text) {
  if (id != 0) KivImpl_UI_SetText(c.hwnd, id, text.c_str());
}

// "对齐：起始": the word, the colon of the language and the value, as the
// toolbar's captions are written.
std::wstring caption(const wchar_t* word, const wchar_t* value) { return trW(word) + labelColon() + trW(value); }

// The warnings of the node's head: its values the library cannot take, a name
// the script cannot use as it is, a control outside its parent.
std::wstring inspectorWarnings(const InspectorControls& c, const DesignNode& node) {
  // A Window skips both the name check and the bounds check; only the library limits further down
  // can put a warning on it.
  const bool isWindow = node.type == "Window";
  std::wstring warnings;
  if (!isWindow && c.document != nullptr) {
    const DesignNode* root = c.document->activeTree();
    std::vector<std::string> names;
    // The node's own uid is left out, otherwise its name would be found in the list and reported
    // as a duplicate of itself.
    collectOtherNodeNames(root, node.uid, names);
    const int nameCheck = checkVariableName(node.name, names);
    if (nameCheck == 1) warnings = trW(L"⚠ 名称非法：仅字母/数字/下划线，且不以数字开头");
    if (nameCheck == 2) warnings = trW(L"⚠ 名称与其它控件重复（生成时会自动改名）");
    if (node.parent != nullptr && node.parent->dir == 0) {
      const DesignNode& parent = *node.parent;
      int64_t pw = parent.w;
      // A parent without a width of its own is taken to reach the right edge of the window: with a
      // root "w" of 800 and a parent at x 20, the width checked against is 780. Height works the
      // same way from "h" and the parent's y.
      if (pw < 1) pw = (root ? root->props.getInt("w", 0) : 0) - parent.x;
      int64_t ph = parent.h;
      if (ph < 1) ph = (root ? root->props.getInt("h", 0) : 0) - parent.y;
      if (rectOutsideBounds(node.x, node.y, node.w, node.h, static_cast<int32_t>(pw), static_cast<int32_t>(ph))) {
        if (!warnings.empty()) warnings += L"\n";
        warnings += trW(L"⚠ 控件超出可见范围");
      }
    }
  }
  // Values of the control the library cannot take, kept from a file of an
  // earlier version until the user fixes them.
  std::vector<DesignFlag> flags;
  // Each fault is moved into its flag, as the list from libraryLimitFaults is used for nothing
  // else.
  for (DesignFault& fault : libraryLimitFaults(node))
    flags.push_back(DesignFlag{std::string(), node.uid, node.name, std::move(fault)});
  // The library limits go above the name and bounds warnings, so the notice is put in front of the
  // text gathered so far instead of being appended.
  if (const std::wstring notice = flagNotice(FlagPlace::Inspector, flags); !notice.empty())
    warnings = warnings.empty() ? notice : notice + L"\n" + warnings;
  return warnings;
}

}  // namespace

// Compares both the text and the visibility with what the line has now: a hidden empty line and a
// node without warnings give false, and nothing is written. When the element cannot be found the
// result is true, so the caller lays out once more than needed instead of missing a change.
bool refreshInspectorWarnings(InspectorControls& c, const DesignNode* node) {
  const std::wstring warnings = node != nullptr ? inspectorWarnings(c, *node) : std::wstring();
  const mui::Element* line = c.window != nullptr ? c.window->element_by_id(c.warningsLine) : nullptr;
  if (line != nullptr && line->text == warnings && line->visible == !warnings.empty()) return false;
  showInspectorWarnings(c, warnings);
  return true;
}

const wchar_t* variantLabel(int64_t index) {
  static constexpr const wchar_t* kLabels[] = {L"默认", L"主要", L"成功", L"警告", L"危险", L"幽灵", L"文本"};
  // An index outside 0 to 6 falls back to the first label, so a stored variant of 7 reads as the
  // default style. The bound has to grow with the table.
  return index >= 0 && index < 7 ? kLabels[index] : kLabels[0];
}

const wchar_t* alignLabel(int64_t value) {
  static constexpr const wchar_t* kLabels[] = {L"起始", L"居中", L"末尾", L"拉伸"};
  // Values outside 0 to 3 show the first label, as in variantLabel.
  return value >= 0 && value < 4 ? kLabels[value] : kLabels[0];
}

const wchar_t* directionLabel(const DesignNode& node) {
  if (node.type == "Panel") return L"自由";
  if (node.type == "Row") return L"横向";
  if (node.type == "Column") return L"纵向";
  if (node.type == "Grid") return L"网格";
  return L"—";
}

// The basic containers, whose direction button cycles through them.
bool hasDirection(const DesignNode& node) { return !nextBasicContainer(node.type).empty(); }

// A type the catalog does not know has no alignment.
bool supportsAlignment(const WidgetCatalog& catalog, const DesignNode& node) {
  const WidgetDef* def = catalog.find(node.type);
  return def != nullptr && def->textProp.caps[kCapAlign];
}

// Appends to the list without clearing it, skips empty names and keeps duplicates. A null node
// adds nothing.
void collectOtherNodeNames(const DesignNode* node, uint64_t uid, std::vector<std::string>& names) {
  if (node == nullptr) return;
  // Explicit stack: designs may nest deeply.
  std::vector<const DesignNode*> stack{node};
  while (!stack.empty()) {
    const DesignNode* current = stack.back();
    stack.pop_back();
    if (current->uid != uid && !current->name.empty()) names.push_back(current->name);
    // Children are pushed last to first, so that the first is popped next and names come out in
    // tree order: for children A and B, A and its whole subtree are listed before B.
    for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) {
      if (*it) stack.push_back(it->get());
    }
  }
}

// Most captions are created empty and filled by the relabelInspectorHead call at the end, so
// building and switching language share one set of texts. The style, convert, align and direction
// buttons start with a dash because their captions depend on a node and are written by
// refreshInspectorHead.
void buildInspectorHead(InspectorControls& c, int content) {
  const HWND hwnd = c.hwnd;
  c.content = content;
  c.heading = KivImpl_UI_Heading(hwnd, content, L"", 3, 0, 0, 0, 28);
  c.selectionLine = addText(hwnd, content, trW(L"未选中"), 0, 22);
  c.nameLabel = addText(hwnd, content, L"", 0, 20);
  c.nameField = addInput(hwnd, content, L"", 32, false);
  // As tall as its lines at the column's width, however many they are: the
  // warnings run to several lines at the inspector's width.
  c.warningsLine = c.window != nullptr ? addWrappingText(*c.window, content) : 0;
  // The line starts hidden and is shown by showInspectorWarnings once there is text for it.
  if (c.warningsLine != 0) {
    if (c.window != nullptr) KivImpl_UI_SetColor(hwnd, c.warningsLine, 0, c.window->theme.danger);
    KivImpl_UI_SetVisible(hwnd, c.warningsLine, 0);
  }
  c.textLabel = addText(hwnd, content, L"", 0, 20);
  c.textField = addInput(hwnd, content, L"", 32, false);

  c.positionRow = addRow(hwnd, content, 6);
  c.xLabel = addText(hwnd, c.positionRow, L"X", 22, 28);
  c.xField = addInput(hwnd, c.positionRow, L"", 30, true);
  c.yLabel = addText(hwnd, c.positionRow, L"Y", 22, 28);
  c.yField = addInput(hwnd, c.positionRow, L"", 30, true);

  c.sizeRow = addRow(hwnd, content, 6);
  c.wLabel = addText(hwnd, c.sizeRow, L"", 50, 28);
  c.wField = addInput(hwnd, c.sizeRow, L"", 30, true);
  c.hLabel = addText(hwnd, c.sizeRow, L"", 50, 28);
  c.hField = addInput(hwnd, c.sizeRow, L"", 30, true);

  c.styleRow = addRow(hwnd, content, 6);
  c.styleButton = addGhostButton(hwnd, c.styleRow, L"样式：—", 32, true);
  c.convertButton = addGhostButton(hwnd, c.styleRow, L"转换：—", 32, true);
  c.alignRow = addRow(hwnd, content, 6);
  c.alignButton = addGhostButton(hwnd, c.alignRow, L"对齐：—", 32, true);
  c.directionButton = addGhostButton(hwnd, c.alignRow, L"方向：—", 32, true);

  c.arrangeLabel = addText(hwnd, content, L"", 0, 20);
  for (int row = 0; row < 2; ++row) {
    const int line = addRow(hwnd, content, 4);
    // The index runs across both rows: row 1, i 2 is button 6, the bottom alignment. This order
    // must match the captions in relabelInspectorHead.
    for (int i = 0; i < 4; ++i) c.arrangeButtons[row * 4 + i] = addGhostButton(hwnd, line, L"", 28, true);
  }
  const int matchRow = addRow(hwnd, content, 6);
  for (int i = 0; i < 3; ++i) c.matchButtons[i] = addGhostButton(hwnd, matchRow, L"", 28, true);
  c.groupButton = addGhostButton(hwnd, content, L"", 30, false);
  c.ungroupButton = addGhostButton(hwnd, content, L"", 30, false);
  relabelInspectorHead(c);
}

// Covers only the captions that do not depend on the selection. The selection line and the style,
// convert, align and direction captions keep their old language until refreshInspectorHead runs.
void relabelInspectorHead(InspectorControls& c) {
  const auto set = [&c](int id, const std::wstring& text) {
    if (id != 0) KivImpl_UI_SetText(c.hwnd, id, text.c_str());
  };
  set(c.heading, trW(L"属性"));
  set(c.nameLabel, trW(L"名称 $"));
  set(c.textLabel, trW(L"文本"));
  set(c.wLabel, trW(L"宽"));
  set(c.hLabel, trW(L"高"));
  set(c.arrangeLabel, trW(L"对齐 / 分布 / 尺寸（多选）"));
  // Left, h-centre, right, h-distribute, top, v-centre, bottom, v-distribute.
  const std::wstring arrange[8] = {trW(L"左对齐"), trW(L"横居中"), trW(L"右对齐"), trW(L"横分布"),
                                   trW(L"顶对齐"), trW(L"纵居中"), trW(L"底对齐"), trW(L"纵分布")};
  // Captions are paired with buttons by position alone, so a new button needs its text at the same
  // index in the array above.
  for (std::size_t i = 0; i < c.arrangeButtons.size(); ++i) set(c.arrangeButtons[i], arrange[i]);
  const std::wstring match[3] = {trW(L"等宽"), trW(L"等高"), trW(L"等尺寸")};
  for (std::size_t i = 0; i < c.matchButtons.size(); ++i) set(c.matchButtons[i], match[i]);
  set(c.groupButton, trW(L"绑定组"));
  set(c.ungroupButton, trW(L"解绑组"));
  if (c.nameField != 0) KivImpl_UI_EditSetPlaceholder(c.hwnd, c.nameField, trW(L"（名称）").c_str());
}

void setElementVisible(InspectorControls& c, int id, bool visible) {
  if (id == 0 || c.window == nullptr) return;
  if (mui::Element* element = c.window->element_by_id(id)) {
    element->visible = visible;
    // Showing an element also ends a fade-in and restores full opacity, so it does not stay half
    // transparent after being hidden partway.
    if (visible) {
      element->opacity = 1.0f;
      element->fading_in = false;
    }
  }
}

void showInspectorWarnings(InspectorControls& c, const std::wstring& text) {
  setText(c, c.warningsLine, text);
  setElementVisible(c, c.warningsLine, !text.empty());
}

std::wstring headFieldText(const InspectorControls& c, const DesignNode* node, int field) {
  // The check for 0 matters because a field that was not created also has id 0 and would match the
  // first comparison.
  if (node == nullptr || field == 0) return L"";
  // The name is answered before the catalog lookup, so a node of an unknown type still shows its
  // name while its other fields are empty.
  if (field == c.nameField) return fromUtf8(node->name);
  const WidgetDef* def = c.catalog ? c.catalog->find(node->type) : nullptr;
  if (def == nullptr) return L"";
  const bool isWindow = node->type == "Window";
  // A position is meaningful only without a parent or in a parent whose dir is 0; elsewhere x and
  // y read as empty even when the type has them.
  const bool absolute = node->parent == nullptr || node->parent->dir == 0;
  const auto cap = [def](Capability flag) { return def->textProp.caps[flag]; };
  if (field == c.textField) {
    const std::string& textKey = def->textProp.primaryTextKey;
    const PropValue* text = textKey.empty() ? nullptr : node->props.find(textKey);
    // A primary text that is missing or stored with another tag than string shows as empty.
    return text && text->tag == PropValue::kString ? fromUtf8(text->stringValue) : L"";
  }
  if (field == c.xField) return cap(kCapX) && absolute ? std::to_wstring(node->x) : L"";
  if (field == c.yField) return cap(kCapY) && absolute ? std::to_wstring(node->y) : L"";
  // A Window keeps its size in the "w" and "h" properties, other nodes in their own w and h
  // members.
  if (field == c.wField) return cap(kCapW) ? std::to_wstring(isWindow ? node->props.getInt("w", 0) : node->w) : L"";
  if (field == c.hField) return cap(kCapH) ? std::to_wstring(isWindow ? node->props.getInt("h", 0) : node->h) : L"";
  return L"";
}

void refreshInspectorHead(InspectorControls& c, const DesignNode* node) {
  // Closes merging before anything is refilled, so an edit made after the refresh does not join
  // the command from before it.
  if (c.commands) c.commands->closeMerging();
  const auto show = [&](int id, bool visible) { setElementVisible(c, id, visible); };

  // With no node the name field is emptied but stays visible, while the text, position, size,
  // style and align parts are hidden.
  if (node == nullptr) {
    setText(c, c.selectionLine, trW(L"未选中"));
    setText(c, c.nameField, L"");
    setText(c, c.textLabel, trW(L"文本"));
    for (int id : {c.textField, c.wField, c.hField, c.xField, c.yField}) setText(c, id, L"");
    setText(c, c.styleButton, trW(L"样式：—"));
    setText(c, c.alignButton, trW(L"对齐：—"));
    setText(c, c.directionButton, trW(L"方向：—"));
    setText(c, c.convertButton, trW(L"转换：—"));
    // Hiding a row is enough here: the flags of its children are set one by one when the next node
    // is shown.
    for (int id : {c.textLabel, c.textField, c.positionRow, c.sizeRow, c.styleRow, c.alignRow}) show(id, false);
    refreshInspectorWarnings(c, nullptr);
    return;
  }

  const bool isWindow = node->type == "Window";
  const WidgetDef* def = c.catalog ? c.catalog->find(node->type) : nullptr;
  const std::string textKey = def ? def->textProp.primaryTextKey : std::string();
  const auto cap = [&](Capability flag) { return def != nullptr && def->textProp.caps[flag]; };
  const bool absolute = node->parent == nullptr || node->parent->dir == 0;
  const bool editX = cap(kCapX) && absolute;
  const bool editY = cap(kCapY) && absolute;
  const bool editW = cap(kCapW);
  const bool editH = cap(kCapH);

  std::wstring selection = trW(L"类型") + labelColon() + fromUtf8(node->type);
  if (isWindow) selection += trW(L"（窗口）");
  setText(c, c.selectionLine, selection);
  for (int field : {c.nameField, c.textField, c.xField, c.yField, c.wField, c.hField})
    setText(c, field, headFieldText(c, node, field));

  // "标题" and "标签" also name the Heading and Tag widgets; as field labels
  // they mean a title and a label, so they are looked up by their own ids.
  std::wstring label = trW(L"文本");
  // A Window gets the title caption whatever its text key is; a key matched by none of these
  // branches keeps the general one.
  if (isWindow || textKey == "title") {
    label = trKey("inspector.title_label", L"标题");
  } else if (textKey == "placeholder") {
    label = trW(L"占位符");
  } else if (textKey == "label") {
    label = trKey("inspector.label_label", L"标签");
  }
  setText(c, c.textLabel, label);

  const bool hasText = !textKey.empty();
  show(c.textLabel, hasText);
  show(c.textField, hasText);
  // The row shows when either coordinate applies, and its labels and fields are then set
  // separately, so a type with only one of them does not show an empty partner.
  show(c.positionRow, editX || editY);
  show(c.xLabel, editX);
  show(c.xField, editX);
  show(c.yLabel, editY);
  show(c.yField, editY);
  show(c.sizeRow, editW || editH);
  show(c.wLabel, editW);
  show(c.wField, editW);
  show(c.hLabel, editH);
  show(c.hField, editH);

  const bool isButton = node->type == "Button";
  // An empty next type means there is nothing to convert to. It is also the result without a
  // catalog, which is why the convert caption at the end may dereference the catalog once
  // convertible holds.
  const std::string nextType = c.catalog ? nextFamilyType(*c.catalog, node->type) : std::string();
  const bool convertible = !nextType.empty();
  const bool alignable = c.catalog != nullptr && supportsAlignment(*c.catalog, *node);
  show(c.styleRow, isButton || convertible);
  show(c.styleButton, isButton);
  show(c.convertButton, convertible);
  show(c.alignRow, hasDirection(*node) || alignable);
  show(c.alignButton, alignable);
  show(c.directionButton, hasDirection(*node));

  // The result is ignored because the caller lays the window out after a refresh anyway.
  refreshInspectorWarnings(c, node);

  if (isButton) {
    setText(c, c.styleButton, caption(L"样式", variantLabel(node->props.getInt("variant", 0))));
  } else {
    setText(c, c.styleButton, trW(L"样式：—"));
  }
  // The dash is written even though the button is hidden for such a node, so no caption of the
  // previous selection is left behind.
  setText(c, c.alignButton, alignable ? caption(L"对齐", alignLabel(node->align)) : trW(L"对齐：—"));
  setText(c, c.directionButton, hasDirection(*node) ? caption(L"方向", directionLabel(*node)) : trW(L"方向：—"));
  if (!convertible) {
    setText(c, c.convertButton, trW(L"转换：—"));
  } else {
    setText(c, c.convertButton, trW(L"转换") + labelColon() + fromUtf8(widgetDisplayName(*c.catalog, nextType)));
  }
}

}  // namespace kiv::designer
