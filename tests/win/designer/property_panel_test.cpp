// The inspector and the list editors in the running designer: typed fields,
// batch edits, type conversion with undo, collapsible sections, and the tree
// and DataView editors driven through their own buttons and inputs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "designer/app/designer_startup.h"
#include "designer/app/edit_actions.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/app/shell_dialogs.h"
#include "designer/canvas/canvas_rebuild.h"
#include "designer/canvas/left_out_placeholder.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/outline_tree.h"
#include "designer/canvas/preview_windows.h"
#include "designer/canvas/status_line.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_names.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/document_json.h"
#include "designer/document/editing/edit_plans.h"
#include "designer/document/text_conversion.h"
#include "designer/document/text_scan.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/validation/tree_validation.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/window/window.h"
#include "src/core/text/edit_text.h"
#include "src/core/window/clipboard.h"
#include "src/widgets/binary_toggle.h"
#include "src/widgets/color_picker.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/number_input.h"
#include "src/widgets/text_edit_base.h"
#include "src/core/render/frame_renderer.h"
#include "tests/support/harness/posted_input.h"
#include "tests/unit/catalog/golden.h"
#include "tests/win/designer/old_design.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

int KivImpl_UI_ThemeSetMode(HWND window, int mode);
int KivImpl_UI_ScrollToBottom(HWND window, int id);
int KivImpl_UI_ScrollBy(HWND window, int id, int delta);
int KivImpl_UI_ComboOpen(HWND window, int id);
int KivImpl_UI_ComboClose(HWND window, int id);
int KivImpl_UI_EditPaste(HWND window, int id);
int KivImpl_UI_TextAreaScrollToLine(HWND window, int id, int line);
int KivImpl_UI_MeasureText(HWND window, const wchar_t* text, double font_size, int max_width, int* width_out,
                           int* height_out);

namespace kiv::designer {
namespace {

using designer_test::leftOutUids;
using designer_test::SavingDialogs;

// The keys of an edit in a field: characters typed, Backspace as '\b', and
// Home and End as these two.
constexpr wchar_t kHome = L'\x02';
constexpr wchar_t kEnd = L'\x03';

class Inspector : public designer_test::BilingualDesigner<SavingDialogs> {
 protected:
  DesignNode* child(const char* type, int nth = 0) {
    for (const auto& node : form()->children)
      if (node->type == type && nth-- == 0) return node.get();
    return nullptr;
  }
  // Appends a node of the type to the form as one undoable step.
  DesignNode* add(const char* type) {
    std::unique_ptr<DesignNode> node = WidgetCatalog::instance().createNode(type, shell_.document);
    const uint64_t uid = node->uid;
    EXPECT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(form()->uid, -1, std::move(node)), false));
    return shell_.document.findNodeByUid(uid);
  }
  // A DataView holding the titles and rows (set as an old file holds them)
  // with its rows editor open; null when either could not be made.
  DesignNode* gridWithRowsEditor(const std::string& columns, const std::string& rows) {
    DesignNode* grid = add("DataView");
    if (grid == nullptr) return nullptr;
    grid->props.set("columns", PropValue(columns));
    grid->props.set("rows", PropValue(rows));
    editDataViewRows(shell_, grid->uid);
    return shell_.listEditors.dataView.window != nullptr ? grid : nullptr;
  }
  // Sets a property as one undoable step that passes the design check.
  void setProp(DesignNode* node, const char* key, PropValue value) {
    EXPECT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<SetPropCmd>(node->uid, key, std::move(value)), false));
  }
  void select(const DesignNode* node, std::set<uint64_t> others = {}) {
    shell_.canvas->primary = node ? node->uid : 0;
    shell_.canvas->extraSelection = std::move(others);
    runDeferredAction(shell_);  // refreshes the inspector for the selection
  }
  mui::Element* element(int id) { return shell_.window->element_by_id(id); }
  // The status line's whole text fits its line, as the library measures it.
  void expectStatusFitsItsLine() {
    const std::wstring said = status();
    const mui::Element* line = element(shell_.ids.status);
    ASSERT_NE(line, nullptr);
    shell_.window->relayout();
    std::unique_ptr<mui::RenderContext> measure = mui::make_measuring_context(*shell_.window);
    const float size = line->font_size > 0.0f ? line->font_size : shell_.window->theme.font_size;
    const std::wstring& family = line->font_family.empty() ? shell_.window->theme.font_family : line->font_family;
    EXPECT_LE(measure->measure_text(size, said, family, false), static_cast<float>(line->bounds.w)) << toUtf8(said);
  }
  // For its lifetime, the designer at 125 % in a window as wide as a screen
  // of 1366 pixels, where a long status line meets the end of its room.
  class NarrowScreen {
   public:
    // The window goes back to its size at its own scale: the size it had at
    // 125 % may have been cut to the screen.
    explicit NarrowScreen(Inspector& test) : test_(test), dpi_(test.shell_.window->dpi) {
      GetWindowRect(test_.shell_.hwnd, &opened_);
      test_.scaleTo(*test_.shell_.window, 120);
      RECT scaled{};
      GetWindowRect(test_.shell_.hwnd, &scaled);
      SetWindowPos(test_.shell_.hwnd, nullptr, 0, 0, 1366, scaled.bottom - scaled.top, SWP_NOMOVE | SWP_NOZORDER);
      test_.pump();
    }
    ~NarrowScreen() {
      test_.scaleTo(*test_.shell_.window, dpi_);
      SetWindowPos(test_.shell_.hwnd, nullptr, 0, 0, opened_.right - opened_.left, opened_.bottom - opened_.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      test_.pump();
    }
    NarrowScreen(const NarrowScreen&) = delete;
    NarrowScreen& operator=(const NarrowScreen&) = delete;

   private:
    Inspector& test_;
    int dpi_;
    RECT opened_{};
  };
  // Types into an inspector input as a user does: focus, then characters.
  void type(int id, const std::wstring& text) {
    ASSERT_NE(element(id), nullptr);
    KivImpl_UI_SetFocus(shell_.hwnd, id);
    KivImpl_UI_SetText(shell_.hwnd, id, L"");  // as after select-all, without a change notification
    keys(text);
  }
  // Characters typed into whatever has the keyboard.
  void keys(const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(shell_.hwnd, WM_CHAR, c, 1);
    pump();
  }
  // Focus comes back to an input as a click brings it: the whole text
  // selected, so that typing replaces it.
  void enter(int id) {
    ASSERT_NE(element(id), nullptr);
    KivImpl_UI_SetFocus(shell_.hwnd, id);
    pump();
  }
  // A left click at the middle of an element of the main window, posted as
  // the mouse sends it.
  void clickOn(int id) {
    const mui::Element* target = element(id);
    ASSERT_NE(target, nullptr);
    const int x = target->bounds.x + target->bounds.w / 2, y = target->bounds.y + target->bounds.h / 2;
    harness::post_pointer(shell_.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    harness::post_pointer(shell_.hwnd, WM_LBUTTONUP, 0, x, y);
    pump();
  }
  // Opens a copy, under the scratch name, of a design file of an earlier
  // version kept in tests/data/document/old; its bytes ("" when unreadable).
  // The caller removes the copy.
  std::string openOldDesign(const char* name, const std::wstring& path) {
    const std::string file =
        catalog_test::readFile(catalog_test::sourcePath(std::string("tests/data/document/old/") + name));
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << file;
    if (!file.empty()) openDocument(shell_, path);
    return file;
  }
  // Scrolls the inspector so that the element shows some way below its top.
  void scrollInspectorTo(int id) {
    const mui::Element* target = element(id);
    const mui::Element* scroll = element(shell_.ids.inspectorScroll);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(scroll, nullptr);
    const float scale = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
    KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll,
                        static_cast<int>((target->bounds.y - scroll->bounds.y) / scale) - 120);
    shell_.window->relayout();
  }
  // The inspector field that holds a Tabs' titles; 0 for none.
  int tabsTitlesField(const DesignNode* tabs) {
    const WidgetDef* def = WidgetCatalog::instance().find("Tabs");
    return def->textProp.primaryTextKey == "options" ? shell_.inspector.textField : property(tabs, "options");
  }
  // Keys pressed one by one in the field that has the keyboard: characters,
  // Backspace as '\b', and End as kEnd.
  void press(const std::wstring& typed) {
    for (const wchar_t key : typed) {
      if (key == kEnd) {
        PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_END, 1);
      } else {
        keys(std::wstring(1, key));
      }
      pump();
    }
  }
  // The registered field of the node's property, in the inspector's current
  // build and language; 0 for none.
  int property(const DesignNode* node, const std::string& key) {
    const WidgetDef* def = WidgetCatalog::instance().find(node->type);
    const PropSpec* propDef = def != nullptr ? def->findProp(key) : nullptr;
    if (propDef == nullptr) return 0;
    std::string type = node->type;
    for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::wstring label = fromUtf8(trKeyUtf8("property." + type + "." + key, propDef->label));
    for (const auto& [id, field] : shell_.inspectorSections.editFields)
      if (field.label() == label) return id;
    return 0;
  }
  // Visits the window, then one node of each widget type of the catalog in a
  // flow (a Column), added one at a time and taken away after; the first
  // clickable type once more for each of the click action kinds (the
  // open-window action opens the first child window). Each visit is traced
  // by the node's type and click action.
  void walkCatalog(const std::vector<int32_t>& clickKinds, const std::function<void(const DesignNode&)>& visit) {
    const auto traced = [&](uint64_t uid) {
      const DesignNode* node = shell_.document.findNodeByUid(uid);
      ASSERT_NE(node, nullptr);
      SCOPED_TRACE(node->type + " " + std::to_string(node->props.getInt("clickAction", 0)));
      visit(*node);
    };
    const DesignNode* column = add("Column");
    ASSERT_NE(column, nullptr);
    const uint64_t columnUid = column->uid;
    traced(shell_.document.activeTree()->uid);
    bool clickKindsWalked = false;
    for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
      if (def.type == "Window") continue;
      std::vector<int32_t> kinds = {0};
      if (def.textProp.caps[kCapClickAction] && !clickKindsWalked) {
        kinds.insert(kinds.end(), clickKinds.begin(), clickKinds.end());
        clickKindsWalked = true;
      }
      for (const int32_t kind : kinds) {
        std::unique_ptr<DesignNode> node = WidgetCatalog::instance().createNode(def.type, shell_.document);
        const uint64_t uid = node->uid;
        ASSERT_TRUE(shell_.commands.push(shell_.document,
                                         std::make_unique<AddNodeCmd>(columnUid, -1, std::move(node)), false))
            << def.type;
        if (kind != 0) {
          const std::string target = kind == 1 ? listChildWindows(shell_.document).at(0).id : std::string();
          ASSERT_TRUE(
              shell_.commands.push(shell_.document, std::make_unique<SetClickActionCmd>(uid, kind, target), false));
        }
        traced(uid);
        for (int steps = kind != 0 ? 2 : 1; steps > 0; --steps) ASSERT_TRUE(shell_.commands.undo(shell_.document));
      }
    }
    EXPECT_TRUE(clickKindsWalked);
  }
  // The handler input of the event in the inspector's current build.
  int handlerField(const std::string& event) {
    const DesignNode* node = selectedNode(shell_);
    const WidgetDef* def = node != nullptr ? WidgetCatalog::instance().find(node->type) : nullptr;
    if (def == nullptr) return 0;
    // The sections have one handler input per event, in the type's order.
    const auto at = std::find(def->events.begin(), def->events.end(), event);
    if (at == def->events.end()) return 0;
    auto nth = at - def->events.begin();
    for (int id : shell_.inspectorSections.sectionControls)
      if (element(id) != nullptr && element(id)->placeholder == trW(L"处理函数名，如 OnClick") && nth-- == 0) return id;
    return 0;
  }
};

// Scrolled to its bottom, the inspector's rows lie above its view, next to
// the structure panel: nothing of them shows outside the view, light and
// dark. Every pixel there is that of the same frame with the rows hidden.
TEST_F(Inspector, RowsScrolledAwayShowNowhereOutsideTheInspector) {
  DesignNode* button = add("Button");
  ASSERT_NE(button, nullptr);
  select(button);
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "light" : "dark");
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll, 1000000);
    shell_.window->relayout();
    mui::Element* scroll = element(shell_.ids.inspectorScroll);
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->scroll_offset, 0);
    const render_test::Image shown =
        snapshot(mode == 1 ? L"designer_inspector_bottom_light" : L"designer_inspector_bottom_dark");
    for (auto& row : scroll->children) row->visible = false;
    mui::render_frame(*shell_.window, nullptr);
    const render_test::Image hidden = render_test::capture(*shell_.window);
    for (auto& row : scroll->children) row->visible = true;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(render_test::differing_pixels(shown, hidden, 8, &scroll->bounds), 0);
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
}

TEST_F(Inspector, TypedWidthIsOneStepAndABatchEditReportsItsCount) {
  DesignNode* button = child("Button");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(shell_.commands.push(shell_.document,
                                   std::make_unique<ResizeCmd>(button->uid, button->x, button->y, 100, button->h), false));
  select(button);
  const std::size_t steps = shell_.commands.undoEntries().size();
  const int oldWidth = button->w;
  ASSERT_EQ(oldWidth, 100);
  type(shell_.inspector.wField, L"120");
  EXPECT_EQ(button->w, 120);
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1) << "1, 12, 120 merge into one step";
  undo(shell_);
  EXPECT_EQ(button->w, oldWidth);
  redo(shell_);
  EXPECT_EQ(button->w, 120);

  // A refresh closes the step: the next typing is a step of its own.
  select(button);
  type(shell_.inspector.hField, L"40");
  EXPECT_EQ(button->h, 40);
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 2);

  DesignNode* second = add("Button");
  DesignNode* third = add("Button");
  DesignNode* text = add("Text");
  second->x = third->x = text->x = 40;
  second->y = 200;
  third->y = 240;
  text->y = 280;
  select(button, {second->uid, third->uid, text->uid});
  const std::size_t beforeBatch = shell_.commands.undoEntries().size();
  applyPropertyEdit(shell_, "variant", PropValue(int64_t{4}), false);
  EXPECT_EQ(shell_.commands.undoEntries().size(), beforeBatch + 1);
  EXPECT_EQ(status(), trW(L"已批量修改") + L" 3 " + trW(L"个控件（可撤销）"));
  for (const DesignNode* node : {button, second, third}) EXPECT_EQ(node->props.getInt("variant", 0), 4);
  EXPECT_FALSE(text->props.contains("variant"));

  // A refused push is reported, not shown as done.
  select(button);
  const uint64_t gone = 0xFFFFFFFFull;
  shell_.canvas->primary = gone;
  applyPropertyEdit(shell_, "text", PropValue("x"), false);
  EXPECT_EQ(status(), trW(L"修改未生效"));
  select(button);

  catalog_test::expectGoldenFile("tests/data/designer/property_panel_edits.kivd", saveAndRead(L"kiv_property_panel_edits.kivd"));
}

TEST_F(Inspector, TypeConversionInstallsTheNewTypesPropertiesAndUndoRestoresTheOldMap) {
  struct Case {
    const char* from;
    const char* to;
    const char* gained;
    const char* dropped;
  };
  const Case cases[] = {
      {"Text", "Heading", "level", nullptr},
      {"Button", "Link", "href", "variant"},
  };
  for (const Case& c : cases) {
    DesignNode* node = add(c.from);
    ASSERT_NE(node, nullptr) << c.from;
    if (c.dropped) node->props.set(c.dropped, PropValue(int64_t{2}));
    const std::string before = writeDocumentJson(shell_.document, nullptr);
    select(node);
    ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<ChangeTypeCmd>(node->uid, c.to, 0), false));
    EXPECT_EQ(node->type, c.to);
    EXPECT_TRUE(node->props.contains(c.gained)) << c.to;
    if (c.dropped) {
      EXPECT_FALSE(node->props.contains(c.dropped)) << c.to;
    }
    EXPECT_TRUE(node->props.contains("text")) << "the shared text is kept";
    // Preview, generation and save all accept the converted design.
    EXPECT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
    std::string problem;
    EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
    EXPECT_FALSE(CodeGenerator::generate(shell_.document, "KIV.au3", {}).empty());
    undo(shell_);
    EXPECT_EQ(writeDocumentJson(shell_.document, nullptr), before) << c.from << " -> " << c.to;
  }
}

TEST_F(Inspector, ACollapsedSectionStaysCollapsedForEveryType) {
  const std::wstring interaction = fromUtf8(tr("交互"));
  // The header of the section with the name, with its place in the build.
  const auto header = [&](std::size_t* index) -> mui::Element* {
    const std::vector<int>& controls = shell_.inspectorSections.sectionControls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      mui::Element* e = element(controls[i]);
      if (e && e->text.size() > 2 && e->text.substr(2) == interaction) {
        if (index) *index = i;
        return e;
      }
    }
    return nullptr;
  };
  select(child("Heading"));
  std::size_t at = 0;
  mui::Element* heading = header(&at);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text, L"▾ " + interaction);
  const int firstRow = shell_.inspectorSections.sectionControls[at + 1];
  EXPECT_TRUE(element(firstRow)->visible);
  ASSERT_TRUE(heading->on_click);
  heading->on_click(heading->id);
  EXPECT_EQ(heading->text, L"▸ " + interaction);
  EXPECT_FALSE(element(firstRow)->visible);

  const std::vector<int> old = shell_.inspectorSections.sectionControls;
  select(child("Button"));
  mui::Element* button = header(&at);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text, L"▸ " + interaction);
  EXPECT_FALSE(element(shell_.inspectorSections.sectionControls[at + 1])->visible);
  // The Heading's editors went with the rebuild; a Button shows no "variant" row.
  for (int id : old) EXPECT_EQ(element(id), nullptr);
  const std::wstring variantLabel = fromUtf8(trKeyUtf8("property.button.variant", "样式"));
  for (int id : shell_.inspectorSections.sectionControls) EXPECT_NE(element(id)->text, variantLabel);
  button->on_click(button->id);
  EXPECT_TRUE(shell_.inspectorSections.collapsedSections.empty());
  // The expanded sections of a Button, kept for a look.
  ASSERT_FALSE(snapshot(L"designer_inspector_button").empty());
  select(nullptr);
  EXPECT_TRUE(shell_.inspectorSections.sectionControls.empty());
}

TEST_F(Inspector, ClickActionsAndHandlerNamesAreCheckedBeforeTheyAreStored) {
  DesignNode* button = child("Button");
  select(button);
  // Open-window without a child window: refused, the kind stays.
  validateClickAction(shell_, 1);
  EXPECT_EQ(status(), trW(L"“打开窗口”动作需要先新建一个子窗口"));
  EXPECT_EQ(button->props.getInt("clickAction", 0), 0);

  addChildWindow(shell_);
  const std::string child = shell_.document.surfaces.back().id;
  switchSurface(shell_, 0);
  select(button);
  validateClickAction(shell_, 1);
  EXPECT_EQ(button->props.getInt("clickAction", 0), 1);
  EXPECT_EQ(button->props.getString("opensWindow", ""), child);
  pump();  // the posted refresh shows the target list
  bool targetList = false;
  for (int id : shell_.inspectorSections.sectionControls)
    targetList = targetList || element(id)->text == trW(L"打开哪个窗口");
  EXPECT_TRUE(targetList);
  validateClickAction(shell_, 0);
  EXPECT_EQ(button->props.getInt("clickAction", 0), 0);

  // A malformed name gets the general refusal; a well-formed one that the
  // script would define twice is told which function it meets.
  const std::wstring malformed = trW(L"处理函数名无效：须以字母或 _ 开头，其后只能是字母、数字或 _，且不能使用 AutoIt 保留字");
  const auto clash = [](const std::wstring& name, const char* reason) {
    return L"\"" + name + L"\" " + fromUtf8(tr(reason));
  };
  const std::wstring builder = fromUtf8("Build" + surfaceFuncName(child));
  const struct {
    std::wstring name;
    bool accepted;
    std::wstring refusal;
  } names[] = {
      {L"OnLogin", true, L""},
      {L"iF", false, malformed},
      {L"1st", false, malformed},
      {L"On Login", false, malformed},
      {L"", true, L""},
      {L"MsgBox", false, clash(L"MsgBox", "是 AutoIt 内置函数，请给处理函数改名")},
      {L"_ui_run", false, clash(L"_ui_run", "是 KIV 库的函数，请给处理函数改名")},
      {builder, false, clash(builder, "是生成的脚本自己定义的函数，请给处理函数改名")},
      {L"BuildMain", true, L""},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(toUtf8(c.name));
    button->events["click"] = "Before";
    setStatus(shell_, L"");
    const std::size_t steps = shell_.commands.undoEntries().size();
    select(button);
    validateHandlerName(shell_, "click", c.name);
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps + (c.accepted ? 1 : 0));
    const std::string expected = c.accepted ? toUtf8(c.name) : "Before";
    const auto bound = button->events.find("click");
    EXPECT_EQ(bound == button->events.end() ? std::string() : bound->second, expected);
    if (!c.accepted) {
      EXPECT_EQ(status(), c.refusal + trW(L"；未采用，处理函数仍为") + L" \"Before\"");
    }
  }
}

// The head's fields store on every keystroke. A keystroke that would leave a
// design that fails to save is not taken and the status line says which rule
// and which widget; the keystroke that makes the value sound again is taken,
// as one undo step, and puts the line back to the ready text.
TEST_F(Inspector, KeystrokesThatWouldBreakTheDesignAreNotTaken) {
  DesignNode* window = shell_.document.activeTree();
  DesignNode* button = child("Button");
  ASSERT_NE(button, nullptr);
  const std::wstring refused = trW(L"修改未生效") + labelColon();
  const struct {
    const char* what;
    DesignNode* node;
    int field;
    std::vector<std::wstring> keys;
    std::function<std::string()> value;
    std::string kept;     // the value after the last keystroke
    std::wstring status;  // the status line after it
  } cases[] = {
      {"150 typed into the window's width", window, shell_.inspector.wField, {L"1", L"15", L"150"},
       [&] { return std::to_string(window->props.getInt("w", 0)); }, "150", trW(kReadyStatus)},
      {"a name starting with a digit", button, shell_.inspector.nameField, {L"1", L"1x"}, [&] { return button->name; },
       "idLogin",
       refused + trW(L"名称") + labelColon() + trW(L"须以字母或 _ 开头，其后只能是字母、数字或 _") + trW(L"；未采用，") +
           wordGap() + trW(L"名称") + wordGap() + trW(L"仍为") + L" \"idLogin\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.node);
    const std::string before = c.value();
    const std::size_t steps = shell_.commands.undoEntries().size();
    mui::Element* field = element(c.field);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->on_change);
    for (const std::wstring& text : c.keys) {
      field->on_change(field->id, text);
      std::string problem;
      EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << toUtf8(text) << ": " << problem;
    }
    EXPECT_EQ(c.value(), c.kept);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps + (c.kept == before ? 0 : 1));
    if (c.kept != before) {
      undo(shell_);
      EXPECT_EQ(c.value(), before);
    }
  }
}

