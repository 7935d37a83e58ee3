// The inspector's property sections below its fixed head: one collapsible
// section per property group with an editor per property, the Layout rows
// the node's type supports, the click-action rows and one handler-name field
// per event. Rebuilt from the catalog for every refresh, inside one update
// block so that the many creations lay out and repaint once.
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_dialogs.h"
#include "designer/canvas/library_calls.h"
#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/handler_names.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/language/translation.h"
#include "src/core/text/edit_text.h"
#include "src/core/window/window.h"
#include "src/widgets/button.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/number_input.h"

namespace kiv::designer {
namespace {

// How a control that stores what the user picks in it shows a value.
enum class Pick {
  Choice,        // the item of that index
  Switch,        // on for any value but 0
  Colour,        // the colour
  LayoutColour,  // the colour; 0 is no colour of the element's own (its theme's)
};

// A control that stores what the user picks in it: a choice list, a switch
// or a colour field.
struct PickedField {
  Pick kind;
  std::function<int64_t()> stored;  // the value the design holds now
  std::function<void(int)> changed;  // hands a pick over to its edit
};

// The control shows the value the design holds. A layout colour that is not
// set draws in the theme's colour: it reads as such, with an empty swatch,
// rather than as a colour the design does not hold.
void showPicked(ShellState& shell, int id, const PickedField& picked) {
  const mui::Element* control = shell.window != nullptr ? shell.window->element_by_id(id) : nullptr;
  if (control == nullptr) return;
  const int64_t value = picked.stored();
  switch (picked.kind) {
    case Pick::Choice:
      if (const auto* combo = dynamic_cast<const mui::ComboBox*>(control); combo != nullptr && !combo->items.empty()) {
        const int64_t last = static_cast<int64_t>(combo->items.size()) - 1;
        KivImpl_UI_ComboSetSelected(shell.hwnd, id, static_cast<int>(std::clamp<int64_t>(value, 0, last)));
      }
      return;
    case Pick::Switch:
      KivImpl_UI_SwitchSetChecked(shell.hwnd, id, value != 0 ? 1 : 0);
      return;
    case Pick::Colour:
    case Pick::LayoutColour:
      KivImpl_UI_ColorPickerSetColor(shell.hwnd, id, static_cast<uint32_t>(value));
      if (picked.kind == Pick::LayoutColour && value == 0)
        KivImpl_UI_SetText(shell.hwnd, id, trW(L"主题颜色（未设置）").c_str());
      return;
  }
}

// A property's value as a picked control shows it: a bool as 0 or 1; 0 when
// it is absent or not a choice, switch or colour.
int64_t pickedValue(const PropValue* value) {
  if (value == nullptr) return 0;
  switch (value->tag) {
    case PropValue::kInt: return value->intValue;
    case PropValue::kBool: return value->boolValue ? 1 : 0;
    case PropValue::kColor: return value->colorValue;
    default: return 0;
  }
}

// The node's property as a choice, switch or colour field shows it, read
// from the design whenever it is asked.
std::function<int64_t()> storedProperty(ShellState& shell, uint64_t uid, std::string key) {
  ShellState* s = &shell;
  return [s, uid, key = std::move(key)]() -> int64_t {
    const DesignNode* held = s->document.findNodeByUid(uid);
    return held != nullptr ? pickedValue(held->props.find(key)) : 0;
  };
}

// Creates the inspector's elements of one build and records each of them.
class SectionBuilder {
 public:
  explicit SectionBuilder(ShellState& shell) : shell_(shell), hwnd_(shell.hwnd), parent_(shell.inspector.content) {}

  int keep(int id) {
    shell_.inspectorSections.sectionControls.push_back(id);
    registerInspectorPlace(shell_, id, place_);
    return id;
  }
  // The property the rows kept from now on belong to (registerInspectorPlace).
  void place(std::string key) { place_ = std::move(key); }
  mui::Element* element(int id) const { return id != 0 && shell_.window ? shell_.window->element_by_id(id) : nullptr; }

