// The edits of the property inspector: the head's six bound fields, the
// catalog properties of the sections (one target or a batch over the
// selection), layout fields, click actions, event handler names and the two
// centring buttons. Each change is one command on the stack, followed by a
// rebuild of the live preview at once or, for typed text, 60 ms after the
// last keystroke.
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "designer/app/edit_actions.h"
#include "designer/app/field_numbers.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/status_line.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/handler_names.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/document/validation/value_checks.h"
#include "designer/language/translation.h"
#include "src/core/text/edit_text.h"
#include "src/core/window/window.h"

namespace kiv::designer {
namespace {

// Binds one of the head's inputs: `label` is the element of its caption, 0
// for the name field, whose caption also shows the script's "$".
void bindInput(ShellState& shell, int id, int label, void (*handler)(ShellState&, const std::wstring&)) {
  if (shell.window == nullptr || id == 0) return;
  mui::Element* input = shell.window->element_by_id(id);
  if (input == nullptr) return;
  input->on_change = [&shell, handler](int field, const std::wstring& text) {
    FieldChange change(shell, field);
    handler(shell, text);
  };
  registerEditField(
      shell, id,
      [&shell, label] {
        const mui::Element* caption = label != 0 ? shell.window->element_by_id(label) : nullptr;
        return caption != nullptr ? caption->text : trW(L"名称");
      },
      [&shell, id] { return headFieldText(shell.inspector, selectedNode(shell), id); });
}

// Longest start of a kept value the status line quotes, in UTF-16 units: a
// long text would run off the line and push the reason out of sight.
constexpr std::size_t kQuotedValueUnits = 40;

// The value as the status line quotes it: whole when short, else its start
// (never half a surrogate pair) and "…".
std::wstring quotedStart(const std::wstring& value) {
  if (value.size() <= kQuotedValueUnits) return value;
  std::size_t cut = kQuotedValueUnits;
  if (IS_HIGH_SURROGATE(value[cut - 1])) --cut;
  return value.substr(0, cut) + L"\u2026";
}

// What the status line adds to a refusal: the field and the value the design
// keeps.
std::wstring keptValueNote(const std::wstring& label, const std::wstring& value) {
  return trW(L"；未采用，") + wordGap() + label + wordGap() + trW(L"仍为") + L" \"" + quotedStart(value) + L"\"";
}

// The registered field whose change is being handled; null outside a change
// or for a field that is not registered.
const InspectorSections::EditField* changingEditField(const ShellState& shell) {
  const InspectorSections& sections = shell.inspectorSections;
  const auto field = sections.editFields.find(sections.changingField);
  return field != sections.editFields.end() ? &field->second : nullptr;
}

// Says on the status line that the edit of the field being changed was not
// taken, why and, for a field of the inspector, what the design keeps; the
// field is marked as showing a refused value until an edit of it is taken or
// it is left.
void reportRefusedFieldEdit(ShellState& shell, const std::wstring& why) {
  std::wstring message = trW(L"修改未生效") + labelColon() + why;
  if (const InspectorSections::EditField* field = changingEditField(shell)) {
    message += keptValueNote(field->label(), field->stored());
    shell.inspectorSections.refusedFields[shell.inspectorSections.changingField] = message;
  }
  setStatus(shell, message);
  shell.shownEditNotice = statusText(shell);
}

std::wstring changingFieldLabel(const ShellState& shell) {
  const InspectorSections::EditField* field = changingEditField(shell);
  return field != nullptr ? field->label() : std::wstring();
}

const WidgetDef* definitionOf(const ShellState& shell, const DesignNode& node) {
  return shell.catalog != nullptr ? shell.catalog->find(node.type) : nullptr;
}

bool hasCapability(const ShellState& shell, const DesignNode& node, Capability flag) {
  const WidgetDef* def = definitionOf(shell, node);
  return def != nullptr && def->textProp.caps[flag];
}

bool laidOutByParent(const DesignNode& node) { return node.parent != nullptr && node.parent->dir != 0; }

// Pixels of an element at the canvas's zoom, back in design units.
int unscaled(int pixels, double scale) { return static_cast<int>(pixels / scale); }

void centerSelection(ShellState& shell, bool horizontal) {
  DesignNode* node = selectedNode(shell);
  if (node == nullptr || node->parent == nullptr || shell.canvas == nullptr) return;
  mui::Element* element = shell.canvas->selectedPreview.get();
  mui::Element* parentElement = element ? element->parent : nullptr;
  if (parentElement == nullptr) return;
  double scale = 1.0;
  if (shell.canvas->requested.w >= 1) {
    const double quotient = static_cast<double>(shell.canvas->bounds.w) / shell.canvas->requested.w;
    if (quotient > 0) scale = quotient;
  }
  const DesignNode& parent = *node->parent;
  if (horizontal) {
    int x = (unscaled(parentElement->bounds.w, scale) - unscaled(element->bounds.w, scale)) / 2 - parent.pad[0];
    pushEdit(shell, std::make_unique<MoveCmd>(node->uid, x < 0 ? 0 : x, node->y), false);
  } else {
    int y = (unscaled(parentElement->bounds.h, scale) - unscaled(element->bounds.h, scale)) / 2 - parent.pad[1];
    pushEdit(shell, std::make_unique<MoveCmd>(node->uid, node->x, y < 0 ? 0 : y), false);
  }
  rebuildCanvas(shell.rebuild);
}

// Positions and sizes are whole numbers: a fraction typed into one of the
// head's fields is refused in the field's words rather than dropped.
bool refusedAsFraction(ShellState& shell, const std::wstring& text) {
  double typed = 0;
  if (!mui::parse_number_text(text, &typed) || typed == std::floor(typed)) return false;
  refuseWholeNumbersOnly(shell);
  return true;
}

// X or Y of the primary node; the window and children of a flow stay put.
void editPosition(ShellState& shell, const std::wstring& text, bool horizontal) {
  DesignNode* node = selectedNode(shell);
  if (node == nullptr || node->type == "Window" || !hasCapability(shell, *node, horizontal ? kCapX : kCapY) ||
      laidOutByParent(*node) || refusedAsFraction(shell, text))
    return;
  const int32_t value = parseFieldNumber(text);
  if (refusedAsOutOfRange(shell, value, -kMaxLayoutCoordinate, kMaxLayoutCoordinate)) return;
  pushEdit(shell, std::make_unique<MoveCmd>(node->uid, horizontal ? value : node->x, horizontal ? node->y : value),
           true);
  rebuildCanvas(shell.rebuild);
}

// Width or height of the primary node; the window keeps its size as properties.
void editSize(ShellState& shell, const std::wstring& text, bool width) {
  DesignNode* node = selectedNode(shell);
  if (node == nullptr || !hasCapability(shell, *node, width ? kCapW : kCapH) || refusedAsFraction(shell, text)) return;
  const int32_t value = parseFieldNumber(text);
  if (node->type == "Window") {
    const WidgetDef* def = definitionOf(shell, *node);
    // The window's size is a catalog property: its range is the catalog's.
    const PropSpec* sizeDef = def != nullptr ? def->findProp(width ? "w" : "h") : nullptr;
    if (sizeDef != nullptr && refusedAsOutOfRange(shell, value, static_cast<int64_t>(sizeDef->minValue),
                                                  static_cast<int64_t>(sizeDef->maxValue)))
      return;
    pushEdit(shell, std::make_unique<SetPropCmd>(node->uid, width ? "w" : "h", PropValue(int64_t{value})), true);
  } else {
    if (refusedAsOutOfRange(shell, value, 0, kMaxLayoutCoordinate)) return;
    pushEdit(shell,
             std::make_unique<ResizeCmd>(node->uid, node->x, node->y, width ? value : node->w, width ? node->h : value),
             true);
  }
  rebuildCanvas(shell.rebuild);
}

// Whether the last undo step is the open run of typing in this event's
// handler field: a SetEventCmd of this node and event that later keystrokes
// still merge into.
bool lastStepIsHandlerRun(const CommandStack& commands, uint64_t uid, const std::string& eventKey) {
  if (!commands.mergingOpen() || commands.undoEntries().empty()) return false;
  const auto* step = dynamic_cast<const SetEventCmd*>(commands.undoEntries().back().command.get());
  return step != nullptr && step->uid == uid && step->event == eventKey;
}

// The end of a refusal: the typed name was not taken, and which handler the
// event keeps.
std::wstring keptHandlerNote(const DesignNode& node, const std::string& eventKey) {
  const auto bound = node.events.find(eventKey);
  if (bound == node.events.end() || bound->second.empty()) return trW(L"；未采用，此事件仍无处理函数");
  return trW(L"；未采用，处理函数仍为") + L" \"" + fromUtf8(bound->second) + L"\"";
}

// Why the name cannot serve the node's event: another event, whose handler
// gets another number of arguments, already uses it. Nothing when the name
// may serve it.
std::optional<std::wstring> handlerArityRefusal(ShellState& shell, const DesignNode* node, const std::string& eventKey,
                                                const std::string& name) {
  if (node == nullptr) return std::nullopt;
  const std::optional<HandlerArityClash> clash = findHandlerArityClash(shell.document, name, eventKey);
  if (!clash) return std::nullopt;
  return L"\"" + fromUtf8(name) + L"\" " + trW(L"已用于参数个数不同的事件") + labelColon() + fromUtf8(clash->widget) +
         L", " + fromUtf8(clash->event) + L" " + trW(L"传") + L" " + std::to_wstring(clash->arity) + L" " +
         trW(L"个参数") + trW(L"，此事件传") + L" " + std::to_wstring(clash->wanted) + L" " + trW(L"个参数");
}

}  // namespace

void postDeferredRefresh(ShellState& shell) {
  if (shell.hwnd != nullptr) PostMessageW(shell.hwnd, WM_DESIGNER_DEFERRED_ACTION, 0, 0);
}

void bindInspector(ShellState& shell) {
  const InspectorControls& c = shell.inspector;
  bindInput(shell, c.nameField, 0, onNameFieldChanged);
  bindInput(shell, c.textField, c.textLabel, onTextFieldChanged);
  bindInput(shell, c.wField, c.wLabel, onWidthFieldChanged);
  bindInput(shell, c.hField, c.hLabel, onHeightFieldChanged);
  bindInput(shell, c.xField, c.xLabel, onXFieldChanged);
  bindInput(shell, c.yField, c.yLabel, onYFieldChanged);
  // The head's rows, as places another control's inspector keeps.
  const struct {
    int row;
    const char* key;
  } headPlaces[] = {{c.nameLabel, "name"},   {c.nameField, "name"},   {c.textLabel, "text"},
                    {c.textField, "text"},   {c.positionRow, "position"}, {c.sizeRow, "size"},
                    {c.styleRow, "style"},   {c.alignRow, "align"},   {c.arrangeLabel, "arrange"},
                    {c.groupButton, "group"}, {c.ungroupButton, "ungroup"}};
  for (const auto& place : headPlaces) registerInspectorPlace(shell, place.row, place.key);
}

FieldChange::FieldChange(ShellState& shell, int field)
    : shell_(shell), previous_(shell.inspectorSections.changingField) {
  shell.inspectorSections.changingField = field;
}

FieldChange::~FieldChange() { shell_.inspectorSections.changingField = previous_; }

void registerEditField(ShellState& shell, int field, std::function<std::wstring()> label,
                       std::function<std::wstring()> stored) {
  if (field != 0) shell.inspectorSections.editFields[field] = {std::move(label), std::move(stored)};
}

bool fieldShowsRefusal(const ShellState& shell, int field) {
  return shell.inspectorSections.refusedFields.contains(field);
}

void fieldShowsStored(ShellState& shell) {
  shell.inspectorSections.refusedFields.erase(shell.inspectorSections.changingField);
  // A value taken after refused ones ("150" after "1" and "15" in a window's
  // width, a handler name after a refused one): the refusal on the status
  // line no longer holds.
  if (!shell.shownEditNotice.empty() && statusText(shell) == shell.shownEditNotice) setStatus(shell, kReadyStatus);
  shell.shownEditNotice.clear();
}

bool refusedAsOutOfRange(ShellState& shell, double value, double min, double max) {
  if (value >= min && value <= max) return false;
  reportRefusedFieldEdit(shell, changingFieldLabel(shell) + labelColon() + rangeRuleWords(min, max));
  return true;
}

void refuseWholeNumbersOnly(ShellState& shell) {
  reportRefusedFieldEdit(shell, changingFieldLabel(shell) + labelColon() + trW(L"只能填整数"));
}

namespace {

// After an edit typed into a field, the other fields show what the design
// holds where the edit changed their values too (the selected page of a Tabs
// moves with its title as the titles are typed); only the inspector's panel
// holding each is drawn again. A field showing a refused value keeps it until
// it is left.
void otherFieldsShowStored(ShellState& shell) {
  const InspectorSections& sections = shell.inspectorSections;
  if (shell.window == nullptr || sections.changingField == 0) return;
  for (const auto& [id, field] : sections.editFields) {
    if (id == sections.changingField || sections.refusedFields.contains(id)) continue;
    const mui::Element* input = shell.window->element_by_id(id);
    if (input == nullptr) continue;
    const std::wstring stored = field.stored();
    if (input->text == stored) continue;
    const mui::RepaintConfinement panel(shell.window, inspectorPanelHolding(shell, id));
    KivImpl_UI_SetText(shell.hwnd, id, stored.c_str());
  }
}

}  // namespace

bool pushEdit(ShellState& shell, std::unique_ptr<Command> command, bool mergeable) {
  if (command && shell.commands.push(shell.document, std::move(command), mergeable)) {
    // Edits that skip the preview's rebuild (handler names) reach the code
    // preview here; the rebuild that follows the others finds it current.
    refreshCodePreview(shell);
    fieldShowsStored(shell);
    otherFieldsShowStored(shell);
    // The head's warnings follow the value as it is typed: a flag goes with
    // the keystroke that fixes the value, a name warning with the one that
    // mends the name. The field typed in stays where it is on screen as the
    // lines above it come or go.
    const InspectorPlace place = inspectorPlaceInView(shell);
    // The warnings and the fields that move with them lie inside the
    // inspector's scrolling panel, which keeps its bounds: only it is drawn again.
    const mui::RepaintConfinement inspector(shell.window, inspectorPanelHolding(shell, shell.inspector.warningsLine));
    if (refreshInspectorWarnings(shell.inspector, selectedNode(shell)) && shell.window != nullptr) {
      if (place.row != 0) {
        keepInspectorPlace(shell, place.row, place.top);
      } else {
        shell.window->relayout();
      }
    }
    return true;
  }
  // A step the design check refused, typed into a field: the field shows
  // what the design does not hold, and the status line says in the user's
  // words what the field must hold (the check's own text is the file's).
  if (!shell.commands.refusal().empty() && changingEditField(shell) != nullptr) {
    const std::wstring field = changingFieldLabel(shell);
    reportRefusedFieldEdit(shell,
                           field + labelColon() + fieldRefusalWords(shell.commands.refusalFault(), field, &shell.document));
  } else {
    reportRefusedEdit(shell);
  }
  return false;
}

namespace {

// What the status line says of the controls that the run of title edits of
// the last undo step leaves on the fallback page (pagesOnFallbackWords);
// empty when that step is no such run or leaves none there.
std::wstring lastRunFallbackWords(const ShellState& shell, FallbackWording wording) {
  const std::vector<HistoryEntry>& steps = shell.commands.undoEntries();
  const auto* edit = steps.empty() ? nullptr : dynamic_cast<const SetPropCmd*>(steps.back().command.get());
  if (edit == nullptr || edit->pagesOnFallback.empty()) return std::wstring();
  std::vector<const DesignNode*> controls;
  for (const uint64_t uid : edit->pagesOnFallback) controls.push_back(shell.document.findNodeByUid(uid));
  return pagesOnFallbackWords(controls, edit->fallbackPage, wording);
}

}  // namespace

void reportPagesOnFallback(ShellState& shell) {
  const std::wstring words = lastRunFallbackWords(shell, FallbackWording::WaitingForNow);
  if (words.empty()) return;
  shell.shownEditNotice = words;
  setStatus(shell, words);
}

void reportRefusedEdit(ShellState& shell, const std::wstring& otherwise) {
  if (shell.commands.refusal().empty()) {
    setStatus(shell, otherwise.empty() ? trW(L"修改未生效") : otherwise);
    return;
  }
  shell.shownEditNotice = trW(L"修改未生效") + labelColon() + refusalWords(shell.commands.refusalFault(), &shell.document);
  setStatus(shell, shell.shownEditNotice);
}

// ---- the head's fields -------------------------------------------------------------

void onNameFieldChanged(ShellState& shell, const std::wstring& text) {
  DesignNode* node = selectedNode(shell);
  if (node == nullptr) return;
  const std::string name = toUtf8(text);
  // A status line that names the selection names it by its new name.
  const uint64_t uid = node->uid;
  const std::wstring selectionBefore = selectionStatusText(shell, node);
  if (pushEdit(shell, std::make_unique<RenameCmd>(node->uid, name), true) && statusText(shell) == selectionBefore)
    setStatus(shell, selectionStatusText(shell, shell.document.findNodeByUid(uid)));
  rebuildCanvas(shell.rebuild);
}

void onTextFieldChanged(ShellState& shell, const std::wstring& text) {
  DesignNode* node = selectedNode(shell);
  const WidgetDef* def = node ? definitionOf(shell, *node) : nullptr;
  if (def == nullptr || def->textProp.primaryTextKey.empty()) return;
  const std::string& key = def->textProp.primaryTextKey;
  const PropValue value(toUtf8(text));
  if (!pushEdit(shell, std::make_unique<SetPropCmd>(node->uid, key, value), true)) return;  // nothing changed
  // The text shows in the node's own element only: that one is built again,
  // on the design the push has just validated.
  if (!shell.commands.lastPushPassedCheck() || !rebuildNodePreview(shell.rebuild, node->uid))
    rebuildCanvas(shell.rebuild);
  // A window's title is also the caption of its surface tab.
  if (node->type == "Window") buildSurfaceTabs(shell);
}

void onXFieldChanged(ShellState& shell, const std::wstring& text) { editPosition(shell, text, true); }
void onYFieldChanged(ShellState& shell, const std::wstring& text) { editPosition(shell, text, false); }
void onWidthFieldChanged(ShellState& shell, const std::wstring& text) { editSize(shell, text, true); }
void onHeightFieldChanged(ShellState& shell, const std::wstring& text) { editSize(shell, text, false); }

// ---- property edits ----------------------------------------------------------------

void applyPropertyEdit(ShellState& shell, const std::string& key, const PropValue& value, bool debounce) {
  const std::set<uint64_t> targets = wholeSelection(canvasSelection(shell));
  if (targets.empty() || shell.catalog == nullptr) {
    rebuildCanvas(shell.rebuild);
    return;
  }
  PropertyEdit edit = buildPropertyEdit(shell.document, *shell.catalog, targets, key, value);
  if (edit.command && pushEdit(shell, std::move(edit.command), true)) {
    if (edit.batch)
      setStatus(shell, trW(L"已批量修改") + L" " + std::to_wstring(edit.changed) + L" " + trW(L"个控件（可撤销）"));
    reportPagesOnFallback(shell);
  }
  if (debounce && shell.hwnd != nullptr) {
    SetTimer(shell.hwnd, kRebuildTimerId, kRebuildDelayMs, nullptr);
  } else {
    rebuildCanvas(shell.rebuild);
  }
  if (key == "title") buildSurfaceTabs(shell);
}

void applyLayoutEdit(ShellState& shell, LayoutField field, int32_t value, bool mergeable) {
  DesignNode* node = selectedNode(shell);
  if (node == nullptr) return;
  pushEdit(shell, std::make_unique<SetLayoutCmd>(node->uid, field, value), mergeable);
  rebuildCanvas(shell.rebuild);
}

void validateClickAction(ShellState& shell, int64_t kind) {
  std::string target;
  if (kind == 1) {
    const std::vector<ChildWindowChoice> choices = listChildWindows(shell.document);
    if (choices.empty()) {
      setStatus(shell, L"“打开窗口”动作需要先新建一个子窗口");
      postDeferredRefresh(shell);
      return;
    }
    target = choices.front().id;
    if (const DesignNode* node = selectedNode(shell)) {
      const std::string current = node->props.getString("opensWindow", "");
      for (const ChildWindowChoice& choice : choices)
        if (choice.id == current) target = current;
    }
  }
  applyClickAction(shell, kind, target);
  postDeferredRefresh(shell);
}

bool applyClickAction(ShellState& shell, int64_t kind, const std::string& targetWindow) {
  if (shell.catalog == nullptr) return false;
  std::unique_ptr<Command> command =
      buildClickActionEdit(shell.document, *shell.catalog, wholeSelection(canvasSelection(shell)), kind, targetWindow);
  if (!command || !pushEdit(shell, std::move(command), false)) return false;
  rebuildCanvas(shell.rebuild);
  return true;
}

std::wstring handlerClashMessage(const std::string& handler, HandlerNameClash clash) {
  return fromUtf8("\"" + handler + "\" " + tr(handlerClashReason(clash)));
}

void validateHandlerName(ShellState& shell, const std::string& eventKey, const std::wstring& text) {
  const std::string name = toUtf8(text);
  const std::set<std::string> builders = windowBuilderNames(shell.document);
  DesignNode* node = selectedNode(shell);
  InspectorSections::HandlerRun& run = shell.inspectorSections.handlerRun;
  const bool runOpen = node != nullptr && lastStepIsHandlerRun(shell.commands, node->uid, eventKey) &&
                       run.uid == node->uid && run.event == eventKey;
  const std::optional<std::wstring> arityClash = handlerArityRefusal(shell, node, eventKey, name);
  if (!isUsableHandlerName(name, true, builders) || arityClash) {
    // A well-formed name that the script would define twice: say which
    // function it meets, as generating the script would.
    const bool wellFormed = isValidHandlerName(name, false) && name.size() <= kMaxHandlerNameBytes;
    const HandlerNameClash clash = wellFormed ? handlerNameClash(name, builders) : HandlerNameClash::None;
    std::wstring message = clash != HandlerNameClash::None
                               ? handlerClashMessage(name, clash)
                               : arityClash ? *arityClash
                                            : trW(L"处理函数名无效：须以字母或 _ 开头，其后只能是字母、数字或 _，且不能使用 AutoIt 保留字");
    if (node != nullptr) {
      // The field stores on every keystroke, so the prefixes of a refused
      // name ("MsgBo" of "MsgBox") are in the document already. The run goes
      // back to the latest name it stored that the refused one does not
      // merely continue ("Runner" when "Run" is typed over it), and when
      // there is none its step is withdrawn: the event keeps the handler it
      // had before the run, and neither the script nor the undo history (nor
      // the unsaved-changes flag) keeps a name the user never chose.
      std::optional<std::string> kept;
      if (runOpen) {
        std::vector<std::string>& accepted = run.accepted;
        accepted.erase(std::remove_if(accepted.begin(), accepted.end(),
                                      [&name](const std::string& taken) { return name.starts_with(taken); }),
                       accepted.end());
        if (!accepted.empty()) kept = accepted.back();
      }
      const auto bound = node->events.find(eventKey);
      const bool holdsKept = kept && bound != node->events.end() && bound->second == *kept;
      if (kept && !holdsKept &&
          !shell.commands.push(shell.document, std::make_unique<SetEventCmd>(node->uid, eventKey, *kept), true))
        kept.reset();
      if (runOpen && !kept) {
        run.accepted.clear();
        shell.commands.withdrawLast(shell.document);
      }
      if (runOpen) refreshCodePreview(shell);
      message += keptHandlerNote(*node, eventKey);
    }
    setStatus(shell, message);
    shell.shownEditNotice = statusText(shell);
    if (changingEditField(shell) != nullptr)
      shell.inspectorSections.refusedFields[shell.inspectorSections.changingField] = message;
    return;
  }
  if (node == nullptr) return;
  // Handler names do not show in the preview: no rebuild.
  if (!pushEdit(shell, std::make_unique<SetEventCmd>(node->uid, eventKey, name), true)) return;
  if (!runOpen) run = {node->uid, eventKey, {}};
  run.accepted.push_back(name);
}

namespace {

// The field, marked as showing a refused value, shows the stored value again
// and is no longer marked; what it showed, with its label. Nothing for a
// field that is not marked or no longer there.
std::optional<InspectorSections::NotTaken> showStoredValue(ShellState& shell, int id) {
  InspectorSections& sections = shell.inspectorSections;
  if (sections.refusedFields.erase(id) == 0) return std::nullopt;
  const auto field = sections.editFields.find(id);
  const mui::Element* input = shell.window != nullptr ? shell.window->element_by_id(id) : nullptr;
  if (field == sections.editFields.end() || input == nullptr) return std::nullopt;
  InspectorSections::NotTaken shown{field->second.label(), input->text};
  const std::wstring stored = field->second.stored();
  if (shown.typed != stored) KivImpl_UI_SetText(shell.hwnd, id, stored.c_str());
  return shown;
}

// "Typed value not taken: Address "www.new-site.com"", each value quoted as a
// refusal quotes a kept one.
std::wstring notTakenWords(const std::vector<InspectorSections::NotTaken>& values) {
  if (values.empty()) return std::wstring();
  const std::wstring separator = clauseSeparator();
  std::wstring text = trW(L"未采用输入的值") + labelColon();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += separator;
    text += values[i].label + L" \"" + quotedStart(values[i].typed) + L"\"";
  }
  return text;
}

}  // namespace

