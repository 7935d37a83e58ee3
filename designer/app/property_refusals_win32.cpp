// What the status line says a refused field must hold. The design check
// words its refusals for the design file (in English, naming windows by id);
// the inspector names the field and the rule in the user's language instead,
// from the reason each check gives.
#include <cstdint>
#include <limits>
#include <string>

#include "designer/app/property_panel_editing.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "src/core/text/edit_text.h"

namespace kiv::designer {
namespace {

std::wstring notAccepted() { return trW(L"此值不被接受"); }

// "at most 512 characters" or "at most 1048576 bytes".
std::wstring atMost(int64_t count, const wchar_t* unit) {
  return trW(L"最多") + L" " + std::to_wstring(count) + L" " + trW(unit);
}

}  // namespace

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
    case PropValueProblem::TextTooLarge:
      return propDef.maxTextUnits != 0 ? atMost(propDef.maxTextUnits, L"个字符")
                                       : atMost(maxStringBytes(propDef), L"字节");
    case PropValueProblem::NotFinite: return trW(L"须为有限的数");
    case PropValueProblem::IntegerRange:
      return rangeRuleWords(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case PropValueProblem::OutOfRange: return rangeRuleWords(propDef.minValue, propDef.maxValue);
    case PropValueProblem::InvalidChoice: return trW(L"须为列表中的一项");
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
    case WidgetRule::DataViewColumns: return trW(L"最多 1024 列（竖线分隔）");
    case WidgetRule::DataViewCells: return trW(L"每行最多 1024 个单元格（Tab 分隔）");
    case WidgetRule::DataViewComboColumn: return trW(L"下拉列须是已有的列，从 0 数起");
    case WidgetRule::TreeDepth: return trW(L"每行最多比上一行多缩进一级");
    case WidgetRule::SizeLimits: return trW(L"最小尺寸不能大于最大尺寸（最大为 0 表示不限）");
    case WidgetRule::PaletteCount: return trW(L"须为 1 到 64 个颜色，竖线分隔");
    case WidgetRule::PaletteColor: return trW(L"每个颜色须为 ARGB 数值，如 0xFF3366CC");
    case WidgetRule::None: break;
  }
  return notAccepted();
}

std::wstring propertyRefusalWords(const DesignNode& node, const std::string& key, const PropValue& value) {
  const WidgetDef* def = WidgetCatalog::instance().find(node.type);
  const PropSpec* propDef = def != nullptr ? def->findProp(key) : nullptr;
  if (propDef == nullptr) return notAccepted();
  if (const PropValueProblem problem = propValueProblem(*propDef, value); problem != PropValueProblem::None)
    return propertyRuleWords(*propDef, problem);
  // The rules that tie the node's properties together, judged on the node as
  // the edit would leave it.
  DesignNode probe;
  probe.type = node.type;
  probe.props = node.props;
  probe.props.set(key, value);
  if (const WidgetRule rule = brokenWidgetRule(probe); rule != WidgetRule::None) return widgetRuleWords(rule);
  std::size_t units = 0;
  if (node.type == "Window" && key == "title" && value.tag == PropValue::kString &&
      validateUtf8(value.stringValue, &units) && units > kMaxWindowTitleUnits)
    return atMost(static_cast<int64_t>(kMaxWindowTitleUnits), L"个字符");
  return notAccepted();
}

}  // namespace kiv::designer
