// Statements that change a node after its creation: property setters, layout
// and style setters, event bindings, tree nodes and colour-palette arrays.

#include <algorithm>
#include <map>

#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/import_context.h"
#include "designer/codegen/import_readers.h"
#include "designer/document/text_scan.h"

namespace kiv::designer {
namespace {

// Selects the branch of importRowSetter: how many arguments the call must have, which reader takes
// them and which type is stored. Ratio and Real both store a double and differ in the message
// reported; Fit stores the integer that parseFitConst yields.
enum class SetterKind { String, Integer, Real, Boolean, Ratio, Fit };

// One table row, describing a setter whose arguments map straight onto widget properties, so that
// such a call needs no code of its own.
struct SetterSpec {
  const char* key;
  SetterKind kind;
  // Consulted for SetterKind::Integer alone. When it is set the call must have four arguments, the
  // third going to key and the fourth to secondKey.
  const char* secondKey;  // a second integer value, or null
  // Booleans: 0 the value is required, 1 it may be left out (true), 2 the
  // call takes no value and means true.
  int boolMode;
};

// Function names match in exact case. importTargetCall looks here only after its own special
// cases, so a row for a name handled there would never be reached. Several functions may share one
// property key, as the two zebra setters do, because the key is stored on whichever node the call
// targets.
const std::map<std::string, SetterSpec, std::less<>>& setterTable() {
  using K = SetterKind;
  // Built on the first call and constant afterwards, so the iterators and row references that
  // importTargetCall takes from it stay valid.
  static const std::map<std::string, SetterSpec, std::less<>> table = {
      {"_UI_DataViewSetZebra", {"zebra", K::Boolean, nullptr, 1}},
      {"_UI_DataViewSetHeaderVisible", {"headerVisible", K::Boolean, nullptr, 1}},
      {"_UI_DataViewSetCheckable", {"checkable", K::Boolean, nullptr, 1}},
      {"_UI_DataViewSetEditable", {"editable", K::Boolean, nullptr, 1}},
      {"_UI_DataViewSetMultiSelect", {"multiSelect", K::Boolean, nullptr, 1}},
      {"_UI_DataViewEnableColumnResize", {"colResize", K::Boolean, nullptr, 1}},
      {"_UI_DataViewEnableSort", {"sortable", K::Boolean, nullptr, 2}},
      {"_UI_DataViewSetReorderable", {"reorderable", K::Boolean, nullptr, 1}},
      {"_UI_DataViewEnableDeleteKey", {"deleteKey", K::Boolean, nullptr, 1}},
      {"_UI_DataViewSetColumnWeights", {"colWeights", K::String, nullptr, 0}},
      {"_UI_DataViewSetColumnAlign", {"colAlign", K::String, nullptr, 0}},
      {"_UI_TreeSetZebra", {"zebra", K::Boolean, nullptr, 1}},
      {"_UI_TreeSetMultiSelect", {"multiSelect", K::Boolean, nullptr, 1}},
      {"_UI_TreeSetReorderable", {"reorderable", K::Boolean, nullptr, 1}},
      {"_UI_ProgressSetValue", {"value", K::Integer, nullptr, 0}},
      {"_UI_ProgressSetRange", {"min", K::Integer, "max", 0}},
      {"_UI_ProgressSetIndeterminate", {"indeterminate", K::Boolean, nullptr, 1}},
      {"_UI_ButtonSetLoading", {"loading", K::Boolean, nullptr, 0}},
      {"_UI_ProgressSetShowText", {"showText", K::Boolean, nullptr, 1}},
      {"_UI_CheckboxSetState", {"state", K::Integer, nullptr, 0}},
      {"_UI_CheckboxSetThreeState", {"threeState", K::Boolean, nullptr, 0}},
      {"_UI_EditSetReadOnly", {"readOnly", K::Boolean, nullptr, 1}},
      {"_UI_EditSetMaxLength", {"maxLength", K::Integer, nullptr, 0}},
      {"_UI_EditSetSelectAllOnFocus", {"selectOnFocus", K::Boolean, nullptr, 1}},
      {"_UI_EditSetUndoLimit", {"undoLimit", K::Integer, nullptr, 0}},
      {"_UI_EditSetFilter", {"filter", K::Integer, nullptr, 0}},
      {"_UI_EditSetAllowedChars", {"allowedChars", K::String, nullptr, 0}},
      {"_UI_TextAreaSetWordWrap", {"wordWrap", K::Boolean, nullptr, 1}},
      {"_UI_TextAreaSetLineHeight", {"lineHeight", K::Integer, nullptr, 0}},
      {"_UI_TextAreaSetEnterSubmits", {"enterSubmits", K::Boolean, nullptr, 1}},
      {"_UI_SplitSetRatio", {"ratio", K::Ratio, nullptr, 0}},
      {"_UI_SplitSetMinSizes", {"minFirst", K::Integer, "minSecond", 0}},
      {"_UI_SplitSetCollapseHandle", {"collapseHandle", K::Integer, nullptr, 0}},
      {"_UI_TabsSetHeaderHeight", {"headerHeight", K::Integer, nullptr, 0}},
      {"_UI_DividerSetThickness", {"thickness", K::Integer, nullptr, 0}},
      {"_UI_DividerSetInset", {"inset", K::Integer, nullptr, 0}},
      {"_UI_MediaViewSetFit", {"fit", K::Fit, nullptr, 0}},
      {"_UI_MediaViewSetRadius", {"radius", K::Integer, nullptr, 0}},
      {"_UI_MediaViewSetVolume", {"volume", K::Real, nullptr, 0}},
      {"_UI_MediaViewSetMuted", {"muted", K::Boolean, nullptr, 0}},
      {"_UI_MediaViewPlay", {"autoPlay", K::Boolean, nullptr, 2}},
      {"_UI_ImageSetFit", {"fit", K::Fit, nullptr, 0}},
      {"_UI_ImageSetRadius", {"radius", K::Integer, nullptr, 0}},
      {"_UI_SetCircle", {"circle", K::Boolean, nullptr, 2}},
      {"_UI_PanelSetBordered", {"bordered", K::Boolean, nullptr, 1}},
      {"_UI_SidebarSetSelected", {"selected", K::Integer, nullptr, 0}},
      {"_UI_WebViewSetZoom", {"zoom", K::Real, nullptr, 0}},
      {"_UI_SetVisible", {"visible", K::Boolean, nullptr, 0}},
      {"_UI_TooltipSetText", {"tooltip", K::String, nullptr, 0}},
      {"_UI_ContextMenu", {"contextMenu", K::String, nullptr, 0}},
  };
  return table;
}

// Maps a binding function to the key under which importTargetCall stores the handler name in the
// node's events. Window events are not listed here; importWindowEvent picks their keys itself.
const std::map<std::string, std::string, std::less<>>& eventForBinding() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"_UI_OnValue", "value"},
      {"_UI_OnNumberChange", "number"},
      {"_UI_OnClick", "click"},
      {"_UI_OnChange", "change"},
      {"_UI_OnKey", "key"},
      {"_UI_DataViewOnRowDblClick", "dataviewdbl"},
      {"_UI_DataViewOnCellClick", "cellclick"},
      {"_UI_DataViewOnReorder", "dataviewreorder"},
      {"_UI_DataViewOnCheck", "dataviewcheck"},
      {"_UI_TreeOnSelect", "treeselect"},
      {"_UI_TreeOnNodeDblClick", "treedbl"},
      {"_UI_TreeOnReorder", "treereorder"},
      {"_UI_MediaViewOnEvent", "media"},
  };
  return table;
}

