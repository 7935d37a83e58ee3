// Completes the registered definitions: events, conversion families, creation
// call layouts, capability flags, child rules, the properties many types share,
// and the ranges and text limits that validation enforces. Every later step
// relies only on earlier ones (flags are ORed into those the layouts set;
// ranges are set on properties added before them).

#include <initializer_list>

#include "designer/catalog/definition_builders.h"
#include "designer/catalog/widget_catalog.h"

namespace kiv::designer {

namespace {

using Names = std::initializer_list<const char*>;

// Builds a separate vector of event names for each type, so one list in the table below can serve
// many types.
void setEventsFor(WidgetCatalog& c, Names types, Names events) {
  for (const char* t : types) c.setEvents(t, std::vector<std::string>(events.begin(), events.end()));
}

// Types not named here, such as Progress or Divider, get no events from this step. A type's events
// belong in one call; ToggleButton has a call of its own because it reports both a click and a
// value.
void applyEvents(WidgetCatalog& c) {
  setEventsFor(c, {"Window"}, {"close", "resize", "beforeclose"});
  setEventsFor(c, {"Button", "Link", "IconButton", "Card", "Tag", "Avatar", "Image", "Icon"}, {"click"});
  setEventsFor(c, {"MediaView"}, {"media"});
  setEventsFor(c, {"Input", "TextArea", "PasswordInput"}, {"change"});
  // NumberInput reports number, not the change event of the other text inputs, so it cannot join
  // the list above.
  setEventsFor(c, {"NumberInput"}, {"number"});
  setEventsFor(c, {"AutoComplete"}, {"change"});
  setEventsFor(c, {"Checkbox", "Switch", "Slider", "Radio"}, {"value"});
  setEventsFor(c, {"ToggleButton"}, {"click", "value"});
  setEventsFor(c,
               {"Rate", "Combo", "Segmented", "Tabs", "Sidebar", "DatePicker", "TimePicker", "ColorPicker", "Menu",
                "Pagination", "Breadcrumb", "Accordion", "Popover", "Drawer"},
               {"value"});
  setEventsFor(c, {"DataView"}, {"value", "dataviewdbl", "cellclick", "dataviewreorder", "dataviewcheck"});
  setEventsFor(c, {"Tree"}, {"treeselect", "treedbl", "treereorder"});
}

// Types that carry the same family string form one group, so the strings must match exactly:
// Checkbox and Switch share one, Radio, Combo and Segmented another. Types missing from the table
// are given no family here.
void applyFamilies(WidgetCatalog& c) {
  static const struct {
    const char* type;
    const char* family;
  } kFamilies[] = {
      {"Text", "文本"},         {"Heading", "文本"},       {"Button", "可点击"},   {"Link", "可点击"},
      {"Input", "文本输入"},    {"PasswordInput", "文本输入"}, {"TextArea", "文本输入"}, {"Checkbox", "勾选"},
      {"Switch", "勾选"},       {"Radio", "选择"},         {"Combo", "选择"},       {"Segmented", "选择"},
      {"Slider", "数值"},       {"Rate", "数值"},
  };
  for (const auto& f : kFamilies) c.setFamily(f.type, f.family);
}

// Describes where each argument stands in the creation call, counted from 0 for $hWin, so the
// parent is usually 1. Button shows the pattern: text at 2, variant at 3, then x, y, w and h at 4
// to 7. The numbers must match what the creation emitters write; when an emitter's argument order
// changes, its row must change too.
void applyCallLayouts(WidgetCatalog& c) {
  // Marks an argument the call does not have. Avatar has no height of its own, and Drawer has
  // neither parent nor rectangle, so its title moves up to position 1.
  constexpr int32_t none = -1;
  struct Layout {
    const char* type;
    int32_t parent, x, y, w, h;
    std::vector<PropArg> args;
  };
  // Properties usually stand between the parent and the rectangle, which moves x to the right:
  // Tree starts it at 2, NumberInput with four values at 6. Radio is the exception, with
  // horizontal at 8 behind the height. Each property entry gives the key, the form of the argument
  // and its position.
  const Layout layouts[] = {
      {"Panel", 1, 2, 3, 4, 5, {}},
      {"Row", 1, 2, 3, 4, 5, {}},
      {"Column", 1, 2, 3, 4, 5, {}},
      {"Grid", 1, 3, 4, 5, 6, {{"cols", kArgInt, 2}}},
      {"ScrollView", 1, 2, 3, 4, 5, {}},
      {"SplitPane", 1, 3, 4, 5, 6, {{"vertical", kArgVerticalBool, 2}}},
      {"Text", 1, 3, 4, 5, 6, {{"text", kArgText, 2}}},
      {"Heading", 1, 4, 5, 6, 7, {{"text", kArgText, 2}, {"level", kArgInt, 3}}},
      {"Link", 1, 4, 5, 6, 7, {{"text", kArgText, 2}, {"href", kArgText, 3}}},
      {"Icon", 1, 3, 4, 5, 6, {{"text", kArgText, 2}}},
      {"Image", 1, 3, 4, 5, 6, {{"path", kArgText, 2}}},
      {"MediaView", 1, 3, 4, 5, 6, {{"source", kArgText, 2}}},
      {"Avatar", 1, 4, 5, 6, none, {{"fallbackText", kArgText, 2}, {"imagePath", kArgText, 3}}},
      {"Button", 1, 4, 5, 6, 7, {{"text", kArgText, 2}, {"variant", kArgVariant, 3}}},
      {"IconButton", 1, 4, 5, 6, 7, {{"icon", kArgText, 2}, {"tooltip", kArgText, 3}}},
      {"ToggleButton", 1, 4, 5, 6, 7, {{"text", kArgText, 2}, {"checked", kArgBool, 3}}},
      {"Input", 1, 4, 5, 6, 7, {{"placeholder", kArgText, 2}, {"value", kArgText, 3}}},
      {"PasswordInput", 1, 4, 5, 6, 7, {{"placeholder", kArgText, 2}, {"value", kArgText, 3}}},
      {"TextArea", 1, 4, 5, 6, 7, {{"placeholder", kArgText, 2}, {"value", kArgMultilineText, 3}}},
      {"NumberInput", 1, 6, 7, 8, 9,
       {{"value", kArgReal, 2}, {"min", kArgReal, 3}, {"max", kArgReal, 4}, {"step", kArgReal, 5}}},
      {"DatePicker", 1, 5, 6, 7, 8, {{"value", kArgText, 2}, {"min", kArgText, 3}, {"max", kArgText, 4}}},
      {"TimePicker", 1, 4, 5, 6, 7, {{"value", kArgText, 2}, {"minuteStep", kArgInt, 3}}},
      {"ColorPicker", 1, 3, 4, 5, 6, {{"value", kArgColor, 2}}},
      {"Combo", 1, 4, 5, 6, 7, {{"options", kArgText, 2}, {"selected", kArgInt, 3}}},
      {"AutoComplete", 1, 4, 5, 6, 7, {{"options", kArgText, 2}, {"placeholder", kArgText, 3}}},
      {"Checkbox", 1, 4, 5, 6, 7, {{"label", kArgText, 2}, {"state", kArgInt, 3}}},
      {"Radio", 1, 4, 5, 6, 7, {{"options", kArgText, 2}, {"selected", kArgInt, 3}, {"horizontal", kArgBool, 8}}},
      {"Switch", 1, 4, 5, 6, 7, {{"label", kArgText, 2}, {"checked", kArgBool, 3}}},
      {"Slider", 1, 6, 7, 8, 9,
       {{"value", kArgInt, 2}, {"min", kArgInt, 3}, {"max", kArgInt, 4}, {"step", kArgInt, 5}}},
      {"Rate", 1, 4, 5, 6, 7, {{"value", kArgInt, 2}, {"max", kArgInt, 3}}},
      {"Segmented", 1, 4, 5, 6, 7, {{"options", kArgText, 2}, {"selected", kArgInt, 3}}},
      {"DataView", 1, 5, 6, 7, 8,
       {{"columns", kArgText, 2}, {"rows", kArgMultilineText, 3}, {"headerVisible", kArgBool, 4}}},
      {"Tree", 1, 2, 3, 4, 5, {}},
      {"Card", 1, 4, 5, 6, 7, {{"title", kArgText, 2}, {"body", kArgMultilineText, 3}}},
      {"Tag", 1, 5, 6, 7, 8, {{"text", kArgText, 2}, {"variant", kArgVariant, 3}, {"closable", kArgBool, 4}}},
      {"Badge", 1, 4, 5, 6, 7, {{"value", kArgText, 2}, {"dot", kArgBool, 3}}},
      {"Progress", 1, 3, 4, 5, 6, {{"value", kArgInt, 2}}},
      {"Statistic", 1, 5, 6, 7, 8, {{"title", kArgText, 2}, {"value", kArgText, 3}, {"suffix", kArgText, 4}}},
      {"Chart", 1, 5, 6, 7, 8, {{"type", kArgChartType, 2}, {"data", kArgText, 3}, {"labels", kArgText, 4}}},
      {"Timeline", 1, 3, 4, 5, 6, {{"items", kArgText, 2}}},
      {"Descriptions", 1, 4, 5, 6, 7, {{"title", kArgText, 2}, {"items", kArgText, 3}}},
      {"Popover", 1, 4, 5, 6, 7, {{"label", kArgText, 2}, {"content", kArgMultilineText, 3}}},
      {"Sidebar", 1, 3, 4, 5, 6, {{"items", kArgText, 2}}},
      {"Breadcrumb", 1, 3, 4, 5, 6, {{"items", kArgText, 2}}},
      {"Steps", 1, 4, 5, 6, 7, {{"options", kArgText, 2}, {"selected", kArgInt, 3}}},
      {"Tabs", 1, 4, 5, 6, 7, {{"options", kArgText, 2}, {"selected", kArgInt, 3}}},
      {"Pagination", 1, 5, 6, 7, 8, {{"total", kArgInt, 2}, {"page_size", kArgInt, 3}, {"current", kArgInt, 4}}},
      {"Menu", 1, 4, 5, 6, 7, {{"label", kArgText, 2}, {"items", kArgText, 3}}},
      {"Accordion", 1, 4, 5, 6, 7, {{"title", kArgText, 2}, {"expanded", kArgBool, 3}}},
      {"Spinner", 1, 3, 4, 5, 6, {{"text", kArgText, 2}}},
      {"Divider", 1, 3, 4, 5, 6, {{"vertical", kArgVerticalBool, 2}}},
      {"WebView", 1, 3, 4, 5, 6, {{"url", kArgText, 2}}},
      {"Drawer", none, none, none, none, none,
       {{"title", kArgText, 1}, {"side", kArgDrawerSide, 2}, {"size", kArgInt, 3}}},
  };
  // Runs before applyTextProps, whose flags are ORed into the ones set here.
  for (const Layout& l : layouts) setCallLayout(c, l.type, l.parent, l.x, l.y, l.w, l.h, l.args);
}

// The default flag set: grow, margin, aspect ratio, drag handle, disabled and
// the two reserved flags.
constexpr std::initializer_list<int> kDefaultCaps = {kCapGrow,       kCapMargin,   kCapAspect,     kCapDragHandle,
                                                     kCapDisabled,   kCapReserved16, kCapReserved17};

// Both lists switch flags on in the same way. They are separate so that callers can pass the
// shared default set and add a few extras without spelling out the defaults again. The caps are
// indexed by the kCap constants.
TextProp textProp(const char* key, std::initializer_list<int> sets, std::initializer_list<int> flags) {
  TextProp t;
  t.primaryTextKey = key;
  for (int f : sets) t.caps[f] = true;
  for (int f : flags) t.caps[f] = true;
  return t;
}

// Leaving out the last list gives the types just the flags in sets.
void setTextPropFor(WidgetCatalog& c, Names types, const char* key, std::initializer_list<int> sets,
                    std::initializer_list<int> flags = {}) {
  for (const char* t : types) c.setTextProp(t, textProp(key, sets, flags));
}

// Many types appear in several calls, and their flags add up. Button gets the default set first,
// then the font and colour flags, and finally the click action. To take a flag away from a type,
// check every call that names it.
void applyTextProps(WidgetCatalog& c) {
  const auto& D = kDefaultCaps;
  // Window does not take the default set, so growing, margins and the rest stay off; it gets width
  // and height alone.
  setTextPropFor(c, {"Window"}, "title", {}, {kCapW, kCapH});
  setTextPropFor(c, {"Text", "Button", "Heading", "Link", "Icon", "Tag", "ToggleButton", "Spinner"}, "text", D);
  setTextPropFor(c, {"Checkbox", "Switch", "Menu", "Popover"}, "label", D);
  setTextPropFor(c, {"Input", "TextArea", "PasswordInput", "AutoComplete"}, "placeholder", D);
  setTextPropFor(c, {"Card", "Statistic", "Descriptions", "Accordion"}, "title", D);
  // Drawer also goes without the default set. It receives grow here, and padding, gap and
  // alignment two calls below.
  setTextPropFor(c, {"Drawer"}, "title", {}, {kCapGrow});
  setTextPropFor(c, {"Column", "Row", "Grid", "ScrollView"}, "", D, {kCapPadding, kCapGap, kCapAlign});
  setTextPropFor(c, {"Drawer"}, "", {}, {kCapPadding, kCapGap, kCapAlign});
  setTextPropFor(c, {"Card", "Accordion"}, "", D, {kCapPadding, kCapGap, kCapAlign});
  // Panel gets padding and elevation but, unlike the containers above, no gap or alignment flag.
  setTextPropFor(c, {"Panel"}, "", D, {kCapPadding, kCapElevated});
  setTextPropFor(c, {"Text", "Button", "IconButton"}, "", D,
                 {kCapFontSize, kCapFontFamily, kCapForeground, kCapBackground});
  setTextPropFor(c, {"Heading"}, "", D, {kCapFontSize, kCapForeground});
  setTextPropFor(c, {"Link"}, "", D, {kCapFontSize});
  setTextPropFor(c, {"Icon"}, "", D, {kCapFontSize, kCapForeground});
  setTextPropFor(c, {"ToggleButton"}, "", D, {kCapFontFamily, kCapForeground, kCapBackground});
  setTextPropFor(c, {"Input", "TextArea", "PasswordInput", "AutoComplete", "NumberInput"}, "", D,
                 {kCapForeground, kCapBackground});
  setTextPropFor(c, {"Progress", "Divider"}, "", D, {kCapForeground, kCapBackground});
  setTextPropFor(c, {"Text"}, "text", D, {kCapWrap});
  // These nine types must stay the same as those in applyClickActionProps, which gives them the
  // properties behind this flag. They are also the types that applyEvents gives a click event.
  setTextPropFor(c, {"Button", "IconButton", "ToggleButton", "Link", "Card", "Tag", "Avatar", "Image", "Icon"}, "", D,
                 {kCapClickAction});
}

// SplitPane and Tabs pass numbers of their own and therefore stand outside the loop. Types not
// named here get no child rule from this step.
void applyChildRules(WidgetCatalog& c) {
  for (const char* t : {"Window", "Column", "Row", "Panel", "Card", "Grid", "Accordion", "ScrollView", "Drawer"})
    c.setChildRule(t, -1, 1);
  c.setChildRule("SplitPane", 2, 2);
  c.setChildRule("Tabs", -1, 3);
}

// Adds properties that belong to one or two types. It has to run before applyRangesAndLimits,
// which sets ranges on maxWidth, selected and zoom from this function.
void applySingleTypeProps(WidgetCatalog& c) {
  using namespace make;
  // Image and Avatar share this list so that their options cannot drift apart. The order matters:
  // position 1 allows invalid certificates, 2 allows downgrade redirects, and 3, the sum of both,
  // allows the two together.
  const std::vector<std::string> networkOptions = {"默认安全", "允许无效证书", "允许降级重定向", "两者均允许"};
  c.addProp("Panel", boolean("bordered", "显示边框", false, "外观"));
  c.addProp("Text", boolean("autoSize", "按内容自适应", false, "布局"));
  c.addProp("Text", integer("maxWidth", "自适应最大宽度(0=不限)", 0, "布局"));
  c.addProp("Sidebar", integer("selected", "选中项", 0, "数据"));
  c.addProp("WebView", real("zoom", "缩放比例", 1.0, "行为"));
  c.addProp("Image", choice("networkFlags", "网络安全策略", 0, networkOptions, "网络"));
  c.addProp("Avatar", choice("networkFlags", "网络安全策略", 0, networkOptions, "网络"));
  c.addProp("ColorPicker", text("palette", "自定义色板(ARGB，竖线分隔)", "", "数据"));
}

// Used for adding the editing properties and again for their ranges, so a type added here gets
// both.
const char* const kTextInputs[] = {"Input", "PasswordInput", "NumberInput", "AutoComplete", "TextArea"};

void applyTextInputExtras(WidgetCatalog& c) {
  using namespace make;
  const char* edit = "编辑";
  for (const char* t : kTextInputs) {
    // The comparison goes through std::string because comparing two char pointers would compare
    // addresses, not text. TextArea gets 10 above and below its content, the single-line inputs 5;
    // left and right are 10 for all five types.
    const int64_t padTB = std::string(t) == "TextArea" ? 10 : 5;
    c.addProp(t, integer("undoLimit", "撤销步数", 200, edit));
    c.addProp(t, integer("editPadL", "内容内边距 · 左", 10, edit));
    c.addProp(t, integer("editPadT", "内容内边距 · 上", padTB, edit));
    c.addProp(t, integer("editPadR", "内容内边距 · 右", 10, edit));
    c.addProp(t, integer("editPadB", "内容内边距 · 下", padTB, edit));
    c.addProp(t, choice("filter", "输入过滤", 0, {"无", "数字", "数值", "字母", "字母数字"}, edit));
    c.addProp(t, text("allowedChars", "允许字符白名单", "", edit));
    c.addProp(t, boolean("selectOnFocus", "聚焦时全选", false, edit));
    c.addProp(t, boolean("readOnly", "只读", false, edit));
    // 0 stands for no limit, so the range set later must keep 0 as its lower bound.
    c.addProp(t, integer("maxLength", "最大长度(0=不限)", 0, edit));
  }
}

// Builds the seven descriptions once and gives each clickable type its own copies, so a changed
// label or default reaches all nine types.
void applyClickActionProps(WidgetCatalog& c) {
  using namespace make;
  const char* group = "点击动作";
  std::vector<PropSpec> propSpecs = {
      choice("clickAction", "点击动作", 0, {"无", "打开窗口", "弹消息框", "弹通知"}, group),
      text("opensWindow", "目标窗口", "", group),
      text("msgTitle", "消息标题", "提示", group),
      text("msgBody", "消息正文", "", group),
      text("msgButtons", "消息按钮", "确定", group),
      text("notifyTitle", "通知标题", "通知", group),
      text("notifyBody", "通知正文", "", group),
  };
  // Must come before the loop below: the specs are handed over there, and a mark set afterwards
  // would not reach the types.
  for (PropSpec& s : propSpecs) s.dedicatedEditor = true;
  for (const char* t : {"Button", "IconButton", "ToggleButton", "Link", "Card", "Tag", "Avatar", "Image", "Icon"})
    for (const PropSpec& s : propSpecs) c.addProp(t, s);
}

// Two exclusion lists are needed because Drawer takes a tooltip and a context menu but neither
// visibility nor size constraints. Window takes none of these. The function covers the types
// registered when it runs, so registration must be finished by then.
void applyCommonProps(WidgetCatalog& c) {
  using namespace make;
  const std::vector<std::string> notWindow = {"Window"};
  const std::vector<std::string> notWindowOrDrawer = {"Window", "Drawer"};
  c.addPropToAllExcept(text("tooltip", "悬停提示", "", "交互"), notWindow);
  c.addPropToAllExcept(text("contextMenu", "右键菜单(|分隔)", "", "交互"), notWindow);
  c.addPropToAllExcept(boolean("visible", "可见", true, "行为"), notWindowOrDrawer);
  c.addPropToAllExcept(integer("minW", "最小宽度", 0, "尺寸约束"), notWindowOrDrawer);
  c.addPropToAllExcept(integer("minH", "最小高度", 0, "尺寸约束"), notWindowOrDrawer);
  // For both maxima 0 means unlimited, so a minimum above a maximum of 0 is no contradiction.
  c.addPropToAllExcept(integer("maxW", "最大宽度(0=不限)", 0, "尺寸约束"), notWindowOrDrawer);
  c.addPropToAllExcept(integer("maxH", "最大高度(0=不限)", 0, "尺寸约束"), notWindowOrDrawer);
}

// Sets the numeric ranges first and the text limits after them. The properties concerned must
// already exist, which is why this is the last step.
void applyRangesAndLimits(WidgetCatalog& c) {
  // Bounds are doubles so that one table serves whole and fractional properties; the largest
  // integer here, 2147483647, is still exact in a double. The lower bound of NumberInput's step is
  // just above zero, which rules out a step of 0.
  static const struct {
    const char* type;
    const char* key;
    double lowest, highest;
  } kRanges[] = {
      {"Window", "w", 120, 16384},
      {"Window", "h", 80, 16384},
      {"Heading", "level", 1, 6},
      {"Image", "radius", 0, 8192},
      {"MediaView", "radius", 0, 8192},
      {"MediaView", "volume", 0, 1},
      {"Input", "maxLength", 0, 16777216},
      {"TextArea", "maxLength", 0, 16777216},
      {"TextArea", "lineHeight", 8, 256},
      {"PasswordInput", "maxLength", 0, 16777216},
      {"NumberInput", "step", 1e-12, 1e100},
      {"Slider", "step", 1, 2147483647},
      {"TimePicker", "minuteStep", 1, 60},
      {"Rate", "value", 0, 1000},
      {"Rate", "max", 1, 1000},
      {"Grid", "cols", 1, 256},
      {"Pagination", "total", 0, 2147483647},
      {"Pagination", "page_size", 1, 1000000},
      {"Pagination", "current", 1, 2147483647},
      {"Divider", "thickness", 0, 16384},
      {"Divider", "inset", 0, 16384},
      {"SplitPane", "ratio", 0, 1},
      {"SplitPane", "minFirst", 0, 16384},
      {"SplitPane", "minSecond", 0, 16384},
      {"Tabs", "headerHeight", 0, 4096},
      {"Drawer", "size", 1, 32768},
      {"Text", "maxWidth", 0, 16384},
      {"Sidebar", "selected", 0, 2147483647},
      {"WebView", "zoom", 0.25, 5},
  };
  for (const auto& r : kRanges) c.setPropRange(r.type, r.key, r.lowest, r.highest);
  // The maxLength bounds of Input, TextArea and PasswordInput also stand in the table above.
  // Change both places together.
  for (const char* t : kTextInputs) {
    c.setPropRange(t, "undoLimit", 0, 10000);
    for (const char* k : {"editPadL", "editPadT", "editPadR", "editPadB"}) c.setPropRange(t, k, 0, 4096);
    c.setPropRange(t, "maxLength", 0, 16777216);
  }
  // The type names are copied first, so the catalog is not being walked through definitions()
  // while setPropRange changes it.
  std::vector<std::string> all;
  for (const WidgetDef& d : c.definitions()) all.push_back(d.type);
  for (const std::string& t : all)
    for (const char* k : {"minW", "minH", "maxW", "maxH"}) c.setPropRange(t, k, 0, 1000000);

  // Needs the tooltip, context menu, message and notification properties from the earlier steps,
  // since the limit table names them.
  applyExportTextLimits(c);
  // These ceilings count bytes and are set separately from the export limits: 4194304 is 4 times
  // 1024 times 1024, and the DataView rows get twice that.
  c.setPropMaxBytes("Svg", "markup", 4194304);
  c.setPropMaxBytes("DataView", "rows", 8388608);
  c.setPropMaxBytes("Tree", "nodes", 4194304);
}

}  // namespace

// Call this once the widget types are registered, since several steps look types up by name or
// walk through all of them. Two orders must hold: layouts before text properties, because flags
// are ORed into what the layouts set, and all property steps before the ranges and limits. A new
// step that adds properties belongs above the last call.
void finalizeCatalog(WidgetCatalog& catalog) {
  applyEvents(catalog);
  applyFamilies(catalog);
  applyCallLayouts(catalog);
  applyTextProps(catalog);
  applyChildRules(catalog);
  applySingleTypeProps(catalog);
  applyTextInputExtras(catalog);
  applyClickActionProps(catalog);
  applyCommonProps(catalog);
  applyRangesAndLimits(catalog);
}

}  // namespace kiv::designer
