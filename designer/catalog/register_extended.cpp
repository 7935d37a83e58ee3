// The seven extended widget types: scroll view, split pane, drawer,
// auto-complete input, chart, sidebar and popover.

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


}  // namespace

// Each catalog.add call pairs a property list with the emitter that writes the widget's AutoIt
// creation call. The two sides meet only through string keys: a name declared in the property list
// has to be spelled the same in the emitter's list, and the compiler can't check it. Script
// argument order follows the emitter's list, not the property list. Unqualified text and integer
// build properties, while emit::text and emit::integer build call arguments.
void registerExtendedWidgets(WidgetCatalog& catalog) {
  using namespace make;
  const char* look = "外观";
  const char* behave = "行为";
  const char* data = "数据";

  catalog.add(define(container("ScrollView", "滚动视图", "容器", 2, 240, 200), {},
                        callEmitter("_UI_ScrollView", {parent(), rect()})));
  // The creation call carries only "vertical" and the rectangle. The ratio, the two minimum sizes
  // and the collapse handle have no argument there, so emitSplitPaneSetup is passed as a second
  // emitter. A property added here without touching either emitter changes nothing in the call.
  catalog.add(define(container("SplitPane", "分隔面板", "容器", 1, 320, 200),
                        {
                            boolean("vertical", "纵向分隔(上下)", false, look),
                            real("ratio", "初始比例(0~1)", 0.5, look),
                            integer("minFirst", "第一栏最小像素", 60, behave),
                            integer("minSecond", "第二栏最小像素", 60, behave),
                            choice("collapseHandle", "折叠手柄", 0, {"不显示", "控制第一栏", "控制第二栏"}, behave),
                        },
                        callEmitter("_UI_SplitPane", {parent(), of(Form::TrueIfTrue, "vertical"), rect()}),
                        emitSplitPaneSetup));
  catalog.add(define(widget("AutoComplete", "自动补全", "表单", 240, 36),
                        {
                            text("options", "候选(竖线分隔)", "北京|上海|广州|深圳|杭州|成都", data),
                            text("placeholder", "占位符", "请输入", look),
                        },
                        callEmitter("_UI_AutoComplete",
                                    {parent(), emit::text("options"), emit::text("placeholder"), rect()})));

  PropSpec chartData = text("data", "数据(竖线分隔)", "120|200|150|260|180|290|230", data);
  // The limit is 4 MiB (4 * 1024 * 1024) and counts bytes, not values: with entries like "120|" at
  // four bytes each, that is about a million numbers. It is set on a named PropSpec because it
  // must be in place before define receives the property.
  chartData.maxTextBytes = 4194304;
  PropSpec chartLabels = text("labels", "标签(竖线分隔)", "周一|周二|周三|周四|周五|周六|周日", data);
  chartLabels.maxTextBytes = 4194304;
  // The default 0 picks the first listed option, so the order of the options matters to
  // Form::ChartType as well: reorder them only together with that form.
  catalog.add(define(widget("Chart", "图表", "数据", 400, 240),
                        {choice("type", "类型", 0, {"折线图", "柱状图", "饼图", "面积图"}, look), chartData, chartLabels},
                        callEmitter("_UI_Chart", {parent(), of(Form::ChartType, "type"), emit::text("data"),
                                                  emit::text("labels"), rect()})));
  catalog.add(define(widget("Sidebar", "侧栏", "导航", 200, 240),
                        {text("items", "菜单项(竖线分隔)", "首页|消息|设置|关于", data)},
                        callEmitter("_UI_Sidebar", {parent(), emit::text("items"), rect()})));
  catalog.add(define(widget("Popover", "气泡卡片", "反馈", 120, 40),
                        {
                            text("label", "触发文字", "帮助", look),
                            multiline("content", "气泡内容", "这是一段气泡说明，适合放简短的提示或操作菜单。", look),
                        },
                        callEmitter("_UI_Popover", {parent(), emit::text("label"), emit::text("content"), rect()})));
  // A drawer belongs to the window itself: its call has no parent and no rectangle.
  catalog.add(define(container("Drawer", "抽屉", "容器", 2, 320, 240),
                        {
                            text("title", "标题", "抽屉", look),
                            choice("side", "方向", 1, {"左", "右", "上", "下"}, look),
                            integer("size", "尺寸(px)", 360, look),
                        },
                        callEmitter("_UI_Drawer", {emit::text("title", "抽屉"), of(Form::DrawerSide, "side", 1),
                                                   emit::integer("size", 360)})));
}

}  // namespace kiv::designer