// An argument (already trimmed) without one leading "$".
std::string_view withoutDollar(std::string_view text) {
  // The result is a view into the caller's text, so that text must outlive it. Exactly one sign is
  // dropped: "$a" gives "a", "$$a" gives "$a", and "-1" or an empty text comes back unchanged.
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return text;
}

// A Checkbox's state is written as the include file's constant for the mixed
// state; the other two states are plain numbers.
bool readSetterInteger(const std::string& function, const std::string& text, int64_t& value) {
  // The constant must match in exact case and counts for this one function. A state written as a
  // number, 2 included, takes the ordinary path below.
  if (function == "_UI_CheckboxSetState" && trim(text) == "$KIV_CHECK_MIXED") {
    value = 2;
    return true;
  }
  return parseInt64(text, value);
}

// Builds a list property across repeated calls by reading the text stored so far and adding one
// line. Entries stay in call order, and a repeated index adds a second line instead of replacing
// the first. The first entry gets no line feed before it, so the text never starts with a blank
// line.
void appendIndexedLine(DesignNode& node, const char* key, const std::string& entry) {
  std::string text = node.props.getString(key, "");
  if (!text.empty()) text += '\n';
  text += entry;
  node.props.set(key, PropValue(std::move(text)));
}

// The first two arguments are counted but not read here, since the caller has already resolved the
// node; values start at args[2]. Every value is parsed before anything is stored, so a failed call
// leaves the properties as they were. Failures in the cases below are reported here, and the
// caller can ignore the result.
bool importRowSetter(DesignNode& node, const std::string& function, const SetterSpec& setterDef,
                     const std::vector<std::string>& args, ImportContext& ctx, std::string_view line) {
  PropertyMap& p = node.props;
  switch (setterDef.kind) {
    case SetterKind::Ratio: {
      double v = 0.0;
      if (args.size() != 3 || !parseDouble(args[2], v)) {
        ctx.reportLine("无法解析 SplitPane.ratio 参数: ", line);
        return false;
      }
      p.set(setterDef.key, PropValue(v));
      return true;
    }
    case SetterKind::Fit: {
      if (args.size() != 3) {
        ctx.reportLine("MediaView.fit 参数数量无效: ", line);
        return false;
      }
      int64_t v = 0;
      if (!parseFitConst(args[2], v)) {
        ctx.reportLine("无法解析 MediaView.fit 参数: ", trim(args[2]));
        return false;
      }
      p.set(setterDef.key, PropValue(v));
      return true;
    }
    case SetterKind::String:
      if (args.size() != 3) {
        ctx.reportLine("字符串 setter 参数数量无效: ", line);
        return false;
      }
      // The reader cannot fail, so only the argument count is checked. An expression without any
      // string literal, such as a lone variable, stores an empty text over the earlier value.
      p.set(setterDef.key, PropValue(parseAu3StringExpr(args[2])));
      return true;
    case SetterKind::Integer: {
      if (setterDef.secondKey) {
        int64_t a = 0, b = 0;
        // Testing the count first keeps args[2] and args[3] in range. Both numbers must read
        // before either is stored, so a range never ends up with a new minimum beside an old
        // maximum.
        if (args.size() != 4 || !parseInt64(args[2], a) || !parseInt64(args[3], b)) {
          ctx.reportLine("无法解析双值 setter 参数: ", line);
          return false;
        }
        p.set(setterDef.key, PropValue(a));
        p.set(setterDef.secondKey, PropValue(b));
        return true;
      }
      int64_t v = 0;
      if (args.size() != 3 || !readSetterInteger(function, args[2], v)) {
        ctx.reportLine("无法解析整数 setter 参数: ", line);
        return false;
      }
      p.set(setterDef.key, PropValue(v));
      return true;
    }
    case SetterKind::Real: {
      double v = 0.0;
      if (args.size() != 3 || !parseDouble(args[2], v)) {
        ctx.reportLine("无法解析浮点 setter 参数: ", line);
        return false;
      }
      p.set(setterDef.key, PropValue(v));
      return true;
    }
    case SetterKind::Boolean: {
      // A left-out value means true where the call allows it.
      bool v = true;
      bool ok = false;
      // With two arguments, modes 1 and 2 succeed and v keeps its initial true, while mode 0
      // fails. With three, modes 0 and 1 read the literal, so "False" stores false, and mode 2
      // fails because its call takes no value.
      if (setterDef.boolMode == 2)
        ok = args.size() == 2;
      else if (args.size() == 3)
        ok = parseBoolLiteral(args[2], v);
      else
        ok = setterDef.boolMode == 1 && args.size() == 2;
      if (!ok) {
        ctx.reportLine("无法解析布尔 setter 参数: ", line);
        return false;
      }
      p.set(setterDef.key, PropValue(v));
      return true;
    }
  }
  // Each case above returns, so only a kind outside the enumeration gets here.
  return false;
}

}  // namespace