void onFocusLeft(ShellState& shell, int lostId) {
  // The run of typing that ends here may be one of title edits that left
  // controls on the fallback tab: no title typed later takes them back, so
  // the line that said they wait there for now says they stay.
  const bool runOpen = shell.commands.mergingOpen();
  const std::wstring stay = runOpen ? lastRunFallbackWords(shell, FallbackWording::Staying) : std::wstring();
  const std::wstring stayAfterKept =
      runOpen ? lastRunFallbackWords(shell, FallbackWording::StayingAfterKept) : std::wstring();
  shell.commands.closeMerging();
  InspectorSections& sections = shell.inspectorSections;
  sections.handlerRun = {};
  std::wstring message;
  std::vector<InspectorSections::NotTaken> left;  // the typed value the line says was not taken
  if (const auto refused = sections.refusedFields.find(lostId); refused != sections.refusedFields.end()) {
    const std::wstring kept = refused->second;
    if (const std::optional<InspectorSections::NotTaken> shown = showStoredValue(shell, lostId)) {
      // The status line may have moved on meanwhile; it says again what was kept.
      message = kept;
      left = {*shown};
    }
  }
  if (!stay.empty()) message = message.empty() ? stay : message + L" \u2014 " + stayAfterKept;
  if (message.empty()) return;
  setStatus(shell, message);
  shell.shownEditNotice = statusText(shell);
  sections.leftRefused = std::move(left);
}

