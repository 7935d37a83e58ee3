// The 28 core widget types: containers, basic, form, display, data and
// feedback widgets, with their own properties and code emitters.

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

// An inline SVG of a blue disc with a white check mark: the sample a new Svg
// node shows until the user gives it markup or a file of its own.
constexpr const char* kSvgSample =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
    "<circle cx='50' cy='50' r='42' fill='#3871E0'/>"
    "<path d='M28 52 L44 68 L74 34' fill='none' stroke='white' stroke-width='9' "
    "stroke-linecap='round' stroke-linejoin='round'/></svg>";

// Shared by Image and MediaView, so a change in its order or wording reaches both. It is built
// during static initialization, so registerCoreWidgets must not be called from another file's
// static initializer, which may run earlier.
const std::vector<std::string> kFitOptions = {"包含(留边)", "覆盖(裁切)", "拉伸"};


}  // namespace

// Each entry joins a base description, the widget's own properties, an emitter for the creation
// call and, for some, a setup emitter. Unqualified text, integer and boolean build property specs,
// while emit::text, emit::integer and emit::bit build call arguments. An argument finds its
// property by the key string, so a renamed key must change in both places, and the compiler does
// not notice a mismatch.
void registerCoreWidgets(WidgetCatalog& catalog) {
  using namespace make;
  // Group names, passed last to each property. groupPropSpecsBySection compares them as plain text
  // and orders the sections by first occurrence, so the order of the properties also sets the
  // order of the sections. This one equals the name that function gives to an empty group, so both
  // land in the same section.
  const char* look = "外观";
  const char* behave = "行为";
  const char* data = "数据";
  const char* win = "窗口";

  // Here w and h are properties of their own, and their defaults repeat the 800 and 600 passed to
  // container, so change them together. The first three properties form the 外观 section and the
  // other ten the 窗口 section. The creation code comes from emitWindowCreate instead of an argument
  // list.
  catalog.add(define(container("Window", "窗口", "容器", 2, 800, 600),
                        {
                            text("title", "标题", "KIV 窗口", look),
                            integer("w", "宽", 800, look),
                            integer("h", "高", 600, look),
                            boolean("resizable", "可调整大小", true, win),
                            boolean("rounded", "圆角(Win11)", true, win),
                            boolean("mica", "Mica 半透明", false, win),
                            boolean("noTitlebar", "无标题栏", false, win),
                            boolean("centered", "居中显示", false, win),
                            boolean("topmost", "置顶", false, win),
                            choice("theme", "主题", 0, {"跟随系统", "强制深色", "强制浅色"}, win),
                            boolean("noMinMax", "无最小/最大化钮", false, win),
                            boolean("noThemeBtn", "无主题切换钮", false, win),
                            boolean("modal", "模态(打开时锁父窗口)", false, win),
                        },
                        emitWindowCreate));
  // The empty braces mean no properties of its own: the creation call needs just the parent and
  // the rectangle. Row and Panel below follow the same pattern.
  catalog.add(define(container("Column", "纵向容器", "容器", 2, 0, 0), {},
                        callEmitter("_UI_Column", {parent(), rect()})));
  catalog.add(define(container("Row", "横向容器", "容器", 1, 0, 40), {},
                        callEmitter("_UI_Row", {parent(), rect()})));
  catalog.add(define(container("Panel", "面板", "容器", 0, 240, 160), {},
                        callEmitter("_UI_Panel", {parent(), rect()})));
  catalog.add(define(widget("Text", "文本", "基础", 120, 24), {text("text", "文本", "文本", look)},
                        callEmitter("_UI_Text", {parent(), emit::text("text", "文本"), rect()})));
  // The default caption stands twice, in the property and in emit::text, and the two should stay
  // equal. The creation call takes text and variant; loading is not among its arguments, and
  // emitButtonSetup is registered beside it.
  catalog.add(define(widget("Button", "按钮", "基础", 120, 36),
                        {
                            text("text", "文本", "按钮", look),
                            choice("variant", "样式", 0, {"默认", "主要", "成功", "警告", "危险", "幽灵", "文字"}, look),
                            boolean("loading", "加载中", false, behave),
                        },
                        callEmitter("_UI_Button", {parent(), emit::text("text", "按钮"), of(Form::Variant, "variant"),
                                                   rect()}),
                        emitButtonSetup));
  // Arguments are positional, and placeholder and value are both texts, so swapping them would
  // still compile here and only show in the generated call. TextArea and PasswordInput use the
  // same order.
  catalog.add(define(widget("Input", "输入框", "表单", 200, 36),
                        {
                            text("placeholder", "占位符", "", look),
                            text("value", "初始值", "", data),
                            boolean("readOnly", "只读", false, behave),
                            integer("maxLength", "最大长度(0=不限)", 0, behave),
                            boolean("selectOnFocus", "聚焦时全选", false, behave),
                        },
                        callEmitter("_UI_Input", {parent(), emit::text("placeholder"), emit::text("value"), rect()})));
  // The level 2 is given both as the property's default and to emit::integer; change both
  // together.
  catalog.add(define(widget("Heading", "标题", "基础", 220, 40),
                        {text("text", "文本", "标题", look), integer("level", "级别", 2, look)},
                        callEmitter("_UI_Heading",
                                    {parent(), emit::text("text", "标题"), emit::integer("level", 2), rect()})));
  catalog.add(define(widget("Link", "链接", "基础", 120, 24),
                        {text("text", "文本", "链接", look), text("href", "地址", "https://", data)},
                        callEmitter("_UI_Link", {parent(), emit::text("text", "链接"), emit::text("href"), rect()})));
  // The state has three choices, but the creation call takes it through Form::IsOne, so the place
  // of 已选中, number 1 counting from 0, matters: keep the order when adding a choice. The Switch
  // below has a plain boolean instead and passes it with emit::bit.
  catalog.add(define(widget("Checkbox", "复选框", "表单", 160, 28),
                        {
                            text("label", "标签", "选项", look),
                            choice("state", "状态", 0, {"未选中", "已选中", "不确定"}, data),
                            boolean("threeState", "三态循环", false, behave),
                        },
                        callEmitter("_UI_Checkbox",
                                    {parent(), emit::text("label", "选项"), of(Form::IsOne, "state"), rect()}),
                        emitCheckboxSetup));
  catalog.add(define(widget("Switch", "开关", "表单", 120, 28),
                        {text("label", "标签", "开关", look), boolean("checked", "已开启", false, data)},
                        callEmitter("_UI_Switch", {parent(), emit::text("label", "开关"), emit::bit("checked"), rect()})));
  // The four numbers go out in the order value, min, max, step, and each default is repeated in
  // its emit::integer. A new default should keep the value within the range, as 50 lies between 0
  // and 100.
  catalog.add(define(widget("Slider", "滑块", "表单", 200, 32),
                        {
                            integer("value", "当前值", 50, data),
                            integer("min", "最小值", 0, data),
                            integer("max", "最大值", 100, data),
                            integer("step", "步长", 1, data),
                        },
                        callEmitter("_UI_Slider", {parent(), emit::integer("value", 50), emit::integer("min", 0),
                                                   emit::integer("max", 100), emit::integer("step", 1), rect()})));
  // Both emitters are functions written for this widget, so the list of call arguments is not
  // visible here; a property added or renamed in this list has to be checked against them.
  catalog.add(define(widget("Progress", "进度条", "表单", 200, 20),
                        {
                            integer("value", "当前值", 60, data),
                            integer("min", "最小值", 0, data),
                            integer("max", "最大值", 100, data),
                            boolean("indeterminate", "不确定态(循环动画)", false, look),
                            boolean("showText", "显示百分比文字", false, look),
                        },
                        emitProgressCreate, emitProgressSetup));
  // Registered with container, not widget, although it has texts of its own. The body is a
  // multiline property but goes out through the same emit::text as the title.
  catalog.add(define(container("Card", "卡片", "展示", 2, 260, 160),
                        {text("title", "标题", "卡片标题", look), multiline("body", "正文", "卡片内容…", look)},
                        callEmitter("_UI_Card", {parent(), emit::text("title", "卡片标题"), emit::text("body"), rect()})));
  catalog.add(define(widget("Icon", "图标", "基础", 32, 32), {text("text", "字形/emoji", "⭐", look)},
                        callEmitter("_UI_Icon", {parent(), emit::text("text"), rect()})));

  // The spec is a local variable because fileKind is set after text has built it. The braces of
  // the define call copy the spec, so the field must be set before that call; a later change would
  // not reach the catalog.
  PropSpec imagePath = text("path", "路径/网址", "", data);
  imagePath.fileKind = 1;
  // The creation call takes the path alone; fit, circle and radius are not arguments of it, and
  // emitImageSetup is registered for the widget as well.
  catalog.add(define(widget("Image", "图片", "基础", 160, 100),
                        {
                            imagePath,
                            choice("fit", "填充模式", 0, kFitOptions, look),
                            boolean("circle", "圆形", false, look),
                            integer("radius", "圆角", 0, look),
                        },
                        callEmitter("_UI_Image", {parent(), emit::text("path"), rect()}), emitImageSetup));

  // A different fileKind from the image path above, so the two specs are not interchangeable even
  // though both use the key "path".
  PropSpec svgPath = text("path", "SVG 文件", "", data);
  svgPath.fileKind = 2;
  // Form::EmptyText fills the place that the path has in the Image call, which keeps the rectangle
  // in its position. Dropping it would shift each later argument by one.
  catalog.add(define(widget("Svg", "SVG", "基础", 120, 120),
                        {multiline("markup", "内联 SVG", kSvgSample, data), svgPath},
                        // Created as an image without a source; the setup line
                        // gives it its file or markup.
                        callEmitter("_UI_Image", {parent(), of(Form::EmptyText), rect()}), emitSvgSetup));

  PropSpec mediaSource = text("source", "路径/网址", "", data);
  mediaSource.fileKind = 3;
  // Only source and the rectangle go into the creation call. The volume is a real property because
  // it starts at 1.0 and needs fractions for lower settings, unlike the whole-number radius.
  catalog.add(define(widget("MediaView", "媒体", "基础", 400, 225),
                        {
                            mediaSource,
                            choice("fit", "填充模式", 0, kFitOptions, look),
                            integer("radius", "圆角", 0, look),
                            real("volume", "音量", 1.0, behave),
                            boolean("muted", "静音", false, behave),
                            boolean("autoPlay", "自动播放", false, behave),
                        },
                        callEmitter("_UI_MediaView", {parent(), emit::text("source"), rect()}), emitMediaViewSetup));

  // Has the same fileKind as the path of Image, but its key is "imagePath", which the emit::text
  // below must repeat exactly.
  PropSpec avatarImage = text("imagePath", "图片路径", "", data);
  avatarImage.fileKind = 1;
  catalog.add(define(widget("Avatar", "头像", "基础", 48, 48),
                        {text("fallbackText", "回退文字", "A", look), avatarImage},
                        // The avatar is square: its one size argument is the width.
                        callEmitter("_UI_Avatar", {parent(), emit::text("fallbackText", "A"), emit::text("imagePath"),
                                                   of(Form::X), of(Form::Y), of(Form::W)})));
  // The five choices are the first five of Button, in the same order, and both widgets pass them
  // through Form::Variant. A choice inserted in the middle of one list alone would make the same
  // position mean different styles.
  catalog.add(define(widget("Tag", "标签", "展示", 72, 26),
                        {
                            text("text", "文本", "标签", look),
                            choice("variant", "样式", 0, {"默认", "主要", "成功", "警告", "危险"}, look),
                            boolean("closable", "可关闭", false, look),
                        },
                        callEmitter("_UI_Tag", {parent(), emit::text("text", "标签"), of(Form::Variant, "variant"),
                                                emit::bit("closable"), rect()})));
  // The value is a text property, so a badge can hold content such as "99+" and not just numbers.
  catalog.add(define(widget("Badge", "徽标", "展示", 48, 22),
                        {text("value", "内容", "9", look), boolean("dot", "圆点", false, look)},
                        callEmitter("_UI_Badge", {parent(), emit::text("value"), emit::bit("dot"), rect()})));
  // The default options text holds two "|" bytes and so makes three items. In this call horizontal
  // follows the rectangle, whereas the other argument lists here put the widget's own values
  // before it; keep that order when editing.
  catalog.add(define(widget("Radio", "单选组", "表单", 220, 32),
                        {
                            text("options", "选项", "选项一|选项二|选项三", data),
                            integer("selected", "选中项", 0, data),
                            boolean("horizontal", "横排", true, look),
                        },
                        callEmitter("_UI_Radio", {parent(), emit::text("options"), emit::integer("selected", 0), rect(),
                                                  emit::bit("horizontal")})));
  // The value is multiline, unlike that of Input, since the text may hold line breaks. Placeholder
  // and value go into the creation call, and emitTextAreaSetup is registered for the widget too.
  // wordWrap is the one boolean here that starts as true.
  catalog.add(define(widget("TextArea", "多行输入", "表单", 240, 96),
                        {
                            text("placeholder", "占位符", "", look),
                            multiline("value", "初始值", "", data),
                            multiline("lineColors", "行颜色(0-based 行号=0xAARRGGBB)", "", look),
                            boolean("readOnly", "只读", false, behave),
                            integer("maxLength", "最大长度(0=不限)", 0, behave),
                            boolean("wordWrap", "自动换行", true, behave),
                            integer("lineHeight", "行高", 22, look),
                            boolean("enterSubmits", "回车提交", false, behave),
                        },
                        callEmitter("_UI_TextArea", {parent(), emit::text("placeholder"), emit::text("value"), rect()}),
                        emitTextAreaSetup));
  catalog.add(define(widget("PasswordInput", "密码框", "表单", 200, 36),
                        {
                            text("placeholder", "占位符", "请输入密码", look),
                            text("value", "初始值", "", data),
                            boolean("readOnly", "只读", false, behave),
                            integer("maxLength", "最大长度(0=不限)", 0, behave),
                        },
                        callEmitter("_UI_PasswordInput",
                                    {parent(), emit::text("placeholder"), emit::text("value"), rect()})));
  // Same order of arguments as the Slider, but with real properties and emit::number, so that a
  // step such as 0.5 can be given. Property kind and argument kind have to match if either is
  // changed.
  catalog.add(define(widget("NumberInput", "数字输入", "表单", 160, 36),
                        {
                            real("value", "当前值", 0.0, data),
                            real("min", "最小值", 0.0, data),
                            real("max", "最大值", 100.0, data),
                            real("step", "步长", 1.0, data),
                        },
                        callEmitter("_UI_NumberInput", {parent(), emit::number("value", 0), emit::number("min", 0),
                                                        emit::number("max", 100), emit::number("step", 1), rect()})));
  // The value is a text, so it can be shown with separators or a sign, as in "1,024". Title, value
  // and suffix are three texts in a row, and only their order tells them apart in the call.
  catalog.add(define(widget("Statistic", "统计", "数据", 160, 72),
                        {
                            text("title", "标题", "总数", look),
                            text("value", "数值", "1024", look),
                            text("suffix", "后缀", "", look),
                        },
                        callEmitter("_UI_Statistic", {parent(), emit::text("title"), emit::text("value"),
                                                      emit::text("suffix"), rect()})));
  catalog.add(define(widget("Spinner", "转圈", "反馈", 120, 72), {text("text", "说明文字", "", look)},
                        callEmitter("_UI_Spinner", {parent(), emit::text("text"), rect()})));
  // The boolean vertical is passed through Form::TrueIfTrue, not through emit::bit as the booleans
  // of Switch, Tag, Badge and Radio are, so the two forms should not be exchanged without checking
  // the call. thickness and inset are not arguments of it; emitDividerSetup is registered as well.
  catalog.add(define(widget("Divider", "分隔线", "展示", 160, 10),
                        {
                            boolean("vertical", "竖向(默认横向)", false, look),
                            integer("thickness", "线粗(0=填满带)", 0, look),
                            integer("inset", "两端内缩(px)", 0, look),
                        },
                        callEmitter("_UI_Divider", {parent(), of(Form::TrueIfTrue, "vertical"), rect()}),
                        emitDividerSetup));
}

}  // namespace kiv::designer