// One function serves one callback signature: a handler name that an event
// passing another number of arguments already uses is refused as it is typed,
// with the event that uses it and both counts, and the design keeps saving.
TEST_F(Inspector, AHandlerNameServesEventsOfOneArgumentCountOnly) {
  DesignNode* button = child("Button");  // its click handler, OnLogin, gets one argument
  DesignNode* input = child("Input");
  DesignNode* window = shell_.document.activeTree();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(input, nullptr);
  const auto used = [](const wchar_t* name, const wchar_t* where, int theirs, int ours) {
    return L"\"" + std::wstring(name) + L"\" " + trW(L"已用于参数个数不同的事件") + labelColon() + where + L" " +
           trW(L"传") + L" " + std::to_wstring(theirs) + L" " + trW(L"个参数") + trW(L"，此事件传") + L" " +
           std::to_wstring(ours) + L" " + trW(L"个参数");
  };
  const struct {
    const char* what;
    DesignNode* node;
    const char* event;
    std::wstring name;
    std::wstring refusal;  // "" when the name is taken
  } cases[] = {
      {"the click's handler for a change", input, "change", L"onlogin",
       used(L"onlogin", L"Button $idLogin, click", 1, 2) + trW(L"；未采用，此事件仍无处理函数")},
      {"a name of its own for the change", input, "change", L"OnUser", L""},
      {"the click's handler for the window's close, also one argument", window, "close", L"OnLogin", L""},
      {"the click's own handler typed again", button, "click", L"ONLOGIN", L""},
      {"the change's handler for the click", button, "click", L"OnUser",
       used(L"OnUser", L"Input $idUser, change", 2, 1) + trW(L"；未采用，处理函数仍为") + L" \"ONLOGIN\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.node);
    setStatus(shell_, L"");
    const auto bound = c.node->events.find(c.event);
    const std::string before = bound == c.node->events.end() ? std::string() : bound->second;
    validateHandlerName(shell_, c.event, c.name);
    const auto after = c.node->events.find(c.event);
    EXPECT_EQ(after == c.node->events.end() ? std::string() : after->second,
              c.refusal.empty() ? toUtf8(c.name) : before);
    if (!c.refusal.empty()) {
      EXPECT_EQ(status(), c.refusal);
    }
    std::string problem;
    EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
  }
}

// The handler field stores on every keystroke, so a refused name has left its
// prefixes in the document ("MsgBo" of "MsgBox"): the refusal takes the run's
// step back to the handler the event had before the run, and neither the
// script nor one undo meets a name the user never chose.
TEST_F(Inspector, ARefusedHandlerNameKeepsTheHandlerFromBeforeTheTyping) {
  DesignNode* button = child("Button");
  ASSERT_NE(button, nullptr);
  const std::wstring malformed = trW(L"处理函数名无效：须以字母或 _ 开头，其后只能是字母、数字或 _，且不能使用 AutoIt 保留字");
  const std::wstring builtIn = L"\" " + fromUtf8(tr("是 AutoIt 内置函数，请给处理函数改名"));
  const std::wstring library = L"\" " + fromUtf8(tr("是 KIV 库的函数，请给处理函数改名"));
  const std::wstring none = trW(L"；未采用，此事件仍无处理函数");
  const std::wstring keptOnClick = trW(L"；未采用，处理函数仍为") + L" \"OnClick\"";
  const struct {
    const char* before;  // the click handler before the typing, "" for none
    std::wstring typed;
    const char* bound;     // the click handler after it
    std::wstring refusal;  // the status line after it
  } cases[] = {
      {"", L"MsgBox", "", L"\"MsgBox" + builtIn + none},
      {"", L"While", "", malformed + none},
      {"", L"Run", "", L"\"Run" + builtIn + none},
      {"", L"_UI_Run", "", L"\"_UI_Run" + library + none},
      {"", L"Runner", "Runner", trW(kReadyStatus)},  // passes through the refused "Run"
      {"OnClick", L"MsgBox", "OnClick", L"\"MsgBox" + builtIn + keptOnClick},
  };
  const auto handler = [&] {
    const auto bound = button->events.find("click");
    return bound == button->events.end() ? std::string() : bound->second;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.typed) + " over \"" + c.before + "\"");
    if (*c.before != '\0')
      button->events["click"] = c.before;
    else
      button->events.erase("click");
    select(button);  // a fresh inspector: no run of typing is open
    int field = 0;
    for (int id : shell_.inspectorSections.sectionControls)
      if (field == 0 && element(id)->placeholder == trW(L"处理函数名，如 OnClick")) field = id;
    ASSERT_NE(field, 0);
    const std::size_t steps = shell_.commands.undoEntries().size();
    shell_.commands.markSaved();
    setStatus(shell_, L"");
    type(field, c.typed);

    EXPECT_EQ(element(field)->text, c.typed) << "the field keeps what was typed";
    EXPECT_EQ(handler(), c.bound);
    // A run that ends refused goes back to where it began: no step, and the
    // design is as saved.
    const bool taken = std::string(c.bound) != c.before;
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps + (taken ? 1 : 0)) << "the run is one step or none";
    EXPECT_EQ(shell_.commands.isDirty(), taken);
    EXPECT_EQ(status(), c.refusal) << "a refusal passed through is gone once a name is taken";
    const std::string script = CodeGenerator::generate(shell_.document, "KIV.au3", {});
    for (std::size_t n = 1; n <= c.typed.size(); ++n) {
      const std::string name = toUtf8(c.typed.substr(0, n));
      const bool defined = script.find("Func " + name + "($id)") != std::string::npos;
      EXPECT_EQ(defined, name == c.bound) << name;
    }
    if (*c.before != '\0') {
      EXPECT_NE(script.find("Func " + std::string(c.before) + "($id)"), std::string::npos);
    }
    if (taken) undo(shell_);
    EXPECT_EQ(handler(), c.before) << "one undo returns to the handler before the typing";
  }
}

// A run of typing ends when its field loses the keyboard: a name refused in a
// later run goes back only to the handler that run began with, so an accepted
// handler is never lost, and the field left showing a refused name shows the
// stored one again.
TEST_F(Inspector, AnAcceptedHandlerOutlivesANameRefusedInALaterRun) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  ASSERT_EQ(login->events["click"], "OnLogin");
  select(login);
  const std::size_t steps = shell_.commands.undoEntries().size();
  int field = handlerField("click");
  ASSERT_NE(field, 0);
  setStatus(shell_, L"");
  type(field, L"Runner");
  EXPECT_EQ(login->events["click"], "Runner");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1);

  // Another field takes the keyboard; the inspector is not built again.
  clickOn(shell_.inspector.nameField);
  ASSERT_EQ(handlerField("click"), field);
  ASSERT_EQ(shell_.window->focused, element(shell_.inspector.nameField));
  enter(field);
  keys(L"Run");
  EXPECT_EQ(login->events["click"], "Runner") << "the refusal goes back to where this run began";
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1) << "the refused run leaves no step";
  EXPECT_EQ(status(), L"\"Run\" " + fromUtf8(tr("是 AutoIt 内置函数，请给处理函数改名")) +
                          trW(L"；未采用，处理函数仍为") + L" \"Runner\"");
  EXPECT_EQ(element(field)->text, L"Run");
  clickOn(shell_.inspector.nameField);
  EXPECT_EQ(element(field)->text, L"Runner") << "the field left shows the stored handler";

  undo(shell_);
  EXPECT_EQ(login->events["click"], "OnLogin");
  redo(shell_);
  EXPECT_EQ(login->events["click"], "Runner");
}

// A name refused in the same visit goes back to the latest name that visit
// stored and the refused one does not merely continue: "Run" typed over an
// accepted "Runner" keeps "Runner" as one step, which undo and redo follow,
// and the code preview shows it.
TEST_F(Inspector, ANameAcceptedEarlierInTheSameVisitOutlivesARefusal) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  select(login);
  openCodePreview(shell_);
  ASSERT_NE(shell_.codePreview.window, nullptr);
  const std::size_t steps = shell_.commands.undoEntries().size();
  const int field = handlerField("click");
  ASSERT_NE(field, 0);
  type(field, L"Runner");
  ASSERT_EQ(login->events["click"], "Runner");
  type(field, L"Run");  // the whole text selected and typed over, the field keeping the keyboard
  EXPECT_EQ(login->events["click"], "Runner");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1) << "the visit is one step";
  EXPECT_EQ(status(), L"\"Run\" " + fromUtf8(tr("是 AutoIt 内置函数，请给处理函数改名")) +
                          trW(L"；未采用，处理函数仍为") + L" \"Runner\"");
  EXPECT_NE(codePreviewText().find("Func Runner("), std::string::npos);
  EXPECT_EQ(codePreviewText(), CodeGenerator::generate(shell_.document, "KIV.au3", {}));
  // Typing on after the refusal continues the same visit.
  keys(L"ning");
  EXPECT_EQ(login->events["click"], "Running");
  type(field, L"MsgBox");
  EXPECT_EQ(login->events["click"], "Running") << "MsgBox's own prefixes are not kept";
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1);
  clickOn(shell_.inspector.nameField);
  EXPECT_EQ(element(field)->text, L"Running") << "the field left shows the stored handler";

  undo(shell_);
  EXPECT_EQ(login->events["click"], "OnLogin");
  redo(shell_);
  EXPECT_EQ(login->events["click"], "Running");
  toggleCodePreview(shell_);
}

// A field left showing a value the design refused shows the stored value
// again, and the status line says why and what was kept: a number outside
// its range in the field's own words, the design check's rule otherwise.
TEST_F(Inspector, AFieldLeftShowingARefusedValueShowsTheStoredOne) {
  DesignNode* window = shell_.document.activeTree();
  DesignNode* button = child("Button");
  DesignNode* date = add("DatePicker");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(date, nullptr);
  const std::wstring minLabel = fromUtf8(trKeyUtf8("property.datepicker.min", "最小日期"));
  const auto kept = [](const std::wstring& label, const std::wstring& value) {
    return trW(L"；未采用，") + wordGap() + label + wordGap() + trW(L"仍为") + L" \"" + value + L"\"";
  };
  const std::wstring refused = trW(L"修改未生效") + labelColon();
  const std::wstring width = trW(L"宽");
  const struct {
    const char* what;
    DesignNode* node;
    std::function<int()> field;
    std::wstring accepted;  // typed first, and taken
    std::wstring typed;     // typed over it, and refused
    std::function<std::wstring()> value;
    std::wstring status;
    std::wstring takenAfter;  // typed after the refusal, and taken
  } cases[] = {
      {"the window's width", window, [&] { return shell_.inspector.wField; }, L"150", L"5",
       [&] { return std::to_wstring(window->props.getInt("w", 0)); },
       refused + width + labelColon() + trW(L"应为") + L" 120 \u2013 16384" + kept(width, L"150"), L"160"},
      {"a widget's name", button, [&] { return shell_.inspector.nameField; }, L"idSignIn", L"1x",
       [&] { return fromUtf8(button->name); },
       refused + trW(L"名称") + labelColon() + trW(L"须以字母或 _ 开头，其后只能是字母、数字或 _") +
           kept(trW(L"名称"), L"idSignIn"),
       L"idSignOut"},
      {"a property field", date,
       [&] {
         for (const auto& [id, field] : shell_.inspectorSections.editFields)
           if (field.label() == minLabel) return id;
         return 0;
       },
       L"2020-01-01", L"2020-13",
       [&] { return fromUtf8(date->props.getString("min", "")); },
       refused + minLabel + labelColon() + trW(L"日期须写作 YYYY-MM-DD") + kept(minLabel, L"2020-01-01"),
       L"2020-02-02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.node);
    const int field = c.field();
    ASSERT_NE(field, 0);
    setStatus(shell_, L"");
    type(field, c.accepted);
    ASSERT_EQ(c.value(), c.accepted);
    // Typed a key at a time, a value may pass through refused ones ("1" and
    // "15" on the way to "150"); once taken, the line is ready again.
    EXPECT_TRUE(status().empty() || status() == trW(kReadyStatus)) << toUtf8(status());
    type(field, c.typed);
    EXPECT_EQ(c.value(), c.accepted);
    EXPECT_EQ(element(field)->text, c.typed) << "the field keeps what was typed while it has the keyboard";
    EXPECT_EQ(status(), c.status);
    setStatus(shell_, L"");
    clickOn(field == shell_.inspector.nameField ? shell_.inspector.textField : shell_.inspector.nameField);
    ASSERT_NE(element(field), nullptr);
    EXPECT_NE(shell_.window->focused, element(field));
    EXPECT_EQ(element(field)->text, c.accepted) << "the field left shows the stored value";
    EXPECT_EQ(status(), c.status) << "the status says what was kept";
    if (c.node == window) {
      const int was = shell_.window->theme_mode;
      for (const int mode : {1, 2}) {
        KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
        snapshot(mode == 1 ? L"designer_refused_width_left_light" : L"designer_refused_width_left_dark");
      }
      KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
    }
    // A value taken again: the refusal no longer holds, and the line reads
    // as ready rather than blank.
    type(field, c.takenAfter);
    EXPECT_EQ(c.value(), c.takenAfter);
    EXPECT_EQ(status(), trW(kReadyStatus));
    std::string problem;
    EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
  }
}

// A keystroke the design refuses leaves the preview as it was: the edited
// node's element is not built again.
TEST_F(Inspector, ARefusedTextKeystrokeBuildsNothingAgain) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  select(login);
  const mui::Element* before = shell_.canvas->findPreviewByUid(login->uid);
  ASSERT_NE(before, nullptr);
  const int id = before->id;
  const std::string text = login->props.getString("text", "");
  mui::Element* field = element(shell_.inspector.textField);
  ASSERT_NE(field, nullptr);
  const std::wstring tooLong(1048577, L'x');  // one byte past what a text may hold
  field->on_change(field->id, tooLong);
  EXPECT_EQ(login->props.getString("text", ""), text);
  ASSERT_NE(shell_.canvas->findPreviewByUid(login->uid), nullptr);
  EXPECT_EQ(shell_.canvas->findPreviewByUid(login->uid)->id, id);
}

// A refusal quotes only the start of a long value the design keeps, so that
// the status line still shows why the edit was refused.
TEST_F(Inspector, ARefusalQuotesTheStartOfALongKeptValue) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  select(login);
  mui::Element* field = element(shell_.inspector.textField);
  ASSERT_NE(field, nullptr);
  const std::wstring kept(32768, L'k');  // as long as a button's text may be
  field->on_change(field->id, kept);
  ASSERT_EQ(login->props.getString("text", ""), toUtf8(kept));
  field->on_change(field->id, kept + L"k");
  EXPECT_EQ(login->props.getString("text", ""), toUtf8(kept));
  const std::wstring line = status();
  const std::wstring quoted = L" \"" + std::wstring(40, L'k') + L"\u2026\"";
  ASSERT_GT(line.size(), quoted.size());
  EXPECT_EQ(line.substr(line.size() - quoted.size()), quoted);
  EXPECT_NE(line.find(trW(L"最多") + L" 32,768"), std::wstring::npos) << "the reason is shown";
}

// Leaving a field and typing in it again makes a second undo step, and a run
// of a handler field that ends refused where it began leaves the design as
// saved.
TEST_F(Inspector, EachVisitToAFieldIsAnUndoStepOfItsOwn) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  select(login);
  const std::size_t steps = shell_.commands.undoEntries().size();
  type(shell_.inspector.textField, L"Sign");
  clickOn(shell_.inspector.nameField);
  enter(shell_.inspector.textField);
  keys(L"Sign in");
  EXPECT_EQ(login->props.getString("text", ""), "Sign in");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 2);
  undo(shell_);
  EXPECT_EQ(login->props.getString("text", ""), "Sign");

  select(login);
  shell_.commands.markSaved();
  const std::size_t saved = shell_.commands.undoEntries().size();
  const int field = handlerField("click");
  ASSERT_NE(field, 0);
  type(field, L"MsgBox");  // "M" to "MsgBo" are taken as they are typed
  EXPECT_EQ(login->events["click"], "OnLogin");
  EXPECT_EQ(shell_.commands.undoEntries().size(), saved);
  EXPECT_FALSE(shell_.commands.isDirty());
}

// The open code preview follows a handler edit, which does not rebuild the
// canvas, as it follows every other edit.
TEST_F(Inspector, TheCodePreviewFollowsAHandlerEdit) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  select(login);
  openCodePreview(shell_);
  ASSERT_NE(shell_.codePreview.window, nullptr);
  ASSERT_NE(codePreviewText().find("Func OnLogin("), std::string::npos);
  const int field = handlerField("click");
  ASSERT_NE(field, 0);
  type(field, L"OnSignIn");
  const std::string script = codePreviewText();
  EXPECT_NE(script.find(", \"OnSignIn\")"), std::string::npos) << "the click is registered to the new handler";
  EXPECT_NE(script.find("Func OnSignIn("), std::string::npos);
  EXPECT_EQ(script.find("Func OnLogin("), std::string::npos);
  EXPECT_EQ(script, CodeGenerator::generate(shell_.document, "KIV.au3", {}));
  toggleCodePreview(shell_);
}

// Message titles pasted into their field: one of seventy thousand
// characters, more than a dialog takes, is refused and the designer lives;
// one of 32,768 the design holds, and the code preview shows the start of the
// script's line that carries it.
TEST_F(Inspector, APastedMessageTitleIsKeptUpToWhatADialogTakesAndPreviewed) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<SetClickActionCmd>(login->uid, 2, ""), false));
  select(login);
  pump();
  const int field = property(login, "msgTitle");
  ASSERT_NE(field, 0);
  openCodePreview(shell_);
  ASSERT_NE(shell_.codePreview.window, nullptr);

  // A title of 70,000 characters is more than a dialog takes: refused, the
  // design keeps its title. One of 32,768 is the longest a dialog takes.
  std::wstring title = L"Welcome";
  while (title.size() < 70000) title += L" to the long title";
  title.resize(70000);
  const std::string before = login->props.getString("msgTitle", "");
  ASSERT_TRUE(mui::put_clipboard_text(shell_.hwnd, title));
  enter(field);
  ASSERT_EQ(KivImpl_UI_EditPaste(shell_.hwnd, field), 1);
  pump();
  ASSERT_TRUE(IsWindow(shell_.hwnd));
  EXPECT_EQ(login->props.getString("msgTitle", ""), before);
  EXPECT_NE(status().find(L"有 70,000 个字符，最多 32,768"), std::wstring::npos) << toUtf8(status());
  title.resize(32768);
  ASSERT_TRUE(mui::put_clipboard_text(shell_.hwnd, title));
  enter(shell_.inspector.nameField);  // left, the field shows the stored title again
  enter(field);
  ASSERT_EQ(KivImpl_UI_EditPaste(shell_.hwnd, field), 1);
  pump();
  snapshot(L"designer_long_message_title");
  EXPECT_EQ(login->props.getString("msgTitle", ""), toUtf8(title)) << "the design holds the whole title";

  // The script carries the title on lines of a few thousand characters.
  const std::string script = codePreviewText();
  const std::size_t at = script.find(toUtf8(title.substr(0, 1000)));
  ASSERT_NE(at, std::string::npos) << "the preview's script carries the title";
  const int line = static_cast<int>(std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  ASSERT_EQ(KivImpl_UI_TextAreaScrollToLine(shell_.codePreview.window, shell_.codePreview.editor, line), 1);
  mui::Window* preview = mui::find_window(shell_.codePreview.window);
  ASSERT_NE(preview, nullptr);
  const mui::Element* editor = preview->element_by_id(shell_.codePreview.editor);
  ASSERT_NE(editor, nullptr);
  const render_test::Image frame = snapshotOf(*preview, L"designer_long_message_title_preview");
  const mui::Rect r = editor->bounds;
  const uint32_t background = frame.at(r.x + r.w - 24, r.y + r.h - 8);
  EXPECT_TRUE(render_test::drawn_in(frame, {r.x + 4, r.y + 4, 160, 24}, background, 60))
      << "the line's start shows at the top left";
}

// Typed text shows in the edited node's own element: only that one is built
// again, in its place among its siblings (a row lays them out in order), and
// it stays selected; undo brings the old text back.
TEST_F(Inspector, TypedTextBuildsOnlyTheEditedElementAgainInItsPlace) {
  DesignNode* row = add("Row");
  ASSERT_NE(row, nullptr);
  std::vector<uint64_t> buttons;
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<DesignNode> node = WidgetCatalog::instance().createNode("Button", shell_.document);
    buttons.push_back(node->uid);
    ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(row->uid, -1, std::move(node)), false));
  }
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild));
  pump();
  const auto elementOf = [this](uint64_t uid) { return shell_.canvas->findPreviewByUid(uid); };
  ASSERT_NE(elementOf(buttons[0]), nullptr);
  ASSERT_NE(elementOf(buttons[2]), nullptr);
  const int firstId = elementOf(buttons[0])->id, lastId = elementOf(buttons[2])->id;
  const DesignNode* middle = shell_.document.findNodeByUid(buttons[1]);
  const std::wstring oldText = elementOf(buttons[1])->text;

  select(middle);
  type(shell_.inspector.textField, L"A much wider caption");
  pump();
  mui::Element* edited = elementOf(buttons[1]);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->text, L"A much wider caption");
  EXPECT_EQ(elementOf(buttons[0])->id, firstId) << "a sibling was built again";
  EXPECT_EQ(elementOf(buttons[2])->id, lastId) << "a sibling was built again";
  ASSERT_NE(edited->parent, nullptr);
  const auto& siblings = edited->parent->children;
  const auto indexOf = [&siblings](const mui::Element* element) {
    return std::find_if(siblings.begin(), siblings.end(), [element](const auto& c) { return c.get() == element; }) -
           siblings.begin();
  };
  EXPECT_EQ(indexOf(elementOf(buttons[0])) + 1, indexOf(edited));
  EXPECT_EQ(indexOf(edited) + 1, indexOf(elementOf(buttons[2])));
  EXPECT_LT(elementOf(buttons[0])->bounds.x, edited->bounds.x);
  EXPECT_LT(edited->bounds.x, elementOf(buttons[2])->bounds.x);
  EXPECT_EQ(shell_.canvas->selectedPreview.get(), edited);
  EXPECT_EQ(shell_.canvas->previewUids.count(edited->id), 1u);

  undo(shell_);
  ASSERT_NE(elementOf(buttons[1]), nullptr);
  EXPECT_EQ(elementOf(buttons[1])->text, oldText);
}