// Finds the node a setter acts on. The argument is either a variable, looked up without its "$",
// or a call asking for the content of a scroll view. Anything else gives null, and nothing is
// reported here.
DesignNode* setterTarget(ImportContext& ctx, std::string_view argument) {
  const std::string text = trim(std::string(argument));
  if (!text.empty() && text.front() == '$') return ctx.lookup(std::string_view(text).substr(1));
  static constexpr std::string_view kContent = "_UI_ScrollGetContent(";
  // The prefix test must come first: an empty or short text fails it, so back() is never called on
  // an empty string.
  if (text.compare(0, kContent.size(), kContent) != 0 || text.back() != ')') return nullptr;
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  // Splits what lies between the first "(" and the final ")". "_UI_ScrollGetContent($ui, $box)"
  // gives "$ui" and "$box", and the second of them names the node.
  const std::vector<std::string> inner = splitCallArgs(std::string_view(text).substr(open + 1, close - open - 1));
  if (inner.size() != 2) return nullptr;
  std::string_view name = inner[1];
  if (!name.empty() && name.front() == '$') name.remove_prefix(1);
  DesignNode* node = ctx.lookup(name);
  // The content has no node of its own here: setters aimed at it land on the ScrollView itself. A
  // variable that names another widget type is refused.
  return node && node->type == "ScrollView" ? node : nullptr;
}

