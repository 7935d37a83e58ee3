// What the library's exports take of each text property, in the library's own
// numbers. Every text a design holds reaches the library through the preview
// (which calls the exports' implementations) and through the generated
// script's calls; a property listed here reaches an export that limits it.
// The design check holds every value to these limits, so a design it accepts
// the canvas, the Preview and the script can build. A text property missing
// here reaches no limit short of the design file's own (a toggle button's or
// an accordion's caption, an editor's allowed characters, a data grid's
// column settings) or is held by a rule of its widget (dates, times, colours).
#include <cstddef>
#include <cstdint>

#include "designer/catalog/widget_catalog.h"
#include "src/core/base/text_limits.h"
#include "src/core/element/item_list.h"
#include "src/services/media/media_rules.h"
#include "src/widgets/model/chart_data.h"
#include "src/widgets/model/data_view_types.h"

namespace kiv::designer {
namespace {

struct ExportTextLimit {
  const char* type;  // "": every type that has the key
  const char* key;
  std::size_t maxUnits;
  TextItems items = TextItems::None;
  std::size_t maxItemUnits = 0;
  std::size_t maxItems = 0;
};

constexpr std::size_t kText = mui::kElementTextLimit;

// The "|"-separated lists of the list widgets, menus and context menus, and
// the pairs of timelines and description lists, which follow the same rules.
ExportTextLimit itemList(const char* type, const char* key) {
  return {type, key, 0, TextItems::BarList, mui::kMaxItemTextLength, mui::kMaxItemCount};
}

const ExportTextLimit kExportTextLimits[] = {
    // Every element's tooltip and context menu, and the dialog and the
    // notification of a click action.
    {"", "tooltip", kText},
    itemList("", "contextMenu"),
    {"", "msgTitle", kText},
    {"", "msgBody", kText},
    {"", "msgButtons", 0, TextItems::Buttons, kText, static_cast<std::size_t>(mui::kDialogMaxButtons)},
    {"", "notifyTitle", kText},
    {"", "notifyBody", kText},
    // Texts the creators take.
    {"Text", "text", kText},
    {"Button", "text", kText},
    {"Heading", "text", kText},
    {"Link", "text", kText},
    {"Link", "href", kText},
    {"Icon", "text", kText},
    {"Checkbox", "label", kText},
    {"Switch", "label", kText},
    {"Card", "title", kText},
    {"Card", "body", kText},
    {"Tag", "text", kText},
    {"Badge", "value", kText},
    {"Statistic", "title", kText},
    {"Statistic", "value", kText},
    {"Statistic", "suffix", kText},
    {"IconButton", "icon", kText},
    {"Menu", "label", kText},
    {"Descriptions", "title", kText},
    {"Popover", "label", kText},
    {"Popover", "content", kText},
    {"Drawer", "title", kText},
    {"Avatar", "fallbackText", kText},
    // The editors' placeholders and first texts.
    {"Input", "placeholder", mui::kPlaceholderLimit},
    {"PasswordInput", "placeholder", mui::kPlaceholderLimit},
    {"TextArea", "placeholder", mui::kPlaceholderLimit},
    {"AutoComplete", "placeholder", mui::kPlaceholderLimit},
    {"Input", "value", mui::kEditorTextLimit},
    {"PasswordInput", "value", mui::kEditorTextLimit},
    {"TextArea", "value", mui::kEditorTextLimit},
    // Sources and addresses.
    {"Image", "path", mui::kImageSourceLimit},
    {"Avatar", "imagePath", mui::kImageSourceLimit},
    {"Svg", "path", mui::kImageSourceLimit},
    {"Svg", "markup", mui::kSvgMarkupLimit},
    {"MediaView", "source", mui::kMediaSourceLimit},
    {"WebView", "url", mui::kWebAddressLimit},
    // Lists.
    itemList("Radio", "options"),
    itemList("Combo", "options"),
    itemList("Segmented", "options"),
    itemList("Tabs", "options"),
    itemList("Steps", "options"),
    itemList("AutoComplete", "options"),
    itemList("Breadcrumb", "items"),
    itemList("Sidebar", "items"),
    itemList("Menu", "items"),
    itemList("Timeline", "items"),
    itemList("Descriptions", "items"),
    {"Chart", "data", mui::kChartTextLimit},
    {"Chart", "labels", mui::kChartTextLimit},
    {"Tree", "nodes", 0, TextItems::Outline, mui::kTreeNodeTextLimit, mui::kMaxTreeNodes},
    {"DataView", "rows", 0, TextItems::TableRows, mui::kDataViewCellLimit,
     static_cast<std::size_t>(mui::kDataViewMaxRows)},
    {"DataView", "columns", 0, TextItems::ColumnTitles, mui::kDataViewCellLimit, 0},
};

int32_t units(std::size_t n) { return static_cast<int32_t>(n); }

}  // namespace

void applyExportTextLimits(WidgetCatalog& catalog) {
  for (const ExportTextLimit& l : kExportTextLimits)
    catalog.setPropExportLimit(l.type, l.key, units(l.maxUnits), l.items, units(l.maxItemUnits), units(l.maxItems));
}

}  // namespace kiv::designer
