// The palette column: a fixed model of widget groups and the search that
// rebuilds its group panels and buttons.
#include <cwctype>
#include <string>
#include <vector>

#include "designer/app/edit_actions.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/palette_drag.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// One button row takes 38: the row's own 32 plus the gap of 6 that separates it from the caption
// or the row above. It has to change together with the row height and the panel gap set in
// filterPalette.
constexpr int kButtonRowHeight = 38;
// The rest of a panel's height: 8 padding above, 8 below and the caption's 16.
constexpr int kGroupChrome = 32;

// Folds only A to Z; every other character, Chinese included, passes through unchanged and so has
// to match exactly.
std::wstring lowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// An entry matches by every name the designer shows for its type: the
// palette's label and the type's display name (which the status line and the
// error reports use), each as translated and as its Chinese source, and the
// type name itself.
bool matches(const PaletteEntry& entry, const WidgetCatalog* catalog, const std::wstring& lowered) {
  // An empty search keeps every entry, even one whose type the catalog lacks.
  if (lowered.empty()) return true;
  // Only the searched text is folded here, so the caller must pass `lowered` already folded:
  // "Butt" would never be found in "button".
  const auto holds = [&lowered](const std::wstring& text) {
    return lowerAscii(text).find(lowered) != std::wstring::npos;
  };
  if (holds(entry.label) || holds(trW(entry.label)) || holds(fromUtf8(entry.type))) return true;
  // Without a catalog or a definition the entry can match only by its label and type. The null
  // test on `def` also protects the `*catalog` dereference, since `def` is null whenever the
  // catalog is.
  const WidgetDef* def = catalog != nullptr ? catalog->find(entry.type) : nullptr;
  return def != nullptr && (holds(fromUtf8(def->displayName)) || holds(fromUtf8(widgetDisplayName(*catalog, entry.type))));
}

}  // namespace

// Groups and entries appear in the order listed here. Captions and labels stay in their Chinese
// source and are translated when filterPalette builds the panels; `type` is the key used for the
// catalog lookup and for adding the widget.
std::vector<PaletteGroup> buildPaletteModel() {
  const auto entry = [](wchar_t icon, const wchar_t* label, const char* type) {
    return PaletteEntry{std::wstring(1, icon), label, type};
  };
  return {
      {L"基础",
       {entry(0xE8BD, L"文本", "Text"), entry(0xE8A5, L"标题", "Heading"), entry(0xE71B, L"链接", "Link"),
        entry(0xE790, L"图标", "Icon"), entry(0xEB9F, L"图片", "Image"), entry(0xE8A5, L"SVG", "Svg"),
        entry(0xE77B, L"头像", "Avatar"), entry(0xE8EC, L"标签", "Tag"), entry(0xEA21, L"徽标", "Badge"),
        entry(0xE76F, L"分隔线", "Divider"), entry(0xE714, L"媒体", "MediaView"), entry(0xE774, L"网页", "WebView")}},
      {L"按钮",
       {entry(0xE7C8, L"按钮", "Button"), entry(0xE700, L"图标钮", "IconButton"),
        entry(0xE7E8, L"切换钮", "ToggleButton")}},
      {L"输入",
       {entry(0xE70F, L"输入", "Input"), entry(0xE8EF, L"数字", "NumberInput"), entry(0xE72E, L"密码", "PasswordInput"),
        entry(0xE7C3, L"多行", "TextArea"), entry(0xE773, L"补全", "AutoComplete")}},
      {L"选择",
       {entry(0xE73E, L"复选", "Checkbox"), entry(0xE915, L"单选", "Radio"), entry(0xE7E8, L"开关", "Switch"),
        entry(0xE9E9, L"滑块", "Slider"), entry(0xE734, L"评分", "Rate"), entry(0xE70D, L"下拉", "Combo"),
        entry(0xE71D, L"分段", "Segmented"), entry(0xE790, L"取色", "ColorPicker"), entry(0xE787, L"日期", "DatePicker"),
        entry(0xE917, L"时间", "TimePicker")}},
      {L"容器",
       {entry(0xE8A1, L"纵向", "Column"), entry(0xE8A9, L"横向", "Row"), entry(0xE80A, L"面板", "Panel"),
        entry(0xF0E2, L"网格", "Grid"), entry(0xE7C3, L"卡片", "Card"), entry(0xE8CB, L"滚动", "ScrollView"),
        entry(0xE739, L"分隔", "SplitPane"), entry(0xE737, L"选项卡", "Tabs"), entry(0xE972, L"折叠", "Accordion"),
        entry(0xE8A0, L"侧栏", "Sidebar")}},
      {L"导航",
       {entry(0xE8FD, L"步骤", "Steps"), entry(0xE72A, L"分页", "Pagination"), entry(0xE76C, L"面包屑", "Breadcrumb"),
        entry(0xE700, L"菜单", "Menu")}},
      {L"数据",
       {entry(0xE9D0, L"数据视图", "DataView"), entry(0xEB05, L"图表", "Chart"), entry(0xEC48, L"进度", "Progress"),
        entry(0xE8B7, L"树", "Tree"), entry(0xE948, L"统计", "Statistic"), entry(0xE7C3, L"描述", "Descriptions"),
        entry(0xE81C, L"时间线", "Timeline")}},
      {L"反馈",
       {entry(0xEC8A, L"抽屉", "Drawer"), entry(0xE90A, L"气泡", "Popover"), entry(0xE72C, L"转圈", "Spinner")}},
  };
}