// Applies setters whose values live in fields of the node instead of its property map. The return
// value says whether the call was applied; recognised separates a known function with bad
// arguments from an unknown name, which the caller reports differently. Calls with several values
// may store the earlier ones before a later one fails, so false does not promise an unchanged
// node.
bool parseLayoutSetter(DesignNode& node, const std::string& function, const std::vector<std::string>& args,
                       bool& recognised) {
  recognised = true;
  const std::size_t n = args.size();
  // Does not check the index, so each use must test n first. The field is written only after the
  // text has parsed.
  auto integer = [&](std::size_t i, int32_t& field) {
    int32_t v = 0;
    if (!parseInt32(args[i], v)) return false;
    field = v;
    return true;
  };
  // Stores a flag as 0 or 1, flipped when invert is set. _UI_SetEnabled with False reads v as
  // false, which differs from invert, so disabled becomes 1; with True it becomes 0.
  auto boolean = [&](std::size_t i, int32_t& field, bool invert) {
    bool v = false;
    if (!parseBoolLiteral(args[i], v)) return false;
    field = (v != invert) ? 1 : 0;
    return true;
  };
  if (function == "_UI_SetFlexGrow") return n == 3 && integer(2, node.grow);
  if (function == "_UI_SetGap") return n == 3 && integer(2, node.gap);
  if (function == "_UI_SetFontSize") return n == 3 && integer(2, node.fontSize);
  if (function == "_UI_SetPadding" || function == "_UI_SetMargin") {
    if (n != 6) return false;
    // Must stay a reference: the loop writes through it into the node's own four values, in
    // argument order.
    auto& values = function == "_UI_SetPadding" ? node.pad : node.mar;
    for (std::size_t i = 0; i < 4; ++i)
      if (!integer(2 + i, values[i])) return false;
    return true;
  }
  if (function == "_UI_SetAspectRatio") return n == 4 && integer(2, node.aspectW) && integer(3, node.aspectH);
  if (function == "_UI_SetAlign") {
    if (n != 4) return false;
    int32_t align = 0, justify = 0;
    if (!parseAlignConst(args[2], align)) return false;
    node.align = align;
    if (!parseAlignConst(args[3], justify)) return false;
    node.justify = justify;
    return true;
  }
  if (function == "_UI_SetColor") {
    uint32_t bg = 0, fg = 0;
    // Both colours must read before either is stored. They are parsed as unsigned because an
    // opaque colour exceeds the signed range; the casts below keep the bit pattern, so 4278190080
    // is stored as -16777216.
    if (n != 4 || !parseUInt32(args[2], bg) || !parseUInt32(args[3], fg)) return false;
    node.bgColor = static_cast<int32_t>(bg);
    node.fgColor = static_cast<int32_t>(fg);
    return true;
  }
  if (function == "_UI_SetFont") {
    if (n != 4) return false;
    const std::string family = parseAu3StringExpr(args[2]);
    // Family numbers start at 1, and 0 stands for no match. A name missing from the list therefore
    // still counts as applied and resets the field instead of failing.
    node.fontFamily = 0;
    for (int32_t i = 1; i <= kFontFamilyCount; ++i)
      if (family == fontFamilyName(i)) node.fontFamily = i;
    return true;
  }
  if (function == "_UI_SetDragHandle") {
    if (n != 2) return false;
    node.dragHandle = 1;
    return true;
  }
  if (function == "_UI_SetEnabled") return n == 3 && boolean(2, node.disabled, true);
  if (function == "_UI_SetWrap") return n == 3 && boolean(2, node.wrapText, false);
  if (function == "_UI_PanelSetElevated") return n == 3 && boolean(2, node.elevated, false);
  // No name matched, so the flag set at the top is taken back and the caller reports an unknown
  // statement instead of bad arguments.
  recognised = false;
  return false;
}

