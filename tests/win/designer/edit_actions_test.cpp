// The designer's editing and arrangement actions, its canvas context menu and
// its language switch, driven on the running main window: each action goes
// through the shell as a click would, the result is saved and compared with a
// reviewed design file, and undoing everything gives the starter back byte for byte.
#include <gtest/gtest.h>

#include "tests/support/harness/real_pointer.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"
#include <windows.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "designer/app/designer_startup.h"
#include "designer/app/edit_actions.h"
#include "designer/app/language_manager.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/app/shell_dialogs.h"
#include "designer/canvas/library_calls.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/window/window.h"
#include "src/widgets/context_menu.h"
#include "tests/unit/catalog/golden.h"

namespace kiv::designer {
namespace {

// The shared saving stand-in that also answers the file chooser with one path.
class SavingDialogs : public designer_test::SavingDialogs {
 public:
  std::wstring chosenFile;
  std::wstring openFileDialog(HWND, const std::vector<FileFilter>&) override { return chosenFile; }
};

// The folder of the test program, where the designer looks for "lang".
std::wstring programFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

class EditActions : public designer_test::BilingualDesigner<SavingDialogs> {
 protected:
  void select(const std::vector<DesignNode*>& nodes) {
    selectNodeByUid(shell_, nodes.front()->uid);
    for (std::size_t i = 1; i < nodes.size(); ++i) shell_.canvas->extraSelection.insert(nodes[i]->uid);
  }

  // A right click on the node's preview element, as the mouse would give it.
  void rightClick(const DesignNode& node) {
    mui::Element* preview = shell_.canvas->findPreviewByUid(node.uid);
    ASSERT_NE(preview, nullptr);
    const mui::Rect& canvas = shell_.canvas->bounds;
    const float zoom = shell_.canvas->effectiveZoom();
    const int x = canvas.x + static_cast<int>(std::lround((preview->bounds.x + preview->bounds.w / 2 - canvas.x) * zoom));
    const int y = canvas.y + static_cast<int>(std::lround((preview->bounds.y + preview->bounds.h / 2 - canvas.y) * zoom));
    harness::put_real_pointer(shell_.hwnd, POINT{x, y});
    SendMessageW(shell_.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    SendMessageW(shell_.hwnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  }

  mui::ContextMenu* canvasMenu() {
    return dynamic_cast<mui::ContextMenu*>(shell_.window->element_by_id(shell_.ids.canvasMenu));
  }
};

using Positions = std::vector<std::pair<int32_t, int32_t>>;

struct Box {
  int32_t x, y, w, h;
};

Positions positions(const std::vector<DesignNode*>& nodes) {
  Positions out;
  for (const DesignNode* n : nodes) out.emplace_back(n->x, n->y);
  return out;
}

TEST_F(EditActions, ArrangeGroupAndUndoEverything) {
  const std::string starter = saveAndRead(L"kiv_actions_starter.kivd");
  ASSERT_FALSE(starter.empty());

  // Three Buttons from the palette, placed where a drag would leave them.
  selectNodeByUid(shell_, form()->uid);
  std::vector<DesignNode*> buttons;
  const Box boxes[] = {{10, 10, 50, 20}, {100, 40, 30, 30}, {40, 90, 20, 20}};
  for (const Box& box : boxes) {
    addFromPalette(shell_, "Button");
    DesignNode* added = selectedNode(shell_);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->parent, form());
    buttons.push_back(added);
    ASSERT_TRUE(shell_.commands.push(shell_.document,
                                     std::make_unique<ResizeCmd>(added->uid, box.x, box.y, box.w, box.h), false));
  }
  EXPECT_EQ(form()->children.size(), 6u);
  rebuildCanvas(shell_.rebuild);

  // The inspector's "左对齐" button, clicked.
  select(buttons);
  mui::Element* leftButton = shell_.window->element_by_id(shell_.inspector.arrangeButtons[0]);
  ASSERT_NE(leftButton, nullptr);
  ASSERT_TRUE(leftButton->on_click);
  leftButton->on_click(leftButton->id);
  EXPECT_EQ(positions(buttons), (Positions{{10, 10}, {10, 40}, {10, 90}}));
  EXPECT_EQ(status(), L"已对齐 / 分布 3 个（可撤销）") << toUtf8(status());
  EXPECT_EQ(shell_.canvas->extraSelection.size(), 2u) << "the selection survives the rebuild";
  const std::size_t depth = shell_.commands.undoEntries().size();
  alignOrDistribute(shell_, 0);
  EXPECT_EQ(shell_.commands.undoEntries().size(), depth) << "nothing moves, nothing is pushed";
  undo(shell_);

  select(buttons);
  alignOrDistribute(shell_, 6);  // x 10 (w 50), 40 (w 20), 100 (w 30): gap 10
  EXPECT_EQ(positions(buttons), (Positions{{10, 10}, {100, 40}, {70, 90}}));
  undo(shell_);

  select(buttons);
  matchSize(shell_, 2);
  for (const DesignNode* b : buttons) EXPECT_EQ(std::make_pair(b->w, b->h), std::make_pair(50, 30));
  undo(shell_);

  select(buttons);
  groupSelection(shell_);
  DesignNode* group = selectedNode(shell_);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->type, "Panel");
  EXPECT_EQ((std::vector<int32_t>{group->x, group->y, group->w, group->h}), (std::vector<int32_t>{2, 2, 136, 116}));
  EXPECT_EQ(positions(buttons), (Positions{{8, 8}, {98, 38}, {38, 88}}));
  EXPECT_NE(shell_.canvas->findPreviewByUid(group->uid), nullptr) << "the canvas shows the new panel";

