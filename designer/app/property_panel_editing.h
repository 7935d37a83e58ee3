#pragma once
// The inspector's editing path: the head's bound fields, the property
// sections rebuilt for each node, the edits they make (each one command on
// the stack, then a rebuild of the live preview at once or 60 ms after the
// last keystroke) and the two list editors for a Tree's nodes and a
// DataView's rows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "designer/app/shell_state.h"
#include "designer/codegen/handler_names.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_edit.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/document/validation/value_checks.h"
#include "designer/document/validation/widget_rules.h"

namespace kiv::designer {

// Binds the head's six inputs and installs the section builder. Called once
// the main window and the canvas exist.
void bindInspector(ShellState& shell);

// Notes, while a field's change is handled, which field it came from, so that
// an edit refused on its way marks that field (see registerEditField).
class FieldChange {
 public:
  FieldChange(ShellState& shell, int field);
  ~FieldChange();
  FieldChange(const FieldChange&) = delete;
  FieldChange& operator=(const FieldChange&) = delete;

 private:
  ShellState& shell_;
  int previous_;
};
// Makes the field one whose refused value is taken back when it is left:
// `label` names it on the status line and `stored` gives the text it shows
// for what the design holds. A field of the sections is forgotten with the
// build that made it. The sections register their fields as they make them.
void registerEditField(ShellState& shell, int field, std::function<std::wstring()> label,
                       std::function<std::wstring()> stored);
// What a field that stores typed values needs to be built: see registerEditField.
struct TypedField {
  std::function<std::wstring()> label;
  std::function<std::wstring()> stored;
};
// Whether the field shows a value the design refused.
bool fieldShowsRefusal(const ShellState& shell, int field);
// The field being changed shows what the design holds again: it is no longer
// marked refused, and a refusal the status line still shows goes.
void fieldShowsStored(ShellState& shell);
// A number the field being changed cannot hold is refused before it reaches
// the design, naming the field and the range it must lie in.
bool refusedAsOutOfRange(ShellState& shell, double value, double min, double max);
// A number with a fraction typed into a field of whole numbers.
void refuseWholeNumbersOnly(ShellState& shell);

// ---- the head's fields -------------------------------------------------------------
void onNameFieldChanged(ShellState& shell, const std::wstring& text);
void onTextFieldChanged(ShellState& shell, const std::wstring& text);
void onXFieldChanged(ShellState& shell, const std::wstring& text);
void onYFieldChanged(ShellState& shell, const std::wstring& text);
void onWidthFieldChanged(ShellState& shell, const std::wstring& text);
void onHeightFieldChanged(ShellState& shell, const std::wstring& text);

// ---- property edits ----------------------------------------------------------------
void applyPropertyEdit(ShellState& shell, const std::string& key, const PropValue& value, bool debounce);
// Pushes the command; a refused push says so on the status line. A push from
// a typed field names the field there and, in the user's language, what the
// rule the design check named requires (designRuleWords).
bool pushEdit(ShellState& shell, std::unique_ptr<Command> command, bool mergeable);
// Says on the status line that the last push was refused: in the user's
// language, what the rule the design check named requires (refusalWords)
// when it refused it, else `otherwise` ("修改未生效" when none is given).
void reportRefusedEdit(ShellState& shell, const std::wstring& otherwise = std::wstring());
// After an edit of a list's titles taken while its run has left controls on
// the fallback page (their title went away), the status line names them and
// the page until the next edit taken. When the run ends with controls still
// there (onFocusLeft), the line says they stay.
void reportPagesOnFallback(ShellState& shell);
void applyLayoutEdit(ShellState& shell, LayoutField field, int32_t value, bool mergeable);
void validateClickAction(ShellState& shell, int64_t kind);
bool applyClickAction(ShellState& shell, int64_t kind, const std::string& targetWindow);
void validateHandlerName(ShellState& shell, const std::string& eventKey, const std::wstring& text);
// Keyboard focus left the element (an id of the main window, 0 for none): a
// run of typing ends there, so the next keystroke is a new undo step, and a
// field left showing a refused value shows the stored one again while the
// status line says what was kept. A run of title edits that ends with
// controls on the fallback page leaves them there: the status line says so
// (after what was kept, when the field showed a refused value).
void onFocusLeft(ShellState& shell, int lostId);
// Held for the whole of an action that saves the design or hands its script
// out (save, export, copy, closing the designer), which take what the design
// holds: from its start every field of the inspector that shows a value the
// design refused shows the stored one again, and the status line the action
// leaves ends by naming each typed value that was not taken. A field left
// for a toolbar button before its action runs is named while the status
// line still shows its refusal.
class StoredValuesShown {
 public:
  explicit StoredValuesShown(ShellState& shell);
  ~StoredValuesShown();
  StoredValuesShown(const StoredValuesShown&) = delete;
  StoredValuesShown& operator=(const StoredValuesShown&) = delete;