// Applies one call to a node that is already resolved. Functions with special rules are tried
// first, then the setter table, then the layout setters, and a name none of them knows is reported
// as an unknown statement. Since nothing is returned, a report through ctx is the sole sign of
// failure.
void importTargetCall(ImportContext& ctx, DesignNode& target, const std::string& function,
                      const std::vector<std::string>& args, std::string_view line) {
  PropertyMap& p = target.props;
  if (function == "_UI_SvgSetMarkup" || function == "_UI_SvgSetFile") {
    if (args.size() != 3) {
      ctx.reportLine("SVG setter 参数数量无效: ", line);
      return;
    }
    // An Svg is created by the image creation call; its setter turns it into one.
    target.type = "Svg";
    // Properties left from the image creation call are dropped before the Svg defaults go in, so
    // anything stored in the property map by earlier statements is lost as well. Events and layout
    // fields are not touched.
    p.clear();
    if (const WidgetDef* svg = WidgetCatalog::instance().find("Svg"))
      for (const PropSpec& propDef : svg->props) p.set(propDef.key, propDef.defaultValue);
    const bool file = function == "_UI_SvgSetFile";
    // One of path and markup receives the text and the other is emptied, so the node never holds
    // two sources at once.
    p.set("path", PropValue(file ? parseAu3StringExpr(args[2]) : std::string()));
    p.set("markup", PropValue(file ? std::string() : parseAu3StringExpr(args[2])));
    return;
  }
  if (const auto event = eventForBinding().find(function); event != eventForBinding().end()) {
    // The click-action comment already named the click handler of a control
    // whose click runs a generated action handler.
    if (function == "_UI_OnClick" && p.getInt("clickAction", 0) != 0) return;
    if (args.size() != 3) {
      ctx.reportLine("事件绑定参数数量无效: ", line);
      return;
    }
    // A later binding of the same event replaces the earlier handler name.
    target.events[event->second] = parseAu3StringExpr(args[2]);
    return;
  }
  if (function == "_UI_TextAreaSetLineColor") {
    int64_t index = 0;
    uint32_t argb = 0;
    // The count is tested first so that the indexing stays in range. A negative line index is
    // refused, and so is a colour of 0.
    if (args.size() != 4 || !parseInt64(args[2], index) || index < 0 || !parseUInt32(args[3], argb) || argb == 0) {
      ctx.reportLine("无法解析 TextArea 行颜色参数: ", line);
      return;
    }
    appendIndexedLine(target, "lineColors", std::to_string(index) + "=" + formatHex8(argb));
    return;
  }
  if (function == "_UI_DataViewSetColumnCombo") {
    int64_t column = 0;
    // Runs before the count is checked, hence the guard: a wrong count gives an empty text instead
    // of reading past the arguments. Empty options are refused below, since the entry would list
    // nothing.
    const std::string options = args.size() == 4 ? parseAu3StringExpr(args[3]) : std::string();
    if (args.size() != 4 || !parseInt64(args[2], column) || column < 0 || options.empty()) {
      ctx.reportLine("无法解析 DataView Combo 列参数: ", line);
      return;
    }
    // Column 2 with the options "Low|High" adds the line "2=Low|High".
    appendIndexedLine(target, "comboColumns", std::to_string(column) + "=" + options);
    return;
  }
  // Both functions take four integers after the first two arguments and differ only in their
  // property names and message, so they share one reader.
  if (function == "_UI_EditSetPadding" || function == "_UI_SetMinMaxSize") {
    const bool edit = function == "_UI_EditSetPadding";
    int64_t v[4] = {};
    bool ok = args.size() == 6;
    // Testing ok in the loop condition keeps a call with too few arguments from being indexed and
    // stops at the first number that does not read. Nothing is stored until all four have been
    // read.
    for (std::size_t i = 0; ok && i < 4; ++i) ok = parseInt64(args[2 + i], v[i]);
    if (!ok) {
      ctx.reportLine(edit ? "无法解析编辑内容内边距: " : "无法解析控件最小/最大尺寸: ", line);
      return;
    }
    // The order of both name lists must follow the argument order, because the loop below pairs
    // them by index.
    static constexpr const char* kEdit[] = {"editPadL", "editPadT", "editPadR", "editPadB"};
    static constexpr const char* kSize[] = {"minW", "minH", "maxW", "maxH"};
    for (std::size_t i = 0; i < 4; ++i) p.set(edit ? kEdit[i] : kSize[i], PropValue(v[i]));
    return;
  }
  if (function == "_UI_SetAutoSize") {
    int64_t width = 0;
    if (args.size() != 3 || !parseInt64(args[2], width)) {
      ctx.reportLine("无法解析 Text 自适应宽度: ", line);
      return;
    }
    p.set("autoSize", PropValue(true));
    p.set("maxWidth", PropValue(width));
    return;
  }
  if (function == "_UI_ColorPickerSetPalette") {
    // The array must have been recorded by importColourArray before this statement is reached. A
    // wrong argument count yields the end iterator, so both failures share the report below.
    const auto array = args.size() == 3 ? ctx.arrays.find(withoutDollar(args[2])) : ctx.arrays.end();
    if (array == ctx.arrays.end()) {
      ctx.reportLine("无法解析 ColorPicker 自定义色板数组: ", line);
      return;
    }
    p.set("palette", PropValue(array->second));
    return;
  }
  if (function == "_UI_ImageSetNetworkFlags" || function == "_UI_AvatarSetNetworkFlags") {
    int64_t flags = 0;
    if (args.size() != 3 || !parseNetConst(args[2], flags)) {
      ctx.reportLine("无法解析图片网络安全策略: ", line);
      return;
    }
    p.set("networkFlags", PropValue(flags));
    return;
  }
  const auto row = setterTable().find(function);
  if (row == setterTable().end()) {
    // Stays false unless parseLayoutSetter knows the name, and then decides which of the two
    // reports is made.
    bool recognised = false;
    if (parseLayoutSetter(target, function, args, recognised)) return;
    if (recognised)
      ctx.reportLine("布局或样式 setter 参数无效: ", line);
    else
      ctx.reportUnknownStatement(line);
    return;
  }
  importRowSetter(target, function, row->second, args, ctx, line);
}