  int text(const std::wstring& caption, int h) { return keep(KivImpl_UI_Text(hwnd_, parent_, caption.c_str(), 0, 0, 0, h)); }
  // Wrapped text in the theme's danger colour, like the head's warnings line.
  int warning(const std::wstring& caption) {
    const int id = text(caption, 40);
    if (id != 0) {
      KivImpl_UI_SetWrap(hwnd_, id, 1);
      if (shell_.window != nullptr) KivImpl_UI_SetColor(hwnd_, id, 0, shell_.window->theme.danger);
    }
    return id;
  }
  int heading(const std::wstring& caption) {
    return keep(KivImpl_UI_Heading(hwnd_, parent_, caption.c_str(), 3, 0, 0, 0, 26));
  }
  int button(const std::wstring& caption, int variant, int h, std::function<void()> action) {
    const int id = keep(KivImpl_UI_Button(hwnd_, parent_, caption.c_str(), variant, 0, 0, 0, h));
    if (mui::Element* e = element(id)) e->on_click = [action = std::move(action)](int) { action(); };
    return id;
  }
  // A field that stores what is typed into it. It is registered as it is
  // made, with the label that names it on the status line and the text it
  // shows for the stored value, so that a refused value is taken back when
  // it is left (registerEditField); each change is handed over with the
  // field noted (FieldChange).
  int input(const TypedField& typed, const std::wstring& placeholder, const std::wstring& value,
            std::function<void(const std::wstring&)> changed) {
    const int id = keep(KivImpl_UI_Input(hwnd_, parent_, placeholder.c_str(), value.c_str(), 0, 0, 0, 32));
    if (id != 0) KivImpl_UI_EditSetSelectAllOnFocus(hwnd_, id, 1);
    return typedField(id, typed, std::move(changed));
  }
  int textArea(const TypedField& typed, const std::wstring& value, std::function<void(const std::wstring&)> changed) {
    const int id = keep(KivImpl_UI_TextArea(hwnd_, parent_, L"", value.c_str(), 0, 0, 0, 72));
    return typedField(id, typed, std::move(changed));
  }
  // A number box whose range is what the design accepts. The typed text is
  // judged on every keystroke: a number outside the range, or with a
  // fraction where whole numbers are stored, is refused in the field's words
  // instead of being clamped or dropped; any other number goes to `changed`
  // unless the design holds it already.
  int number(const TypedField& typed, double value, double min, double max, double step, bool whole,
             std::function<void(double)> changed) {
    const int id = keep(KivImpl_UI_NumberInput(hwnd_, parent_, value, min, max, step, 0, 0, 0, 32));
    ShellState* s = &shell_;
    return typedField(id, typed, [s, id, min, max, whole, stored = typed.stored,
                                  changed = std::move(changed)](const std::wstring& text) {
      double v = 0;
      if (!mui::parse_number_text(text, &v)) return;  // "", "-" or ".": not a number yet
      // The box writes a refused number clamped into its range itself when it
      // is left (or on Enter): that number is not the user's. The bound typed
      // or pasted by the user is.
      const auto* box = s->window != nullptr ? dynamic_cast<const mui::NumberInput*>(s->window->element_by_id(id))
                                             : nullptr;
      if (box != nullptr && box->committing() && fieldShowsRefusal(*s, id)) return;
      if (whole && v != std::floor(v)) {
        refuseWholeNumbersOnly(*s);
        return;
      }
      if (refusedAsOutOfRange(*s, v, min, max)) return;
      double held = 0;
      if (mui::parse_number_text(stored(), &held) && held == v) {
        fieldShowsStored(*s);
        return;
      }
      changed(v);
    });
  }
  // A choice list of the designer's own words, shown in the current language.
  int choice(const std::vector<std::string>& sourceItems, const PickedField& picked) {
    const std::wstring items = fromUtf8(trChoiceList(sourceItems));
    return pickedField(keep(KivImpl_UI_Combo(hwnd_, parent_, items.c_str(), 0, 0, 0, 0, 32)), picked);
  }
  // A choice list of the user's own texts, shown as they are: each text is
  // one item whatever it holds, a "|" included.
  int shownChoice(const std::vector<std::wstring>& items, const PickedField& picked) {
    const int id = keep(KivImpl_UI_Combo(hwnd_, parent_, L"", 0, 0, 0, 0, 32));
    if (id == 0) return 0;
    for (const std::wstring& item : items) KivImpl_UI_ComboAddItem(hwnd_, id, item.c_str());
    return pickedField(id, picked);
  }
  int toggle(const std::wstring& caption, const PickedField& picked) {
    return pickedField(keep(KivImpl_UI_Switch(hwnd_, parent_, caption.c_str(), 0, 0, 0, 0, 30)), picked);
  }
  int colour(const PickedField& picked) {
    return pickedField(keep(KivImpl_UI_ColorPicker(hwnd_, parent_, 0, 0, 0, 0, 32)), picked);
  }