 private:
  ShellState& shell_;
  std::wstring notTaken_;  // what the status line says of them; empty for none
};
// The handler in quotes followed by why the script cannot define it, in the
// current language: what the inspector says beside a stored clashing handler
// and when a typed one is refused.
std::wstring handlerClashMessage(const std::string& handler, HandlerNameClash clash);
void centerHorizontally(ShellState& shell);
void centerVertically(ShellState& shell);
// Refreshes the inspector once the current message has been handled (a
// section may not rebuild itself from inside its own callback).
void postDeferredRefresh(ShellState& shell);

// Asks for a file of the kind (1 image, 2 SVG, 3 media); "" when none was chosen.
std::wstring chooseFile(ShellState& shell, int32_t kind);

// ---- refusal wordings --------------------------------------------------------------
// What a field must hold, in the current language, for each way the design
// refuses a value typed into the inspector.
std::wstring rangeRuleWords(double min, double max);
std::wstring nameRuleWords(NodeNameProblem problem);
std::wstring propertyRuleWords(const PropSpec& propDef, PropValueProblem problem);
std::wstring widgetRuleWords(WidgetRule rule);
// What the rule the design check named requires, in the current language; a
// general "not accepted" for a refusal without a rule (another check's).
std::wstring designRuleWords(const DesignFault& fault);
// Any refusal of the design check for the status line: the property or
// control the rule is about, then what it requires. The one wording of every
// refusal the designer shows; the check's own message stays the file's.
// Given the design an edit was refused for (`design`, which the refused edit
// left as it was), a Tabs page the edit would leave on no tab is said
// against it instead: where the design has the page, and what the edit
// would have done ("$btnA is on page 2, and the edit would leave no tab").
std::wstring refusalWords(const DesignFault& fault, const Document* design = nullptr);
// A refusal said at the field it was typed in: what the rule requires,
// after the property the rule is about when that is another than the
// field's (the rows of a grid whose columns were typed); `design` as for
// refusalWords.
std::wstring fieldRefusalWords(const DesignFault& fault, const std::wstring& fieldLabel,
                               const Document* design = nullptr);
// The property's label as the inspector shows it, in the current language;
// empty when the type has no such property.
std::wstring propertyLabel(const std::string& type, const std::string& key);
// What a conversion from the old type to the new could not keep, as the
// status line's tail after the conversion ("; not kept: ..."); empty when it
// kept everything.
std::wstring conversionLossWords(const std::string& oldType, const std::string& newType,
                                 const ConversionLosses& losses);

// How the status line speaks of the controls a run of title edits left on
// the fallback page: while the run goes on they wait there for now, as a
// title typed later in it may still take them; once the run has ended they
// stay there. After what a refused field kept, the line has room for a
// short clause only.
enum class FallbackWording { WaitingForNow, Staying, StayingAfterKept };
// The controls a run of title edits left on the fallback page because their
// title went away (by script name, else by number), and that page, for the
// status line. Empty when there are none.
std::wstring pagesOnFallbackWords(const std::vector<const DesignNode*>& controls, int64_t page,
                                  FallbackWording wording);

// Where the designer says that values of the design go beyond what the
// library takes (a file of an earlier version may hold them): in the
// inspector of the control, and when the script is asked for (generated,
// copied, exported). On opening the file and in the structure panel's
// heading they are counted (flagCountWords).
enum class FlagPlace { Inspector, Generate, Export };
// One such value: the control (its type's name and its script name), the
// property and the limit, in the current language.
std::wstring flagWords(const DesignFlag& flag);
// What the place says of the values: its lead, then the values; empty when
// there are none.
std::wstring flagNotice(FlagPlace place, const std::vector<DesignFlag>& flags);
// How many such values the design holds and where they are marked, in the
// current language; empty for none.
std::wstring flagCountWords(std::size_t count);

// ---- property sections -------------------------------------------------------------
void buildInspector(ShellState& shell, const DesignNode* node);

// A property's place in the inspector: the row of the content column it
// starts or holds, by the property's key ("prop:columns", "event:click", a
// head row's name) and which of that key's rows it is, and where that row
// stands on screen (its top in the window, physical pixels): the view itself
// may move as the lines above the inspector change.
struct InspectorPlace {
  std::string key;
  std::size_t rank = 0;
  int row = 0;
  int top = 0;
};
// Notes that the element is, or holds, a row of the property with the key.
void registerInspectorPlace(ShellState& shell, int id, const std::string& key);
// The place the user has before them: the field being typed in, else the
// one with the keyboard, when its top shows; else the first property whose
// top shows. No key when no property shows.
InspectorPlace inspectorPlaceInView(const ShellState& shell);
// The row of the current build at the place (by key and rank), when it
// shows; 0 otherwise.
int inspectorRowOf(const ShellState& shell, const InspectorPlace& place);
// Lays the window out and scrolls the inspector so that the row's top
// stands at `top` in the window, as near as the inspector's range allows.
void keepInspectorPlace(ShellState& shell, int row, int top);
// The inspector's scrolling panel when it holds the element `id`, else null.
const mui::Element* inspectorPanelHolding(const ShellState& shell, int id);
void collapsibleSection(ShellState& shell, const std::string& name, int header, const std::vector<int>& rows);

// ---- list editors ------------------------------------------------------------------
void editTreeNodes(ShellState& shell, uint64_t uid);
void editDataViewRows(ShellState& shell, uint64_t uid);
void rebuildTreeRows(ShellState& shell);
void rebuildDataViewRows(ShellState& shell);
// Write the edited list back as one step; false when the design check refused
// it (the status line says why).
bool saveTreeNodes(ShellState& shell);
bool saveDataViewRows(ShellState& shell);
void addDataViewRow(ShellState& shell);
// Re-translates the texts of the open editors after a language switch.
void relabelListEditors(ShellState& shell);

}  // namespace kiv::designer
