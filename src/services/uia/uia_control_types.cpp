/*
 * Maps an element's type name to what UI Automation is told about its kind. The three element
 * queries share one lookup in a constant table and differ only in the field they return and in the
 * default for a name without a row. The table says what a kind offers in principle; whether a
 * given element really supports the pattern is decided elsewhere.
 */
#include "src/services/uia/uia_control_types.h"

#include <iterator>

#include "src/core/element/element.h"

namespace mui {
namespace {

// UI Automation's fixed control type ids; they reach clients as numbers, so the values must stay
// as they are.
constexpr int kButton = 50000;
constexpr int kCheckBox = 50002;
constexpr int kComboBox = 50003;
constexpr int kEdit = 50004;
constexpr int kHyperlink = 50005;
constexpr int kImage = 50006;
constexpr int kMenu = 50009;
constexpr int kProgressBar = 50012;
constexpr int kSlider = 50015;
constexpr int kTab = 50018;
constexpr int kText = 50020;
constexpr int kTree = 50023;
constexpr int kDataGrid = 50028;
constexpr int kPane = 50033;

using P = UiaPattern;

// The text editors offer Value unless masked (checked per element); the data
// grid's cell editors carry the type names "Input" and "ComboBox".
constexpr UiaKindRow kRows[] = {
    {L"Button", kButton, true, P::Invoke},
    {L"IconButton", kButton, true, P::Invoke},
    {L"ToggleButton", kCheckBox, true, P::Toggle},
    {L"Checkbox", kCheckBox, true, P::Toggle},
    {L"Switch", kCheckBox, true, P::Toggle},
    {L"ComboBox", kComboBox, true, P::None},
    {L"AutoComplete", kComboBox, true, P::Value},
    {L"DatePicker", kComboBox, true, P::None},
    {L"TimePicker", kComboBox, true, P::None},
    {L"ColorPicker", kComboBox, true, P::None},
    {L"Input", kEdit, true, P::Value},
    {L"PasswordInput", kEdit, true, P::None},
    {L"TextArea", kEdit, true, P::Value},
    {L"NumberInput", kEdit, true, P::Value},
    {L"Link", kHyperlink, true, P::Invoke},
    {L"Image", kImage, true, P::None},
    {L"Avatar", kImage, true, P::None},
    {L"Icon", kImage, true, P::None},
    {L"Menu", kMenu, true, P::None},
    {L"ContextMenu", kMenu, true, P::None},
    {L"Progress", kProgressBar, true, P::None},
    {L"Spinner", kProgressBar, true, P::None},
    {L"Slider", kSlider, true, P::RangeValue},
    {L"Rating", kSlider, true, P::None},
    {L"Tabs", kTab, true, P::None},
    {L"Text", kText, true, P::None},
    {L"Heading", kText, true, P::None},
    {L"Badge", kText, true, P::None},
    {L"Tag", kText, true, P::None},
    {L"TreeView", kTree, true, P::None},
    {L"DataView", kDataGrid, true, P::None},
    {L"Dialog", kUiaControlTypeWindow, true, P::None},
    {L"ScrollView", kPane, false, P::None},
    {L"Panel", kUiaControlTypeGroup, false, P::None},
    {L"Element", kUiaControlTypeGroup, false, P::None},
    {L"SplitPane", kUiaControlTypeGroup, false, P::None},
};

}  // namespace

// A linear search with an exact, case-sensitive match, so "button" finds nothing. The row lies in
// constant static storage, and the pointer stays valid for the whole run.
const UiaKindRow* uia_kind_row(std::wstring_view type_name) {
  for (const UiaKindRow& row : kRows) {
    if (row.type_name == type_name) return &row;
  }
  return nullptr;
}

// A CheckBox row also covers switches and toggle buttons: "Switch" answers 50002, while a name
// without a row answers 50026.
int uia_control_type(const Element& element) {
  const UiaKindRow* row = uia_kind_row(element.type_name());
  return row ? row->control_type : kUiaControlTypeGroup;
}

// Defaults to true, so a new element kind shows up in the content view until it is given a row
// that says otherwise.
bool uia_is_content(const Element& element) {
  const UiaKindRow* row = uia_kind_row(element.type_name());
  return row ? row->content : true;
}

// None for an unlisted name, so a new kind offers no pattern, even if its class implements one,
// until a row names it.
UiaPattern uia_kind_pattern(const Element& element) {
  const UiaKindRow* row = uia_kind_row(element.type_name());
  return row ? row->pattern : UiaPattern::None;
}

}  // namespace mui