void filterPalette(ShellState& shell, const std::wstring& search) {
  const HWND hwnd = shell.hwnd;
  // Pairs with the EndUpdate at the end, so nothing in between may return early; failed creations
  // use `continue` instead.
  KivImpl_UI_BeginUpdate(hwnd);
  PaletteView& view = shell.paletteView;
  // Only panel ids are recorded; the rows and buttons inside a panel are not tracked separately.
  for (int id : view.panels) KivImpl_UI_Destroy(hwnd, id);
  view.panels.clear();
  if (view.noMatch != 0) KivImpl_UI_Destroy(hwnd, view.noMatch);
  // 0 means no such line exists; without the reset the next search would destroy a stale id.
  view.noMatch = 0;

  const std::wstring lowered = lowerAscii(search);
  const int content = shell.ids.paletteContent;
  for (const PaletteGroup& group : shell.palette) {
    // Points into shell.palette rather than copying, so that list must not change while the panels
    // are being built.
    std::vector<const PaletteEntry*> found;
    for (const PaletteEntry& entry : group.entries) {
      if (matches(entry, shell.catalog, lowered)) found.push_back(&entry);
    }
    if (found.empty()) continue;
    // Two buttons to a row, rounded up: 5 matches give 3 rows and a panel height of 3 * 38 + 32 =
    // 146.
    const int rows = static_cast<int>((found.size() + 1) / 2);
    const int panel = KivImpl_UI_Panel(hwnd, content, 0, 0, 0, rows * kButtonRowHeight + kGroupChrome);
    if (panel == 0) continue;
    view.panels.push_back(panel);
    if (mui::Element* element = shell.window ? shell.window->element_by_id(panel) : nullptr) {
      element->layout_kind = mui::LayoutColumn;
    }
    KivImpl_UI_PanelSetBordered(hwnd, panel, 1);
    KivImpl_UI_SetPadding(hwnd, panel, 8, 8, 8, 8);
    KivImpl_UI_SetGap(hwnd, panel, 6);
    KivImpl_UI_SetAlign(hwnd, panel, 3, 0);
    KivImpl_UI_Text(hwnd, panel, trW(group.caption).c_str(), 0, 0, 0, 16);
    // Each pass takes found[i] and found[i + 1]; with 5 matches the last pass starts at 4 and adds
    // a single button.
    for (std::size_t i = 0; i < found.size(); i += 2) {
      const int row = KivImpl_UI_Row(hwnd, panel, 0, 0, 0, 32);
      if (row == 0) continue;
      KivImpl_UI_SetGap(hwnd, row, 6);
      KivImpl_UI_SetAlign(hwnd, row, 3, 0);
      mui::Element* rowElement = shell.window ? shell.window->element_by_id(row) : nullptr;
      // Getting past this check also proves shell.window is not null, which register_element below
      // relies on.
      if (rowElement == nullptr) continue;
      for (std::size_t k = i; k < found.size() && k < i + 2; ++k) {
        const PaletteEntry& entry = *found[k];
        auto* button = rowElement->add_child<PaletteButton>();
        button->type = entry.type;
        button->caption = trW(entry.label);
        button->icon = entry.icon;
        // All buttons share the shell's one drag state, so the shell must outlive them.
        button->dragState = &shell.paletteDrag;
        // A type missing from the catalog still gets its button, marked as not known.
        button->known = shell.catalog != nullptr && shell.catalog->find(entry.type) != nullptr;
        button->requested = mui::Rect{0, 0, 0, 32};
        button->grow = 1;
        // The click handler runs long after this loop, so it owns a copy of the type instead of
        // referring to the entry; the shell is captured by reference.
        const std::string type = entry.type;
        button->click = [&shell, type] { addFromPalette(shell, type); };
        shell.window->register_element(button);
      }
    }
  }
  if (view.panels.empty()) {
    view.noMatch = KivImpl_UI_Text(hwnd, content, trW(L"（无匹配组件）").c_str(), 0, 0, 0, 24);
  }
  KivImpl_UI_EndUpdate(hwnd);
}

}  // namespace kiv::designer