// Handles bindings made on the window instead of a control. There is no control argument, so the
// handler is args[1], not args[2].
void importWindowEvent(ImportContext& ctx, const std::string& function, const std::vector<std::string>& args,
                       std::string_view line) {
  const std::string first = args.empty() ? std::string() : trim(args[0]);
  // The tests run left to right: a window must exist and the text must be non-empty before either
  // is used. Comparing the looked-up node with ctx.window refuses a variable that names some other
  // node.
  if (!ctx.window || args.size() != 2 || first.empty() || first.front() != '$' ||
      ctx.lookup(std::string_view(first).substr(1)) != ctx.window) {
    ctx.reportLine("窗口事件绑定参数或 HWND 无效: ", line);
    return;
  }
  // Any function other than the two named here is taken as the resize binding, so the caller must
  // pass window event functions only.
  const char* key = function == "_UI_OnBeforeClose" ? "beforeclose" : function == "_UI_OnClose" ? "close" : "resize";
  ctx.window->events[key] = parseAu3StringExpr(args[1]);
}

// Records an array of colours under its variable name for a later palette call. A line that does
// not fit is dropped without a report; if a palette call then asks for that name and finds
// nothing, the report is made there.
void importColourArray(ImportContext& ctx, std::string_view line) {
  // More colours than a palette may hold never become one, and reading them
  // would only copy a long text around.
  constexpr std::size_t kMaxPaletteColours = 64;
  // The first seven characters are skipped as a prefix of fixed length, so the caller must pass
  // lines where the name starts right after it. A shorter line finds no bracket and is dropped
  // below.
  const std::size_t bracket = line.find('[', 7);
  const std::size_t items = line.find("= [", bracket == std::string_view::npos ? 7 : bracket);
  const std::size_t last = line.rfind(']');
  // The list starts three characters after items, just past "= [". For "= []" the closing bracket
  // stands exactly there and the empty list is refused; "= [5]" puts it one further and passes.
  if (bracket == std::string_view::npos || items == std::string_view::npos || last == std::string_view::npos ||
      last <= items + 3)
    return;
  const std::string name = trim(std::string(line.substr(7, bracket - 7)));
  const std::vector<std::string> values = splitCallArgs(line.substr(items + 3, last - items - 3));
  if (values.empty() || values.size() > kMaxPaletteColours) return;
  std::string palette;
  for (const std::string& value : values) {
    uint32_t argb = 0;
    // One value that does not read drops the whole array, and an earlier array of the same name
    // stays in place.
    if (!parseUInt32(value, argb)) return;
    if (!palette.empty()) palette += '|';
    palette += formatHex8(argb);
  }
  ctx.arrays[name] = std::move(palette);
}