 private:
  int typedField(int id, const TypedField& typed, std::function<void(const std::wstring&)> changed) {
    registerEditField(shell_, id, typed.label, typed.stored);
    if (mui::Element* e = element(id))
      e->on_change = [s = &shell_, changed = std::move(changed)](int field, const std::wstring& t) {
        FieldChange change(*s, field);
        changed(t);
      };
    return id;
  }

  // A control that stores what the user picks in it shows the stored value
  // when it is built and again after every pick: a pick the design refused
  // goes back at once, while the status line says why.
  int pickedField(int id, const PickedField& picked) {
    if (id == 0) return 0;
    ShellState* s = &shell_;
    showPicked(*s, id, picked);
    if (mui::Element* e = element(id))
      e->on_value = [s, picked](int field, int value) {
        picked.changed(value);
        showPicked(*s, field, picked);
      };
    return id;
  }

  ShellState& shell_;
  HWND hwnd_;
  int parent_;
  std::string place_;
};

std::wstring eventLabel(const std::string& key) {
  static const struct {
    const char* key;
    const char* id;
    const wchar_t* text;
  } kLabels[] = {
      {"click", "event.click", L"点击"},
      {"change", "event.change", L"内容变化"},
      {"value", "event.value", L"取值变化"},
      {"number", "event.number", L"数值变化"},
      {"key", "event.key", L"按键"},
      {"media", "event.media", L"媒体事件"},
      {"dataviewdbl", "event.dataview_row_double_click", L"行双击"},
      {"treeselect", "event.tree_select", L"节点选择"},
      {"treedbl", "event.tree_double_click", L"节点双击"},
      {"cellclick", "event.dataview_cell_click", L"单元格点击"},
      {"dataviewreorder", "event.dataview_reorder", L"行拖拽重排"},
      {"dataviewcheck", "event.dataview_check", L"行复选"},
      {"treereorder", "event.tree_reorder", L"节点拖拽重排"},
      {"close", "event.window_close", L"窗口关闭"},
      {"resize", "event.window_resize", L"窗口缩放"},
      {"beforeclose", "event.window_before_close", L"关闭前(可拦截)"},
  };
  for (const auto& label : kLabels)
    if (key == label.key) return trKey(label.id, label.text);
  return fromUtf8(key);
}

// The text a typed field shows for a stored value.
std::wstring shownValue(const PropValue* value) {
  if (value == nullptr) return L"";
  switch (value->tag) {
    case PropValue::kString: return fromUtf8(value->stringValue);
    case PropValue::kInt: return std::to_wstring(value->intValue);
    case PropValue::kDouble: return fromUtf8(formatNumber(value->doubleValue));
    default: return L"";
  }
}

// The property's label in the current language, as its field is captioned
// and as the design check's refusals and the flags name it.
std::wstring propertyLabel(const DesignNode& node, const PropSpec& propDef) {
  return fromUtf8(trKeyUtf8("property." + toLowerAscii(node.type) + "." + propDef.key, propDef.label));
}

void buildPropertyEditor(ShellState& shell, SectionBuilder& b, const DesignNode& node, const PropSpec& propDef) {
  const std::wstring label = propertyLabel(node, propDef);
  const PropValue* value = node.props.find(propDef.key);
  const auto is = [value](int32_t tag) { return value != nullptr && value->tag == tag; };
  const std::string key = propDef.key;
  ShellState* s = &shell;
  b.place("prop:" + key);
  // A typed field of the property: named by its label, showing the value the
  // node holds whenever it is asked.
  const TypedField typed{[label] { return label; },
                         [s, uid = node.uid, key] {
                           const DesignNode* held = s->document.findNodeByUid(uid);
                           return held != nullptr ? shownValue(held->props.find(key)) : std::wstring();
                         }};
  const std::function<int64_t()> storedPick = storedProperty(shell, node.uid, key);
  if (propDef.kind == PropKind::Bool) {
    b.toggle(label, {Pick::Switch, storedPick,
                     [s, key](int on) { applyPropertyEdit(*s, key, PropValue(on != 0), false); }});
    return;
  }
  b.text(label, 20);
  switch (propDef.kind) {
    case PropKind::Int: {
      // Integer values are stored in 32 bits, whatever wider range the catalog gives.
      const double min = std::max(propDef.minValue, double{std::numeric_limits<int32_t>::min()});
      const double max = std::min(propDef.maxValue, double{std::numeric_limits<int32_t>::max()});
      b.number(typed, is(PropValue::kInt) ? static_cast<double>(value->intValue) : 0, min, max, 1, true,
               [s, key](double v) { applyPropertyEdit(*s, key, PropValue(static_cast<int64_t>(v)), false); });
      return;
    }
    case PropKind::Float:
      b.number(typed, is(PropValue::kDouble) ? value->doubleValue : 0, propDef.minValue, propDef.maxValue, 0.1, false,
               [s, key](double v) { applyPropertyEdit(*s, key, PropValue(v), false); });
      return;
    case PropKind::Enum:
      b.choice(propDef.options, {Pick::Choice, storedPick, [s, key](int index) {
                 applyPropertyEdit(*s, key, PropValue(int64_t{index}), false);
               }});
      return;
    case PropKind::Color:
      b.colour({Pick::Colour, storedPick, [s, key](int argb) {
                  applyPropertyEdit(*s, key, PropValue(static_cast<uint32_t>(argb)), false);
                }});
      return;
    case PropKind::Multiline:
      if (key == "nodes" || key == "rows") {
        const uint64_t uid = node.uid;
        const bool nodes = key == "nodes";
        b.button(trW(nodes ? L"可视化编辑节点…" : L"可视化编辑数据视图…"), 0, 32, [s, uid, nodes] {
          if (nodes) {
            editTreeNodes(*s, uid);
          } else {
            editDataViewRows(*s, uid);
          }
        });
        return;
      }
      b.textArea(typed, is(PropValue::kString) ? fromUtf8(value->stringValue) : L"",
                 [s, key](const std::wstring& t) { applyPropertyEdit(*s, key, PropValue(toUtf8(t)), true); });
      return;
    default:
      break;
  }
  b.input(typed, label, is(PropValue::kString) ? fromUtf8(value->stringValue) : L"",
          [s, key](const std::wstring& t) { applyPropertyEdit(*s, key, PropValue(toUtf8(t)), true); });
  if (propDef.fileKind != 0) {
    const int32_t kind = propDef.fileKind;
    b.button(trW(L"浏览…"), 0, 30, [s, key, kind] {
      const std::wstring path = chooseFile(*s, kind);
      if (!path.empty()) applyPropertyEdit(*s, key, PropValue(toUtf8(path)), false);
    });
  }
}

// The selected node's layout field as the design holds it now; 0 without one.
std::function<int64_t()> storedLayoutField(ShellState& shell, LayoutField field) {
  ShellState* s = &shell;
  return [s, field]() -> int64_t {
    const DesignNode* node = selectedNode(*s);
    const int32_t* held = node != nullptr ? layoutFieldRef(*node, field) : nullptr;
    return held != nullptr ? *held : 0;
  };
}

void addLayoutNumberRow(ShellState& shell, SectionBuilder& b, const wchar_t* label, LayoutField field) {
  ShellState* s = &shell;
  b.text(trW(label), 20);
  const std::function<int64_t()> stored = storedLayoutField(shell, field);
  const TypedField typed{[label] { return trW(label); }, [stored] { return std::to_wstring(stored()); }};
  const LayoutFieldRange range = layoutFieldRange(field);
  b.number(typed, static_cast<double>(stored()), range.min, range.max, 1, true,
           [s, field](double v) { applyLayoutEdit(*s, field, static_cast<int32_t>(v), true); });
}

// A labelled choice list of a layout field; each choice is an undo step of its own.
void addLayoutChoiceRow(ShellState& shell, SectionBuilder& b, const wchar_t* label, LayoutField field,
                        const std::vector<std::string>& sourceItems) {
  ShellState* s = &shell;
  b.text(trW(label), 20);
  b.choice(sourceItems, {Pick::Choice, storedLayoutField(shell, field),
                         [s, field](int index) { applyLayoutEdit(*s, field, index, false); }});
}

void addAlignChoiceRow(ShellState& shell, SectionBuilder& b, const wchar_t* label, LayoutField field) {
  addLayoutChoiceRow(shell, b, label, field, {"起", "中", "末", "拉伸"});
}

void addLayoutSwitchRow(ShellState& shell, SectionBuilder& b, const wchar_t* label, LayoutField field) {
  ShellState* s = &shell;
  b.toggle(trW(label), {Pick::Switch, storedLayoutField(shell, field),
                        [s, field](int on) { applyLayoutEdit(*s, field, on != 0 ? 1 : 0, true); }});
}

void addLayoutColorRow(ShellState& shell, SectionBuilder& b, const wchar_t* label, LayoutField field) {
  ShellState* s = &shell;
  b.text(trW(label), 20);
  b.colour({Pick::LayoutColour, storedLayoutField(shell, field),
            [s, field](int argb) { applyLayoutEdit(*s, field, argb, true); }});
}

void addFontRow(ShellState& shell, SectionBuilder& b, const wchar_t* label, LayoutField field) {
  addLayoutChoiceRow(shell, b, label, field,
                     {"默认", "微软雅黑", "宋体", "黑体", "楷体", "Arial", "Times New Roman", "Consolas"});
}

using LayoutRowBuilder = void (*)(ShellState&, SectionBuilder&, const wchar_t*, LayoutField);

// When a layout row shows: its capability alone, or also only under a parent,
// or only under a parent that lays its children out in a flow.
enum class RowPlace { Any, UnderParent, InFlow };

struct LayoutRow {
  RowPlace place;
  Capability capability;
  LayoutRowBuilder build;
  const wchar_t* label;
  LayoutField field;
};

void buildLayoutSection(ShellState& shell, SectionBuilder& b, const DesignNode& node, const WidgetDef& def) {
  const bool hasParent = node.parent != nullptr;
  if (!def.isContainer && !hasParent) return;
  using F = LayoutField;
  using P = RowPlace;
  static const LayoutRow kRows[] = {
      {P::Any, kCapGap, addLayoutNumberRow, L"间距 gap", F::Gap},
      {P::Any, kCapPadding, addLayoutNumberRow, L"内边距 · 左", F::PadLeft},
      {P::Any, kCapPadding, addLayoutNumberRow, L"内边距 · 上", F::PadTop},
      {P::Any, kCapPadding, addLayoutNumberRow, L"内边距 · 右", F::PadRight},
      {P::Any, kCapPadding, addLayoutNumberRow, L"内边距 · 下", F::PadBottom},
      {P::Any, kCapAlign, addAlignChoiceRow, L"交叉轴对齐 align", F::Align},
      {P::Any, kCapAlign, addAlignChoiceRow, L"主轴对齐 justify", F::Justify},
      {P::InFlow, kCapGrow, addLayoutNumberRow, L"拉伸 flexGrow", F::Grow},
      {P::UnderParent, kCapMargin, addLayoutNumberRow, L"外边距 · 左", F::MarLeft},
      {P::UnderParent, kCapMargin, addLayoutNumberRow, L"外边距 · 上", F::MarTop},
      {P::UnderParent, kCapMargin, addLayoutNumberRow, L"外边距 · 右", F::MarRight},
      {P::UnderParent, kCapMargin, addLayoutNumberRow, L"外边距 · 下", F::MarBottom},
      {P::UnderParent, kCapAspect, addLayoutNumberRow, L"宽高比 · 宽(0=不锁)", F::AspectW},
      {P::UnderParent, kCapAspect, addLayoutNumberRow, L"宽高比 · 高", F::AspectH},
      {P::UnderParent, kCapDragHandle, addLayoutSwitchRow, L"作为窗口拖动区", F::DragHandle},
      {P::UnderParent, kCapFontSize, addLayoutNumberRow, L"字号(0=默认)", F::FontSize},
      {P::UnderParent, kCapFontFamily, addFontRow, L"字体", F::FontFamily},
      {P::UnderParent, kCapForeground, addLayoutColorRow, L"前景颜色", F::FgColor},
      {P::UnderParent, kCapBackground, addLayoutColorRow, L"背景颜色", F::BgColor},
      {P::UnderParent, kCapDisabled, addLayoutSwitchRow, L"禁用", F::Disabled},
      {P::Any, kCapWrap, addLayoutSwitchRow, L"文字换行", F::WrapText},
      {P::Any, kCapElevated, addLayoutSwitchRow, L"卡片阴影", F::Elevated},
  };
  const bool inFlow = hasParent && node.parent->dir != 0;
  b.place("section:layout");
  b.heading(trW(L"布局"));
  for (const LayoutRow& row : kRows) {
    if (!def.textProp.caps[row.capability]) continue;
    if ((row.place == P::UnderParent && !hasParent) || (row.place == P::InFlow && !inFlow)) continue;
    b.place("layout:" + std::to_string(static_cast<int>(row.field)));
    row.build(shell, b, row.label, row.field);
  }
  if (hasParent && node.parent->dir == 0) {
    b.place("layout:centre");
    ShellState* s = &shell;
    b.button(trW(L"水平居中"), mui::kButtonGhost, 30, [s] { centerHorizontally(*s); });
    b.button(trW(L"垂直居中"), mui::kButtonGhost, 30, [s] { centerVertically(*s); });
  }
}

void buildClickActionSection(ShellState& shell, SectionBuilder& b, const DesignNode& node) {
  ShellState* s = &shell;
  const uint64_t uid = node.uid;
  const int64_t kind = node.props.getInt("clickAction", 0);
  b.place("clickAction");
  b.text(trW(L"点击动作"), 20);
  b.choice({"无", "打开窗口", "弹消息框", "弹通知"}, {Pick::Choice, storedProperty(shell, uid, "clickAction"),
                                                      [s](int index) { validateClickAction(*s, index); }});
  if (kind == 1) {
    if (shell.document.surfaces.size() < 2) {
      b.text(trW(L"（请先新建一个子窗口）"), 20);
      return;
    }
    const std::vector<ChildWindowChoice> choices = listChildWindows(shell.document);
    // The child windows' titles are the user's and stay as they are.
    std::vector<std::wstring> items{fromUtf8(trChoiceList({"无"}))};
    for (const std::string& label : childWindowChoiceLabels(choices)) items.push_back(fromUtf8(label));
    // The item of the window the action opens; "无" for none of them.
    const auto storedTarget = [s, uid, choices]() -> int64_t {
      const DesignNode* held = s->document.findNodeByUid(uid);
      const std::string current = held != nullptr ? held->props.getString("opensWindow", "") : std::string();
      for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].id == current) return static_cast<int64_t>(i) + 1;
      return 0;
    };
    b.text(trW(L"打开哪个窗口"), 18);
    b.shownChoice(items, {Pick::Choice, storedTarget, [s, choices](int index) {
                            if (index <= 0) {
                              applyClickAction(*s, 0, "");
                            } else if (static_cast<std::size_t>(index) <= choices.size()) {
                              applyClickAction(*s, 1, choices[static_cast<std::size_t>(index) - 1].id);
                            }
                            postDeferredRefresh(*s);
                          }});
    return;
  }
  struct Field {
    const char* key;
    std::wstring placeholder;
    const char* fallback;
  };
  // "标题" here is a title, not the Heading widget: looked up by its own id.
  const std::wstring title = trKey("inspector.title_label", L"标题");
  std::vector<Field> fields;
  if (kind == 2) {
    fields = {{"msgTitle", title, ""}, {"msgBody", trW(L"正文"), ""}, {"msgButtons", trW(L"按钮(竖线分隔)"), "确定"}};
  }
  if (kind == 3) fields = {{"notifyTitle", title, ""}, {"notifyBody", trW(L"正文"), ""}};
  const WidgetDef* def = shell.catalog != nullptr ? shell.catalog->find(node.type) : nullptr;
  for (const Field& f : fields) {
    const std::string key = f.key;
    const std::string fallback = f.fallback;
    b.place("prop:" + key);
    // Captioned like every other field, by the property's label: the words a
    // refusal or a flag of the value names it by.
    const PropSpec* propDef = def != nullptr ? def->findProp(key) : nullptr;
    const std::wstring label = propDef != nullptr ? propertyLabel(node, *propDef) : f.placeholder;
    b.text(label, 20);
    // A message input shows its fallback ("确定") while the property is absent.
    const auto shown = [fallback](const DesignNode* held, const std::string& k) {
      const PropValue* value = held != nullptr ? held->props.find(k) : nullptr;
      if (value == nullptr) return fromUtf8(fallback);
      return value->tag == PropValue::kString ? fromUtf8(value->stringValue) : std::wstring();
    };
    const TypedField typed{[label] { return label; },
                           [s, uid, key, shown] { return shown(s->document.findNodeByUid(uid), key); }};
    b.input(typed, f.placeholder, shown(&node, key),
            [s, key](const std::wstring& t) { applyPropertyEdit(*s, key, PropValue(toUtf8(t)), false); });
  }
}

}  // namespace