// A window's title is the caption of its surface tab: retitling a child
// window in the head's text field renames its tab as the keys are typed.
TEST_F(Inspector, RetitlingAChildWindowInTheTextFieldRenamesItsTab) {
  const auto captions = [&] {
    std::vector<std::wstring> out;
    for (int row : shell_.tabRows)
      for (const auto& button : element(row)->children) out.push_back(button->text);
    return out;
  };
  const std::wstring mainTitle = captions().at(0);
  addChildWindow(shell_);
  DesignNode* window = shell_.document.activeTree();
  ASSERT_FALSE(shell_.document.surfaces.at(1).isMain);
  select(window);
  // The field's change callback, once per keystroke as the field calls it;
  // no message is pumped, so the tabs show only what this path rebuilt.
  mui::Element* field = element(shell_.inspector.textField);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->on_change);
  for (const wchar_t* text : {L"S", L"Se", L"Settings"}) field->on_change(field->id, text);
  EXPECT_EQ(window->props.getString("title", ""), "Settings");
  const std::vector<std::wstring> tabs = captions();
  ASSERT_GE(tabs.size(), 2u);
  EXPECT_EQ(tabs[0], mainTitle);
  EXPECT_EQ(tabs[1], L"Settings");
}

// Each child window is one item of the open-window target list whatever its
// title holds, the current target shows on its own item, and choosing an item
// binds that window. The open list is kept light and dark for a look.
TEST_F(Inspector, TheTargetListHoldsOneItemPerChildWindow) {
  const char* titles[] = {"x|y", "Tools", "Tools", ""};
  std::vector<std::string> ids;
  for (const char* title : titles) {
    addChildWindow(shell_);
    DesignSurface& surface = shell_.document.surfaces.back();
    surface.tree->props.set("title", PropValue(std::string(title)));
    ids.push_back(surface.id);
  }
  switchSurface(shell_, 0);
  DesignNode* button = child("Button");
  select(button);
  validateClickAction(shell_, 1);
  pump();  // the posted refresh shows the target list
  ASSERT_EQ(button->props.getString("opensWindow", ""), ids[0]);
  const auto targetList = [this]() -> mui::ComboBox* {
    mui::ComboBox* found = nullptr;
    bool afterLabel = false;
    for (int id : shell_.inspectorSections.sectionControls) {
      mui::Element* e = element(id);
      if (afterLabel && found == nullptr) found = dynamic_cast<mui::ComboBox*>(e);
      afterLabel = afterLabel || (e != nullptr && e->text == trW(L"打开哪个窗口"));
    }
    return found;
  };
  mui::ComboBox* combo = targetList();
  ASSERT_NE(combo, nullptr);
  const std::vector<std::wstring> expected{fromUtf8(trChoiceList({"无"})), L"x|y", L"Tools (" + fromUtf8(ids[1]) + L")",
                                           L"Tools (" + fromUtf8(ids[2]) + L")", fromUtf8(ids[3])};
  EXPECT_EQ(combo->items, expected);
  EXPECT_EQ(combo->selected_index, 1);

  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    combo = targetList();
    ASSERT_NE(combo, nullptr);
    combo->on_value(combo->id, static_cast<int>(i) + 1);
    pump();
    EXPECT_EQ(button->props.getInt("clickAction", 0), 1);
    EXPECT_EQ(button->props.getString("opensWindow", ""), ids[i]);
    combo = targetList();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->selected_index, static_cast<int>(i) + 1) << "the current choice shows on its own item";
  }

  // The list opened on the window with the empty title: its row, the last,
  // carries the selection's colour, the shared title's rows above it do not.
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "light" : "dark");
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    runDeferredAction(shell_);
    KivImpl_UI_ScrollToBottom(shell_.hwnd, shell_.ids.inspectorScroll);
    shell_.window->relayout();
    combo = targetList();
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(KivImpl_UI_ComboOpen(shell_.hwnd, combo->id));
    const render_test::Image frame =
        snapshot(mode == 1 ? L"designer_window_targets_light" : L"designer_window_targets_dark");
    ASSERT_FALSE(frame.empty());
    const mui::Rect list = combo->dropdown_rect();
    const int row = combo->row_height();
    ASSERT_EQ(list.h, row * static_cast<int>(expected.size()));
    const int x = list.x + list.w - 6;
    const auto rowPixel = [&](int index) { return frame.at(x, list.y + index * row + row / 2); };
    const mui::Theme& theme = shell_.window->theme;
    EXPECT_TRUE(render_test::near_color(rowPixel(4), theme.accent, 24));
    EXPECT_TRUE(render_test::near_color(rowPixel(3), theme.panel_bg, 24));
    EXPECT_TRUE(render_test::near_color(rowPixel(1), theme.panel_bg, 24));
    KivImpl_UI_ComboClose(shell_.hwnd, combo->id);
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
}

TEST_F(Inspector, CentringUsesThePanelsLaidOutSizeLessItsPadding) {
  DesignNode* panel = add("Panel");
  panel->x = 20;
  panel->y = 200;
  panel->w = 400;
  panel->h = 120;
  panel->pad = {10, 10, 0, 0};
  std::unique_ptr<DesignNode> made = WidgetCatalog::instance().createNode("Button", shell_.document);
  made->w = 100;
  made->h = 30;
  const uint64_t uid = made->uid;
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(panel->uid, -1, std::move(made)), false));
  DesignNode* button = shell_.document.findNodeByUid(uid);
  shell_.canvas->primary = uid;
  ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << toUtf8(status());
  ASSERT_NE(shell_.canvas->selectedPreview.get(), nullptr);
  select(button);
  centerHorizontally(shell_);
  EXPECT_EQ(button->x, 140);  // (400 - 100) / 2 - 10
  centerVertically(shell_);
  EXPECT_EQ(button->y, 35);  // (120 - 30) / 2 - 10
  EXPECT_EQ(button->x, 140);
}

TEST_F(Inspector, SectionEditorsHandTheirValuesToTheEdit) {
  DesignNode* input = child("Input");
  select(input);
  // The editor that follows the label of the property.
  const auto editorOf = [&](const char* key, const char* label) -> mui::Element* {
    const std::wstring caption = fromUtf8(trKeyUtf8(std::string("property.input.") + key, label));
    const std::vector<int>& controls = shell_.inspectorSections.sectionControls;
    for (std::size_t i = 0; i + 1 < controls.size(); ++i)
      if (element(controls[i])->text == caption) return element(controls[i + 1]);
    return nullptr;
  };
  mui::Element* maxLength = editorOf("maxLength", "最大长度(0=不限)");
  ASSERT_NE(maxLength, nullptr);
  ASSERT_TRUE(maxLength->on_change);
  const std::size_t steps = shell_.commands.undoEntries().size();
  maxLength->on_change(maxLength->id, L"2.5");  // an Int takes whole numbers only
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps);
  maxLength->on_change(maxLength->id, L"3");
  EXPECT_EQ(input->props.getInt("maxLength", 0), 3);

  // Typed text is pushed on every change, merged into one step, and rebuilt
  // once the keystrokes pause.
  mui::Element* value = editorOf("value", "初始值");
  ASSERT_NE(value, nullptr);
  for (const wchar_t* text : {L"a", L"ab", L"abc"}) value->on_change(value->id, text);
  EXPECT_EQ(input->props.getString("value", ""), "abc");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 2);
  undo(shell_);
  EXPECT_EQ(input->props.getString("value", "none"), "");
}

// The list editors' rows are found by their captions, as a user sees them.
mui::Element* rowChild(HWND window, int list, std::size_t row, const wchar_t* caption) {
  mui::Element* container = mui::find_window(window)->element_by_id(list);
  if (container == nullptr || row >= container->children.size()) return nullptr;
  for (const auto& e : container->children[row]->children)
    if (e->text == caption) return e.get();
  return nullptr;
}

// What a list row holds of the kind, in the order it shows (depth first).
void collect(mui::Element& parent, std::wstring_view type, std::vector<mui::Element*>& found) {
  for (const auto& e : parent.children) {
    if (e->type_name() == type) found.push_back(e.get());
    else collect(*e, type, found);
  }
}

mui::Element* listRow(HWND window, int list, std::size_t row) {
  mui::Element* container = mui::find_window(window)->element_by_id(list);
  return container != nullptr && row < container->children.size() ? container->children[row].get() : nullptr;
}

// A row's inputs: a Tree node's text, or a DataView row's cells, those under
// the columns first, then those past them.
std::vector<mui::Element*> rowInputs(HWND window, int list, std::size_t row) {
  std::vector<mui::Element*> inputs;
  if (mui::Element* e = listRow(window, list, row)) collect(*e, L"Input", inputs);
  return inputs;
}

mui::Element* rowInput(HWND window, int list, std::size_t row, std::size_t column) {
  const std::vector<mui::Element*> inputs = rowInputs(window, list, row);
  return column < inputs.size() ? inputs[column] : nullptr;
}

// The rows editor's marks on a row: the inputs of cells past the columns (a
// tinted fill) and the bar at the row's edge.
std::size_t markedInputs(HWND window, int list, std::size_t row) {
  std::size_t marked = 0;
  for (const mui::Element* input : rowInputs(window, list, row)) marked += input->background != 0 ? 1 : 0;
  return marked;
}

bool rowBarShown(HWND window, int list, std::size_t row) {
  const mui::Element* e = listRow(window, list, row);
  return e != nullptr && !e->children.empty() && e->children[0]->type_name() == L"Panel";
}

// The delete button beside the row's k-th cell past the columns.
mui::Element* beyondCellDelete(HWND window, int list, std::size_t row, std::size_t k) {
  mui::Element* e = listRow(window, list, row);
  if (e == nullptr || e->children.size() < 2) return nullptr;
  std::vector<mui::Element*> buttons;
  collect(*e->children[1], L"Button", buttons);  // the row's cells, not its own buttons
  return k < buttons.size() ? buttons[k] : nullptr;
}

void click(mui::Element* e) {
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->on_click);
  // A copy, as the library calls it: the action may destroy the button.
  const auto call = e->on_click;
  call(e->id);
}

TEST_F(Inspector, TheTreeEditorSavesLevelsAsAnIndentedOutline) {
  DesignNode* tree = add("Tree");
  ASSERT_NE(tree, nullptr);
  tree->props.set("nodes", PropValue("A\n  B"));
  select(tree);
  // The inspector's button opens the editor.
  mui::Element* open = nullptr;
  for (int id : shell_.inspectorSections.sectionControls)
    if (element(id) && element(id)->text == trW(L"可视化编辑节点…")) open = element(id);
  click(open);
  const ListEditorWindow& editor = shell_.listEditors.tree;
  ASSERT_NE(editor.window, nullptr);
  const HWND w = editor.window;
  ASSERT_EQ(shell_.listEditors.treeRows, (std::vector<TreeLine>{{0, "A"}, {1, "B"}}));
  click(rowChild(w, editor.list, 0, L"→"));  // the first row stays at the top level
  EXPECT_EQ(shell_.listEditors.treeRows[0].depth, 0);
  click(rowChild(w, editor.list, 1, L"←"));
  EXPECT_EQ(shell_.listEditors.treeRows[1].depth, 0);
  click(rowChild(w, editor.list, 1, L"→"));

  click(mui::find_window(w)->element_by_id(editor.add));
  mui::Element* third = rowInput(w, editor.list, 2, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->text, trW(L"新节点"));
  third->on_change(third->id, L"K");
  click(rowChild(w, editor.list, 2, L"→"));
  click(rowChild(w, editor.list, 2, L"→"));
  click(rowChild(w, editor.list, 2, L"→"));  // at most one below B
  const std::size_t steps = shell_.commands.undoEntries().size();
  click(mui::find_window(w)->element_by_id(editor.save));
  pump();
  EXPECT_EQ(tree->props.getString("nodes", ""), "A\n  B\n    K");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1);
  EXPECT_EQ(shell_.listEditors.tree.window, nullptr) << "the editor closes after saving";
  undo(shell_);
  EXPECT_EQ(tree->props.getString("nodes", ""), "A\n  B");
}

TEST_F(Inspector, TheDataViewEditorKeepsRowsToTheColumns) {
  DesignNode* grid = add("DataView");
  DesignNode* other = add("DataView");
  ASSERT_NE(grid, nullptr);
  grid->props.set("columns", PropValue("Name|Age|City"));
  grid->props.set("rows", PropValue("Ann\t30\tRome\tExtra"));
  other->props.set("columns", PropValue("Key|Value"));
  other->props.set("rows", PropValue(""));
  select(grid);
  editDataViewRows(shell_, grid->uid);
  const ListEditorWindow& editor = shell_.listEditors.dataView;
  ASSERT_NE(editor.window, nullptr);
  const HWND w = editor.window;
  mui::Window* window = mui::find_window(w);
  EXPECT_NE(window->element_by_id(editor.help)->text.find(L"Name | Age | City"), std::wstring::npos);
  const mui::Element* city = rowInput(w, editor.list, 0, 2);
  ASSERT_NE(city, nullptr) << "the first row's third cell";
  EXPECT_EQ(city->placeholder, L"City");
  // The fourth cell shows past the columns until it is deleted.
  ASSERT_NE(rowInput(w, editor.list, 0, 3), nullptr);
  EXPECT_EQ(rowInput(w, editor.list, 0, 3)->text, L"Extra");
  click(beyondCellDelete(w, editor.list, 0, 0));
  EXPECT_EQ(rowInput(w, editor.list, 0, 3), nullptr);

  click(window->element_by_id(editor.add));
  mui::Element* name = rowInput(w, editor.list, 1, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text.empty());
  name->on_change(name->id, L"Bob");
  mui::Element* town = rowInput(w, editor.list, 1, 2);
  ASSERT_NE(town, nullptr) << "the new row's third cell";
  town->on_change(0, L"Oslo");
  click(rowChild(w, editor.list, 1, L"↑"));
  click(window->element_by_id(editor.add));
  click(rowChild(w, editor.list, 2, L"✕"));
  click(window->element_by_id(editor.save));
  pump();
  EXPECT_EQ(grid->props.getString("rows", ""), "Bob\t\tOslo\nAnn\t30\tRome");
  EXPECT_EQ(grid->props.getString("columns", ""), "Name|Age|City");
  EXPECT_EQ(status(), L"已删去超出 3 列的单元格：1 个");

  // Opening for another DataView while open re-targets the same window.
  editDataViewRows(shell_, grid->uid);
  const HWND first = shell_.listEditors.dataView.window;
  editDataViewRows(shell_, other->uid);
  EXPECT_EQ(shell_.listEditors.dataView.window, first);
  EXPECT_NE(mui::find_window(first)->element_by_id(editor.help)->text.find(L"Key | Value"), std::wstring::npos);
  click(mui::find_window(first)->element_by_id(editor.add));
  click(mui::find_window(first)->element_by_id(editor.save));
  pump();
  EXPECT_EQ(other->props.getString("rows", ""), "\t");
}


// A list the design check refuses is not lost: the editor stays open with the
// rows as typed, the design keeps its list, and a save the check takes closes
// the editor.
TEST_F(Inspector, ARefusedListSaveKeepsTheEditorAndItsRows) {
  DesignNode* tree = add("Tree");
  const std::string stored = tree->props.getString("nodes", "");
  editTreeNodes(shell_, tree->uid);
  const ListEditorWindow& editor = shell_.listEditors.tree;
  const HWND w = editor.window;
  ASSERT_NE(w, nullptr);
  mui::Element* row = rowInput(w, editor.list, 0, 0);
  ASSERT_NE(row, nullptr);
  const std::wstring tooLong(40000, L'k');  // longer than a tree node's text may be
  row->text = tooLong;
  row->on_change(row->id, tooLong);
  click(mui::find_window(w)->element_by_id(editor.save));
  pump();
  EXPECT_EQ(tree->props.getString("nodes", ""), stored);
  ASSERT_EQ(editor.window, w) << "the editor stays open";
  row = rowInput(w, editor.list, 0, 0);
  ASSERT_NE(row, nullptr) << "the row stays";
  EXPECT_EQ(row->text, tooLong) << "with the row as typed";
  EXPECT_FALSE(shell_.commands.refusal().empty());
  EXPECT_EQ(mui::find_window(w)->element_by_id(editor.help)->text,
            L"修改未生效：第 1 行：第 1 个节点有 40,000 个字符，最多 32,768")
      << "the editor says which row the design cannot hold";
  snapshotOf(*mui::find_window(w), L"designer_tree_editor_refusal");

  row->on_change(row->id, L"kept");
  click(mui::find_window(w)->element_by_id(editor.save));
  pump();
  EXPECT_EQ(editor.window, nullptr) << "a save the check takes closes the editor";
  EXPECT_EQ(tree->props.getString("nodes", "").rfind("kept", 0), 0u);
}

// The inspector's fields that store typed values, for the node shown: every
// visible text or number box of the inspector's column, the head's included.
std::vector<const mui::Element*> typedFields(const mui::Element* element) {
  std::vector<const mui::Element*> found;
  if (element == nullptr || !element->visible) return found;
  const std::wstring_view type = element->type_name();
  if (type == L"Input" || type == L"TextArea" || type == L"NumberInput") found.push_back(element);
  for (const auto& child : element->children) {
    const std::vector<const mui::Element*> inner = typedFields(child.get());
    found.insert(found.end(), inner.begin(), inner.end());
  }
  return found;
}

// Refuses every step, as the design check does a step that breaks the
// design: asked why, it fails; asked of the design as it was, it passes.
bool refuseEveryStep(const Document&, std::string* message, DesignFault*) {
  if (message == nullptr) return true;
  *message = "refused";
  return false;
}

// Every field that stores typed values, for every widget type of the catalog
// and every click action kind with fields of its own, is registered; a value
// the design refuses, typed into it, is shown until the keyboard goes to
// another element, and then the field shows the stored value again.
TEST_F(Inspector, EveryTypedFieldShowsTheStoredValueAfterARefusal) {
  std::size_t fieldsTried = 0;
  // Types a value into each of the node's typed fields, which the design
  // refuses, and clicks elsewhere.
  const auto walk = [&](const DesignNode& node) {
    shell_.commands.setDesignCheck(refuseEveryStep);
    const uint64_t revision = shell_.commands.currentRevision();
    select(&node);
    std::vector<int> ids;
    for (const mui::Element* field : typedFields(element(shell_.inspector.content))) ids.push_back(field->id);
    EXPECT_GE(ids.size(), 1u);  // the name field at least
    // Each field is left for the next one, the last one by a click elsewhere;
    // a field left shows the stored value.
    const auto left = [&](int id, const std::wstring& stored) {
      const mui::Element* field = element(id);
      ASSERT_NE(field, nullptr);
      EXPECT_NE(shell_.window->focused, field);
      EXPECT_EQ(field->text, stored) << "the field left shows the stored value";
    };
    int previous = 0;
    std::wstring previousStored;
    for (const int id : ids) {
      mui::Element* field = element(id);
      ASSERT_NE(field, nullptr);
      const auto registered = shell_.inspectorSections.editFields.find(id);
      ASSERT_NE(registered, shell_.inspectorSections.editFields.end()) << toUtf8(field->placeholder);
      const std::wstring label = registered->second.label();
      SCOPED_TRACE(toUtf8(label));
      EXPECT_FALSE(label.empty());
      const std::wstring stored = registered->second.stored();
      EXPECT_EQ(field->text, stored);
      // A value the field itself takes, other than the stored one.
      std::wstring typed = L"OnWalk";
      if (const auto* box = dynamic_cast<const mui::NumberInput*>(field)) {
        const double plain = box->value == 7 ? 8 : 7;
        const double within = plain >= box->min_value && plain <= box->max_value ? plain
                              : box->value == box->min_value                     ? box->max_value
                                                                                 : box->min_value;
        typed = mui::format_number(within);
      } else if (id == shell_.inspector.xField || id == shell_.inspector.yField || id == shell_.inspector.wField ||
                 id == shell_.inspector.hField) {
        typed = stored == L"300" ? L"200" : L"300";
      }
      KivImpl_UI_SetFocus(shell_.hwnd, id);
      if (previous != 0) left(previous, previousStored);
      KivImpl_UI_SetText(shell_.hwnd, id, typed.c_str());
      setStatus(shell_, L"");
      field->on_change(id, typed);
      EXPECT_NE(status(), L"") << "the refusal is said";
      EXPECT_EQ(field->text, typed) << "the field keeps what was typed while it has the keyboard";
      previous = id;
      previousStored = stored;
      ++fieldsTried;
    }
    clickOn(shell_.ids.paletteSearch);
    if (previous != 0) left(previous, previousStored);
    EXPECT_EQ(shell_.commands.currentRevision(), revision) << "nothing refused was stored";
    shell_.commands.setDesignCheck(validateDocumentForGenerate);
  };
  // A node of the absolute form (X and Y), the window, then one node of each
  // type in a flow (flex grow and the margins), one at a time; a clickable
  // type once more for each click action kind with fields of its own.
  {
    SCOPED_TRACE("Button of the form");
    walk(*child("Button"));
  }
  walkCatalog({2, 3}, walk);
  EXPECT_GT(fieldsTried, 200u);
}