  // Copy the first member, paste it twice into the group: +16 and +32.
  selectNodeByUid(shell_, buttons[0]->uid);
  copyNodes(shell_);
  pasteNodes(shell_);
  pasteNodes(shell_);
  ASSERT_EQ(group->children.size(), 5u);
  EXPECT_EQ(std::make_pair(group->children[1]->x, group->children[1]->y), std::make_pair(24, 24));
  EXPECT_EQ(std::make_pair(group->children[2]->x, group->children[2]->y), std::make_pair(40, 40));

  catalog_test::expectGoldenFile("tests/data/designer/edit_actions_grouped.kivd",
                                 saveAndRead(L"kiv_actions_grouped.kivd"));

  selectNodeByUid(shell_, group->uid);
  ungroupPanel(shell_);
  EXPECT_EQ(shell_.document.findNodeByUid(group->uid) == nullptr, true);
  EXPECT_EQ(positions(buttons), (Positions{{10, 10}, {100, 40}, {40, 90}}));
  EXPECT_EQ(shell_.canvas->extraSelection.size(), 4u) << "the five released nodes stay selected";

  for (int guard = 0; guard < 100 && !shell_.commands.undoEntries().empty(); ++guard) undo(shell_);
  EXPECT_TRUE(shell_.commands.undoEntries().empty());
  EXPECT_EQ(saveAndRead(L"kiv_actions_undone.kivd"), starter);
}

// A copy is held outside the design: it takes no uid from it, so that the
// design saves as it was, and undoing a paste of it gives the file back.
TEST_F(EditActions, ACopyTakesNothingFromTheDesign) {
  const std::string starter = saveAndRead(L"kiv_copy_starter.kivd");
  ASSERT_FALSE(starter.empty());
  selectNodeByUid(shell_, form()->uid);
  copyNodes(shell_);
  EXPECT_EQ(saveAndRead(L"kiv_copy_copied.kivd"), starter);
  pasteNodes(shell_);
  EXPECT_EQ(shell_.commands.undoEntries().size(), 1u);
  undo(shell_);
  EXPECT_EQ(saveAndRead(L"kiv_copy_undone.kivd"), starter);
}

// The convert and direction buttons change a control's type through the same
// step: the status line says what was kept only when everything was, and
// otherwise names each value the new type could not keep, in both languages
// (a grid's column count, which a panel does not have, among them).
TEST_F(EditActions, AConversionNamesWhatItCouldNotKeep) {
  const struct {
    const char* what;
    const char* type;
    const char* key;  // the property set first (nullptr: none), to the value
    int64_t value;
    void (*run)(ShellState&);
    const wchar_t* done;  // what the status line starts with
    const char* becomes;
    bool keepsAll;
  } cases[] = {
      {"a plain button converted", "Button", nullptr, 0, convertNodeType, L"已转换", "Link", true},
      {"a styled button converted", "Button", "variant", 2, convertNodeType, L"已转换", "Link", false},
      {"a grid of the default columns turned", "Grid", nullptr, 0, switchContainerDirection, L"已切换方向", "Panel",
       true},
      {"a grid of four columns turned", "Grid", "cols", 4, switchContainerDirection, L"已切换方向", "Panel", false},
  };
  for (const char* language : {"zh", "en"}) {
    currentLanguage() = language;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      const std::size_t steps = shell_.commands.undoEntries().size();
      DesignNode* node = addToForm(c.type, 10, 10, 120, 60);
      ASSERT_NE(node, nullptr);
      if (c.key != nullptr) {
        ASSERT_TRUE(shell_.commands.push(shell_.document,
                                         std::make_unique<SetPropCmd>(node->uid, c.key, PropValue(c.value)), false));
      }
      selectNodeByUid(shell_, node->uid);
      c.run(shell_);
      EXPECT_EQ(node->type, c.becomes);
      const std::wstring said = status();
      EXPECT_EQ(said.rfind(trW(c.done), 0), 0u) << toUtf8(said);
      EXPECT_EQ(said.find(trW(L"未能保留")) == std::wstring::npos, c.keepsAll) << toUtf8(said);
      if (c.run == convertNodeType) {
        EXPECT_EQ(said.find(trW(L"（文本/占位等共有属性已保留，可撤销）")) != std::wstring::npos, c.keepsAll)
            << toUtf8(said);
      }
      if (!c.keepsAll) {
        EXPECT_NE(said.find(propertyLabel(c.type, c.key) + wordGap() + trW(L"已移除（新类型没有此属性）")),
                  std::wstring::npos)
            << toUtf8(said);
      }
      while (shell_.commands.undoEntries().size() > steps) undo(shell_);
    }
  }
  currentLanguage() = "";
}

// A paste or duplicate refused for want of room (a split pane with both
// panes taken) takes nothing from the design: no step, and the design saves
// as the file it was saved to, its next uid included.
TEST_F(EditActions, ARefusedPasteOrDuplicateTakesNothing) {
  selectNodeByUid(shell_, form()->uid);
  addFromPalette(shell_, "SplitPane");
  DesignNode* split = selectedNode(shell_);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->type, "SplitPane");
  for (int i = 0; i < 2; ++i) {
    selectNodeByUid(shell_, split->uid);
    addFromPalette(shell_, "Button");
  }
  ASSERT_EQ(split->children.size(), 2u);
  DesignNode* pane = split->children[0].get();
  selectNodeByUid(shell_, pane->uid);
  copyNodes(shell_);
  const std::string file = saveAndRead(L"kiv_refused_copy.kivd");
  ASSERT_FALSE(file.empty());
  const std::size_t steps = shell_.commands.undoEntries().size();
  const struct {
    const char* what;
    uint64_t selected;
    void (*run)(ShellState&);
  } cases[] = {
      {"paste into the split pane", split->uid, pasteNodes},
      {"paste beside a pane's control", pane->uid, pasteNodes},
      {"duplicate a pane's control", pane->uid, duplicateSelection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    selectNodeByUid(shell_, c.selected);
    c.run(shell_);
    EXPECT_EQ(status(), L"该容器的子项槽位已满，无法复制或粘贴");
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps);
    EXPECT_FALSE(shell_.commands.isDirty());
    EXPECT_TRUE(saveAndRead(L"kiv_refused_copy_again.kivd") == file) << "the file as it was saved is written";
  }
}