StoredValuesShown::StoredValuesShown(ShellState& shell) : shell_(shell) {
  InspectorSections& sections = shell.inspectorSections;
  std::vector<InspectorSections::NotTaken> values;
  if (!shell.shownEditNotice.empty() && statusText(shell) == shell.shownEditNotice) values = sections.leftRefused;
  sections.leftRefused.clear();
  std::vector<int> refused;
  for (const auto& [id, message] : sections.refusedFields) refused.push_back(id);
  for (const int id : refused)
    if (const std::optional<InspectorSections::NotTaken> shown = showStoredValue(shell, id)) values.push_back(*shown);
  notTaken_ = notTakenWords(values);
  if (!notTaken_.empty()) setStatus(shell, notTaken_);
}

StoredValuesShown::~StoredValuesShown() {
  if (notTaken_.empty()) return;
  try {
    const std::wstring said = statusText(shell_);
    if (said != notTaken_) setStatus(shell_, said + L" \u2014 " + notTaken_);
  } catch (const std::bad_alloc&) {
    // The line keeps what the action said; the fields show the stored values.
  }
}

void centerHorizontally(ShellState& shell) { centerSelection(shell, true); }
void centerVertically(ShellState& shell) { centerSelection(shell, false); }

}  // namespace kiv::designer