// The controls of the inspector's sections that store what the user picks in
// them: every visible choice list, switch and colour field.
std::vector<mui::Element*> pickedFields(ShellState& shell) {
  std::vector<mui::Element*> found;
  for (const int id : shell.inspectorSections.sectionControls) {
    mui::Element* e = shell.window->element_by_id(id);
    if (e == nullptr || !e->visible) continue;
    const std::wstring_view type = e->type_name();
    if (type == L"ComboBox" || type == L"Switch" || type == L"ColorPicker") found.push_back(e);
  }
  return found;
}

// What a choice list, switch or colour field shows.
std::string shownPick(const mui::Element& e) {
  if (const auto* combo = dynamic_cast<const mui::ComboBox*>(&e)) {
    const int at = combo->selected_index;
    return at >= 0 && at < static_cast<int>(combo->items.size()) ? toUtf8(combo->items[static_cast<std::size_t>(at)])
                                                                  : "no item";
  }
  if (const auto* toggle = dynamic_cast<const mui::BinaryToggleBase*>(&e)) return toggle->checked ? "on" : "off";
  if (const auto* picker = dynamic_cast<const mui::ColorPicker*>(&e))
    return std::to_string(picker->color) + " " + toUtf8(picker->text);
  return "?";
}

// Picks another value as the user does: the next item, the other state, a
// colour of the palette other than the one shown.
void pickAnother(mui::Element& e) {
  if (auto* combo = dynamic_cast<mui::ComboBox*>(&e)) {
    ASSERT_GT(combo->items.size(), 1u);
    combo->select_by_user((combo->selected_index + 1) % static_cast<int>(combo->items.size()));
  } else if (auto* toggle = dynamic_cast<mui::BinaryToggleBase*>(&e)) {
    toggle->toggle();
  } else if (auto* picker = dynamic_cast<mui::ColorPicker*>(&e)) {
    // What a click on a swatch of the open palette does.
    picker->set_color(picker->palette[picker->color == picker->palette[0] ? 1 : 0]);
    picker->fire_int_callback(static_cast<int>(picker->color));
  }
}

// Every choice list, switch and colour field of the inspector, for the window
// and every widget type of the catalog and for the click action's target
// list, shows the stored value again once a pick in it is refused.
TEST_F(Inspector, EveryPickRefusedShowsTheStoredValue) {
  addChildWindow(shell_);  // a target for the open-window action
  switchSurface(shell_, 0);
  std::size_t picksTried = 0;
  walkCatalog({1}, [&](const DesignNode& node) {
    select(&node);
    shell_.commands.setDesignCheck(refuseEveryStep);
    const uint64_t revision = shell_.commands.currentRevision();
    for (mui::Element* field : pickedFields(shell_)) {
      const std::string stored = shownPick(*field);
      SCOPED_TRACE(std::string(toUtf8(field->type_name())) + " showing " + stored);
      setStatus(shell_, L"");
      pickAnother(*field);
      EXPECT_NE(status(), L"") << "the refusal is said";
      EXPECT_EQ(shownPick(*field), stored);
      ++picksTried;
    }
    EXPECT_EQ(shell_.commands.currentRevision(), revision) << "nothing refused was stored";
    shell_.commands.setDesignCheck(validateDocumentForGenerate);
    pump();  // the refresh a click action posts
  });
  EXPECT_GT(picksTried, 200u);
}

// The pick of the tour, refused by the design check itself: a chart of forty
// values cannot be a pie. The type list shows the line chart the design
// keeps, in either language, and so does the chart selected again.
TEST_F(Inspector, APieRefusedForFortyValuesLeavesTheLineChartShown) {
  DesignNode* chart = add("Chart");
  ASSERT_NE(chart, nullptr);
  std::string forty = "1";
  for (int i = 1; i < 40; ++i) forty += "|1";
  setProp(chart, "data", PropValue(forty));
  for (const char* language : {"zh", "en"}) {
    SCOPED_TRACE(language);
    currentLanguage() = language;
    select(chart);
    mui::ComboBox* type = nullptr;
    for (mui::Element* field : pickedFields(shell_))
      if (type == nullptr) type = dynamic_cast<mui::ComboBox*>(field);
    ASSERT_NE(type, nullptr);
    const std::wstring line = std::string(language) == "zh" ? L"折线图" : L"Line";
    ASSERT_EQ(toUtf8(type->items.at(2)), std::string(language) == "zh" ? "饼图" : "Pie");
    type->select_by_user(2);
    EXPECT_EQ(chart->props.getInt("type", -1), 0);
    EXPECT_NE(status().find(std::string(language) == "zh" ? L"饼图 32 个" : L"32 for a pie"), std::wstring::npos)
        << toUtf8(status());
    EXPECT_EQ(shownPick(*type), toUtf8(line));
    select(chart);
    ASSERT_FALSE(pickedFields(shell_).empty());
    EXPECT_EQ(shownPick(*pickedFields(shell_).front()), toUtf8(line));
  }
  currentLanguage() = "";
}

// A colour of a control's own that is not set (stored as 0) draws in the
// theme's colour: its field says so in the user's language, with an empty
// swatch, rather than show a colour the design does not hold. A colour
// picked shows as itself, and undo clears it back to unset.
TEST_F(Inspector, AnUnsetColourReadsAsTheThemesColour) {
  DesignNode* button = child("Button");
  ASSERT_NE(button, nullptr);
  const struct {
    const wchar_t* label;
    int32_t DesignNode::*field;
  } rows[] = {{L"前景颜色", &DesignNode::fgColor}, {L"背景颜色", &DesignNode::bgColor}};
  // The colour field under the row's label.
  const auto fieldOf = [&](const wchar_t* label) -> mui::ColorPicker* {
    const std::vector<int>& controls = shell_.inspectorSections.sectionControls;
    for (std::size_t i = 0; i + 1 < controls.size(); ++i)
      if (element(controls[i]) != nullptr && element(controls[i])->text == trW(label))
        return dynamic_cast<mui::ColorPicker*>(element(controls[i + 1]));
    return nullptr;
  };
  for (const char* language : {"zh", "en"}) {
    currentLanguage() = language;
    const std::wstring unset = std::string(language) == "zh" ? L"主题颜色（未设置）" : L"Theme colour (not set)";
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(language) + " " + toUtf8(row.label));
      ASSERT_EQ(button->*row.field, 0);
      select(button);
      mui::ColorPicker* picker = fieldOf(row.label);
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->text, unset);
      EXPECT_EQ(picker->color, 0u) << "no swatch colour";
      // As it shows, light and dark: the swatch holds the field's own
      // background, not a grey.
      const int was = shell_.window->theme_mode;
      for (const int mode : {1, 2}) {
        KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
        const mui::Element* scroll = element(shell_.ids.inspectorScroll);
        ASSERT_NE(scroll, nullptr);
        KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll, picker->bounds.y - scroll->bounds.y - 120);
        shell_.window->relayout();
        const std::wstring name = L"designer_unset_colour_" + fromUtf8(language) + (mode == 1 ? L"_light" : L"_dark");
        const render_test::Image frame = snapshot(name.c_str());
        ASSERT_FALSE(frame.empty());
        const mui::Rect& box = picker->bounds;
        const uint32_t swatch = frame.at(box.x + 19, box.y + box.h / 2);
        EXPECT_TRUE(render_test::near_color(swatch, shell_.window->theme.panel_bg, 8)) << std::hex << swatch;
        EXPECT_FALSE(render_test::near_color(swatch, 0xFF888888u, 24)) << std::hex << swatch;
      }
      KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
      select(button);
      picker = fieldOf(row.label);
      ASSERT_NE(picker, nullptr);
      pickAnother(*picker);
      EXPECT_EQ(static_cast<uint32_t>(button->*row.field), picker->palette[0]);
      EXPECT_EQ(picker->text, L"#FFFFFF");
      undo(shell_);
      EXPECT_EQ(button->*row.field, 0);
      select(button);
      picker = fieldOf(row.label);
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->text, unset) << "cleared back to unset";
    }
  }
  currentLanguage() = "";
}

// The registered field the inspector shows under the label, 0 for none.
int fieldLabelled(ShellState& shell, const std::wstring& label) {
  for (const auto& [id, field] : shell.inspectorSections.editFields)
    if (field.label() == label) return id;
  return 0;
}

// A number box takes what the design takes: a number beyond the range, or a
// fraction where whole numbers are stored, is refused in the field's words as
// it is typed, and the field left shows the number the design kept.
TEST_F(Inspector, ANumberBoxRefusesWhatTheDesignCannotHold) {
  DesignNode* button = child("Button");
  DesignNode* slider = add("Slider");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(slider, nullptr);
  const std::wstring refused = trW(L"修改未生效") + labelColon();
  const auto kept = [](const std::wstring& label, const std::wstring& value) {
    return trW(L"；未采用，") + wordGap() + label + wordGap() + trW(L"仍为") + L" \"" + value + L"\"";
  };
  const std::wstring fontSize = trW(L"字号(0=默认)");
  const std::wstring sliderValue = fromUtf8(trKeyUtf8("property.slider.value", "当前值"));
  const struct {
    const char* what;
    DesignNode* node;
    std::wstring label;
    double min, max;  // the box's range: the design's
    std::wstring keys;
    std::function<int64_t()> value;
    int64_t stored;
    std::wstring status;
  } cases[] = {
      {"600 typed into the font size", button, fontSize, 0, 512, L"600", [&] { return int64_t{button->fontSize}; }, 60,
       refused + fontSize + labelColon() + trW(L"应为") + L" 0 \u2013 512" + kept(fontSize, L"60")},
      {".5 typed after a slider's value", slider, sliderValue, -2147483648.0, 2147483647.0, L".5",
       [&] { return slider->props.getInt("value", 0); }, 50,
       refused + sliderValue + labelColon() + trW(L"只能填整数") + kept(sliderValue, L"50")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.node);
    const int field = fieldLabelled(shell_, c.label);
    ASSERT_NE(field, 0);
    auto* box = dynamic_cast<mui::NumberInput*>(element(field));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->min_value, c.min);
    EXPECT_EQ(box->max_value, c.max);
    setStatus(shell_, L"");
    enter(field);
    const int end = static_cast<int>(box->text.size());
    box->set_selection(end, end);  // typing goes after the stored value
    keys(c.keys);
    EXPECT_EQ(c.value(), c.stored);
    EXPECT_EQ(status(), c.status);
    clickOn(shell_.ids.paletteSearch);
    EXPECT_EQ(c.value(), c.stored) << "leaving stores nothing";
    EXPECT_EQ(element(field)->text, std::to_wstring(c.stored)) << "the field left shows the stored value";
    EXPECT_EQ(status(), c.status);
    std::string problem;
    EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
  }
}

// The bound itself, typed or pasted over a number the box refused, is the
// user's and is stored; the box's own rewrite of the refused number on Enter
// is not.
TEST_F(Inspector, TheBoundTypedAfterARefusedNumberIsTaken) {
  DesignNode* button = child("Button");
  ASSERT_NE(button, nullptr);
  const struct {
    const char* what;
    std::function<void(mui::NumberInput&)> act;
    int32_t stored;
    bool refusalShown;
  } cases[] = {
      {"512 pasted over the whole text",
       [&](mui::NumberInput& box) {
         ASSERT_TRUE(OpenClipboard(shell_.hwnd));
         EmptyClipboard();
         HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(L"512"));
         ASSERT_NE(block, nullptr);
         memcpy(GlobalLock(block), L"512", sizeof(L"512"));
         GlobalUnlock(block);
         SetClipboardData(CF_UNICODETEXT, block);
         CloseClipboard();
         box.set_selection(0, static_cast<int>(box.text.size()));
         box.paste();
         pump();
       },
       512, false},
      {"Enter, the box clamping 600 to 512 itself",
       [&](mui::NumberInput&) {
         PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_RETURN, 1);
         pump();
       },
       60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    button->fontSize = 60;
    select(button);
    const int field = fieldLabelled(shell_, trW(L"字号(0=默认)"));
    ASSERT_NE(field, 0);
    auto* box = dynamic_cast<mui::NumberInput*>(element(field));
    ASSERT_NE(box, nullptr);
    enter(field);
    box->set_selection(0, static_cast<int>(box->text.size()));
    keys(L"600");
    ASSERT_EQ(button->fontSize, 60);
    const std::wstring refusal = status();
    ASSERT_NE(refusal.find(L"0 \u2013 512"), std::wstring::npos) << toUtf8(refusal);
    c.act(*box);
    EXPECT_EQ(button->fontSize, c.stored);
    EXPECT_EQ(status() == refusal, c.refusalShown) << toUtf8(status());
    clickOn(shell_.ids.paletteSearch);
    EXPECT_EQ(button->fontSize, c.stored) << "leaving stores nothing more";
    EXPECT_EQ(element(field)->text, std::to_wstring(c.stored));
  }
}

// The head's position and size fields hold whole numbers as well: a fraction
// typed after the stored number is refused in the field's words, and the
// field left shows the stored number.
TEST_F(Inspector, TheHeadsNumberFieldsRefuseAFraction) {
  DesignNode* button = child("Button");
  ASSERT_NE(button, nullptr);
  select(button);
  const std::wstring refused = trW(L"修改未生效") + labelColon();
  const struct {
    int field, label;
    std::function<int32_t()> value;
  } cases[] = {
      {shell_.inspector.xField, shell_.inspector.xLabel, [&] { return button->x; }},
      {shell_.inspector.wField, shell_.inspector.wLabel, [&] { return button->w; }},
  };
  for (const auto& c : cases) {
    const int32_t stored = c.value();
    const std::wstring label = element(c.label)->text;
    SCOPED_TRACE(toUtf8(label));
    setStatus(shell_, L"");
    enter(c.field);
    auto* edit = dynamic_cast<mui::TextEditBase*>(element(c.field));
    ASSERT_NE(edit, nullptr);
    const int end = static_cast<int>(edit->text.size());
    edit->set_selection(end, end);  // typing goes after the stored value
    keys(L".5");
    EXPECT_EQ(c.value(), stored);
    const std::wstring status = refused + label + labelColon() + trW(L"只能填整数") + trW(L"；未采用，") + wordGap() +
                                label + wordGap() + trW(L"仍为") + L" \"" + std::to_wstring(stored) + L"\"";
    EXPECT_EQ(this->status(), status);
    clickOn(shell_.ids.paletteSearch);
    EXPECT_EQ(c.value(), stored);
    EXPECT_EQ(element(c.field)->text, std::to_wstring(stored)) << "the field left shows the stored value";
  }
}

// Each way the design refuses a value typed into the inspector reads in the
// user's language: the field, then what it must hold; never the design
// file's English rule or the id of the window.
TEST_F(Inspector, ARefusalSaysInTheUsersLanguageWhatTheFieldMustHold) {
  DesignNode* window = shell_.document.activeTree();
  DesignNode* button = child("Button");
  DesignNode* date = add("DatePicker");
  DesignNode* time = add("TimePicker");
  DesignNode* media = add("MediaView");
  DesignNode* chart = add("Chart");
  DesignNode* sidebar = add("Sidebar");
  DesignNode* number = add("NumberInput");
  DesignNode* rate = add("Rate");
  DesignNode* slider = add("Slider");
  DesignNode* pages = add("Pagination");
  DesignNode* colours = add("ColorPicker");
  DesignNode* table = add("DataView");
  DesignNode* text = add("Text");
  setProp(date, "max", PropValue(std::string("2020-01-01")));
  setProp(button, "maxW", PropValue(int64_t{10}));
  std::wstring columns = L"c";
  for (int i = 0; i < 1024; ++i) columns += L"|c";
  const int nameField = shell_.inspector.nameField;
  const int textField = shell_.inspector.textField;
  const struct {
    const char* what;
    DesignNode* node;
    std::function<int()> field;
    std::wstring typed;
    const wchar_t* chinese;  // what the field must hold, in each language
    const wchar_t* english;
  } cases[] = {
      {"a name starting with a digit", button, [&] { return nameField; }, L"1x",
       L"须以字母或 _ 开头，其后只能是字母、数字或 _", L"must start with a letter or _, followed only by letters, digits or _"},
      {"a name too long", button, [&] { return nameField; }, std::wstring(129, L'a'), L"最多 128 字节",
       L"at most 128 bytes"},
      {"a window title too long", window, [&] { return textField; }, std::wstring(513, L't'), L"最多 512 个字符",
       L"at most 512 characters"},
      {"a date", date, [&] { return property(date, "min"); }, L"2020-13", L"日期须写作 YYYY-MM-DD",
       L"a date must be written YYYY-MM-DD"},
      {"dates out of order", date, [&] { return property(date, "min"); }, L"2021-01-01", L"最小日期不能晚于最大日期",
       L"the earliest date cannot come after the latest"},
      {"a time", time, [&] { return property(time, "value"); }, L"25:00", L"时间须写作 HH:MM",
       L"a time must be written HH:MM"},
      {"a media source", media, [&] { return property(media, "source"); }, L"rtsp://camera",
       L"须为 http(s) 地址、本地路径或本地文件地址", L"must be an http(s) address, a local path or a local file address"},
      {"chart data", chart, [&] { return property(chart, "data"); }, L"1|2|3|4|5|6|x", L"须为竖线分隔的非负数",
       L"must be non-negative numbers separated by bars"},
      {"a selected item beyond the list", sidebar, [&] { return property(sidebar, "selected"); }, L"99",
       L"选中项须是列表（竖线分隔）中已有的一项", L"the selected item must be one of the list's items (separated by |)"},
      {"a number box's value beyond its maximum", number, [&] { return property(number, "value"); }, L"1000",
       L"须满足 最小值 ≤ 当前值 ≤ 最大值", L"must keep min ≤ value ≤ max"},
      {"a rating above its maximum", rate, [&] { return property(rate, "value"); }, L"9", L"当前值不能超过最大值",
       L"the value cannot exceed the maximum"},
      {"a fraction in a whole-number box", slider, [&] { return property(slider, "value"); }, L"50.5", L"只能填整数",
       L"takes whole numbers only"},
      {"a font size beyond the range", button,
       [&] { return fieldLabelled(shell_, trW(L"字号(0=默认)")); }, L"600", L"应为 0 \u2013 512", L"must be 0 \u2013 512"},
      {"a page beyond the last", pages, [&] { return property(pages, "current"); }, L"99", L"当前页须在 1 到总页数之间",
       L"the current page must lie between 1 and the page count"},
      {"a minimum above the maximum", button, [&] { return property(button, "minW"); }, L"50",
       L"最小尺寸不能大于最大尺寸", L"the minimum size cannot exceed the maximum"},
      {"a palette colour", colours, [&] { return property(colours, "palette"); }, L"zz",
       L"每个颜色须为 ARGB 数值", L"each colour must be an ARGB number"},
      {"too many columns", table, [&] { return property(table, "columns"); }, columns, L"最多 256 列（竖线或 Tab 分隔）",
       L"at most 256 columns (separated by | or tabs)"},
      {"a text longer than the library takes", text, [&] { return textField; }, std::wstring(100000, L'x'),
       L"有 100,000 个字符，最多 32,768", L"holds 100,000 characters, at most 32,768"},
  };
  for (const char* language : {"zh", "en"}) {
    currentLanguage() = language;
    const bool english = std::string(language) == "en";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      select(c.node);
      const int id = c.field();
      ASSERT_NE(id, 0);
      const std::wstring label = shell_.inspectorSections.editFields.at(id).label();
      const uint64_t revision = shell_.commands.currentRevision();
      setStatus(shell_, L"");
      element(id)->on_change(id, c.typed);
      EXPECT_EQ(shell_.commands.currentRevision(), revision);
      const std::wstring said = status();
      EXPECT_EQ(said.rfind(trW(L"修改未生效") + labelColon() + label + labelColon(), 0), 0u) << toUtf8(said);
      EXPECT_NE(said.find(english ? c.english : c.chinese), std::wstring::npos) << toUtf8(said);
      EXPECT_EQ(said.find(L" in window "), std::wstring::npos) << toUtf8(said);
      EXPECT_EQ(said.find(L"main"), std::wstring::npos) << toUtf8(said);
      if (!shell_.commands.refusal().empty()) {
        EXPECT_EQ(said.find(fromUtf8(shell_.commands.refusal())), std::wstring::npos) << toUtf8(said);
      }
      if (!english) {
        // No English words but the ones the user typed or the rule quotes.
        for (const wchar_t* word : {L"Invalid", L"must", L"requires", L"outside", L"widget", L"Property"})
          EXPECT_EQ(said.find(word), std::wstring::npos) << toUtf8(said);
      }
    }
  }
  currentLanguage() = "";
  select(nullptr);
}

// Whether the text holds an English phrase: two ASCII words of two letters
// or more with only blanks (after an optional punctuation mark) between them.
// Ids, numbers and quoted formats ("YYYY-MM-DD", "AutoIt") are single words.
bool holdsEnglishPhrase(const std::wstring& text) {
  static const std::wregex phrase(LR"([A-Za-z]{2,}[,.:;']?\s+[A-Za-z]{2,})");
  return std::regex_search(text, phrase);
}