TEST_F(EditActions, ContextMenuOfAButtonInAPanel) {
  DesignNode* button = form()->children.back().get();
  ASSERT_EQ(button->type, "Button");
  mui::render_frame(*shell_.window, nullptr);
  rightClick(*button);
  EXPECT_EQ(shell_.canvas->primary, button->uid);
  mui::ContextMenu* menu = canvasMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->open);
  const std::vector<std::wstring> expected = {L"编辑文字", L"复制", L"粘贴", L"创建副本", L"删除",
                                              L"选择父容器", L"上移", L"下移", L"编辑属性"};
  EXPECT_EQ(menu->items, expected);
  std::vector<bool> enabled;
  for (std::size_t i = 0; i < menu->items.size(); ++i) enabled.push_back(menu->is_enabled(static_cast<int>(i)));
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, true, true, true, false, true}))
      << "empty clipboard: no paste; the last child cannot move down";
  snapshot(L"designer_context_menu");

  // Choosing "上移" moves the Button above the Input in one undo step.
  dispatchContextCommand(shell_, 6);
  EXPECT_EQ(button->indexInParent(), 1);
  EXPECT_EQ(status(), L"已上移（可撤销）");
  // "选择父容器" selects the form.
  rightClick(*button);
  dispatchContextCommand(shell_, 5);
  EXPECT_EQ(shell_.canvas->primary, form()->uid);

  // An Image offers its file chooser first; the chosen path is one undoable edit.
  selectNodeByUid(shell_, form()->uid);
  addFromPalette(shell_, "Image");
  DesignNode* image = selectedNode(shell_);
  ASSERT_NE(image, nullptr);
  mui::render_frame(*shell_.window, nullptr);
  rightClick(*image);
  ASSERT_FALSE(menu->items.empty());
  EXPECT_EQ(menu->items.front(), L"选择图片…");
  dialogs_.chosenFile = L"C:\\images\\logo.png";
  const std::size_t depth = shell_.commands.undoEntries().size();
  dispatchContextCommand(shell_, 0);
  EXPECT_EQ(image->props.getString("path", ""), "C:\\images\\logo.png");
  EXPECT_EQ(shell_.commands.undoEntries().size(), depth + 1);

  // A row of the structure tree selects its node and names it.
  ASSERT_TRUE(shell_.outline->onSelect);
  shell_.outline->onSelect(form()->children[2]->uid);
  EXPECT_EQ(shell_.canvas->primary, form()->children[2]->uid);
  EXPECT_EQ(status(), L"选中: Input   名称: $idUser");
}

