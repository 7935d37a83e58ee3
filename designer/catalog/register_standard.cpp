// The 20 standard widget types: navigation, selection, pickers, two buttons,
// a web view, two containers and the data displays.

#include "designer/catalog/emit_support.h"
#include "designer/catalog/emitters.h"
#include "designer/catalog/definition_builders.h"
#include "designer/catalog/widget_catalog.h"

namespace kiv::designer {

namespace {

using emit::callEmitter;
using emit::Form;
using emit::of;
using emit::parent;
using emit::rect;

// Shared default for Combo, Segmented, Steps and Tabs; "|" separates the options, so an option's
// own text can't contain one. Editing it changes all four widgets.
constexpr const char* kThreeOptions = "选项一|选项二|选项三";


}  // namespace

// Fills the catalog in one pass: two local helpers cover the widgets that differ only in names,
// sizes and script function, and the rest are spelled out. A number or colour given to an emitter
// repeats the default of the property with the same key, so the two have to be changed together.
// Tabs, Tree and DataView also pass a setup emitter for properties their creation call doesn't
// take.
void registerStandardWidgets(WidgetCatalog& catalog) {
  using namespace make;
  const char* look = "外观";
  const char* behave = "行为";
  const char* data = "数据";

  // A list of items in one "|"-separated text, created by fn(parent, items, rect).
  auto addItemListWidget = [&catalog](const char* type, const char* displayName, const char* category, int32_t w,
                                      int32_t h, const char* defaultItems, const char* fn) {
    // The last argument of text repeats the wording of `look` because the lambda captures only
    // catalog and can't see that local. Change both together, or these widgets' "items" property
    // ends up under a different heading from the other appearance properties. The key "items" also
    // appears twice and must match.
    catalog.add(define(widget(type, displayName, category, w, h), {text("items", "项", defaultItems, "外观")},
                          emitItemListCreate(fn, "items")));
  };
  // Options with one selected index, created by fn(parent, options, selected, rect).
  auto addOptionListWidget = [&catalog](const char* type, const char* displayName, int32_t w, int32_t h,
                                        const char* fn) {
    // Unlike emitItemListCreate, emitOptionListCreate is given no keys, so "options" and
    // "selected" are a fixed agreement with it; renaming either one here needs the same change
    // there.
    catalog.add(define(widget(type, displayName, "表单", w, h),
                          {text("options", "选项", kThreeOptions, "数据"), integer("selected", "选中", 0, "数据")},
                          emitOptionListCreate(fn)));
  };

  addItemListWidget("Breadcrumb", "面包屑", "导航", 280, 28, "首页|分类|详情", "_UI_Breadcrumb");
  addItemListWidget("Timeline", "时间线", "数据", 240, 180, "事件一|事件二|事件三", "_UI_Timeline");
  catalog.add(define(widget("IconButton", "图标按钮", "按钮", 40, 36),
                        {text("icon", "图标", "✏", look), text("tooltip", "提示", "", look)},
                        callEmitter("_UI_IconButton", {parent(), emit::text("icon"), emit::text("tooltip"), rect()})));
  catalog.add(define(widget("ToggleButton", "切换按钮", "按钮", 100, 36),
                        {text("text", "文本", "切换", look), boolean("checked", "选中", false, data)},
                        callEmitter("_UI_ToggleButton", {parent(), emit::text("text"), emit::bit("checked"), rect()})));
  addOptionListWidget("Combo", "下拉框", 180, 36, "_UI_Combo");
  addOptionListWidget("Segmented", "分段控件", 240, 36, "_UI_Segmented");
  // Has the same first two properties as the option-list helper, but is a container with a third
  // one. "headerHeight" is not an argument of _UI_Tabs, which is why emitTabsSetup is added.
  catalog.add(define(container("Tabs", "选项卡", "导航", 2, 320, 200),
                        {
                            text("options", "选项", kThreeOptions, data),
                            integer("selected", "选中页面", 0, data),
                            integer("headerHeight", "标签栏高度", 40, look),
                        },
                        callEmitter("_UI_Tabs", {parent(), emit::text("options"), emit::integer("selected", 0), rect()}),
                        emitTabsSetup));
  addOptionListWidget("Steps", "步骤条", 320, 60, "_UI_Steps");
  // The defaults 3 and 5 each stand twice, in the property and in the emitter argument; keep
  // "value" within "max" when changing them.
  catalog.add(define(widget("Rate", "评分", "表单", 140, 28),
                        {integer("value", "当前", 3, data), integer("max", "满分", 5, data)},
                        callEmitter("_UI_Rate",
                                    {parent(), emit::integer("value", 3), emit::integer("max", 5), rect()})));
  catalog.add(define(widget("DatePicker", "日期选择", "表单", 160, 36),
                        {
                            text("value", "日期", "2025-01-01", data),
                            text("min", "最小日期", "", data),
                            text("max", "最大日期", "", data),
                        },
                        callEmitter("_UI_DatePicker", {parent(), emit::text("value"), emit::text("min"),
                                                       emit::text("max"), rect()})));
  catalog.add(define(widget("TimePicker", "时间选择", "表单", 140, 36),
                        {text("value", "时间", "12:00", data), integer("minuteStep", "分钟步长", 5, data)},
                        callEmitter("_UI_TimePicker",
                                    {parent(), emit::text("value"), emit::integer("minuteStep", 5), rect()})));
  catalog.add(define(widget("ColorPicker", "取色器", "表单", 120, 36), {colour("value", "颜色", 0xFF0067C0u, look)},
                        callEmitter("_UI_ColorPicker", {parent(), of(Form::Colour, "value", 0xFF0067C0u), rect()})));
  catalog.add(define(widget("WebView", "网页", "容器", 400, 300),
                        {text("url", "网址", "https://example.com/", data)},
                        callEmitter("_UI_WebView", {parent(), emit::text("url"), rect()})));
  catalog.add(define(container("Grid", "网格", "容器", 3, 240, 160), {integer("cols", "列数", 2, look)},
                        callEmitter("_UI_Grid", {parent(), emit::integer("cols", 2), rect()})));
  catalog.add(define(container("Accordion", "折叠面板", "容器", 2, 280, 48),
                        {text("title", "标题", "折叠面板", look), boolean("expanded", "展开", false, data)},
                        callEmitter("_UI_Accordion", {parent(), emit::text("title"), emit::bit("expanded"), rect()})));
  // The defaults fit together: 50 entries at 10 per page make five pages, and page 1 is current.
  // The key "page_size" is written with an underscore, unlike "minuteStep" or "headerHeight", and
  // has to stay that way in both lists.
  catalog.add(define(widget("Pagination", "分页", "导航", 300, 36),
                        {
                            integer("total", "总数", 50, data),
                            integer("page_size", "每页", 10, data),
                            integer("current", "当前页", 1, data),
                        },
                        callEmitter("_UI_Pagination", {parent(), emit::integer("total", 50),
                                                       emit::integer("page_size", 10), emit::integer("current", 1),
                                                       rect()})));
  catalog.add(define(widget("Menu", "菜单", "导航", 160, 36),
                        {text("label", "标签", "菜单", look), text("items", "项", "项一|项二|项三", data)},
                        callEmitter("_UI_Menu", {parent(), emit::text("label"), emit::text("items"), rect()})));
  // _UI_Tree gets only parent and rectangle; the outline and the switches are left to
  // emitTreeSetup. In the outline, two blanks or one TAB make a level, as the script in
  // treeOutlineHelperText counts them. With the default text, "父节点 1" has depth 0 and parent -1,
  // both lines below it have depth 1 and hang under it, and "父节点 2" drops back to depth 0 and
  // closes that branch.
  catalog.add(define(widget("Tree", "树", "数据", 200, 200),
                        {
                            multiline("nodes", "节点", "父节点 1\n  子节点 1-1\n  子节点 1-2\n父节点 2\n  子节点 2-1", data),
                            boolean("zebra", "斑马纹", false, look),
                            boolean("multiSelect", "多选(Ctrl/Shift/Ctrl+A)", false, behave),
                            boolean("reorderable", "节点拖拽重排", false, behave),
                        },
                        callEmitter("_UI_Tree", {parent(), rect()}), emitTreeSetup));
  // Each "|"-separated entry is itself a "key=value" pair, so the default gives two rows: 名称 with
  // 示例, and 状态 with 正常.
  catalog.add(define(widget("Descriptions", "描述列表", "数据", 280, 140),
                        {text("title", "标题", "详情", look), text("items", "键值", "名称=示例|状态=正常", data)},
                        callEmitter("_UI_Descriptions", {parent(), emit::text("title"), emit::text("items"), rect()})));
  // Only "columns", "rows" and "headerVisible" are arguments of _UI_DataView; the other eleven
  // properties are left to emitDataViewSetup. In "rows" a line break ends a row and a TAB ends a
  // cell, so each default row holds three cells to match the three default columns. "comboColumns"
  // uses the line form parseIndexedLines reads: "1=a|b" gives index 1 with the value "a|b".
  // "headerVisible" defaults to true and so goes through FalseIfFalse, whereas SplitPane's
  // "vertical", false by default, uses TrueIfTrue.
  catalog.add(define(
      widget("DataView", "数据视图", "数据", 320, 180),
      {
          boolean("headerVisible", "显示表头", true, look),
          text("columns", "列", "列一|列二|列三", data),
          multiline("rows", "行", "张三\t25\t工程师\n李四\t30\t设计师\n王五\t28\t产品", data),
          text("colWeights", "列宽(逗号或竖线; 数字=弹性权重如 1,2,2; 带px=固定像素如 1,60px,2)", "", data),
          text("colAlign", "列对齐(逗号 0左1中2右)", "", data),
          multiline("comboColumns", "Combo列(0-based 列号=选项1|选项2)", "", data),
          boolean("zebra", "斑马纹", false, look),
          boolean("checkable", "行复选框", false, look),
          boolean("multiSelect", "多选(Ctrl/Shift/Ctrl+A)", false, behave),
          boolean("colResize", "列宽可拖拽", false, behave),
          boolean("sortable", "点表头排序", false, behave),
          boolean("editable", "单元格可编辑", false, behave),
          boolean("reorderable", "行拖拽重排", false, behave),
          boolean("deleteKey", "Delete键删除选中", false, behave),
      },
      callEmitter("_UI_DataView", {parent(), emit::text("columns"), emit::text("rows"),
                                   of(Form::FalseIfFalse, "headerVisible"), rect()}),
      emitDataViewSetup));
}

}  // namespace kiv::designer