// Every way of editing reaches the design check's rules, and every refusal
// reads in the user's language what the edit must respect: a rule of the
// document, of a window, of a property or of a control, refused for a typed
// field, a switch, a choice list, a list editor's row, a canvas gesture or an
// item of the canvas's context menu.
TEST_F(Inspector, EveryWayOfEditingSaysWhatTheEditMustRespectInTheUsersLanguage) {
  DesignNode* window = shell_.document.activeTree();
  DesignNode* button = child("Button");
  DesignNode* chart = add("Chart");
  DesignNode* tree = add("Tree");
  DesignNode* media = add("MediaView");
  std::string forty = "1";
  for (int i = 1; i < 40; ++i) forty += "|1";
  setProp(chart, "data", PropValue(forty));  // too many for a pie
  // The inspector's editor that follows the property's label.
  const auto editorOf = [&](const DesignNode* node, const char* key) -> mui::Element* {
    const PropSpec* propDef = WidgetCatalog::instance().find(node->type)->findProp(key);
    const std::wstring caption =
        fromUtf8(trKeyUtf8("property." + toLowerAscii(node->type) + "." + key, propDef->label));
    const std::vector<int>& controls = shell_.inspectorSections.sectionControls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      mui::Element* e = element(controls[i]);
      if (e == nullptr || e->text != caption) continue;
      if (i + 1 < controls.size()) return element(controls[i + 1]);
    }
    return nullptr;
  };
  // The tree's first row typed to that many characters in its list editor, saved.
  const auto saveTreeRow = [&](std::size_t length) {
    editTreeNodes(shell_, tree->uid);
    const ListEditorWindow& editor = shell_.listEditors.tree;
    ASSERT_NE(editor.window, nullptr);
    mui::Element* row = rowInput(editor.window, editor.list, 0, 0);
    ASSERT_NE(row, nullptr);
    row->on_change(row->id, std::wstring(length, L'k'));
    click(mui::find_window(editor.window)->element_by_id(editor.save));
    pump();
  };
  const auto chooseValue = [&](mui::Element* editor, int value) {
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->on_value);
    editor->on_value(editor->id, value);
  };
  const struct {
    const char* what;
    DesignNode* node;  // selected first
    std::function<void()> edit;
    const wchar_t* chinese;  // what the edit must respect, in each language
    const wchar_t* english;
  } cases[] = {
      {"a window title too long, typed", window,
       [&] {
         const int id = shell_.inspector.textField;
         element(id)->on_change(id, std::wstring(513, L't'));
       },
       L"窗口标题 最多 512 个字符", L"the window title holds at most 512 characters"},
      // The inspector shows no modal switch for the main window; this is the
      // edit a switch hands over (a bool, not debounced).
      {"the main window switched modal", window, [&] { applyPropertyEdit(shell_, "modal", PropValue(true), false); },
       L"主窗口不能设为模态", L"the main window cannot be modal"},
      {"a pie chosen for forty values", chart, [&] { chooseValue(editorOf(chart, "type"), 2); },
       L"此图表类型的上限", L"up to the chart type's limit"},
      {"a tree node's row too long", tree, [&] { saveTreeRow(4194305); }, L"最多 4194304 字节",
       L"at most 4194304 bytes"},
      {"a tree node's row of 1 MiB", tree, [&] { saveTreeRow(1048576); }, L"第 1 个节点有 1,048,576 个字符，最多 32,768",
       L"node 1 holds 1,048,576 characters, at most 32,768"},
      {"a control dragged a world away", button, [&] { moveNode(shell_, button->uid, 2000000, 8); },
       L"位置、尺寸与布局数值 应为 -1000000 \u2013 1000000",
       L"positions, sizes and layout values must be -1000000 \u2013 1000000"},
      {"the window dragged too narrow", window, [&] { resizeDesignWindow(shell_, 100, 300); },
       L"应为 120 \u2013 16384", L"must be 120 \u2013 16384"},
      {"a network share chosen from the context menu", media,
       [&] {
         dialogs_.chosenFile = L"\\\\server\\share\\clip.mp4";
         buildCanvasContextMenu(shell_);
         const std::vector<int>& items = shell_.contextMenu.itemIds;
         const auto item = std::find(items.begin(), items.end(), kContextChooseFile);
         ASSERT_NE(item, items.end());
         dispatchContextCommand(shell_, static_cast<int>(item - items.begin()));
       },
       L"须为 http(s) 地址、本地路径或本地文件地址", L"must be an http(s) address, a local path or a local file address"},
  };
  for (const char* language : {"zh", "en"}) {
    currentLanguage() = language;
    const bool english = std::string(language) == "en";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      select(c.node);
      const uint64_t revision = shell_.commands.currentRevision();
      setStatus(shell_, L"");
      c.edit();
      EXPECT_EQ(shell_.commands.currentRevision(), revision) << "the edit is refused";
      ASSERT_FALSE(shell_.commands.refusal().empty());
      const std::wstring said = status();
      EXPECT_EQ(said.rfind(trW(L"修改未生效") + labelColon(), 0), 0u) << toUtf8(said);
      EXPECT_NE(said.find(english ? c.english : c.chinese), std::wstring::npos) << toUtf8(said);
      EXPECT_EQ(said.find(fromUtf8(shell_.commands.refusal())), std::wstring::npos) << toUtf8(said);
      if (!english) {
        EXPECT_FALSE(holdsEnglishPhrase(said)) << toUtf8(said);
      }
    }
  }
  currentLanguage() = "";
  dialogs_.chosenFile.clear();
  select(nullptr);
}

// Each rule the design check can name has words of its own in both
// languages: no English phrase in Chinese, no Chinese in English.
TEST_F(Inspector, EveryRuleOfTheCheckHasWordsOfItsOwn) {
  for (const char* language : {"zh", "en"}) {
    currentLanguage() = language;
    const bool english = std::string(language) == "en";
    for (int code = static_cast<int>(DesignRule::None) + 1; code <= static_cast<int>(kLastDesignRule); ++code) {
      DesignFault fault;
      fault.rule = static_cast<DesignRule>(code);
      fault.type = "Slider";
      fault.key = "value";
      fault.valueProblem = PropValueProblem::OutOfRange;
      fault.widgetRule = WidgetRule::SliderRange;
      fault.low = 1;
      fault.high = 9;
      const std::wstring words = refusalWords(fault);
      SCOPED_TRACE(std::string(language) + ": rule " + std::to_string(code) + ": " + toUtf8(words));
      EXPECT_EQ(words.find(trW(L"此值不被接受")), std::wstring::npos);
      if (english) {
        EXPECT_EQ(std::count_if(words.begin(), words.end(), [](wchar_t ch) { return ch >= 0x3000; }), 0);
      } else {
        EXPECT_FALSE(holdsEnglishPhrase(words));
      }
    }
  }
  currentLanguage() = "";
}

// The status line names the selected node by its script name, or says that
// it has none.
TEST_F(Inspector, TheSelectionStatusSaysWhenANodeHasNoName) {
  DesignNode* named = child("Button");
  DesignNode* unnamed = add("Button");
  ASSERT_NE(named, nullptr);
  ASSERT_NE(unnamed, nullptr);
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<RenameCmd>(unnamed->uid, ""), false));
  const struct {
    const char* language;
    DesignNode* node;
    std::wstring status;
  } cases[] = {
      {"zh", named, L"选中: Button   名称: $" + fromUtf8(named->name)},
      {"zh", unnamed, L"选中: Button   名称: （无）"},
      {"en", named, L"Selected: Button   Name: $" + fromUtf8(named->name)},
      {"en", unnamed, L"Selected: Button   Name: (none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.node->name);
    currentLanguage() = c.language;
    updateSelectionStatus(shell_, c.node);
    EXPECT_EQ(status(), c.status);
  }
  currentLanguage() = "";
}

// The flagged values of the old design files, each fixed in its inspector
// field as a user fixes it: the caret put where the value is wrong, then key
// by key. Every keystroke is taken while the value is still beyond the
// limit: the field shows what the design holds, the control stays selected
// though the canvas leaves it out, and its flag (the inspector's notice) and
// the script's refusal stand until the keystroke that fits it, then go, and
// the control shows on the canvas. Undo goes back to the file as it opened,
// flags and all, and saving then writes its very bytes; redo fixes it again.
TEST_F(Inspector, AFlaggedValueIsFixedKeyByKeyInItsFieldAndUndoneBackToTheFile) {
  std::string longText = catalog_test::readFile(catalog_test::sourcePath("tests/data/document/old/texts_template.kivd"));
  ASSERT_FALSE(longText.empty());
  longText.replace(longText.find("@@TEXT@@"), 8, std::string(32772, 'x'));
  longText.replace(longText.find("@@CONTENT@@"), 11, "short");
  const struct {
    const char* file;  // in tests/data/document/old; the long text when empty
    const char* name;
    const char* key;
    std::wstring keys;
    std::size_t fitsAfter;  // keystrokes that change the value
  } cases[] = {
      {"web_addresses.kivd", "webEmpty", "url", L"https://example.com", 9},
      {"web_addresses.kivd", "webNoScheme", "url", std::wstring(1, kHome) + L"https://", 8},
      {"grid_257_columns.kivd", "grid257", "columns", std::wstring(1, kEnd) + L"\b\b\b\b\b\b", 5},
      {"", "oldText", "text", std::wstring(1, kEnd) + L"\b\b\b\b\b", 4},
      {"svg_not_svg.kivd", "logo", "path", std::wstring(1, kEnd) + L"\b\b\bsvg", 6},
      {"editor_over_max_length.kivd", "inpCode", "value", std::wstring(1, kEnd) + L"\b\b\b", 2},
  };
  const std::wstring path = designer_test::scratchPath(L"kiv_old_flagged.kivd");
  const std::wstring flagNotice = L"⚠ 库不接受的值";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.key);
    const std::string file =
        *c.file != '\0' ? catalog_test::readFile(catalog_test::sourcePath(std::string("tests/data/document/old/") + c.file))
                        : longText;
    ASSERT_FALSE(file.empty());
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << file;
    openDocument(shell_, path);
    DesignNode* node = nullptr;
    for (const DesignFlag& flag : findLibraryLimitFlags(shell_.document))
      if (flag.name == c.name) node = shell_.document.findNodeByUid(flag.uid);
    ASSERT_NE(node, nullptr) << toUtf8(status());
    const uint64_t uid = node->uid;
    const std::string opened = node->props.getString(c.key, "");
    EXPECT_EQ(previewType(uid), L"LeftOutPlaceholder");
    select(node);
    const WidgetDef* def = WidgetCatalog::instance().find(node->type);
    const int field = def->textProp.primaryTextKey == c.key ? shell_.inspector.textField : property(node, c.key);
    ASSERT_NE(field, 0);
    EXPECT_EQ(element(field)->text, fromUtf8(opened));
    EXPECT_EQ(textOf(shell_.inspector.warningsLine).rfind(flagNotice, 0), 0u)
        << toUtf8(textOf(shell_.inspector.warningsLine));
    const std::size_t steps = shell_.commands.undoEntries().size();

    enter(field);
    std::size_t typed = 0;
    for (const wchar_t key : c.keys) {
      if (key == kHome || key == kEnd) {
        PostMessageW(shell_.hwnd, WM_KEYDOWN, key == kHome ? VK_HOME : VK_END, 1);
        pump();
        continue;
      }
      keys(std::wstring(1, key));
      // The pause of a user between keys: the canvas is built again.
      Sleep(kRebuildDelayMs + 40);
      pump();
      ++typed;
      SCOPED_TRACE("keystroke " + std::to_string(typed));
      ASSERT_EQ(selectedNode(shell_), shell_.document.findNodeByUid(uid)) << "the control stays selected";
      const std::wstring stored = fromUtf8(node->props.getString(c.key, ""));
      EXPECT_EQ(element(field)->text, stored) << "the field shows what the design holds";
      EXPECT_NE(stored, fromUtf8(opened));
      EXPECT_EQ(status().find(trW(L"修改未生效")), std::wstring::npos) << toUtf8(status());
      const bool fits = typed >= c.fitsAfter;
      EXPECT_EQ(libraryLimitFaults(*node).empty(), fits);
      const std::wstring notice = textOf(shell_.inspector.warningsLine);
      EXPECT_EQ(notice.find(flagNotice) == std::wstring::npos, fits) << toUtf8(notice);
      EXPECT_EQ(validateDocumentForGenerate(shell_.document, nullptr), findLibraryLimitFlags(shell_.document).empty());
    }
    // The fixed control is built on the canvas and stays selected there.
    for (int i = 0; i < 200 && previewType(uid) == L"LeftOutPlaceholder"; ++i) {
      Sleep(5);
      pump();
    }
    EXPECT_NE(previewType(uid), L"LeftOutPlaceholder");
    EXPECT_NE(previewType(uid), L"");
    EXPECT_EQ(shell_.canvas->primary, uid);
    EXPECT_NE(shell_.canvas->selectedPreview.get(), nullptr);
    const std::string fixed = node->props.getString(c.key, "");

    // Undo, back to the file as it opened.
    const std::size_t taken = shell_.commands.undoEntries().size() - steps;
    EXPECT_GE(taken, 1u);
    for (std::size_t i = 0; i < taken; ++i) undo(shell_);
    node = shell_.document.findNodeByUid(uid);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->props.getString(c.key, ""), opened);
    EXPECT_FALSE(libraryLimitFaults(*node).empty());
    EXPECT_FALSE(validateDocumentForGenerate(shell_.document, nullptr));
    EXPECT_EQ(previewType(uid), L"LeftOutPlaceholder");
    EXPECT_FALSE(shell_.commands.isDirty());
    select(node);
    EXPECT_EQ(textOf(shell_.inspector.warningsLine).rfind(flagNotice, 0), 0u);
    EXPECT_TRUE(saveAndRead(L"kiv_old_flagged_undone.kivd") == file) << "the file as it opened is written back";

    // Redo fixes it again.
    for (std::size_t i = 0; i < taken; ++i) redo(shell_);
    node = shell_.document.findNodeByUid(uid);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->props.getString(c.key, ""), fixed);
    EXPECT_TRUE(libraryLimitFaults(*node).empty());
  }
  DeleteFileW(path.c_str());
}

// A control inside a container the canvas leaves out (a panel whose tooltip
// is beyond the library's limit) has no element there, not even a
// placeholder. Selected in the structure tree, it stays selected while the
// canvas is built again after each keystroke in its field, so that every
// keystroke reaches it: its own flag goes with the one that fits its text,
// and its container keeps it off the canvas meanwhile.
TEST_F(Inspector, AControlInALeftOutContainerTakesEveryKeystrokeOfItsField) {
  const std::wstring path = designer_test::scratchPath(L"kiv_left_out_child.kivd");
  designer_test::OldDesign old;
  DesignNode* panel = old.place("Panel", "oldPanel", {{"tooltip", PropValue(std::string(40000, 'x'))}});
  panel->w = 320;
  panel->h = 200;
  const std::size_t opened = 32772;  // four units beyond the limit
  const uint64_t uid = old.place("Text", "oldText", {{"text", PropValue(std::string(opened, 'x'))}}, panel)->uid;
  const uint64_t panelUid = panel->uid;
  designer_test::writeOldDesign(old, path);
  openDocument(shell_, path);
  DesignNode* text = shell_.document.findNodeByUid(uid);
  ASSERT_NE(text, nullptr) << toUtf8(status());
  ASSERT_EQ(findLibraryLimitFlags(shell_.document).size(), 2u);
  EXPECT_EQ(previewType(panelUid), L"LeftOutPlaceholder");
  EXPECT_EQ(previewType(uid), L"") << "a child of a left-out container has no element";

  shell_.outline->onSelect(uid);
  pump();
  ASSERT_EQ(selectedNode(shell_), text);
  const int field = shell_.inspector.textField;
  ASSERT_NE(element(field), nullptr);
  EXPECT_EQ(element(field)->text.size(), opened) << "the inspector shows the control";
  enter(field);
  PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_END, 1);
  pump();
  const std::wstring typed = L"\b\b\b\b\b\bok";
  std::size_t length = opened;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    SCOPED_TRACE("keystroke " + std::to_string(i + 1));
    keys(std::wstring(1, typed[i]));
    // The pause of a user between keys: the canvas is built again.
    Sleep(kRebuildDelayMs + 40);
    pump();
    length = typed[i] == L'\b' ? length - 1 : length + 1;
    ASSERT_EQ(selectedNode(shell_), text) << "the control stays selected";
    const std::string stored = text->props.getString("text", "");
    EXPECT_EQ(stored.size(), length) << "the keystroke reached it";
    EXPECT_EQ(element(field)->text, fromUtf8(stored)) << "the field shows what the design holds";
    EXPECT_EQ(libraryLimitFaults(*text).empty(), length <= opened - 4);
    EXPECT_EQ(previewType(uid), L"");
  }
  EXPECT_EQ(text->props.getString("text", ""), std::string(opened - 6, 'x') + "ok");
  EXPECT_EQ(findLibraryLimitFlags(shell_.document).size(), 1u) << "the container's flag stands";
  EXPECT_EQ(previewType(panelUid), L"LeftOutPlaceholder");
  DeleteFileW(path.c_str());
}

// A value's flag shows whole in the inspector at any width of it and in both
// languages: its notice is as tall as its lines wrapped at the inspector's
// width (as the library measures them), the fields below it start under it,
// and its first and last lines are drawn inside it, the last where the
// measured text ends. A control with three flagged values has a notice of
// many lines. Pictures of each.
TEST_F(Inspector, AFlagNoticeShowsWholeAtAnyInspectorWidthInBothLanguages) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_notice.kivd");
  mui::Element* column = element(shell_.ids.rightColumn);
  ASSERT_NE(column, nullptr);
  const int width = column->requested.w;
  const struct {
    const char* file;  // in tests/data/document/old; the control of many flags when null
    const char* name;
  } files[] = {{"web_addresses.kivd", "webEmpty"}, {"grid_row_cells.kivd", "gridCells"}, {nullptr, "manyFlags"}};
  const auto writeManyFlags = [&] {
    designer_test::OldDesign old;
    const std::string tooLong(40000, 'x');
    old.place("Text", "manyFlags",
              {{"text", PropValue(tooLong)}, {"tooltip", PropValue(tooLong)}, {"contextMenu", PropValue("Copy|" + tooLong)}});
    designer_test::writeOldDesign(old, path);
  };
  for (const char* language : {"zh", "en"}) {
    for (int i = 0; i < 4 && (currentLanguage().empty() ? "zh" : currentLanguage()) != language; ++i)
      switchLanguage(shell_);
    ASSERT_EQ(currentLanguage().empty() ? "zh" : currentLanguage(), language);
    for (const auto& f : files) {
      if (f.file == nullptr) {
        writeManyFlags();
      } else {
        const std::string file =
            catalog_test::readFile(catalog_test::sourcePath(std::string("tests/data/document/old/") + f.file));
        ASSERT_FALSE(file.empty());
        std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << file;
      }
      openDocument(shell_, path);
      for (const DesignFlag& flag : findLibraryLimitFlags(shell_.document))
        if (flag.name == f.name) select(shell_.document.findNodeByUid(flag.uid));
      ASSERT_NE(selectedNode(shell_), nullptr);
      for (const int inspectorWidth : {200, width, 420}) {
        SCOPED_TRACE(std::string(language) + " " + f.name + " " + std::to_string(inspectorWidth));
        column->requested.w = inspectorWidth;
        shell_.window->relayout();
        const render_test::Image frame = snapshot((L"designer_flag_notice_" + fromUtf8(language) + L"_" +
                                                   fromUtf8(f.name) + L"_" + std::to_wstring(inspectorWidth))
                                                      .c_str());
        const mui::Element* notice = element(shell_.inspector.warningsLine);
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(notice->visible);
        ASSERT_FALSE(notice->text.empty());
        const float scale = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
        int textW = 0, textH = 0, lineW = 0, lineH = 0;
        ASSERT_TRUE(KivImpl_UI_MeasureText(shell_.hwnd, notice->text.c_str(), 0,
                                           static_cast<int>(notice->bounds.w / scale), &textW, &textH));
        ASSERT_TRUE(KivImpl_UI_MeasureText(shell_.hwnd, L"⚠", 0, 0, &lineW, &lineH));
        ASSERT_GT(lineH, 0);
        // At the inspector's own width and below, the notice takes more lines than the old box of 64 pixels held.
        if (inspectorWidth <= width) {
          EXPECT_GE(textH, 4 * lineH) << "the notice takes several lines";
        }
        EXPECT_GE(notice->bounds.h, static_cast<int>(textH * scale)) << "every line has room";
        // What comes next in the inspector starts below the notice.
        const mui::Element* content = notice->parent;
        bool after = false;
        for (const auto& child : content->children) {
          if (child.get() == notice) {
            after = true;
          } else if (after && child->visible) {
            EXPECT_GE(child->bounds.y, notice->bounds.y + notice->bounds.h) << toUtf8(child->type_name());
            break;
          }
        }
        // Its first and its last line are drawn, in the danger colour, inside it.
        const uint32_t danger = shell_.window->theme.danger;
        const auto inked = [&](int top, int bottom) {
          int count = 0;
          for (int y = std::max(top, 0); y < std::min(bottom, frame.height); ++y)
            for (int x = std::max(notice->bounds.x, 0); x < std::min(notice->bounds.x + notice->bounds.w, frame.width); ++x)
              if (render_test::near_color(frame.at(x, y) | 0xFF000000u, danger | 0xFF000000u, 60)) ++count;
          return count;
        };
        const int line = static_cast<int>(lineH * scale);
        EXPECT_GT(inked(notice->bounds.y, notice->bounds.y + line), 10) << "the first line";
        const int bottom = notice->bounds.y + notice->bounds.h;
        EXPECT_GT(inked(bottom - line, bottom), 10) << "the last line";
        EXPECT_EQ(inked(bottom, bottom + 4), 0) << "nothing of it below its box";
        // The lowest row of its ink, looked for down to two lines past where
        // the measured text ends, lies within the last line of that text and
        // inside the box: a box too short for the text cuts its last lines
        // off or lets them run below it.
        const int textBottom = notice->bounds.y + static_cast<int>(textH * scale);
        int lowest = -1;
        for (int y = notice->bounds.y; y < std::min(textBottom + 2 * line, frame.height); ++y)
          if (inked(y, y + 1) > 0) lowest = y;
        EXPECT_GE(lowest, textBottom - line) << "the last line is drawn where the text ends";
        EXPECT_LT(lowest, bottom) << "the last line is inside the box";
      }
      column->requested.w = width;
    }
  }
  currentLanguage() = "";
  shell_.window->relayout();
  DeleteFileW(path.c_str());
}