TEST_F(EditActions, RefusedEditsSayWhyAndChangeNothing) {
  const std::string before = saveAndRead(L"kiv_actions_refusal.kivd");
  // Each action runs on the selected window root or on the selected form.
  struct Case {
    const char* what;
    bool onWindow;
    void (*run)(ShellState&);
    const wchar_t* message;
  };
  const Case cases[] = {
      {"delete the window", true, [](ShellState& s) { deleteSelection(s); }, L"请先选择一个控件（窗口不可删）"},
      {"paste with nothing copied", false, [](ShellState& s) { pasteNodes(s); }, L"剪贴板为空（先 Ctrl+C 拷贝）"},
      {"group one panel", false, [](ShellState& s) { groupSelection(s); }, L"成组需选中同一自由面板内的 2 个以上控件"},
      {"ungroup the form", false, [](ShellState& s) { ungroupPanel(s); },
       L"取消成组：请选中一个“面板”（且其父级也是自由面板）"},
      {"align one", false, [](ShellState& s) { alignOrDistribute(s, 0); }, L"对齐需选中同一面板内 2 个以上控件"},
      {"distribute one", false, [](ShellState& s) { alignOrDistribute(s, 7); }, L"分布需选中同一面板内 3 个以上控件"},
      {"style of a panel", false, [](ShellState& s) { switchButtonVariant(s); }, L"“样式”仅对按钮有效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selectNodeByUid(shell_, c.onWindow ? shell_.document.activeTree()->uid : form()->uid);
    c.run(shell_);
    EXPECT_EQ(status(), c.message);
  }
  // With no uid left to hand out, adding and duplicating are refused and said to be.
  const uint64_t counter = shell_.document.nextUid;
  shell_.document.nextUid = std::numeric_limits<uint64_t>::max();
  selectNodeByUid(shell_, form()->children[0]->uid);
  addFromPalette(shell_, "Button");
  EXPECT_EQ(status(), L"修改未生效");
  duplicateSelection(shell_);
  EXPECT_EQ(status(), L"修改未生效");
  EXPECT_TRUE(shell_.commands.undoEntries().empty());
  shell_.document.nextUid = counter;
  EXPECT_EQ(saveAndRead(L"kiv_actions_refusal.kivd"), before);
}

TEST_F(EditActions, LanguageSwitchRelabelsTheWholeWindow) {
  ASSERT_GE(availableLanguages().size(), 2u) << "the built-in English pack";
  const int newButton = shell_.ids.toolbar.newDocument;
  EXPECT_EQ(textOf(newButton), L"新建");
  snapshot(L"designer_language_zh");

  // Texts built once in every part of the window: toolbar, palette, structure tree, inspector.
  const InspectorControls& c = shell_.inspector;
  const int paletteHeading = shell_.window->element_by_id(shell_.ids.paletteContent)->children.front()->id;
  const int structureHeading = shell_.window->element_by_id(shell_.ids.structureContent)->children.front()->id;
  const std::vector<int> relabelled = {newButton, paletteHeading, structureHeading, c.heading, c.arrangeButtons[0],
                                       c.groupButton};
  switchLanguage(shell_);
  EXPECT_EQ(currentLanguage(), "en");
  std::vector<std::wstring> english;
  for (int id : relabelled) english.push_back(textOf(id));
  EXPECT_EQ(english, (std::vector<std::wstring>{L"New", L"Components", L"Structure", L"Properties", L"Left", L"Group"}));
  EXPECT_EQ(textOf(shell_.ids.toolbar.language), L"Chinese");
  EXPECT_EQ(status(), L"Language switched");
  // The untouched starter is built again in English.
  const DesignNode* title = form()->children[0].get();
  EXPECT_EQ(title->props.getString("text", ""), "Sign in");
  snapshot(L"designer_language_en");

  switchLanguage(shell_);
  EXPECT_TRUE(currentLanguage() == "zh" || currentLanguage().empty());
  std::vector<std::wstring> chinese;
  for (int id : relabelled) chinese.push_back(textOf(id));
  EXPECT_EQ(chinese, (std::vector<std::wstring>{L"新建", L"组件", L"结构树", L"属性", L"左对齐", L"绑定组"}));
  EXPECT_EQ(form()->children[0]->props.getString("text", ""), "登录");
  snapshot(L"designer_language_zh_again");

  // After an edit the design stays as it is; only the window is relabelled.
  selectNodeByUid(shell_, form()->children[0]->uid);
  duplicateSelection(shell_);
  switchLanguage(shell_);
  EXPECT_EQ(form()->children.size(), 4u);
  EXPECT_EQ(form()->children[0]->props.getString("text", ""), "登录");
  switchLanguage(shell_);
}

// The open code preview shows the starter rebuilt in the other language as
// soon as the language switches, without waiting for an edit.
TEST_F(EditActions, TheCodePreviewFollowsALanguageSwitch) {
  openCodePreview(shell_);
  ASSERT_NE(shell_.codePreview.window, nullptr);
  ASSERT_NE(codePreviewText().find("登录"), std::string::npos);
  const uint64_t revision = shell_.commands.currentRevision();
  switchLanguage(shell_);
  ASSERT_EQ(currentLanguage(), "en");
  EXPECT_NE(shell_.commands.currentRevision(), revision) << "the rebuilt starter is a state of its own";
  EXPECT_FALSE(shell_.commands.isDirty());
  EXPECT_NE(codePreviewText().find("Sign in"), std::string::npos);
  EXPECT_EQ(codePreviewText().find("登录"), std::string::npos);
  EXPECT_EQ(codePreviewText(), CodeGenerator::generate(shell_.document, "KIV.au3", {}));
  switchLanguage(shell_);
  EXPECT_NE(codePreviewText().find("登录"), std::string::npos);
  EXPECT_EQ(codePreviewText(), CodeGenerator::generate(shell_.document, "KIV.au3", {}));
  toggleCodePreview(shell_);
}

// A copy whose click action would open the window it lands in, or a window
// the design no longer has, has its click action set to none in the step that
// adds it, and the status line names the widget: the design still saves.
TEST_F(EditActions, APasteNeverLeavesAClickActionThatCannotOpenItsWindow) {
  addChildWindow(shell_);
  const std::string dialog = shell_.document.surfaces.at(1).id;
  switchSurface(shell_, 0);
  DesignNode* login = form()->children.at(2).get();
  ASSERT_EQ(login->name, "idLogin");
  selectNodeByUid(shell_, login->uid);
  validateClickAction(shell_, 1);
  ASSERT_EQ(login->props.getString("opensWindow", ""), dialog);
  const std::wstring button = fromUtf8(widgetDisplayName(WidgetCatalog::instance(), "Button")) + L" idLogin";
  const std::wstring dropped = trW(L"；点击动作已设为“无”") + labelColon() + button + L" ";
  const std::wstring ownWindow = dropped + trW(L"会打开它所在的窗口");
  const std::wstring elsewhere = dropped + trW(L"要打开的窗口不是本设计的子窗口");

  const struct {
    const char* what;
    bool copyTheForm;  // the form panel, holding the button, rather than the button itself
    int surface;       // the window pasted into
    bool deleteDialogFirst;
    std::wstring note;  // "" when the copy keeps its click action
  } cases[] = {
      {"the button into the window it opens", false, 1, false, ownWindow},
      {"the button beside itself", false, 0, false, L""},
      {"the form holding the button into the window it opens", true, 1, false, ownWindow},
      {"the button after its window was deleted", false, 0, true, elsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    switchSurface(shell_, 0);
    selectNodeByUid(shell_, c.copyTheForm ? form()->uid : login->uid);
    copyNodes(shell_);
    if (c.deleteDialogFirst) {
      switchSurface(shell_, 1);
      deleteChildWindow(shell_);
      ASSERT_EQ(shell_.document.surfaces.size(), 1u);
    }
    switchSurface(shell_, c.surface);
    const std::size_t steps = shell_.commands.undoEntries().size();
    pasteNodes(shell_);
    ASSERT_EQ(shell_.commands.undoEntries().size(), steps + 1);
    const DesignNode* pasted = selectedNode(shell_);
    ASSERT_NE(pasted, nullptr);
    if (c.copyTheForm) pasted = pasted->children.at(2).get();
    ASSERT_EQ(pasted->name, "idLogin");
    EXPECT_EQ(pasted->props.getInt("clickAction", -1), c.note.empty() ? 1 : 0);
    EXPECT_EQ(pasted->props.getString("opensWindow", "?"), c.note.empty() ? dialog : "");
    EXPECT_EQ(status(), trW(L"已粘贴（可撤销）") + c.note);
    std::string problem;
    EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
    undo(shell_);
    EXPECT_EQ(shell_.commands.undoEntries().size(), steps) << "the copy and its click action are one step";
    if (c.deleteDialogFirst) undo(shell_);
  }
  EXPECT_EQ(login->props.getString("opensWindow", ""), dialog) << "the original keeps its click action";
}

// A design holds at most 128 windows: the tab bar's "+" past them says so and
// changes nothing, and the design still saves.
TEST_F(EditActions, AWindowPastTheLimitIsRefusedWithItsReason) {
  while (shell_.document.surfaces.size() < kMaxSurfaces) addChildWindow(shell_);
  const std::size_t steps = shell_.commands.undoEntries().size();
  addChildWindow(shell_);
  EXPECT_EQ(shell_.document.surfaces.size(), kMaxSurfaces);
  EXPECT_EQ(shell_.commands.undoEntries().size(), steps);
  EXPECT_EQ(status(), trW(L"无法新建子窗口：一个设计最多有 128 个窗口"));
  std::string problem;
  EXPECT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
}

TEST_F(EditActions, LanguagesFollowEachOtherClickByClick) {
  const std::map<std::string, LanguagePack> loaded = languagePacks();
  std::string error;
  ASSERT_EQ(parseLanguagePack("de", "meta.language_name | 语言名称 = Deutsch\ntoolbar.new | 新建 = Neu\n", &error), 2u)
      << error;
  std::vector<std::string> seen;
  for (int click = 0; click < 3; ++click) {
    switchLanguage(shell_);
    seen.push_back(currentLanguage());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"de", "en", "zh"}));
  EXPECT_EQ(textOf(shell_.ids.toolbar.language), L"Deutsch");

  // With the Chinese texts alone there is nothing to switch to.
  languagePacks().clear();
  switchLanguage(shell_);
  EXPECT_EQ(currentLanguage(), "zh");
  EXPECT_EQ(status(), L"没有其它可用语言");
  languagePacks() = loaded;
}