// Only records the node; finishTrees later turns the records into the tree's text. The result
// variable is required because later calls name their parent by it.
void importTreeAdd(ImportContext& ctx, const std::string* resultVar, const std::vector<std::string>& args,
                   std::string_view line) {
  if (args.size() != 4 || !resultVar) {
    ctx.reportLine("_UI_TreeAdd 参数数量或结果变量无效: ", line);
    return;
  }
  const std::string tree(withoutDollar(args[1]));
  const std::string parent(withoutDollar(args[2]));
  if (tree.empty() || parent.empty()) {
    ctx.reportLine("_UI_TreeAdd 的 Tree 或父节点参数无效: ", line);
    return;
  }
  // The order of the records matters: finishTrees accepts a parent only if its record came
  // earlier. A parent of "-1" has no "$" to lose and is kept as it stands, to be recognised there.
  ctx.trees[tree].push_back({*resultVar, parent, parseAu3StringExpr(args[3])});
}

void importTreeOutline(ImportContext& ctx, const std::vector<std::string>& args, std::string_view line) {
  // A wrong count gives an empty name, so the one test below covers both errors and args[2] can be
  // read safely after it.
  const std::string tree(args.size() == 3 ? withoutDollar(args[1]) : std::string_view());
  if (tree.empty()) {
    ctx.reportLine("树节点大纲调用参数无效: ", line);
    return;
  }
  // The final true marks an outline, a record that carries a whole block of lines. Its variable
  // and parent stay empty because finishTrees does not read them for outlines.
  ctx.trees[tree].push_back({std::string(), std::string(), parseAu3StringExpr(args[2]), true});
}