// Rows with more cells than the grid has columns, from an old file, are fixed
// in the rows editor a row at a time: the editor shows each row's cells under
// the columns, a row edited and saved is one step, and the flag goes with the
// save that fits the last row. The grid stays selected meanwhile and shows on
// the canvas once fixed; undo goes back to the file's very bytes.
TEST_F(Inspector, RowsWithMoreCellsThanColumnsAreFixedInTheRowsEditorAndUndoneBackToTheFile) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_row_cells.kivd");
  const std::string file = openOldDesign("grid_row_cells.kivd", path);
  ASSERT_FALSE(file.empty());
  const std::vector<DesignFlag> flags = findLibraryLimitFlags(shell_.document);
  ASSERT_EQ(flags.size(), 1u);
  DesignNode* grid = shell_.document.findNodeByUid(flags[0].uid);
  ASSERT_NE(grid, nullptr);
  const uint64_t uid = grid->uid;
  select(grid);
  const std::size_t steps = shell_.commands.undoEntries().size();
  editDataViewRows(shell_, uid);
  const ListEditorWindow& editor = shell_.listEditors.dataView;
  ASSERT_NE(editor.window, nullptr);
  mui::Window* window = mui::find_window(editor.window);
  ASSERT_NE(rowInput(editor.window, editor.list, 0, 2), nullptr) << "the cell past the columns shows";
  EXPECT_EQ(markedInputs(editor.window, editor.list, 0), 1u);
  // That cell deleted and the second row's count edited, then saved: the
  // flag goes, and the status line counts the cell.
  click(beyondCellDelete(editor.window, editor.list, 0, 0));
  mui::Element* count = rowInput(editor.window, editor.list, 1, 1);
  ASSERT_NE(count, nullptr) << "the second row's count";
  count->on_change(0, L"6");
  click(window->element_by_id(editor.save));
  pump();
  EXPECT_EQ(grid->props.getString("rows", ""), "苹果\t3\n梨\t6");
  EXPECT_EQ(status(), L"已删去超出 2 列的单元格：1 个");
  EXPECT_TRUE(findLibraryLimitFlags(shell_.document).empty());
  EXPECT_EQ(selectedNode(shell_), grid);
  EXPECT_EQ(textOf(shell_.inspector.warningsLine), L"");
  EXPECT_NE(previewType(uid), L"LeftOutPlaceholder");
  EXPECT_NE(previewType(uid), L"");
  EXPECT_TRUE(validateDocumentForGenerate(shell_.document, nullptr));

  const std::size_t taken = shell_.commands.undoEntries().size() - steps;
  EXPECT_EQ(taken, 1u);
  for (std::size_t i = 0; i < taken; ++i) undo(shell_);
  EXPECT_EQ(findLibraryLimitFlags(shell_.document).size(), 1u);
  EXPECT_FALSE(shell_.commands.isDirty());
  EXPECT_TRUE(saveAndRead(L"kiv_old_row_cells_undone.kivd") == file) << "the file as it opened is written back";
  DeleteFileW(path.c_str());
}

// "c1|c2|…" and "v1<TAB>v2…": a grid's titles and a row of that many.
std::string numberedTitles(std::size_t count) {
  std::string text;
  for (std::size_t i = 1; i <= count; ++i) text += (i > 1 ? "|c" : "c") + std::to_string(i);
  return text;
}

std::string numberedCells(std::size_t count, const char* prefix) {
  std::string text;
  for (std::size_t i = 1; i <= count; ++i) text += (i > 1 ? "\t" : "") + std::string(prefix) + std::to_string(i);
  return text;
}

// Opened and saved with nothing touched, either list editor keeps the stored
// text byte for byte, however the file wrote it and whatever it holds that
// the library does not take; the rows editor shows and marks each cell past
// the columns, and its save says how many it kept.
TEST_F(Inspector, ListEditorsSavedUntouchedKeepTheStoredTextAndSayWhatLiesPastTheColumns) {
  const std::string longNode(40000, 'k');  // past what a tree node takes
  const struct {
    const char* what;
    const char* type;
    std::string columns;  // a DataView's
    std::string stored;   // its rows, or a Tree's nodes
    std::vector<std::size_t> inputs;  // per row: the inputs shown
    std::vector<std::size_t> marked;  // per row: those of cells past the columns
    const wchar_t* said;              // on the status line after the save
  } cases[] = {
      {"more cells than columns", "DataView", "名称|数量", "苹果\t3\t红\n梨\t5", {3, 2}, {1, 0},
       L"超出 2 列的单元格照原样保留：1 个，改正前无法生成代码"},
      {"fewer cells than columns", "DataView", "A|B|C", "x\ny\tz", {3, 3}, {0, 0}, L""},
      {"titles cut at TAB, as the grid cuts them", "DataView", "名称\t数量", "苹果\t3", {2}, {0}, L""},
      {"no titles: as many columns as the widest row", "DataView", "", "a\tb\tc\nd", {3, 3}, {0, 0}, L""},
      {"300 titles, past the grid's 256", "DataView", numberedTitles(300), numberedCells(300, "v") + "\nshort",
       {300, 256}, {44, 0}, L"超出 256 列的单元格照原样保留：44 个，改正前无法生成代码"},
      {"blank lines and CRs", "DataView", "A|B", "a\tb\r\n\r\nc\td\r\n", {2, 2}, {0, 0}, L""},
      {"no rows", "DataView", "A|B|C", "", {}, {}, L""},
      {"tree levels", "Tree", "", "A\n  B", {1, 1}, {0, 0}, L""},
      {"tree blank lines, CRs and a TAB indent", "Tree", "", "A\r\n\r\n\tB\n   \nC\r\n", {1, 1, 1}, {0, 0, 0},
       L""},
      {"tree with an odd blank before a level", "Tree", "", "A\n   B", {1, 1}, {0, 0}, L""},
      {"tree node past the text limit", "Tree", "", "A\n  " + longNode, {1, 1}, {0, 0}, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool grid = std::string(c.type) == "DataView";
    DesignNode* node = add(c.type);
    ASSERT_NE(node, nullptr);
    const char* key = grid ? "rows" : "nodes";
    if (grid) node->props.set("columns", PropValue(c.columns));
    node->props.set(key, PropValue(c.stored));  // as an old file holds them
    grid ? editDataViewRows(shell_, node->uid) : editTreeNodes(shell_, node->uid);
    const ListEditorWindow& editor = grid ? shell_.listEditors.dataView : shell_.listEditors.tree;
    ASSERT_NE(editor.window, nullptr);
    ASSERT_EQ(mui::find_window(editor.window)->element_by_id(editor.list)->children.size(), c.inputs.size());
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      EXPECT_EQ(rowInputs(editor.window, editor.list, i).size(), c.inputs[i]) << "row " << i;
      EXPECT_EQ(markedInputs(editor.window, editor.list, i), c.marked[i]) << "row " << i;
      EXPECT_EQ(rowBarShown(editor.window, editor.list, i), c.marked[i] > 0) << "row " << i;
    }
    const bool anyMarked = std::any_of(c.marked.begin(), c.marked.end(), [](std::size_t n) { return n > 0; });
    if (grid) {
      const mui::Element* notice = mui::find_window(editor.window)->element_by_id(editor.beyondNotice);
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->visible, anyMarked);
      EXPECT_EQ(mui::find_window(editor.window)->element_by_id(editor.cutBeyond)->visible, anyMarked);
    }
    const std::size_t steps = shell_.commands.undoEntries().size();
    setStatus(shell_, L"");
    click(mui::find_window(editor.window)->element_by_id(editor.save));
    pump();
    EXPECT_EQ(editor.window, nullptr) << "the editor closes";
    EXPECT_TRUE(node->props.getString(key, "") == c.stored) << "the stored text is kept";
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps) << "nothing to undo";
    EXPECT_EQ(status(), c.said);
  }
  // The same said in English.
  currentLanguage() = "en";
  DesignNode* grid = gridWithRowsEditor("名称|数量", "苹果\t3\t红\t大\n梨\t5\t黄");
  ASSERT_NE(grid, nullptr);
  const ListEditorWindow& editor = shell_.listEditors.dataView;
  EXPECT_EQ(mui::find_window(editor.window)->element_by_id(editor.beyondNotice)->text,
            L"⚠ Cells beyond the 2 columns, marked: 3. ✕ deletes one, or delete them all; the rest are saved as they are.");
  click(beyondCellDelete(editor.window, editor.list, 0, 0));
  click(mui::find_window(editor.window)->element_by_id(editor.save));
  pump();
  EXPECT_EQ(grid->props.getString("rows", ""), "苹果\t3\t大\n梨\t5\t黄");
  EXPECT_EQ(status(), L"Cells beyond the 2 columns deleted: 1; Cells beyond the 2 columns kept as they were: 2, "
                      L"no script until they are fixed");
  currentLanguage() = "";
}

// A row of a one-column grid left empty writes an empty line, which the file
// does not keep: the save leaves it out and says so in the user's language,
// and makes no step when nothing else changed.
TEST_F(Inspector, TheRowsEditorSaysAnEmptyRowOfOneColumnIsNotKept) {
  const struct {
    const char* language;
    const wchar_t* typed;  // into the first row's cell (nullptr: nothing)
    const char* saved;
    std::size_t steps;
    const wchar_t* said;
  } cases[] = {
      {"zh", nullptr, "a", 0, L"空行不会保存，已略去 1 行"},
      {"en", L"b", "b", 1, L"Empty rows are not kept: 1 left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    currentLanguage() = c.language;
    DesignNode* grid = gridWithRowsEditor("A", "a");
    ASSERT_NE(grid, nullptr);
    const ListEditorWindow& editor = shell_.listEditors.dataView;
    mui::Window* window = mui::find_window(editor.window);
    click(window->element_by_id(editor.add));
    ASSERT_EQ(window->element_by_id(editor.list)->children.size(), 2u);
    if (c.typed != nullptr) {
      mui::Element* cell = rowInput(editor.window, editor.list, 0, 0);
      ASSERT_NE(cell, nullptr);
      cell->on_change(0, c.typed);
    }
    const std::size_t steps = shell_.commands.undoEntries().size();
    click(window->element_by_id(editor.save));
    pump();
    EXPECT_EQ(editor.window, nullptr) << "the editor closes";
    EXPECT_EQ(grid->props.getString("rows", ""), c.saved);
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps + c.steps);
    EXPECT_EQ(status(), c.said);
  }
  currentLanguage() = "";
}

// A grid of 300 columns, more than the grid takes, opens in the rows editor
// with fields a user can read, a row going on over further lines; a cell past
// the 256 columns is deleted with its button, the rest with the cut, and the
// save says how many went.
TEST_F(Inspector, TheRowsEditorOfAWideGridHasReadableFieldsAndDeletesCellsPastTheColumns) {
  const std::string stored = numberedCells(300, "v") + "\n" + numberedCells(300, "w");
  DesignNode* grid = gridWithRowsEditor(numberedTitles(300), stored);
  ASSERT_NE(grid, nullptr);
  const ListEditorWindow& editor = shell_.listEditors.dataView;
  mui::Window* window = mui::find_window(editor.window);
  window->relayout();
  const float scale = window->dpi_scale;
  const mui::Element* list = window->element_by_id(editor.list);
  ASSERT_NE(list, nullptr);
  const std::vector<mui::Element*> inputs = rowInputs(editor.window, editor.list, 0);
  ASSERT_EQ(inputs.size(), 300u);
  for (const mui::Element* input : inputs) {
    ASSERT_GE(input->bounds.w, static_cast<int>(80 * scale)) << toUtf8(input->text) << " is wide enough to read";
    ASSERT_LE(input->bounds.x + input->bounds.w, list->bounds.x + list->bounds.w) << toUtf8(input->text);
  }
  EXPECT_EQ(inputs[4]->bounds.y, inputs[0]->bounds.y) << "five fields to a line";
  EXPECT_GT(inputs[299]->bounds.y, inputs[0]->bounds.y + 50 * inputs[0]->bounds.h) << "the row goes on below";
  EXPECT_GT(list->bounds.h, window->element_by_id(editor.list)->parent->bounds.h) << "and the list scrolls";
  EXPECT_EQ(inputs[0]->placeholder, L"c1");
  EXPECT_EQ(inputs[299]->placeholder, L"c300");

  // One cell past the columns deleted: the cells after it move up.
  EXPECT_EQ(inputs[256]->text, L"v257");
  click(beyondCellDelete(editor.window, editor.list, 0, 0));
  ASSERT_EQ(rowInputs(editor.window, editor.list, 0).size(), 299u);
  EXPECT_EQ(rowInput(editor.window, editor.list, 0, 256)->text, L"v258");
  EXPECT_EQ(markedInputs(editor.window, editor.list, 0), 43u);
  // The rest cut at once.
  click(window->element_by_id(editor.cutBeyond));
  EXPECT_EQ(rowInputs(editor.window, editor.list, 0).size(), 256u);
  EXPECT_FALSE(rowBarShown(editor.window, editor.list, 1));
  EXPECT_EQ(window->element_by_id(editor.beyondNotice)->text,
            L"已删去超出 256 列的单元格：88 个（保存后生效）");
  EXPECT_FALSE(window->element_by_id(editor.cutBeyond)->visible);
  const std::size_t steps = shell_.commands.undoEntries().size();
  click(window->element_by_id(editor.save));
  pump();
  EXPECT_TRUE(grid->props.getString("rows", "") == numberedCells(256, "v") + "\n" + numberedCells(256, "w"));
  EXPECT_EQ(status(), L"已删去超出 256 列的单元格：88 个");
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps + 1);
  undo(shell_);
  EXPECT_TRUE(grid->props.getString("rows", "") == stored);
}

// The marks in either theme: the bar at a marked row's edge in the warning
// colour, each cell past the columns filled with it, the notice above the
// list in it. The pictures are kept for a look.
TEST_F(Inspector, TheRowsEditorMarksCellsPastTheColumnsInEitherTheme) {
  DesignNode* grid = gridWithRowsEditor("名称|数量|颜色", "苹果\t3\t红\t大\t甜\n梨\t5\t黄\n桃\t8\t粉\t\t软");
  ASSERT_NE(grid, nullptr);
  const ListEditorWindow& editor = shell_.listEditors.dataView;
  mui::Window* window = mui::find_window(editor.window);
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "light" : "dark");
    KivImpl_UI_ThemeSetMode(editor.window, mode);
    rebuildDataViewRows(shell_);
    window->relayout();
    const render_test::Image frame =
        snapshotOf(*window, mode == 1 ? L"designer_rows_editor_marks_light" : L"designer_rows_editor_marks_dark");
    ASSERT_FALSE(frame.empty());
    const mui::Theme& theme = window->theme;
    const mui::Element* first = listRow(editor.window, editor.list, 0);
    ASSERT_NE(first, nullptr) << "the first row";
    ASSERT_FALSE(first->children.empty());
    const mui::Element* bar = first->children[0].get();
    EXPECT_TRUE(render_test::near_color(frame.at(bar->bounds.x + bar->bounds.w / 2, bar->bounds.y + bar->bounds.h / 2),
                                        theme.warning | 0xFF000000u, 8));
    // A cell past the columns is filled with the warning tint over the list;
    // one under the columns with the panel's colour.
    const mui::Element* beyond = rowInput(editor.window, editor.list, 0, 3);
    const mui::Element* under = rowInput(editor.window, editor.list, 0, 0);
    ASSERT_NE(beyond, nullptr) << "the first row's fourth cell, past the columns, shows";
    ASSERT_NE(under, nullptr) << "the first row's first cell";
    const int y = beyond->bounds.y + beyond->bounds.h / 2;
    const uint32_t behind = frame.at(beyond->bounds.x + beyond->bounds.w + 2, y);
    const uint32_t tinted = frame.at(beyond->bounds.x + 4, y);
    EXPECT_TRUE(render_test::near_color(tinted, render_test::over(beyond->background, behind), 8))
        << std::hex << tinted << " over " << behind;
    const uint32_t plain = frame.at(under->bounds.x + 4, under->bounds.y + under->bounds.h / 2);
    EXPECT_FALSE(render_test::near_color(tinted, plain, 24));
    EXPECT_EQ(markedInputs(editor.window, editor.list, 1), 0u);
    EXPECT_FALSE(rowBarShown(editor.window, editor.list, 1));
    EXPECT_EQ(markedInputs(editor.window, editor.list, 2), 2u);
    // The notice is written in the warning colour.
    const mui::Element* notice = window->element_by_id(editor.beyondNotice);
    ASSERT_NE(notice, nullptr);
    int inked = 0;
    for (int ny = notice->bounds.y; ny < notice->bounds.y + notice->bounds.h; ++ny)
      for (int nx = notice->bounds.x; nx < notice->bounds.x + notice->bounds.w; ++nx)
        inked += render_test::near_color(frame.at(nx, ny), theme.warning | 0xFF000000u, 40) ? 1 : 0;
    EXPECT_GT(inked, 20);
  }
  SendMessageW(editor.window, WM_CLOSE, 0, 0);
  pump();
}

// The rows editor's line on the cells past a wide grid's 256 columns shows
// whole in either language and theme: as tall as its words wrapped at its
// width (as the library measures them), its last line drawn inside it, and
// the list starting below it.
TEST_F(Inspector, TheRowsEditorsNoticeOnAWideGridShowsWhole) {
  DesignNode* grid = add("DataView");
  ASSERT_NE(grid, nullptr);
  grid->props.set("columns", PropValue(numberedTitles(300)));
  grid->props.set("rows", PropValue(numberedCells(300, "v") + "\n" + numberedCells(300, "w")));
  for (const char* language : {"zh", "en"}) {
    currentLanguage() = std::string(language) == "zh" ? "" : language;
    editDataViewRows(shell_, grid->uid);
    const ListEditorWindow& editor = shell_.listEditors.dataView;
    ASSERT_NE(editor.window, nullptr);
    mui::Window* window = mui::find_window(editor.window);
    ASSERT_NE(window, nullptr);
    for (const int mode : {1, 2}) {
      SCOPED_TRACE(std::string(language) + (mode == 1 ? " light" : " dark"));
      KivImpl_UI_ThemeSetMode(editor.window, mode);
      rebuildDataViewRows(shell_);
      window->relayout();
      window->relayout();  // a wrapped text measured at its new width
      const render_test::Image frame =
          snapshotOf(*window, (L"designer_rows_editor_wide_notice_" + fromUtf8(language) +
                               (mode == 1 ? L"_light" : L"_dark"))
                                  .c_str());
      ASSERT_FALSE(frame.empty());
      const mui::Element* notice = window->element_by_id(editor.beyondNotice);
      ASSERT_NE(notice, nullptr);
      ASSERT_TRUE(notice->visible);
      ASSERT_FALSE(notice->text.empty());
      const float scale = window->dpi_scale > 0.0f ? window->dpi_scale : 1.0f;
      int textW = 0, textH = 0, lineW = 0, lineH = 0;
      ASSERT_TRUE(KivImpl_UI_MeasureText(editor.window, notice->text.c_str(), 0,
                                         static_cast<int>(notice->bounds.w / scale), &textW, &textH));
      ASSERT_TRUE(KivImpl_UI_MeasureText(editor.window, L"⚠", 0, 0, &lineW, &lineH));
      EXPECT_GE(notice->bounds.h, static_cast<int>(textH * scale)) << "every line has room";
      EXPECT_LE(static_cast<int>(textW * scale), notice->bounds.w) << "no line runs past its width";
      const mui::Element* list = window->element_by_id(editor.list);
      ASSERT_NE(list, nullptr);
      ASSERT_NE(list->parent, nullptr);
      EXPECT_GE(list->parent->bounds.y, notice->bounds.y + notice->bounds.h) << "the list starts below it";
      // Its last line is drawn in the warning colour inside its box.
      const uint32_t warning = window->theme.warning | 0xFF000000u;
      const int line = static_cast<int>(lineH * scale);
      const int bottom = notice->bounds.y + notice->bounds.h;
      int inked = 0;
      for (int y = std::max(bottom - line, 0); y < std::min(bottom, frame.height); ++y)
        for (int x = std::max(notice->bounds.x, 0); x < std::min(notice->bounds.x + notice->bounds.w, frame.width); ++x)
          inked += render_test::near_color(frame.at(x, y) | 0xFF000000u, warning, 60) ? 1 : 0;
      EXPECT_GT(inked, 10) << "the last line";
    }
    SendMessageW(editor.window, WM_CLOSE, 0, 0);
    pump();
  }
  currentLanguage() = "";
}