TEST_F(EditActions, ABadLanguagePackShowsTheLoadReport) {
  const std::wstring folder = programFolder() + L"\\lang";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring pack = folder + L"\\xx.lang";
  {
    std::ofstream file(pack.c_str(), std::ios::binary | std::ios::trunc);
    file << "# test pack\n"
            "meta.language_name | 语言名称 = Test\n"
            "toolbar.new | 新建 = Neu\n"
            "\n"
            "this line has no separator\n";
  }
  const std::string report = LanguageManager::init();
  DeleteFileW(pack.c_str());
  RemoveDirectoryW(folder.c_str());
  EXPECT_EQ(report, "xx.lang: 第 5 行：应使用 ‘stable.id | 中文源文 = 译文’ 格式");

  // One main window at a time: its subclass hooks are process-wide.
  teardownDesigner(shell_);
  DestroyWindow(shell_.hwnd);
  shell_.hwnd = nullptr;
  ShellState fresh;
  fresh.dialogs = &dialogs_;
  fresh.languageErrors = report;
  currentLanguage().clear();
  ASSERT_TRUE(startDesigner(fresh, L""));
  const mui::Element* line = fresh.window->element_by_id(fresh.ids.status);
  EXPECT_EQ(line ? line->text : std::wstring(), L"语言文件加载失败：" + fromUtf8(report));
  snapshotOf(*fresh.window, L"designer_language_report");
  teardownDesigner(fresh);
  DestroyWindow(fresh.hwnd);
  LanguageManager::init();
}

}  // namespace
}  // namespace kiv::designer