// Turns the collected records into the "nodes" text of their trees. It belongs after the
// statements that add to ctx.trees, since it resolves the names and then empties the collection. A
// tree whose text grows too long is reported and its property left alone, while the other trees
// are still handled.
void finishTrees(ImportContext& ctx) {
  const PropSpec* nodesSpec = nullptr;
  if (const WidgetDef* def = WidgetCatalog::instance().find("Tree")) nodesSpec = def->findProp("nodes");
  // The catalog's own limit applies when it is positive; otherwise 4194304 bytes, which also
  // covers a missing catalog entry.
  const std::size_t limit =
      nodesSpec && nodesSpec->maxTextBytes > 0 ? static_cast<std::size_t>(nodesSpec->maxTextBytes) : 4194304;
  for (auto& [name, records] : ctx.trees) {
    DesignNode* tree = ctx.lookup(name);
    if (!tree || tree->type != "Tree") {
      ctx.report("_UI_TreeAdd 引用了未知或非 Tree 控件: $" + quotedLine(name));
      continue;
    }
    // Depth of each added node by its result variable, kept per tree so that a parent from another
    // tree is not accepted. A variable used again takes the depth of its latest node.
    std::map<std::string, std::size_t, std::less<>> depths;
    std::string text;
    bool complete = true;
    // An outline longer than a tree's text may be is refused before its
    // lines are read: it could never become the tree's outline.
    if (std::any_of(records.begin(), records.end(),
                    [&](const TreeRecord& r) { return r.outline && r.text.size() > limit; })) {
      ctx.report("_UI_TreeAdd 节点文本超出上限: $" + quotedLine(name));
      continue;
    }
    // An outline that is the tree's only content and whose lines already
    // stand where they hang is kept as the script wrote it (TABs included).
    if (records.size() == 1 && records[0].outline) {
      const std::vector<TreeLine> lines = parseScriptTreeText(records[0].text);
      if (placeTreeLines(lines) == lines) {
        std::string kept = records[0].text;
        // Carriage returns are removed so that a line feed alone separates the lines, as in the
        // text built by append.
        kept.erase(std::remove(kept.begin(), kept.end(), '\r'), kept.end());
        tree->props.set("nodes", PropValue(std::move(kept)));
        continue;
      }
    }
    // Adds one line indented by its depth, or returns false and leaves the text unchanged when the
    // limit would be passed. At depth 2 the line "Leaf" is counted as 1 + 4 + 4 = 9 bytes.
    auto append = [&](std::size_t depth, const std::string& line) {
      // Each level costs two blanks: a long chain of nested nodes would
      // otherwise grow the text with the square of its length.
      if (text.size() + 1 + 2 * depth + line.size() > limit) return false;
      if (!text.empty()) text += '\n';
      text.append(2 * depth, ' ');
      text += line;
      return true;
    };
    for (const TreeRecord& record : records) {
      if (record.outline) {
        // Its lines hang where the helper puts them, its top level at the
        // tree's top level.
        for (const TreeLine& placed : placeTreeLines(parseScriptTreeText(record.text)))
          if (!append(static_cast<std::size_t>(placed.depth), placed.text)) {
            complete = false;
            break;
          }
        // The break above leaves only the loop over the outline's lines, so the flag is needed to
        // stop the loop over the records too.
        if (!complete) break;
        continue;
      }
      std::size_t depth = 0;
      // "-1" stands for the top level and keeps depth 0. Any other parent must already be in
      // depths.
      if (record.parent != "-1") {
        const auto it = depths.find(record.parent);
        if (it == depths.end()) {
          ctx.report("_UI_TreeAdd 引用了尚未创建的父节点: $" + quotedLine(record.parent));
          // The skipped node's variable is not entered in depths, so nodes hung under it are
          // reported in turn unless an earlier node used the same variable. The rest of the tree
          // is still built.
          continue;
        }
        // A node under "-1" has depth 0, its child depth 1 and two blanks, a grandchild depth 2
        // and four blanks.
        depth = it->second + 1;
      }
      depths[record.var] = depth;
      if (!append(depth, record.text)) {
        complete = false;
        break;
      }
    }
    // An overlong tree is refused as a whole instead of being stored cut short.
    if (!complete) {
      ctx.report("_UI_TreeAdd 节点文本超出上限: $" + quotedLine(name));
      continue;
    }
    tree->props.set("nodes", PropValue(std::move(text)));
  }
  // Drops the records, so a second call would find nothing to do and repeat no reports.
  ctx.trees.clear();
}

}  // namespace kiv::designer