std::wstring chooseFile(ShellState& shell, int32_t kind) {
  ShellDialogs& dialogs = shell.dialogs != nullptr ? *shell.dialogs : systemDialogs();
  switch (kind) {
    case 1:
      return chooseImageFile(dialogs, shell.hwnd);
    case 2:
      return chooseSvgFile(dialogs, shell.hwnd);
    case 3:
      return chooseMediaFile(dialogs, shell.hwnd);
    default:
      return {};
  }
}

void buildInspector(ShellState& shell, const DesignNode* node) {
  const HWND hwnd = shell.hwnd;
  KivImpl_UI_BeginUpdate(hwnd);
  InspectorSections& sections = shell.inspectorSections;
  std::vector<int>& controls = sections.sectionControls;
  for (int id : controls) {
    sections.editFields.erase(id);
    sections.places.erase(id);
    if (id != 0) KivImpl_UI_Destroy(hwnd, id);
  }
  controls.clear();
  // Every field shows the stored value again, the head's too.
  sections.refusedFields.clear();
  const WidgetDef* def = node != nullptr && shell.catalog != nullptr ? shell.catalog->find(node->type) : nullptr;
  if (def == nullptr || (def->props.empty() && def->events.empty())) {
    KivImpl_UI_EndUpdate(hwnd);
    return;
  }
  SectionBuilder b(shell);

  const std::string& key0 = def->textProp.primaryTextKey;
  const DesignSurface* active = shell.document.activeSurface();
  const bool editingMainWindow = active != nullptr && active->isMain;
  std::vector<PropSpec> specs;
  for (const PropSpec& propDef : def->props) {
    if (propDef.key == "x" || propDef.key == "y" || propDef.key == "w" || propDef.key == "h") continue;
    if (!key0.empty() && propDef.key == key0) continue;
    if (propDef.key == "variant" && node->type == "Button") continue;
    if (propDef.key == "modal" && node->type == "Window" && editingMainWindow) continue;
    // Click-action keys have rows of their own below.
    if (propDef.dedicatedEditor) continue;
    specs.push_back(propDef);
  }
  for (const PropSection& section : groupPropSpecsBySection(specs)) {
    const bool collapsed = shell.inspectorSections.collapsedSections.count(section.name) != 0;
    const std::wstring name = fromUtf8(tr(section.name));
    b.place("section:" + section.name);
    const int header = b.keep(KivImpl_UI_Button(hwnd, shell.inspector.content,
                                                 ((collapsed ? L"▸ " : L"▾ ") + name).c_str(), mui::kButtonGhost, 0, 0, 0, 26));
    const std::size_t first = controls.size();
    for (const PropSpec& propDef : section.propSpecs) buildPropertyEditor(shell, b, *node, propDef);
    const std::vector<int> rows(controls.begin() + static_cast<std::ptrdiff_t>(first), controls.end());
    if (collapsed)
      for (int id : rows) setElementVisible(shell.inspector, id, false);
    if (mui::Element* e = b.element(header)) {
      ShellState* s = &shell;
      const std::string sectionName = section.name;
      e->on_click = [s, sectionName, header, rows](int) { collapsibleSection(*s, sectionName, header, rows); };
    }
  }
  buildLayoutSection(shell, b, *node, *def);
  if (def->textProp.caps[kCapClickAction]) buildClickActionSection(shell, b, *node);
  if (!def->events.empty()) {
    b.place("section:events");
    b.heading(trW(L"事件"));
    ShellState* s = &shell;
    const std::set<std::string> builders = windowBuilderNames(shell.document);
    for (const std::string& event : def->events) {
      b.place("event:" + event);
      b.text(trKey("inspector.event_label", L"事件") + L" · " + eventLabel(event) + L" →", 20);
      const auto bound = node->events.find(event);
      const std::string handler = bound != node->events.end() ? bound->second : std::string();
      const uint64_t uid = node->uid;
      const TypedField typed{[] { return trW(L"处理函数"); },
                             [s, uid, event] {
                               const DesignNode* held = s->document.findNodeByUid(uid);
                               if (held == nullptr) return std::wstring();
                               const auto bound = held->events.find(event);
                               return bound != held->events.end() ? fromUtf8(bound->second) : std::wstring();
                             }};
      b.input(typed, trW(L"处理函数名，如 OnClick"), fromUtf8(handler),
              [s, event](const std::wstring& t) { validateHandlerName(*s, event, t); });
      // A handler the file format allows but the script cannot define (one
      // read from a file): the script commands refuse it, so say why here.
      const HandlerNameClash clash = handler.empty() ? HandlerNameClash::None : handlerNameClash(handler, builders);
      if (clash != HandlerNameClash::None)
        b.warning(L"⚠ " + handlerClashMessage(handler, clash));
    }
  }
  KivImpl_UI_EndUpdate(hwnd);
}

void collapsibleSection(ShellState& shell, const std::string& name, int header, const std::vector<int>& rows) {
  std::set<std::string>& collapsed = shell.inspectorSections.collapsedSections;
  const bool nowCollapsed = collapsed.erase(name) == 0;
  if (nowCollapsed) collapsed.insert(name);
  for (int id : rows) setElementVisible(shell.inspector, id, !nowCollapsed);
  const std::wstring caption = (nowCollapsed ? L"▸ " : L"▾ ") + fromUtf8(tr(name));
  KivImpl_UI_SetText(shell.hwnd, header, caption.c_str());
  if (shell.window != nullptr) {
    shell.window->relayout();
    shell.window->invalidate();
  }
}

}  // namespace kiv::designer
