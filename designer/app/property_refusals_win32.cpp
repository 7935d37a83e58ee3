// What the status line says a refused edit must respect. The design check
// words its refusals for the design file (in English, naming windows by id);
// the designer words them in the user's language instead, from the rule the
// check names: a typed field by its label, any other edit by the property or
// control the rule is about.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "designer/app/property_panel_editing.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "src/core/text/edit_text.h"
#include "src/widgets/model/data_view_types.h"

namespace kiv::designer {
namespace {

std::wstring notAccepted() { return trW(L"此值不被接受"); }

// "at most 512 characters" or "at most 1048576 bytes".
std::wstring atMost(int64_t count, const wchar_t* unit) {
  return trW(L"最多") + L" " + std::to_wstring(count) + L" " + trW(unit);
}

// One item of a list the property holds, as the subject of its limit.
std::wstring eachItemWords(TextItems items) {
  switch (items) {
    case TextItems::Buttons: return trW(L"每个按钮（竖线分隔）");
    case TextItems::Outline: return trW(L"每个节点");
    case TextItems::TableRows: return trW(L"每个单元格");
    case TextItems::ColumnTitles: return trW(L"每个列名");
    case TextItems::None:
    case TextItems::BarList: break;
  }
  return trW(L"每项（竖线分隔）");
}

// The most items of a list the property holds.
std::wstring mostItemsWords(const PropSpec& propDef) {
  switch (propDef.textItems) {
    case TextItems::Buttons: return atMost(propDef.maxItems, L"个按钮（竖线分隔）");
    case TextItems::Outline: return atMost(propDef.maxItems, L"个节点");
    case TextItems::TableRows: return atMost(propDef.maxItems, L"行（每行一条记录）");
    case TextItems::None:
    case TextItems::BarList:
    case TextItems::ColumnTitles: break;
  }
  return atMost(propDef.maxItems, L"项（竖线分隔）");
}

std::wstring count(int64_t n) { return std::to_wstring(n); }

// A control by its variable ("$btnOk"), or by its number when it has no name.
std::wstring controlNameWords(const std::string& name, uint64_t uid) {
  return name.empty() ? trW(L"编号") + L" " + std::to_wstring(uid) : L"$" + fromUtf8(name);
}

// What the value a library rule names holds against its limit ("row 3 has
// 300 cells"), in parentheses; empty where the check did not measure it.
std::wstring valueAtFaultWords(const DesignFault& fault) {
  if (fault.rule != DesignRule::WidgetRule) return std::wstring();
  // A Tabs page counts from 0, as its slot and the selected page do, and
  // there may be no tab at all.
  if (fault.widgetRule == WidgetRule::TabsPage && fault.found >= 0) {
    if (fault.childUid == 0)
      return inParentheses(withNumbers(trW(L"现有 # 个标签页，选中页面为 #"), fault.high, fault.found));
    return inParentheses(fillNumbers(trW(L"现有 # 个标签页，# 在页 #"),
                                     {count(fault.high), controlNameWords(fault.childName, fault.childUid),
                                      count(fault.found)}));
  }
  if (fault.found <= 0) return std::wstring();
  switch (fault.widgetRule) {
    case WidgetRule::DataViewColumns: return inParentheses(withGroupedNumbers(trW(L"现有 # 列"), fault.found));
    case WidgetRule::DataViewCells:
      return inParentheses(withGroupedNumbers(trW(L"第 # 行有 # 个单元格"), fault.item, fault.found));
    case WidgetRule::EditMaxLength:
      return inParentheses(withGroupedNumbers(trW(L"初始值有 # 个字符，最大长度为 #"), fault.found, fault.high));
    default: break;
  }
  return std::wstring();
}

// An item of the list that is too long: which one, how long, and the most
// the library takes.
const wchar_t* longItemWords(TextItems items) {
  switch (items) {
    case TextItems::Buttons: return L"第 # 个按钮有 # 个字符，最多 #";
    case TextItems::Outline: return L"第 # 个节点有 # 个字符，最多 #";
    case TextItems::TableRows: return L"第 # 行的一个单元格有 # 个字符，最多 #";
    case TextItems::ColumnTitles: return L"第 # 个列名有 # 个字符，最多 #";
    case TextItems::None:
    case TextItems::BarList: break;
  }
  return L"第 # 项有 # 个字符，最多 #";
}

// A list of more items than the library takes: how many, and the most.
const wchar_t* itemCountWords(TextItems items) {
  switch (items) {
    case TextItems::Buttons: return L"有 # 个按钮，最多 #";
    case TextItems::Outline: return L"有 # 个节点，最多 #";
    case TextItems::TableRows: return L"有 # 行，最多 #";
    case TextItems::None:
    case TextItems::BarList:
    case TextItems::ColumnTitles: break;
  }
  return L"有 # 项，最多 #";
}

// What a flagged text holds against the library's limit, in place of the
// rule ("holds 100,000 characters, at most 32,768"; which item of a list,
// and how long); empty where the check did not measure it.
std::wstring measuredValueWords(const PropSpec& propDef, const DesignFault& fault) {
  switch (fault.valueProblem) {
    case PropValueProblem::TextTooLong:
      if (fault.found > 0) return withGroupedNumbers(trW(L"有 # 个字符，最多 #"), fault.found, fault.high);
      break;
    case PropValueProblem::ItemTooLong:
      if (fault.item > 0)
        return withGroupedNumbers(trW(longItemWords(propDef.textItems)), fault.item, fault.found, fault.high);
      break;
    case PropValueProblem::TooManyItems:
      if (fault.found > 0)
        return withGroupedNumbers(trW(itemCountWords(propDef.textItems)), fault.found, fault.high);
      break;
    case PropValueProblem::EmptyItem:
      if (fault.item > 0) return withGroupedNumbers(trW(L"第 # 个按钮为空（竖线分隔）"), fault.item);
      break;
    default: break;
  }
  return std::wstring();
}

}  // namespace

std::wstring pagesOnFallbackWords(const std::vector<const DesignNode*>& controls, int64_t page,
                                  FallbackWording wording) {
  std::wstring names;
  for (const DesignNode* control : controls) {
    if (control == nullptr) continue;
    if (!names.empty()) names += nameSeparator();
    names += controlNameWords(control->name, control->uid);
  }
  if (names.empty()) return std::wstring();
  const std::wstring words = wording == FallbackWording::WaitingForNow ? trW(L"标题已删去，暂显示在标签页 #：#")
                             : wording == FallbackWording::Staying     ? trW(L"标题已删去，留在标签页 #：#")
                                                                       : trW(L"留在标签页 #：#");
  return fillNumbers(words, {std::to_wstring(page), names});
}

std::wstring rangeRuleWords(double min, double max) {
  return trW(L"应为") + L" " + mui::format_number(min) + L" \u2013 " + mui::format_number(max);
}

std::wstring nameRuleWords(NodeNameProblem problem) {
  switch (problem) {
    case NodeNameProblem::NotIdentifier: return trW(L"须以字母或 _ 开头，其后只能是字母、数字或 _");
    case NodeNameProblem::TooLong: return atMost(static_cast<int64_t>(kMaxNodeNameBytes), L"字节");
    case NodeNameProblem::None: break;
  }
  return notAccepted();
}

std::wstring propertyRuleWords(const PropSpec& propDef, PropValueProblem problem) {
  switch (problem) {
    case PropValueProblem::TextTooLarge: return atMost(maxStringBytes(propDef), L"字节");
    case PropValueProblem::NotUtf8: return trW(L"须为有效的 UTF-8 文字");
    case PropValueProblem::TextTooLong: return atMost(propDef.maxTextUnits, L"个字符");
    case PropValueProblem::NotFinite: return trW(L"须为有限的数");
    case PropValueProblem::IntegerRange:
      return rangeRuleWords(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case PropValueProblem::OutOfRange: return rangeRuleWords(propDef.minValue, propDef.maxValue);
    case PropValueProblem::InvalidChoice: return trW(L"须为列表中的一项");
    case PropValueProblem::ItemTooLong:
      return eachItemWords(propDef.textItems) + L" " + atMost(propDef.maxItemUnits, L"个字符");
    case PropValueProblem::TooManyItems: return mostItemsWords(propDef);
    case PropValueProblem::EmptyItem: return trW(L"按钮名不能为空（竖线分隔）");
    case PropValueProblem::None: break;
  }
  return notAccepted();
}

std::wstring widgetRuleWords(WidgetRule rule) {
  switch (rule) {
    case WidgetRule::ClickActionRange: return trW(L"点击动作须为 无、打开窗口、弹消息框 或 弹通知 之一");
    case WidgetRule::ClickActionFields: return trW(L"须与所选点击动作相符（只填该动作用到的内容）");
    case WidgetRule::MediaSource: return trW(L"须为 http(s) 地址、本地路径或本地文件地址（file:///）");
    case WidgetRule::NumberInputRange: return trW(L"须满足 最小值 ≤ 当前值 ≤ 最大值");
    case WidgetRule::SliderRange: return trW(L"须满足 最小值 ≤ 当前值 ≤ 最大值，且步长大于 0");
    case WidgetRule::ProgressRange: return trW(L"须满足 最小值 < 最大值，且 最小值 ≤ 当前值 ≤ 最大值");
    case WidgetRule::DateFormat: return trW(L"日期须写作 YYYY-MM-DD");
    case WidgetRule::DateOrder: return trW(L"最小日期不能晚于最大日期");
    case WidgetRule::TimeFormat: return trW(L"时间须写作 HH:MM（00:00 – 23:59），分钟步长须为 1 – 60");
    case WidgetRule::RateMax: return trW(L"当前值不能超过最大值");
    case WidgetRule::ChartLimit:
      return trW(L"数据须有 1 个起，至多为此图表类型的上限（饼图 32 个，其它 100000 个），标签不能多于数据");
    case WidgetRule::ChartNumbers: return trW(L"须为竖线分隔的非负数，如 10|20|30");
    case WidgetRule::PieTotal: return trW(L"饼图数据之和须大于 0");
    case WidgetRule::PaginationCurrent: return trW(L"当前页须在 1 到总页数之间，每页条数须大于 0");
    case WidgetRule::SelectedIndex: return trW(L"选中项须是列表（竖线分隔）中已有的一项，从 0 数起");
    case WidgetRule::DataViewColumns: return atMost(mui::kDataViewMaxColumns, L"列（竖线或 Tab 分隔）");
    case WidgetRule::DataViewCells:
      return trW(L"每行的单元格（Tab 分隔）不能多于列数，也不能多于") + L" " + count(mui::kDataViewMaxColumns);
    case WidgetRule::DataViewComboColumn: return trW(L"下拉列须是已有的列，从 0 数起");
    case WidgetRule::TreeDepth: return trW(L"每行最多比上一行多缩进一级");
    case WidgetRule::SizeLimits: return trW(L"最小尺寸不能大于最大尺寸（最大为 0 表示不限）");
    case WidgetRule::PaletteCount: return trW(L"须为 1 到 64 个颜色，竖线分隔");
    case WidgetRule::PaletteColor: return trW(L"每个颜色须为 ARGB 数值，如 0xFF3366CC");
    case WidgetRule::NotifyText: return trW(L"通知须有标题或正文");
    case WidgetRule::EditMaxLength: return trW(L"初始值的字符数不能超过最大长度");
    case WidgetRule::WebAddress:
      return trW(L"网址须为 about:blank 或带主机名的 http(s) 地址，不含空格、引号或反斜杠");
    case WidgetRule::SvgPath: return trW(L"SVG 文件名须以 .svg 结尾");
    case WidgetRule::TabsPage:
      return trW(L"子控件所在的页和选中页面须是标题生成的标签页（没有标题就没有标签页，末尾的 | 不添页），从 0 数起");
    case WidgetRule::None: break;
  }
  return notAccepted();
}

std::wstring propertyLabel(const std::string& type, const std::string& key) {
  const WidgetDef* def = WidgetCatalog::instance().find(type);
  const PropSpec* propDef = def != nullptr ? def->findProp(key) : nullptr;
  if (propDef == nullptr) return std::wstring();
  return fromUtf8(trKeyUtf8("property." + toLowerAscii(type) + "." + key, propDef->label));
}

namespace {

// The control a rule is about, by its type's name in the current language.
std::wstring controlWords(const std::string& type) {
  if (WidgetCatalog::instance().find(type) == nullptr) return trW(L"控件");
  return fromUtf8(widgetDisplayName(WidgetCatalog::instance(), type));
}

}  // namespace

std::wstring designRuleWords(const DesignFault& fault) {
  using D = DesignRule;
  switch (fault.rule) {
    case D::NoActiveTree: return trW(L"设计须有一个正在编辑的窗口");
    case D::SchemaVersion: return trW(L"设计须为当前的文件版本");
    case D::SurfaceCount: return trW(L"窗口个数") + L" " + rangeRuleWords(fault.low, fault.high);
    case D::SurfaceId: return trW(L"窗口标识须为 1 到 64 个字母、数字、_ 或 -，且互不相同（不分大小写）");
    case D::WindowRoot: return trW(L"每个窗口的最外层须是窗口本身");
    case D::MainWindowCount: return trW(L"设计须恰有一个主窗口");
    case D::WindowTitle: return trW(L"窗口标题") + L" " + atMost(fault.high, L"个字符");
    case D::WindowSize:
      return trW(L"窗口宽") + L" " + rangeRuleWords(fault.low, fault.high) + trW(L"，高") + L" " +
             rangeRuleWords(fault.lowHeight, fault.highHeight);
    case D::MainWindowModal: return trW(L"主窗口不能设为模态");
    case D::OpensWindowTarget: return trW(L"“打开窗口”动作须指向另一个子窗口（不能是主窗口或它自己所在的窗口）");
    case D::HandlerSignature: return L"\"" + fromUtf8(fault.key) + L"\" " + trW(L"已用于参数个数不同的事件");
    case D::TreeDepth: return trW(L"嵌套最多") + L" " + count(fault.high) + L" " + trW(L"层");
    case D::NodeCount: return trW(L"一个设计最多") + L" " + count(fault.high) + L" " + trW(L"个控件");
    case D::UnknownType: return trW(L"不是已知的控件类型");
    case D::NodeUid: return trW(L"每个控件须有自己的编号");
    case D::NodeNameTooLong: return nameRuleWords(NodeNameProblem::TooLong);
    case D::NodeNameNotIdentifier: return nameRuleWords(NodeNameProblem::NotIdentifier);
    case D::UnknownProperty: return trW(L"没有这一属性");
    case D::PropertyKind: return trW(L"属性值的种类不对");
    case D::PropertyValue: {
      const WidgetDef* def = WidgetCatalog::instance().find(fault.type);
      const PropSpec* propDef = def != nullptr ? def->findProp(fault.key) : nullptr;
      if (propDef == nullptr) return notAccepted();
      const std::wstring measured = measuredValueWords(*propDef, fault);
      return measured.empty() ? propertyRuleWords(*propDef, fault.valueProblem) : measured;
    }
    case D::MissingProperty: return trW(L"缺少这一属性");
    case D::NotContainer: return trW(L"不是容器，不能放入子控件");
    case D::WindowHasParent:
    case D::NestedWindow: return trW(L"窗口不能放进别的控件里");
    case D::RootNotWindow: return trW(L"控件须放在窗口里");
    case D::LayoutRange: return trW(L"位置、尺寸与布局数值") + L" " + rangeRuleWords(fault.low, fault.high);
    case D::ChildLimit: return trW(L"最多容纳") + L" " + count(fault.high) + L" " + trW(L"个子控件");
    case D::UnsupportedField: return trW(L"此控件不用这一布局或样式设置，须保持为 0");
    case D::UnknownEvent: return trW(L"没有这一事件");
    case D::HandlerName:
      return trW(L"处理函数名须以字母或 _ 开头，其后只能是字母、数字或 _，不能是 AutoIt 保留字，最多 128 字节");
    case D::WidgetRule: return widgetRuleWords(fault.widgetRule) + valueAtFaultWords(fault);
    case D::MissingChild:
    case D::ParentLink: return trW(L"子控件须完整地挂在它的容器下");
    case D::SplitPaneSlot: return trW(L"分栏只有左右（上下）两格");
    case D::SplitPaneSlotTaken: return trW(L"分栏的每一格只能放一个子控件");
    case D::TabsSlot: return trW(L"子控件须放在已有的标签页上");
    case D::SlotNotAllowed: return trW(L"只有分栏和标签页的子控件才占格");
    case D::None: break;
  }
  return notAccepted();
}

namespace {

// What a refused edit would have done to a Tabs page, said against the design
// it was refused for: where the design has the control (or the selected
// page) and the tabs the edit would leave. Short, so that the status line
// still has room for the value the field keeps. Empty for another fault, or
// when the design does not hold the Tabs.
std::wstring refusedTabsPageWords(const DesignFault& fault, const Document* design) {
  if (design == nullptr || fault.rule != DesignRule::WidgetRule || fault.widgetRule != WidgetRule::TabsPage ||
      fault.found < 0)
    return std::wstring();
  const DesignNode* tabs = design->findNodeByUid(fault.uid);
  if (tabs == nullptr || tabs->type != "Tabs") return std::wstring();
  const std::wstring lastPage = count(fault.high - 1);
  if (fault.childUid == 0) {
    const std::wstring selected = count(tabs->props.getInt("selected", 0));
    if (fault.high <= 0) return fillNumbers(trW(L"选中页面为 #，修改后将没有标签页"), {selected});
    if (tabs->props.getInt("selected", 0) == fault.found)
      return fillNumbers(trW(L"选中页面为 #，修改后标签页只到页 #"), {selected, lastPage});
    return fillNumbers(trW(L"修改后将有 # 个标签页，选中页面将为 #"), {count(fault.high), count(fault.found)});
  }
  const std::wstring control = controlNameWords(fault.childName, fault.childUid);
  const DesignNode* child = design->findNodeByUid(fault.childUid);
  if (child != nullptr && child->parent == tabs) {
    const std::wstring page = count(child->slot);
    if (fault.high <= 0) return fillNumbers(trW(L"# 在页 #，修改后将没有标签页"), {control, page});
    if (child->slot == fault.found) return fillNumbers(trW(L"# 在页 #，修改后标签页只到页 #"), {control, page, lastPage});
  }
  // A control the edit would move (or bring) onto a page past the tabs.
  return fillNumbers(trW(L"修改后将有 # 个标签页，# 将在页 #"), {count(fault.high), control, count(fault.found)});
}

}  // namespace

std::wstring fieldRefusalWords(const DesignFault& fault, const std::wstring& fieldLabel, const Document* design) {
  const std::wstring property = propertyLabel(fault.type, fault.key);
  const std::wstring tabsPage = refusedTabsPageWords(fault, design);
  const std::wstring rule = tabsPage.empty() ? designRuleWords(fault) : tabsPage;
  return property.empty() || property == fieldLabel ? rule : property + labelColon() + rule;
}

std::wstring conversionLossWords(const std::string& oldType, const std::string& newType,
                                 const ConversionLosses& losses) {
  std::vector<std::wstring> items;
  const auto labelOf = [](const std::string& type, const std::string& key) {
    const std::wstring label = propertyLabel(type, key);
    return label.empty() ? fromUtf8(key) : label;
  };
  for (const std::string& key : losses.resetKeys)
    items.push_back(labelOf(newType, key) + wordGap() + trW(L"已恢复为默认值"));
  for (const std::string& key : losses.droppedKeys)
    items.push_back(labelOf(oldType, key) + wordGap() + trW(L"已移除（新类型没有此属性）"));
  for (const std::string& event : losses.droppedEvents)
    items.push_back(trW(L"事件") + L" \"" + fromUtf8(event) + L"\" " + trW(L"已解绑（新类型没有此事件）"));
  if (losses.clearedFields > 0)
    items.push_back(withNumbers(trW(L"# 项新类型不用的布局或样式设置已清零"), losses.clearedFields));
  if (items.empty()) return std::wstring();
  // A view of the literal: a string made from a one-letter literal here
  // draws a false out-of-bounds warning from GCC's inlined copy.
  const std::wstring_view separator = wordGap().empty() ? std::wstring_view(L"\u3001") : std::wstring_view(L", ");
  std::wstring text = clauseSeparator() + trW(L"未能保留") + labelColon();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += items[i];
  }
  return text;
}

std::wstring refusalWords(const DesignFault& fault, const Document* design) {
  using D = DesignRule;
  std::wstring subject;
  switch (fault.rule) {
    case D::PropertyValue:
    case D::PropertyKind:
    case D::MissingProperty:
    case D::UnknownProperty:
      subject = propertyLabel(fault.type, fault.key);
      if (subject.empty()) subject = controlWords(fault.type);
      break;
    case D::NodeNameTooLong:
    case D::NodeNameNotIdentifier: subject = trW(L"名称"); break;
    case D::UnknownType:
    case D::NodeUid:
    case D::NotContainer:
    case D::LayoutRange:
    case D::ChildLimit:
    case D::UnsupportedField:
    case D::UnknownEvent:
    case D::HandlerName:
    case D::WidgetRule:
    case D::MissingChild:
    case D::SplitPaneSlot:
    case D::SplitPaneSlotTaken:
    case D::TabsSlot:
    case D::SlotNotAllowed: subject = controlWords(fault.type); break;
    default: break;
  }
  const std::wstring tabsPage = refusedTabsPageWords(fault, design);
  const std::wstring rule = tabsPage.empty() ? designRuleWords(fault) : tabsPage;
  return subject.empty() ? rule : subject + labelColon() + rule;
}

namespace {

// What each place says before the values it lists; whether it names each
// value's control (the inspector shows one control's own).
struct FlagLead {
  FlagPlace place;
  const wchar_t* lead;
  bool namesControl;
};

constexpr FlagLead kFlagLeads[] = {
    {FlagPlace::Inspector, L"⚠ 库不接受的值，画布和预览中已略去，改正前无法生成代码", false},
    {FlagPlace::Generate, L"无法生成代码：以下是库不接受的值，请在属性面板中改正", true},
    {FlagPlace::Export, L"无法导出：以下是库不接受的值，请在属性面板中改正", true},
};

// The most values a notice lists; the rest are counted.
constexpr std::size_t kListedFlags = 5;

std::wstring valueWords(const DesignFlag& flag) {
  std::wstring property = propertyLabel(flag.fault.type, flag.fault.key);
  if (property.empty()) property = controlWords(flag.fault.type);
  return property + labelColon() + designRuleWords(flag.fault);
}

}  // namespace

std::wstring flagWords(const DesignFlag& flag) {
  const std::wstring control = controlWords(flag.fault.type) + L" " + controlNameWords(flag.name, flag.uid);
  return control + labelColon() + valueWords(flag);
}

std::wstring flagCountWords(std::size_t count) {
  if (count == 0) return std::wstring();
  return trW(L"库不接受的值") + labelColon() + std::to_wstring(count) + trW(L"，已在结构树中以 ⚠ 标出");
}

std::wstring flagNotice(FlagPlace place, const std::vector<DesignFlag>& flags) {
  if (flags.empty()) return std::wstring();
  const FlagLead* lead = &kFlagLeads[0];
  for (const FlagLead& entry : kFlagLeads)
    if (entry.place == place) lead = &entry;
  const std::wstring separator = clauseSeparator();
  std::wstring text = trW(lead->lead) + labelColon();
  for (std::size_t i = 0; i < flags.size() && i < kListedFlags; ++i) {
    if (i > 0) text += separator;
    text += lead->namesControl ? flagWords(flags[i]) : valueWords(flags[i]);
  }
  if (flags.size() > kListedFlags) text += separator + L"\u2026 (" + std::to_wstring(flags.size()) + L")";
  return text;
}

}  // namespace kiv::designer