// Saving the design and handing its script out take what the design holds,
// so a field showing a typed value the design refused shows the stored one
// again first: after each of these actions the field shows the stored value,
// the file, the script or the clipboard holds it, and the status line says
// what the action did and then which typed value was not taken, by its
// field's label (its start when long). Ctrl+S is pressed in the field with
// the design not yet saved (so it asks where); the toolbar's buttons are
// clicked, which leaves the field first; closing asks about the unsaved
// changes with the stored value already shown.
TEST_F(Inspector, SavingOrHandingOutTheScriptShowsTheStoredValueAndNamesTheTypedOne) {
  DesignNode* web = add("WebView");
  DesignNode* grid = add("DataView");
  DesignNode* login = child("Button");
  ASSERT_NE(web, nullptr);
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<SetClickActionCmd>(login->uid, 3, ""), false));
  setProp(login, "notifyTitle", PropValue(std::string("Hello")));
  setProp(login, "notifyBody", PropValue(std::string()));
  std::wstring manyColumns = L"c1";
  for (int i = 2; i <= 300; ++i) manyColumns += L"|c" + std::to_wstring(i);

  // A keystroke or a paste the design refuses, left in the field.
  struct Refusal {
    uint64_t uid;
    const char* key;
    std::wstring typed;  // what the field shows after it
    std::function<void(int field)> make;
  };
  const Refusal address{web->uid, "url", L"www.new-site.com", [&](int field) { type(field, L"www.new-site.com"); }};
  // A notification needs a title or a body: the title is not emptied.
  const Refusal title{login->uid, "notifyTitle", L"", [&](int field) {
                        enter(field);  // the whole title selected
                        keys(L"\b");
                      }};
  // A grid has at most 256 columns.
  const Refusal columns{grid->uid, "columns", manyColumns, [&](int field) {
                          ASSERT_TRUE(mui::put_clipboard_text(shell_.hwnd, manyColumns));
                          enter(field);
                          ASSERT_EQ(KivImpl_UI_EditPaste(shell_.hwnd, field), 1);
                          pump();
                        }};

  const std::wstring designPath = designer_test::scratchPath(L"kiv_refused_field_saved.kivd");
  const std::wstring scriptPath = designer_test::scratchPath(L"kiv_refused_field_export.au3");
  DeleteFileW(designPath.c_str());
  DeleteFileW(scriptPath.c_str());
  shell_.document.filePath.clear();
  dialogs_.designPath = designPath;
  dialogs_.scriptPath = scriptPath;
  const auto click = [&](int ToolbarIds::*button) { return [this, button] { clickOn(shell_.ids.toolbar.*button); }; };
  const auto saved = [&] { return designer_test::readBytes(designPath); };
  const struct {
    const char* what;
    const Refusal& refusal;
    std::function<void()> run;
    std::function<std::string()> written;
    std::wstring said;  // how the status line starts; "" while the close question is asked
  } actions[] = {
      {"Ctrl+S, saving as a new file", address,
       [&] {
         harness::hold_keys({VK_CONTROL});
         PostMessageW(shell_.hwnd, WM_KEYDOWN, 'S', 1);
         pump();
         harness::hold_keys({});
       },
       saved, trW(L"已保存") + L": " + designPath},
      {"the Save button", title, click(&ToolbarIds::save), saved, trW(L"已保存") + L": " + designPath},
      {"the Generate button", columns, click(&ToolbarIds::generate),
       [&] { return designer_test::readBytes(scriptPath); }, trW(L"已导出 AutoIt 代码") + L": " + scriptPath},
      {"the Copy Code button", address, click(&ToolbarIds::copyCode),
       [&] { return designer_test::clipboardText(shell_.hwnd); }, trW(L"已复制 AutoIt 代码到剪贴板（")},
      {"closing the designer, saving first", title, [&] { SendMessageW(shell_.hwnd, WM_CLOSE, 0, 0); }, saved, L""},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.what);
    DesignNode* node = shell_.document.findNodeByUid(a.refusal.uid);
    ASSERT_NE(node, nullptr);
    select(node);
    const int field = property(node, a.refusal.key);
    ASSERT_NE(field, 0);
    const std::wstring label = shell_.inspectorSections.editFields.at(field).label();
    const std::string stored = node->props.getString(a.refusal.key, "");
    ASSERT_FALSE(stored.empty());
    a.refusal.make(field);
    ASSERT_EQ(node->props.getString(a.refusal.key, ""), stored) << "refused";
    ASSERT_NE(element(field), nullptr);
    ASSERT_EQ(element(field)->text, a.refusal.typed) << "the field keeps what was typed";

    std::wstring quoted = a.refusal.typed;
    if (quoted.size() > 40) quoted = quoted.substr(0, 40) + L"\u2026";
    const std::wstring notTaken = trW(L"未采用输入的值") + labelColon() + label + L" \"" + quoted + L"\"";
    // What the field and the status line show once the action has begun
    // (closing: while it asks) or is done.
    const auto check = [&] {
      ASSERT_NE(element(field), nullptr);
      EXPECT_EQ(element(field)->text, fromUtf8(stored)) << "the field shows the stored value";
      if (a.said.empty()) {
        EXPECT_EQ(status(), notTaken);
      } else {
        EXPECT_EQ(status().rfind(a.said, 0), 0u) << toUtf8(status());
        const std::wstring end = L" \u2014 " + notTaken;
        EXPECT_TRUE(status().size() > end.size() && status().substr(status().size() - end.size()) == end)
            << toUtf8(status());
      }
    };
    bool asked = false;
    if (a.said.empty()) {
      // Closing asks only about unsaved changes: there is one.
      setProp(grid, "headerVisible", PropValue(false));
      dialogs_.answer = IDYES;
      dialogs_.asked = [&] {
        asked = true;
        check();
      };
    }
    a.run();
    pump();
    if (a.said.empty()) {
      EXPECT_TRUE(asked);
      EXPECT_FALSE(IsWindow(shell_.hwnd)) << "closed once saved";
      dialogs_.asked = nullptr;
    } else {
      check();
      EXPECT_EQ(shell_.document.findNodeByUid(a.refusal.uid)->props.getString(a.refusal.key, ""), stored);
    }
    const std::string written = a.written();
    EXPECT_NE(written.find(stored), std::string::npos) << "the stored value is written";
    if (!a.refusal.typed.empty()) {
      EXPECT_EQ(written.find(toUtf8(a.refusal.typed)), std::string::npos);
    }
    if (IsWindow(shell_.hwnd)) {
      scrollInspectorTo(field);
      const int was = shell_.window->theme_mode;
      for (const int mode : {1, 2}) {
        KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
        snapshot(mode == 1 ? L"designer_refused_field_saved_light" : L"designer_refused_field_saved_dark");
      }
      KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
    }
  }
  DeleteFileW(designPath.c_str());
  DeleteFileW(scriptPath.c_str());
}

// A control whose values the library does not take, selected after another
// control's inspector was scrolled down, shows the notice that names them at
// the top of the inspector, drawn; its own refreshes, as a value further down
// is fixed, keep the inspector where the user scrolled it.
TEST_F(Inspector, SelectingAFlaggedControlBringsItsNoticeIntoView) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_scrolled.kivd");
  ASSERT_FALSE(openOldDesign("web_addresses.kivd", path).empty());
  DesignNode* flagged = nullptr;
  for (const DesignFlag& flag : findLibraryLimitFlags(shell_.document))
    if (flag.name == "webEmpty") flagged = shell_.document.findNodeByUid(flag.uid);
  ASSERT_NE(flagged, nullptr);
  mui::Element* scroll = element(shell_.ids.inspectorScroll);
  const mui::Element* notice = element(shell_.inspector.warningsLine);
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(notice, nullptr);
  // The notice keeps the danger colour of the theme it was made in.
  const uint32_t danger = shell_.window->theme.danger | 0xFF000000u;
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "light" : "dark");
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    select(shell_.document.activeTree());  // the window, whose inspector is long
    KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll, 1000000);
    shell_.window->relayout();
    ASSERT_GT(scroll->scroll_offset, notice->bounds.h);
    select(flagged);
    const render_test::Image frame =
        snapshot(mode == 1 ? L"designer_flag_notice_selected_light" : L"designer_flag_notice_selected_dark");
    ASSERT_TRUE(notice->visible);
    EXPECT_GE(notice->bounds.y, scroll->bounds.y);
    EXPECT_LE(notice->bounds.y + notice->bounds.h, scroll->bounds.y + scroll->bounds.h);
    int inked = 0;
    for (int y = std::max(notice->bounds.y, 0); y < std::min(notice->bounds.y + notice->bounds.h, frame.height); ++y)
      for (int x = std::max(notice->bounds.x, 0); x < std::min(notice->bounds.x + notice->bounds.w, frame.width); ++x)
        if (render_test::near_color(frame.at(x, y) | 0xFF000000u, danger, 60)) ++inked;
    EXPECT_GT(inked, 20) << "the notice is drawn";

    KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll, 200);
    shell_.window->relayout();
    const int scrolled = scroll->scroll_offset;
    ASSERT_GT(scrolled, 0);
    runDeferredAction(shell_);  // the refresh after an edit of the same control
    shell_.window->relayout();
    EXPECT_EQ(scroll->scroll_offset, scrolled);
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
  DeleteFileW(path.c_str());
}

// A field being typed in stays where it is on screen when the notice above
// it goes (the Columns of a grid of 300 cut down to 256) or comes (X typed
// past the window's edge), however tall the notice.
TEST_F(Inspector, AFieldTypedInStaysWhereItIsAsTheNoticeAboveItGoesOrComes) {
  DesignNode* grid = add("DataView");
  ASSERT_NE(grid, nullptr);
  grid->props.set("columns", PropValue(numberedTitles(300)));  // as an old file holds them
  select(grid);
  const mui::Element* notice = element(shell_.inspector.warningsLine);
  const mui::Element* scroll = element(shell_.ids.inspectorScroll);
  ASSERT_NE(notice, nullptr);
  ASSERT_NE(scroll, nullptr);
  ASSERT_TRUE(notice->visible);
  const std::wstring fewer = fromUtf8(numberedTitles(256));
  const struct {
    const char* what;
    std::function<int()> field;
    std::function<void(int field)> type;
    bool noticeShows;
  } steps[] = {
      {"the columns cut to 256", [&] { return property(grid, "columns"); },
       [&](int field) {
         ASSERT_TRUE(mui::put_clipboard_text(shell_.hwnd, fewer));
         ASSERT_EQ(KivImpl_UI_EditPaste(shell_.hwnd, field), 1);  // over the whole text, selected
         pump();
       },
       false},
      {"X typed past the window's edge", [&] { return shell_.inspector.xField; },
       [&](int) { keys(L"5000"); }, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int field = step.field();
    ASSERT_NE(element(field), nullptr);
    scrollInspectorTo(field);
    enter(field);
    shell_.window->relayout();  // the notice measured at its width
    ASSERT_GT(scroll->scroll_offset, notice->visible ? notice->bounds.h : 0) << "room to scroll";
    // Measured in the inspector's view: the structure tree above it may
    // change its height with the flags.
    const int shownAt = element(field)->bounds.y - scroll->bounds.y;
    step.type(field);
    shell_.window->relayout();
    EXPECT_EQ(notice->visible, step.noticeShows);
    ASSERT_NE(element(field), nullptr);
    EXPECT_NEAR(element(field)->bounds.y - scroll->bounds.y, shownAt, 1) << "the field stays where it was";
  }
  EXPECT_EQ(grid->props.getString("columns", ""), numberedTitles(256));
  EXPECT_EQ(grid->x, 5000);
}

// A control selected after another shows its inspector from where the user
// was: the same property where it was (the field with the keyboard, else the
// first property in view), or from the top when the control has no such
// property. The two grids' and the button's tooltips lie at different depths.
TEST_F(Inspector, ASelectedControlShowsTheSamePropertyWhereTheLastOneShowedIt) {
  DesignNode* button = child("Button");
  DesignNode* grid = add("DataView");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(grid, nullptr);
  const mui::Element* scroll = element(shell_.ids.inspectorScroll);
  ASSERT_NE(scroll, nullptr);
  const float scale = shell_.window->dpi_scale > 0.0f ? shell_.window->dpi_scale : 1.0f;
  // The caption above the property's field.
  const auto caption = [&](const DesignNode* node, const char* key) -> int {
    const int field = property(node, key);
    const std::vector<int>& controls = shell_.inspectorSections.sectionControls;
    const auto at = std::find(controls.begin(), controls.end(), field);
    return field != 0 && at != controls.begin() && at != controls.end() ? *(at - 1) : 0;
  };
  const struct {
    const char* what;
    DesignNode* from;
    DesignNode* to;
    const char* key;
    bool focused;  // the field has the keyboard; else its caption is the first row in view
    bool kept;     // the next control has the property
  } cases[] = {
      {"the field with the keyboard", button, grid, "tooltip", true, true},
      {"the first property in view", grid, button, "tooltip", false, true},
      {"a property the next control lacks", grid, button, "columns", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.from);
    KivImpl_UI_ScrollSetPosition(shell_.hwnd, shell_.ids.inspectorScroll, 0);
    const int target = c.focused ? property(c.from, c.key) : caption(c.from, c.key);
    ASSERT_NE(element(target), nullptr);
    if (c.focused) {
      enter(target);
      scrollInspectorTo(target);
    } else {
      KivImpl_UI_ScrollBy(shell_.hwnd, shell_.ids.inspectorScroll,
                          static_cast<int>((element(target)->bounds.y - scroll->bounds.y) / scale) - 4);
      shell_.window->relayout();
    }
    ASSERT_GT(scroll->scroll_offset, 0);
    const int shownAt = element(target)->bounds.y;
    ASSERT_GE(shownAt, scroll->bounds.y);
    select(c.to);
    shell_.window->relayout();
    if (!c.kept) {
      EXPECT_EQ(scroll->scroll_offset, 0) << "from the top";
      continue;
    }
    const int same = c.focused ? property(c.to, c.key) : caption(c.to, c.key);
    ASSERT_NE(element(same), nullptr);
    EXPECT_NEAR(element(same)->bounds.y, shownAt, 1) << "the same property where it was";
  }
}

// Every kind of flagged text says in its notice what it holds: a long text
// how long it is against the most the library takes, a long tab title which
// title and how long; in both languages. Pictures of each, light and dark.
TEST_F(Inspector, ANoticeSaysWhatAFlaggedTextHolds) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_long_texts.kivd");
  {
    designer_test::OldDesign old;
    old.place("Text", "longText", {{"text", PropValue(std::string(100000, 'x'))}});
    old.place("Tabs", "longTitle", {{"options", PropValue("A|" + std::string(40000, 't') + "|C")}});
    designer_test::writeOldDesign(old, path);
  }
  openDocument(shell_, path);
  const struct {
    const char* language;
    const char* name;
    std::wstring said;
  } cases[] = {
      {"zh", "longText", L"有 100,000 个字符，最多 32,768"},
      {"zh", "longTitle", L"第 2 项有 40,000 个字符，最多 32,768"},
      {"en", "longText", L"holds 100,000 characters, at most 32,768"},
      {"en", "longTitle", L"item 2 holds 40,000 characters, at most 32,768"},
  };
  const int was = shell_.window->theme_mode;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    currentLanguage() = std::string(c.language) == "zh" ? "" : c.language;
    const DesignNode* node = nullptr;
    for (const DesignFlag& flag : findLibraryLimitFlags(shell_.document))
      if (flag.name == c.name) node = shell_.document.findNodeByUid(flag.uid);
    ASSERT_NE(node, nullptr);
    select(node);
    const mui::Element* notice = element(shell_.inspector.warningsLine);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->visible);
    const std::wstring label = node->type == "Text" ? propertyLabel("Text", "text") : propertyLabel("Tabs", "options");
    EXPECT_NE(notice->text.find(label + labelColon() + c.said), std::wstring::npos) << toUtf8(notice->text);
    for (const int mode : {1, 2}) {
      KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
      snapshot((L"designer_flag_notice_measured_" + fromUtf8(c.language) + L"_" + fromUtf8(c.name) +
                (mode == 1 ? L"_light" : L"_dark"))
                   .c_str());
    }
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
  currentLanguage() = "";
  DeleteFileW(path.c_str());
}

// The fields of a click action are captioned like every other field: the
// property's label above each, in the words a refusal or a flag of its value
// uses (a notification without text is flagged by its title). Pictures of
// the notification's fields, light and dark.
TEST_F(Inspector, ClickActionFieldsAreCaptionedByTheirPropertiesLabels) {
  DesignNode* login = child("Button");
  ASSERT_NE(login, nullptr);
  const struct {
    int32_t kind;
    std::vector<const char*> keys;
  } kinds[] = {{2, {"msgTitle", "msgBody", "msgButtons"}}, {3, {"notifyTitle", "notifyBody"}}};
  for (const auto& k : kinds) {
    ASSERT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<SetClickActionCmd>(login->uid, k.kind, ""), false));
    select(login);
    for (const char* key : k.keys) {
      SCOPED_TRACE(key);
      const int field = property(login, key);
      ASSERT_NE(field, 0) << "registered under the property's label";
      const std::vector<int>& controls = shell_.inspectorSections.sectionControls;
      const auto at = std::find(controls.begin(), controls.end(), field);
      ASSERT_NE(at, controls.begin());
      ASSERT_NE(at, controls.end());
      const mui::Element* caption = element(*(at - 1));
      ASSERT_NE(caption, nullptr);
      EXPECT_EQ(caption->type_name(), std::wstring_view(L"Text"));
      EXPECT_EQ(caption->text, shell_.inspectorSections.editFields.at(field).label());
      EXPECT_TRUE(caption->visible);
      EXPECT_LE(caption->bounds.y + caption->bounds.h, element(field)->bounds.y) << "above its field";
    }
  }
  scrollInspectorTo(property(login, "notifyTitle"));
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    snapshot(mode == 1 ? L"designer_notification_fields_light" : L"designer_notification_fields_dark");
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
}

// The page each control of the Tabs lies on, in the order of its children.
std::vector<int32_t> pagesOf(const DesignNode& tabs) {
  std::vector<int32_t> pages;
  for (const DesignNodePtr& child : tabs.children) pages.push_back(child->slot);
  return pages;
}

// Whether the Preview window, opened now, builds the design with no
// placeholder and no failure; it is closed again.
bool previewBuildsWhole(PreviewWindowsContext& windows) {
  openPreviewWindow(windows);
  mui::Window* preview = windows.previewWindow != nullptr ? mui::find_window(windows.previewWindow) : nullptr;
  if (preview == nullptr) return false;
  const bool whole = leftOutUids(*preview->root).empty();
  closePreviewWindows(windows);
  return whole;
}

// A Tabs "A|B|C" with a control on each tab, its titles edited in the
// Options field as a user types them. Deleting the C leaves "A|B|", of which
// the library makes two tabs: the keystroke is taken, C's control waits on
// the selected tab and the status line names it, and typing D then gives
// "A|B|D" with the control back on tab 2. An emptied field makes no tab at
// all: the edit is refused, the field keeps it while the design, the canvas
// and the Preview keep the titles, and neither Ctrl+S nor Copy Code writes
// the empty list. New titles typed into it are taken letter by letter.
TEST_F(Inspector, TabsTitlesThatLeaveAPageOffTheTabsAreRefusedAndTheFieldKeepsThem) {
  DesignNode* tabs = add("Tabs");
  ASSERT_NE(tabs, nullptr);
  const uint64_t tabsUid = tabs->uid;
  setProp(tabs, "options", PropValue(std::string("A|B|C")));
  std::vector<uint64_t> pages;
  for (int32_t page = 0; page < 3; ++page) {
    DesignNodePtr button = WidgetCatalog::instance().createNode("Button", shell_.document);
    button->name = "onTab" + std::to_string(page);
    button->slot = page;
    pages.push_back(button->uid);
    ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(tabsUid, -1, std::move(button)), false));
  }
  rebuildCanvas(shell_.rebuild);
  select(tabs);
  const std::wstring builtTabs = previewType(tabsUid);
  ASSERT_NE(builtTabs, L"");
  ASSERT_NE(builtTabs, L"LeftOutPlaceholder");
  const WidgetDef* def = WidgetCatalog::instance().find("Tabs");
  const int field = def->textProp.primaryTextKey == "options" ? shell_.inspector.textField : property(tabs, "options");
  ASSERT_NE(field, 0);
  ASSERT_EQ(element(field)->text, L"A|B|C");
  const std::wstring refused = trW(L"修改未生效");
  // A keystroke, and the pause of a user after it: the canvas is built again.
  const auto press = [&](const std::wstring& typed) {
    for (const wchar_t key : typed) {
      if (key == kEnd) {
        PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_END, 1);
        pump();
        continue;
      }
      keys(std::wstring(1, key));
      Sleep(kRebuildDelayMs + 40);
      pump();
    }
  };
  // The design, the canvas and the Preview as they stood with "A|B|C".
  const auto standsAsBefore = [&](const char* options) {
    EXPECT_EQ(tabs->props.getString("options", ""), options);
    EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(findLibraryLimitFlags(shell_.document).empty());
    EXPECT_EQ(previewType(tabsUid), builtTabs) << "the canvas shows the Tabs";
    EXPECT_EQ(previewType(pages[2]), L"Button") << "and the control on its third tab";
    EXPECT_TRUE(previewBuildsWhole(shell_.previewWindows)) << toUtf8(status());
  };
  const auto emptyTheField = [&] {
    enter(field);
    harness::hold_keys({VK_CONTROL});
    PostMessageW(shell_.hwnd, WM_KEYDOWN, 'A', 1);
    pump();
    harness::hold_keys({});
    press(L"\b");
    ASSERT_EQ(element(field)->text, L"") << "the field keeps what was typed";
    EXPECT_EQ(status().rfind(refused, 0), 0u) << toUtf8(status());
    EXPECT_NE(status().find(fillNumbers(trW(L"# 在页 #，修改后将没有标签页"), {L"$onTab0", L"0"})), std::wstring::npos)
        << toUtf8(status());
  };

  SCOPED_TRACE("the C deleted");
  enter(field);
  press(std::wstring(1, kEnd) + L"\b");
  EXPECT_EQ(element(field)->text, L"A|B|");
  EXPECT_EQ(tabs->props.getString("options", ""), "A|B|");
  EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(status(), fillNumbers(trW(L"标题已删去，暂显示在标签页 #：#"), {L"0", L"$onTab2"}));
  EXPECT_TRUE(findLibraryLimitFlags(shell_.document).empty());
  EXPECT_EQ(previewType(pages[2]), L"Button") << "the control shows on the selected tab";
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    snapshot(mode == 1 ? L"designer_tabs_title_waiting_light" : L"designer_tabs_title_waiting_dark");
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
  ASSERT_EQ(shell_.window->focused, element(field)) << "the typing goes on in the titles";
  // D typed: "A|B|D", its control back on tab 2.
  press(L"D");
  EXPECT_EQ(element(field)->text, L"A|B|D");
  EXPECT_EQ(status().find(refused), std::wstring::npos) << toUtf8(status());
  EXPECT_EQ(selectedNode(shell_), tabs);
  standsAsBefore("A|B|D");
  EXPECT_EQ(tabs->props.getInt("selected", -1), 0);

  SCOPED_TRACE("the field emptied");
  emptyTheField();
  standsAsBefore("A|B|D");

  // Ctrl+S saves the titles the design holds; the field shows them again.
  const std::wstring designPath = designer_test::scratchPath(L"kiv_tabs_refused_titles.kivd");
  DeleteFileW(designPath.c_str());
  shell_.document.filePath.clear();
  dialogs_.designPath = designPath;
  harness::hold_keys({VK_CONTROL});
  PostMessageW(shell_.hwnd, WM_KEYDOWN, 'S', 1);
  pump();
  harness::hold_keys({});
  const std::string saved = designer_test::readBytes(designPath);
  EXPECT_NE(saved.find("\"A|B|D\""), std::string::npos);
  EXPECT_EQ(element(field)->text, L"A|B|D");
  DeleteFileW(designPath.c_str());

  // Copy Code hands out the script of the titles the design holds.
  emptyTheField();
  clickOn(shell_.ids.toolbar.copyCode);
  const std::string script = designer_test::clipboardText(shell_.hwnd);
  EXPECT_NE(script.find("\"A|B|D\""), std::string::npos) << script.substr(0, 400);
  EXPECT_NE(script.find("$onTab2 = _UI_Button($hWin, _UI_TabsGetPage($hWin, "), std::string::npos);
  EXPECT_EQ(element(field)->text, L"A|B|D");

  // An emptied field again, and new titles typed into it.
  emptyTheField();
  standsAsBefore("A|B|D");
  // The new titles take the pages in order, one letter after another; the
  // status line names the controls that wait meanwhile on tab 0.
  press(L"X");
  EXPECT_EQ(status(), fillNumbers(trW(L"标题已删去，暂显示在标签页 #：#"), {L"0", L"$onTab1、$onTab2"}));
  press(L"|Y|Z");
  EXPECT_EQ(element(field)->text, L"X|Y|Z");
  EXPECT_EQ(tabs->props.getString("options", ""), "X|Y|Z");
  EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(status(), trW(kReadyStatus));
  EXPECT_TRUE(findLibraryLimitFlags(shell_.document).empty());
  EXPECT_EQ(previewType(tabsUid), builtTabs);
  EXPECT_TRUE(validateDocumentForGenerate(shell_.document, nullptr));
}

// A title typed before the others moves every page along, the selected one
// too: the "Selected page" field shows the stored page after each keystroke
// taken (3 once "X|" stands before "A|B|C"), while the titles are still being
// typed, and back again as the bar is deleted.
TEST_F(Inspector, TheSelectedPageFieldShowsTheStoredPageAfterEachTitleKeystroke) {
  DesignNode* tabs = add("Tabs");
  ASSERT_NE(tabs, nullptr);
  setProp(tabs, "options", PropValue(std::string("A|B|C")));
  setProp(tabs, "selected", PropValue(int64_t{2}));
  rebuildCanvas(shell_.rebuild);
  select(tabs);
  const WidgetDef* def = WidgetCatalog::instance().find("Tabs");
  const int field = def->textProp.primaryTextKey == "options" ? shell_.inspector.textField : property(tabs, "options");
  const int selectedField = property(tabs, "selected");
  ASSERT_NE(field, 0);
  ASSERT_NE(selectedField, 0);
  ASSERT_EQ(element(selectedField)->text, L"2");
  enter(field);
  PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_HOME, 1);
  pump();
  const struct {
    wchar_t key;
    const char* titles;
    int64_t selected;
  } steps[] = {{L'X', "XA|B|C", 2}, {L'|', "X|A|B|C", 3}, {L'\b', "XA|B|C", 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.titles);
    keys(std::wstring(1, step.key));
    ASSERT_EQ(tabs->props.getString("options", ""), step.titles) << toUtf8(status());
    ASSERT_EQ(tabs->props.getInt("selected", -1), step.selected);
    EXPECT_EQ(element(field)->text, fromUtf8(step.titles));
    EXPECT_EQ(element(selectedField)->text, std::to_wstring(step.selected));
    EXPECT_EQ(shell_.window->focused, element(field)) << "the typing goes on in the titles";
  }
}

// A title deleted while typing leaves its control on the fallback tab: the
// status line names the control and the tab, in either language, until a
// title typed in the same run takes the control back.
TEST_F(Inspector, AControlWhoseTabTitleWentAwayIsNamedOnTheStatusLine) {
  for (const char* language : {"", "en"}) {
    SCOPED_TRACE(*language ? language : "zh");
    currentLanguage() = language;
    DesignNode* tabs = add("Tabs");
    ASSERT_NE(tabs, nullptr);
    setProp(tabs, "options", PropValue(std::string("A|B|C")));
    for (int32_t page = 0; page < 3; ++page) {
      DesignNodePtr button = WidgetCatalog::instance().createNode("Button", shell_.document);
      button->name = "onTab" + std::to_string(page);
      button->slot = page;
      ASSERT_TRUE(
          shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(tabs->uid, -1, std::move(button)), false));
    }
    rebuildCanvas(shell_.rebuild);
    select(tabs);
    const int field = tabsTitlesField(tabs);
    ASSERT_NE(field, 0);
    enter(field);
    const std::wstring waiting = fillNumbers(trW(L"标题已删去，暂显示在标签页 #：#"), {L"0", L"$onTab2"});
    if (*language) {
      EXPECT_EQ(waiting, L"Their tab titles are gone; on tab 0 for now: $onTab2");
    }
    press(std::wstring(1, kEnd) + L"\b\b");  // "A|B|" and "A|B" taken, C's control waiting
    EXPECT_EQ(tabs->props.getString("options", ""), "A|B");
    EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(status(), waiting);
    press(L"|");
    EXPECT_EQ(tabs->props.getString("options", ""), "A|B|");
    EXPECT_EQ(status(), waiting);
    press(L"D");
    EXPECT_EQ(tabs->props.getString("options", ""), "A|B|D");
    EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(status(), trW(kReadyStatus));
    ASSERT_TRUE(shell_.commands.undo(shell_.document));
    EXPECT_EQ(tabs->props.getString("options", ""), "A|B|C") << "one step undoes the whole run";
  }
  currentLanguage() = "";
}

// A run of title edits ends when the titles field is left (Tab moves the
// keyboard on, or a click into another field). A control it leaves on the
// fallback tab stays there: the status line that said it waits there for
// now says so, in either language, after what the field kept when it
// showed a refused value; a title typed once the run has ended no longer
// takes it back. A run that ends with no control waiting leaves the line as
// it was. Pictures of the line light and dark.
TEST_F(Inspector, WhenARunOfTitleEditsEndsTheStatusLineSaysTheControlsStayOnTheFallbackTab) {
  enum class Line { Stay, KeptThenStay, Unchanged };
  const struct {
    const char* run;
    std::wstring typed;  // after the End key in "A|B|C"
    bool refusedLast;    // the titles emptied at last, which is refused
    bool byTab;          // the field left by Tab, else by a click into the name field
    Line line;
  } cases[] = {
      {"C deleted, then Tab", L"\b\b", false, true, Line::Stay},
      {"C deleted, then a click into another field", L"\b", false, false, Line::Stay},
      {"C deleted and the titles emptied, then Tab", L"\b", true, true, Line::KeptThenStay},
      {"C deleted and D typed, then Tab", L"\bD", false, true, Line::Unchanged},
  };
  const int was = shell_.window->theme_mode;
  for (const char* language : {"", "en"}) {
    currentLanguage() = language;
    relabelUi(shell_);
    const std::wstring stay = fillNumbers(trW(L"标题已删去，留在标签页 #：#"), {L"0", L"$onTab2"});
    EXPECT_EQ(stay, *language ? L"Their tab titles are gone; they stay on tab 0: $onTab2"
                              : L"标题已删去，留在标签页 0：$onTab2");
    // After what the refused field kept, the line has room for a clause.
    const std::wstring stayAfterKept = fillNumbers(trW(L"留在标签页 #：#"), {L"0", L"$onTab2"});
    EXPECT_EQ(stayAfterKept, *language ? L"staying on tab 0: $onTab2" : L"留在标签页 0：$onTab2");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(*language ? language : "zh") + ": " + c.run);
      const std::size_t steps = shell_.commands.undoEntries().size();
      DesignNode* tabs = add("Tabs");
      ASSERT_NE(tabs, nullptr);
      setProp(tabs, "options", PropValue(std::string("A|B|C")));
      // Beside the form's own controls.
      ASSERT_TRUE(
          shell_.commands.push(shell_.document, std::make_unique<ResizeCmd>(tabs->uid, 264, 40, 144, 200), false));
      for (int32_t page = 0; page < 3; ++page) {
        DesignNodePtr button = WidgetCatalog::instance().createNode("Button", shell_.document);
        button->name = "onTab" + std::to_string(page);
        button->slot = page;
        ASSERT_TRUE(shell_.commands.push(shell_.document,
                                         std::make_unique<AddNodeCmd>(tabs->uid, -1, std::move(button)), false));
      }
      rebuildCanvas(shell_.rebuild);
      select(tabs);
      const int field = tabsTitlesField(tabs);
      ASSERT_NE(field, 0);
      enter(field);
      press(std::wstring(1, kEnd) + c.typed);
      if (c.refusedLast) {
        harness::hold_keys({VK_CONTROL});
        PostMessageW(shell_.hwnd, WM_KEYDOWN, 'A', 1);
        pump();
        harness::hold_keys({});
        press(L"\b");
        ASSERT_EQ(element(field)->text, L"");
      }
      const std::wstring before = status();
      const std::wstring kept = shell_.inspectorSections.refusedFields.contains(field)
                                    ? shell_.inspectorSections.refusedFields.at(field)
                                    : std::wstring();
      const std::vector<int32_t> pages = pagesOf(*tabs);
      if (c.byTab) {
        PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_TAB, 1);
        pump();
      } else {
        clickOn(shell_.inspector.nameField);
      }
      ASSERT_NE(shell_.window->focused, element(field)) << "the titles field was left";
      EXPECT_EQ(pagesOf(*tabs), pages) << "leaving the field moves no page";
      switch (c.line) {
        case Line::Stay: EXPECT_EQ(status(), stay); break;
        case Line::KeptThenStay: {
          ASSERT_FALSE(kept.empty());
          EXPECT_EQ(status(), kept + L" \u2014 " + stayAfterKept);
          EXPECT_EQ(element(field)->text, fromUtf8(tabs->props.getString("options", "")));
          const NarrowScreen narrow(*this);
          expectStatusFitsItsLine();
          for (const int mode : {1, 2}) {
            KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
            snapshot((std::wstring(L"designer_tabs_title_kept_then_stays_") + (*language ? L"en_" : L"zh_") +
                      (mode == 1 ? L"light" : L"dark"))
                         .c_str());
          }
          KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
          break;
        }
        case Line::Unchanged: EXPECT_EQ(status(), before); break;
      }
      if (c.line != Line::Unchanged && c.byTab && !c.refusedLast) {
        for (const int mode : {1, 2}) {
          KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
          const std::wstring name = std::wstring(L"designer_tabs_title_stays_") + (*language ? L"en_" : L"zh_") +
                                    (mode == 1 ? L"light" : L"dark");
          snapshot(name.c_str());
        }
        KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
        // A title typed in a new run finds the control on tab 0, where it stays.
        enter(field);
        press(std::wstring(1, kEnd) + L"|D");
        EXPECT_EQ(tabs->props.getString("options", ""), "A|B|D");
        EXPECT_EQ(pagesOf(*tabs)[2], 0);
      }
      while (shell_.commands.undoEntries().size() > steps) ASSERT_TRUE(shell_.commands.undo(shell_.document));
      rebuildCanvas(shell_.rebuild);
    }
  }
  currentLanguage() = "";
}

// Titles emptied in the field of a Tabs whose one control is on page 2 make
// no tab: the edit is refused, and the status line says where the design has
// the control and what the edit would have done, then the titles the design
// keeps, the whole of it within the line at 125 % in either language, the
// window as wide as a screen of 1366 pixels. Pictures light and dark.
TEST_F(Inspector, EmptiedTabsTitlesAreRefusedInWordsTrueToTheDesignThatFitTheLine) {
  for (const char* language : {"", "en"}) {
    SCOPED_TRACE(*language ? language : "zh");
    currentLanguage() = language;
    const std::wstring refused = trW(L"修改未生效");
    DesignNode* tabs = add("Tabs");
    ASSERT_NE(tabs, nullptr);
    setProp(tabs, "options", PropValue(std::string("A|B|C")));
    DesignNodePtr button = WidgetCatalog::instance().createNode("Button", shell_.document);
    button->name = "btnA";
    button->slot = 2;
    DesignNode* btnA = button.get();
    ASSERT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(tabs->uid, -1, std::move(button)), false));
    rebuildCanvas(shell_.rebuild);
    std::optional<NarrowScreen> narrow;
    narrow.emplace(*this);
    select(tabs);
    const int field = tabsTitlesField(tabs);
    ASSERT_NE(field, 0);
    enter(field);
    harness::hold_keys({VK_CONTROL});
    PostMessageW(shell_.hwnd, WM_KEYDOWN, 'A', 1);
    pump();
    harness::hold_keys({});
    keys(L"\b");
    ASSERT_EQ(element(field)->text, L"");
    EXPECT_EQ(tabs->props.getString("options", ""), "A|B|C");
    EXPECT_EQ(btnA->slot, 2);
    const std::wstring said = status();
    EXPECT_EQ(said.rfind(refused, 0), 0u) << toUtf8(said);
    EXPECT_NE(said.find(fillNumbers(trW(L"# 在页 #，修改后将没有标签页"), {L"$btnA", L"2"})), std::wstring::npos)
        << toUtf8(said);
    EXPECT_EQ(said.size() - said.rfind(L"\"A|B|C\""), 7u) << "ends with the titles kept: " << toUtf8(said);
    expectStatusFitsItsLine();
    const int was = shell_.window->theme_mode;
    for (const int mode : {1, 2}) {
      KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
      snapshot((std::wstring(L"designer_tabs_emptied_refused_") + (*language ? L"en" : L"zh") +
                (mode == 1 ? L"_light" : L"_dark"))
                   .c_str());
    }
    KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
    narrow.reset();
    onFocusLeft(shell_, field);
  }
  currentLanguage() = "";
}

// A refused edit of a Tabs is said against the design it was refused for
// (btnA on page 2 of "A|B|C", page 2 selected): where the design has the
// control or the selected page, and what the edit would have done. The same
// fault said of the design itself (a flagged value) keeps describing it.
TEST_F(Inspector, ARefusedTabsPageIsSaidAgainstTheDesign) {
  DesignNode* tabs = add("Tabs");
  ASSERT_NE(tabs, nullptr);
  setProp(tabs, "options", PropValue(std::string("A|B|C")));
  setProp(tabs, "selected", PropValue(int64_t{2}));
  DesignNodePtr button = WidgetCatalog::instance().createNode("Button", shell_.document);
  button->name = "btnA";
  button->slot = 2;
  const uint64_t btnA = button->uid;
  ASSERT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(tabs->uid, -1, std::move(button)), false));
  const auto fault = [&](uint64_t child, int64_t found, int64_t tabCount) {
    DesignFault f;
    f.rule = DesignRule::WidgetRule;
    f.widgetRule = WidgetRule::TabsPage;
    f.type = "Tabs";
    f.key = "options";
    f.uid = tabs->uid;
    f.found = found;
    f.high = tabCount;
    f.childUid = child;
    if (child != 0) f.childName = "btnA";
    return f;
  };
  const struct {
    const char* what;
    DesignFault fault;
    const wchar_t* zh;
    const wchar_t* en;
  } cases[] = {
      {"no tab left", fault(btnA, 0, 0), L"$btnA 在页 2，修改后将没有标签页",
       L"$btnA is on page 2, and the edit would leave no tab"},
      {"its tab gone", fault(btnA, 2, 2), L"$btnA 在页 2，修改后标签页只到页 1",
       L"$btnA is on page 2, and the edit would leave tabs only up to page 1"},
      {"moved past the tabs", fault(btnA, 3, 3), L"修改后将有 3 个标签页，$btnA 将在页 3",
       L"the edit would leave 3 tabs and put $btnA on page 3"},
      {"selected, no tab left", fault(0, 0, 0), L"选中页面为 2，修改后将没有标签页",
       L"the selected page is 2, and the edit would leave no tab"},
      {"selected, its tab gone", fault(0, 2, 2), L"选中页面为 2，修改后标签页只到页 1",
       L"the selected page is 2, and the edit would leave tabs only up to page 1"},
      {"selected past the tabs", fault(0, 5, 3), L"修改后将有 3 个标签页，选中页面将为 5",
       L"the edit would leave 3 tabs and select page 5"},
  };
  for (const char* language : {"", "en"}) {
    currentLanguage() = language;
    const std::wstring field = propertyLabel("Tabs", "options");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (*language ? " en" : " zh"));
      const std::wstring words = *language ? c.en : c.zh;
      EXPECT_EQ(fieldRefusalWords(c.fault, field, &shell_.document), words);
      const std::wstring refusal = refusalWords(c.fault, &shell_.document);
      EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), words.size())), words);
    }
  }
  currentLanguage() = "";
  EXPECT_NE(refusalWords(fault(btnA, 0, 0)).find(fillNumbers(trW(L"现有 # 个标签页，# 在页 #"), {L"0", L"$btnA", L"0"})),
            std::wstring::npos);
}

// A design of an earlier version holding a Tabs with a control on its empty
// last title ("A|B|") and one with a control under an empty title list opens
// with every value and page kept: each Tabs is flagged (the status line
// counts them, the structure tree marks them, the canvas and the Preview show
// their placeholders, the inspector's notice names the control and its page),
// no script is made, and a save writes the file's very bytes. Typing a title
// fixes each. Pictures light and dark.
TEST_F(Inspector, AnOldTabsWithAPageOffItsTabsOpensFlaggedWithNothingLostAndATypedTitleFixesIt) {
  const std::wstring path = designer_test::scratchPath(L"kiv_old_tabs.kivd");
  designer_test::OldDesign old;
  DesignNode* lastEmpty = old.place("Tabs", "oldTabs", {{"options", PropValue("A|B|")}, {"selected", PropValue(int64_t{1})}});
  lastEmpty->w = 320;
  lastEmpty->h = 160;
  const uint64_t lastEmptyUid = lastEmpty->uid;
  for (int32_t page = 0; page < 3; ++page)
    old.place("Button", ("onTab" + std::to_string(page)).c_str(), {}, lastEmpty, page);
  const uint64_t onEmptyTitle = lastEmpty->children[2]->uid;
  DesignNode* noTitles = old.place("Tabs", "bareTabs", {{"options", PropValue("")}});
  noTitles->y = 180;
  noTitles->w = 320;
  noTitles->h = 160;
  const uint64_t noTitlesUid = noTitles->uid;
  old.place("Text", "bareNote", {}, noTitles, 0);
  designer_test::writeOldDesign(old, path);
  const std::string file = designer_test::readBytes(path);
  ASSERT_FALSE(file.empty());

  openDocument(shell_, path);
  DesignNode* tabs = shell_.document.findNodeByUid(lastEmptyUid);
  ASSERT_NE(tabs, nullptr) << toUtf8(status());
  EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
  const std::vector<DesignFlag> flags = findLibraryLimitFlags(shell_.document);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_NE(status().find(flagCountWords(2)), std::wstring::npos) << toUtf8(status());
  EXPECT_EQ(shell_.outline->flagged, (std::set<uint64_t>{lastEmptyUid, noTitlesUid}));
  for (const uint64_t uid : {lastEmptyUid, noTitlesUid}) EXPECT_EQ(previewType(uid), L"LeftOutPlaceholder");
  EXPECT_EQ(previewType(onEmptyTitle), L"");
  EXPECT_FALSE(previewBuildsWhole(shell_.previewWindows));
  EXPECT_FALSE(validateDocumentForGenerate(shell_.document, nullptr));
  clickOn(shell_.ids.toolbar.copyCode);
  EXPECT_EQ(status().rfind(trW(L"无法生成代码"), 0), 0u) << toUtf8(status());
  EXPECT_NE(status().find(L"$oldTabs"), std::wstring::npos) << toUtf8(status());
  EXPECT_TRUE(saveAndRead(L"kiv_old_tabs_saved.kivd") == file) << "every value is kept";

  select(tabs);
  const std::wstring notice = textOf(shell_.inspector.warningsLine);
  EXPECT_EQ(notice.rfind(L"⚠", 0), 0u) << toUtf8(notice);
  EXPECT_NE(notice.find(fillNumbers(trW(L"现有 # 个标签页，# 在页 #"), {L"2", L"$onTab2", L"2"})), std::wstring::npos)
      << toUtf8(notice);
  const int was = shell_.window->theme_mode;
  for (const int mode : {1, 2}) {
    KivImpl_UI_ThemeSetMode(shell_.hwnd, mode);
    snapshot(mode == 1 ? L"designer_flagged_tabs_light" : L"designer_flagged_tabs_dark");
  }
  KivImpl_UI_ThemeSetMode(shell_.hwnd, was);
  for (int i = 0; i < 4 && currentLanguage() != "en"; ++i) switchLanguage(shell_);
  ASSERT_EQ(currentLanguage(), "en");
  select(tabs);
  EXPECT_NE(textOf(shell_.inspector.warningsLine).find(L"there are 2 tabs, $onTab2 is on page 2"), std::wstring::npos)
      << toUtf8(textOf(shell_.inspector.warningsLine));
  snapshot(L"designer_flagged_tabs_english");
  for (int i = 0; i < 4 && !currentLanguage().empty() && currentLanguage() != "zh"; ++i) switchLanguage(shell_);
  select(tabs);

  // The missing title typed: the Tabs is built, its control still on tab 2.
  const WidgetDef* def = WidgetCatalog::instance().find("Tabs");
  const auto optionsField = [&](const DesignNode* node) {
    return def->textProp.primaryTextKey == "options" ? shell_.inspector.textField : property(node, "options");
  };
  int field = optionsField(tabs);
  ASSERT_NE(field, 0);
  EXPECT_EQ(element(field)->text, L"A|B|");
  enter(field);
  PostMessageW(shell_.hwnd, WM_KEYDOWN, VK_END, 1);
  pump();
  keys(L"C");
  Sleep(kRebuildDelayMs + 40);
  pump();
  EXPECT_EQ(tabs->props.getString("options", ""), "A|B|C");
  EXPECT_EQ(pagesOf(*tabs), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(libraryLimitFaults(*tabs).empty());
  for (int i = 0; i < 200 && previewType(lastEmptyUid) == L"LeftOutPlaceholder"; ++i) {
    Sleep(5);
    pump();
  }
  EXPECT_NE(previewType(lastEmptyUid), L"LeftOutPlaceholder");
  EXPECT_EQ(previewType(onEmptyTitle), L"Button");

  // A title typed into the empty list.
  DesignNode* bare = shell_.document.findNodeByUid(noTitlesUid);
  select(bare);
  field = optionsField(bare);
  ASSERT_NE(field, 0);
  enter(field);
  keys(L"N");
  Sleep(kRebuildDelayMs + 40);
  pump();
  EXPECT_EQ(bare->props.getString("options", ""), "N");
  EXPECT_TRUE(findLibraryLimitFlags(shell_.document).empty());
  EXPECT_TRUE(validateDocumentForGenerate(shell_.document, nullptr));
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace kiv::designer
