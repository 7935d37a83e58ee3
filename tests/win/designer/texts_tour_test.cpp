// The designer's texts as a person reads them, in Chinese and in English:
// widget names in status messages, field labels whose source text has two
// meanings, every button caption measured against its button, and a picture
// of each panel, menu, dialog and list editor in both languages, light and
// dark (gallery_png/), to look at.
#include <gtest/gtest.h>

#include "tests/support/harness/real_pointer.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"
#include <windows.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "designer/app/edit_actions.h"
#include "designer/app/gesture_handlers.h"
#include "designer/app/language_manager.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/canvas/palette_drag.h"
#include "designer/canvas/preview_windows.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_edit.h"
#include "designer/document/text_conversion.h"
#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/window/window.h"
#include "src/widgets/button.h"
#include "src/widgets/combo_box.h"
#include "src/widgets/text_edit_base.h"

int KivImpl_UI_ThemeSetMode(HWND window, int mode);
int KivImpl_UI_ScrollToBottom(HWND window, int id);
int KivImpl_UI_ScrollSetPosition(HWND window, int id, int position);

namespace kiv::designer {
namespace {

// Room a caption needs beside it, in logical pixels: 5 on each side keeps it
// clear of the curve of a pill-shaped 32-pixel button at the caption's height.
constexpr float kCaptionMargin = 10.0f;

class TextsTour : public designer_test::BilingualDesigner<designer_test::SavingDialogs> {
 protected:
  // Switches the running designer to the language ("zh" or "en").
  void speak(const std::string& code) {
    for (int i = 0; i < 4 && (currentLanguage().empty() ? "zh" : currentLanguage()) != code; ++i) {
      switchLanguage(shell_);
    }
    ASSERT_EQ(currentLanguage().empty() ? "zh" : currentLanguage(), code);
    pump();
  }

  mui::Element* element(int id) { return shell_.window->element_by_id(id); }

  // Appends a node of the type to the form as one undoable step.
  DesignNode* add(const char* type) {
    std::unique_ptr<DesignNode> node = localizedPropertyDefault(WidgetCatalog::instance(), type, shell_.document);
    const uint64_t uid = node->uid;
    EXPECT_TRUE(
        shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(form()->uid, -1, std::move(node)), false));
    return shell_.document.findNodeByUid(uid);
  }
  void select(const DesignNode* node) {
    shell_.canvas->primary = node ? node->uid : 0;
    shell_.canvas->extraSelection.clear();
    runDeferredAction(shell_);
  }
  // Every shown button of the window whose caption is wider than the button
  // less its margins, as "caption (needs N, has M)".
  static std::vector<std::wstring> overflowingCaptions(mui::Window& window) {
    window.relayout();
    std::unique_ptr<mui::RenderContext> measure = mui::make_measuring_context(window);
    const float scale = window.dpi_scale > 0.0f ? window.dpi_scale : 1.0f;
    std::vector<std::wstring> out;
    std::function<void(mui::Element&)> walk = [&](mui::Element& e) {
      if (!e.visible) return;
      if (e.type_name() == L"Button" && !e.text.empty() && e.bounds.w > 0 &&
          !(e.text.size() == 1 && e.text[0] >= 0xE000 && e.text[0] <= 0xF8FF)) {
        const float size = e.font_size > 0.0f ? e.font_size : window.theme.font_size;
        const std::wstring& family = e.font_family.empty() ? window.theme.font_family : e.font_family;
        const float needs = measure->measure_text(size, e.text, family, false) + kCaptionMargin * scale;
        if (needs > static_cast<float>(e.bounds.w)) {
          out.push_back(e.text + L" (needs " + std::to_wstring(std::lround(needs)) + L", has " +
                        std::to_wstring(e.bounds.w) + L")");
        }
      }
      // A palette button draws its caption at 12 px beside its icon, in the
      // room between 25 px from its left edge and 4 px from its right edge.
      if (const auto* entry = dynamic_cast<const PaletteButton*>(&e); entry != nullptr && e.bounds.w > 0) {
        const float needs = measure->measure_text(12.0f, entry->caption, L"Segoe UI", false) + 29.0f * scale;
        if (needs > static_cast<float>(e.bounds.w)) {
          out.push_back(entry->caption + L" (needs " + std::to_wstring(std::lround(needs)) + L", has " +
                        std::to_wstring(e.bounds.w) + L")");
        }
      }
      for (const auto& child : e.children) walk(*child);
    };
    walk(*window.root);
    return out;
  }

  // Han characters, CJK punctuation and full-width forms.
  static bool chinese(const std::wstring& text) {
    for (wchar_t c : text) {
      if ((c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    }
    return false;
  }
  // The texts of the window's elements (captions, placeholders, tooltips,
  // choice list items) that hold Chinese characters, outside `skip`'s
  // subtree (the design's own texts).
  static std::vector<std::wstring> chineseTexts(mui::Window& window, const mui::Element* skip) {
    std::vector<std::wstring> out;
    std::function<void(const mui::Element&)> walk = [&](const mui::Element& e) {
      if (&e == skip) return;
      for (const std::wstring* text : {&e.text, &e.placeholder, &e.tooltip}) {
        if (chinese(*text)) out.push_back(std::wstring(e.type_name()) + L": " + *text);
      }
      if (const auto* entry = dynamic_cast<const PaletteButton*>(&e); entry != nullptr && chinese(entry->caption)) {
        out.push_back(L"PaletteButton: " + entry->caption);
      }
      if (const auto* combo = dynamic_cast<const mui::ComboBox*>(&e)) {
        for (const std::wstring& item : combo->items) {
          if (chinese(item)) out.push_back(L"Combo item: " + item);
        }
      }
      for (const auto& child : e.children) walk(*child);
    };
    walk(*window.root);
    if (chinese(window.title)) out.push_back(L"title: " + window.title);
    return out;
  }

  // The texts the shown inspector reads in its own words: captions, labels,
  // placeholders, tooltips and every item of its choice lists. What the text
  // fields hold and the child windows' titles offered as click targets are
  // the design's, and left out.
  std::vector<std::wstring> inspectorTexts() {
    std::set<std::wstring> titles;
    for (const std::string& label : childWindowChoiceLabels(listChildWindows(shell_.document)))
      titles.insert(fromUtf8(label));
    std::vector<std::wstring> out;
    std::function<void(const mui::Element&)> walk = [&](const mui::Element& e) {
      if (!e.visible) return;
      const auto shown = [&](const std::wstring& text) {
        if (!text.empty()) out.push_back(text);
      };
      if (dynamic_cast<const mui::TextEditBase*>(&e) == nullptr) shown(e.text);
      shown(e.placeholder);
      shown(e.tooltip);
      if (const auto* combo = dynamic_cast<const mui::ComboBox*>(&e)) {
        for (const std::wstring& item : combo->items) {
          if (titles.count(item) == 0) shown(item);
        }
      }
      for (const auto& child : e.children) walk(*child);
    };
    if (const mui::Element* content = element(shell_.inspector.content)) walk(*content);
    return out;
  }

  // One text the inspector showed and what was selected then.
  struct ShownText {
    std::string selected;
    std::wstring text;  // as inspectorTexts reads it
  };
  // The inspector of every catalog type, of a control inside a Row and of
  // each click action.
  std::vector<ShownText> inspectorTextsOfEveryType() {
    std::vector<ShownText> out;
    const auto read = [&](const std::string& what) {
      for (std::wstring& text : inspectorTexts()) out.push_back({what, std::move(text)});
    };
    for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
      const DesignNode* node = def.type == "Window" ? shell_.document.activeTree() : add(def.type.c_str());
      EXPECT_NE(node, nullptr) << def.type;
      select(node);
      read(def.type);
    }
    DesignNode* row = add("Row");
    std::unique_ptr<DesignNode> inRow = localizedPropertyDefault(WidgetCatalog::instance(), "Button", shell_.document);
    const uint64_t uid = inRow->uid;
    EXPECT_TRUE(shell_.commands.push(shell_.document, std::make_unique<AddNodeCmd>(row->uid, -1, std::move(inRow)), false));
    select(shell_.document.findNodeByUid(uid));
    read("Button in a Row");
    // Opening a window needs a child window to open.
    addChildWindow(shell_);
    switchSurface(shell_, 0);
    for (const int kind : {1, 2, 3}) {
      select(shell_.document.findNodeByUid(uid));
      validateClickAction(shell_, kind);
      select(shell_.document.findNodeByUid(uid));
      EXPECT_EQ(shell_.document.findNodeByUid(uid)->props.getInt("clickAction", 0), kind);
      read("click action " + std::to_string(kind));
    }
    return out;
  }

  // The picture of a window in light and in dark, into gallery_png/.
  static void picture(mui::Window& window, const std::wstring& name) {
    const int was = window.theme_mode;
    for (const int mode : {1, 2}) {
      KivImpl_UI_ThemeSetMode(window.handle, mode);
      window.relayout();
      mui::render_frame(window, nullptr);
      render_test::save_png(render_test::capture(window), name + (mode == 1 ? L"_light" : L"_dark"), L"gallery_png");
    }
    KivImpl_UI_ThemeSetMode(window.handle, was);
  }

  // Pictures of every panel, menu, dialog and window of the designer; in
  // English, no text of the designer itself may show Chinese.
  void tour(const char* code) {
    std::set<std::wstring> leaks;
    const auto look = [&](mui::Window& window, const std::wstring& name, const mui::Element* skip = nullptr) {
      picture(window, name);
      for (const std::wstring& text : chineseTexts(window, skip)) leaks.insert(name + L": " + text);
    };
    speak(code);
    // As large as the display's work area, whatever its size, so that more
    // of the inspector shows.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(shell_.hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    SetWindowPos(shell_.hwnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    const std::wstring lang = fromUtf8(code);
    look(*shell_.window, L"designer_" + lang + L"_start", shell_.canvas);
    // A status message with a widget name, the inspector of a window and of a control.
    dropFromPalette(shell_, "DataView", form()->uid, 40, 150);
    select(shell_.document.activeTree());
    look(*shell_.window, L"designer_" + lang + L"_window_inspector", shell_.canvas);
    DesignNode* card = add("Card");
    select(card);
    look(*shell_.window, L"designer_" + lang + L"_card_inspector", shell_.canvas);
    // A choice list from the catalog: the Chart's types.
    select(add("Chart"));
    look(*shell_.window, L"designer_" + lang + L"_chart_inspector", shell_.canvas);
    // The click-action fields of a message box.
    DesignNode* button = add("Button");
    select(button);
    applyClickAction(shell_, 2, "");
    select(button);
    look(*shell_.window, L"designer_" + lang + L"_button_inspector", shell_.canvas);
    KivImpl_UI_ScrollToBottom(shell_.hwnd, shell_.ids.inspectorScroll);
    look(*shell_.window, L"designer_" + lang + L"_button_click_action", shell_.canvas);
    KivImpl_UI_ScrollSetPosition(shell_.hwnd, shell_.ids.inspectorScroll, 0);
    // Palette search without a match, a child window tab.
    filterPalette(shell_, L"zzz");
    addChildWindow(shell_);
    look(*shell_.window, L"designer_" + lang + L"_no_match_and_child_tab", shell_.canvas);
    switchSurface(shell_, 0);
    filterPalette(shell_, L"");
    // The canvas context menu of a control.
    selectNodeByUid(shell_, form()->children[0]->uid);
    mui::Element* preview = shell_.canvas->findPreviewByUid(form()->children[0]->uid);
    ASSERT_NE(preview, nullptr);
    const float zoom = shell_.canvas->effectiveZoom();
    const mui::Rect& canvas = shell_.canvas->bounds;
    const int x = canvas.x + static_cast<int>(std::lround((preview->bounds.x + preview->bounds.w / 2 - canvas.x) * zoom));
    const int y = canvas.y + static_cast<int>(std::lround((preview->bounds.y + preview->bounds.h / 2 - canvas.y) * zoom));
    harness::put_real_pointer(shell_.hwnd, POINT{x, y});
    SendMessageW(shell_.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    SendMessageW(shell_.hwnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    pump();
    look(*shell_.window, L"designer_" + lang + L"_context_menu", shell_.canvas);
    SendMessageW(shell_.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    pump();
    // The About dialog.
    showAbout(shell_);
    pump();
    look(*shell_.window, L"designer_" + lang + L"_about", shell_.canvas);
    // A one-button dialog has no cancel button: Enter chooses its OK.
    ASSERT_FALSE(shell_.window->overlays.empty());
    SendMessageW(shell_.hwnd, WM_KEYDOWN, VK_RETURN, 0);
    pump();
    ASSERT_TRUE(shell_.window->overlays.empty()) << "the About dialog closed";
    // The code preview and the list editors, each a window of its own.
    openCodePreview(shell_);
    ASSERT_NE(shell_.codePreview.window, nullptr);
    look(*mui::find_window(shell_.codePreview.window), L"designer_" + lang + L"_code_preview",
         mui::find_window(shell_.codePreview.window)->element_by_id(shell_.codePreview.editor));
    look(*shell_.window, L"designer_" + lang + L"_code_preview_open", shell_.canvas);
    toggleCodePreview(shell_);
    DesignNode* tree = add("Tree");
    DesignNode* grid = add("DataView");
    editTreeNodes(shell_, tree->uid);
    editDataViewRows(shell_, grid->uid);
    ASSERT_NE(shell_.listEditors.tree.window, nullptr);
    ASSERT_NE(shell_.listEditors.dataView.window, nullptr);
    look(*mui::find_window(shell_.listEditors.tree.window), L"designer_" + lang + L"_tree_editor");
    look(*mui::find_window(shell_.listEditors.dataView.window), L"designer_" + lang + L"_rows_editor");
    SendMessageW(shell_.listEditors.tree.window, WM_CLOSE, 0, 0);
    SendMessageW(shell_.listEditors.dataView.window, WM_CLOSE, 0, 0);
    pump();
    // The preview window.
    openPreviewWindow(shell_.previewWindows);
    pump();
    ASSERT_NE(shell_.previewWindows.previewWindow, nullptr);
    picture(*mui::find_window(shell_.previewWindows.previewWindow), L"designer_" + lang + L"_preview_window");
    SendMessageW(shell_.previewWindows.previewWindow, WM_CLOSE, 0, 0);
    pump();
    if (std::string(code) == "en") {
      EXPECT_EQ(leaks, std::set<std::wstring>{});
    }
  }

};

TEST_F(TextsTour, WidgetNamesInStatusMessagesGoThroughThePack) {
  struct Case {
    const char* type;
    const wchar_t* english;
    const wchar_t* chinese;
  };
  const Case cases[] = {
      {"Button", L"Dropped Button\u00A0(undoable)", L"已拖入 按钮（可撤销）"},
      {"DataView", L"Dropped Data View\u00A0(undoable)", L"已拖入 数据视图（可撤销）"},
      {"Tabs", L"Dropped Tabs\u00A0(undoable)", L"已拖入 选项卡（可撤销）"},
      {"Tree", L"Dropped Tree\u00A0(undoable)", L"已拖入 树（可撤销）"},
      {"Input", L"Dropped Input\u00A0(undoable)", L"已拖入 输入框（可撤销）"},
      {"Heading", L"Dropped Heading\u00A0(undoable)", L"已拖入 标题（可撤销）"},
  };
  for (const char* code : {"en", "zh"}) {
    speak(code);
    for (const Case& c : cases) {
      dropFromPalette(shell_, c.type, form()->uid, 40, 40);
      EXPECT_EQ(status(), std::string(code) == "en" ? c.english : c.chinese) << c.type;
    }
  }
  speak("en");
  selectNodeByUid(shell_, form()->uid);
  addFromPalette(shell_, "Tree");
  EXPECT_EQ(status(), L"Added Tree\u00A0(undoable)");
  // The convert button and its status name the next type in English too.
  DesignNode* input = add("Input");
  select(input);
  EXPECT_EQ(textOf(shell_.inspector.convertButton), L"Convert: Text Area");
  convertNodeType(shell_);
  EXPECT_EQ(status(), L"Converted: Text Area\u00A0(shared properties such as text and placeholder kept; undoable)");
}

TEST_F(TextsTour, TitleAndLabelFieldsAreNotWidgetNames) {
  struct Case {
    const char* type;  // null: the window itself
    const wchar_t* english;
    const wchar_t* chinese;
  };
  const Case cases[] = {
      {nullptr, L"Title", L"标题"},
      {"Card", L"Title", L"标题"},
      {"Heading", L"Text", L"文本"},
      {"Checkbox", L"Label", L"标签"},
      {"Input", L"Placeholder", L"占位符"},
  };
  for (const char* code : {"en", "zh"}) {
    speak(code);
    for (const Case& c : cases) {
      const DesignNode* node = c.type ? add(c.type) : shell_.document.activeTree();
      select(node);
      EXPECT_EQ(textOf(shell_.inspector.textLabel), std::string(code) == "en" ? c.english : c.chinese)
          << (c.type ? c.type : "Window");
    }
  }
}

// "预览代码" is the toolbar's command and, as a noun, the code window's title.
TEST_F(TextsTour, TheCodePreviewCommandAndItsWindowReadApart) {
  struct Case {
    const char* code;
    const wchar_t* command;
    const wchar_t* close;
    const wchar_t* title;
    const wchar_t* windowLine;  // the inspector's selection line for the window
  };
  const Case cases[] = {
      {"en", L"View Code", L"Close Code", L"Code Preview \u2014 Sign in", L"Type: Window\u00A0(window)"},
      {"zh", L"预览代码", L"关闭预览", L"预览代码 \u2014 登录", L"类型：Window（窗口）"},
  };
  for (const Case& c : cases) {
    speak(c.code);
    EXPECT_EQ(textOf(shell_.ids.toolbar.previewCode), c.command) << c.code;
    toggleCodePreview(shell_);
    ASSERT_NE(shell_.codePreview.window, nullptr);
    EXPECT_EQ(textOf(shell_.ids.toolbar.previewCode), c.close) << c.code;
    EXPECT_EQ(mui::find_window(shell_.codePreview.window)->title, c.title) << c.code;
    toggleCodePreview(shell_);
    pump();
    EXPECT_EQ(textOf(shell_.ids.toolbar.previewCode), c.command) << c.code;
    select(shell_.document.activeTree());
    EXPECT_EQ(textOf(shell_.inspector.selectionLine), c.windowLine) << c.code;
  }
}

// Every button caption of the toolbar, the inspector and the two list
// editors fits its button, in both languages at 100 and 125 %: the toolbar
// in each of its states; the inspector of every type (each direction and
// each conversion), of each button style and alignment and of several
// controls; the list editors holding rows, the rows editor with cells past
// its columns. Pictures of the inspector of a Column and of the editors at
// each scale, light and dark (gallery_png/designer_captions_*).
TEST_F(TextsTour, EveryButtonCaptionFitsItsButton) {
  std::vector<DesignNode*> nodes{shell_.document.activeTree()};
  for (const WidgetDef& def : WidgetCatalog::instance().definitions()) {
    if (def.type != "Window") nodes.push_back(add(def.type.c_str()));
  }
  DesignNode* button = add("Button");
  DesignNode* input = add("Input");
  DesignNode* column = add("Column");
  DesignNode* tree = add("Tree");
  DesignNode* grid = add("DataView");
  tree->props.set("nodes", PropValue("Root\n  Child"));
  // An old file's row with a cell past the columns shows its delete buttons.
  grid->props.set("columns", PropValue("Name|Age"));
  grid->props.set("rows", PropValue("Ann\t30\tRome"));
  const struct {
    const char* language;
    int dpi;
  } cases[] = {{"zh", 96}, {"zh", 120}, {"en", 96}, {"en", 120}};
  for (const auto& c : cases) {
    const std::wstring name = L"designer_captions_" + fromUtf8(c.language) + L"_" + std::to_wstring(c.dpi * 100 / 96);
    SCOPED_TRACE(toUtf8(name));
    speak(c.language);
    scaleTo(*shell_.window, c.dpi);
    std::set<std::wstring> overflowing;
    const auto check = [&](mui::Window& window) {
      for (const std::wstring& caption : overflowingCaptions(window)) overflowing.insert(caption);
    };
    // The toolbar in each of its states.
    check(*shell_.window);
    for (int step = 0; step < 5; ++step) {
      cycleZoom(shell_);
      check(*shell_.window);
    }
    toggleGrid(shell_);
    check(*shell_.window);
    toggleGrid(shell_);
    openCodePreview(shell_);
    pump();  // the new window shows its first frame before it closes again
    check(*shell_.window);
    toggleCodePreview(shell_);
    pump();
    // The inspector of every type, of each style and alignment, of several.
    for (const DesignNode* node : nodes) {
      select(node);
      check(*shell_.window);
    }
    for (int64_t variant = 0; variant <= mui::kButtonVariantLast; ++variant) {
      button->props.set("variant", PropValue(variant));
      select(button);
      check(*shell_.window);
    }
    for (int32_t align = 0; align < 4; ++align) {
      column->align = align;
      select(column);
      check(*shell_.window);
    }
    picture(*shell_.window, name + L"_column");
    shell_.canvas->primary = button->uid;
    shell_.canvas->extraSelection = {input->uid, column->uid};
    runDeferredAction(shell_);
    check(*shell_.window);
    // The list editors, at the same scale.
    editTreeNodes(shell_, tree->uid);
    editDataViewRows(shell_, grid->uid);
    pump();
    const std::pair<HWND, const wchar_t*> editors[] = {{shell_.listEditors.tree.window, L"_tree_editor"},
                                                       {shell_.listEditors.dataView.window, L"_rows_editor"}};
    for (const auto& [editor, part] : editors) {
      ASSERT_NE(editor, nullptr);
      mui::Window& window = *mui::find_window(editor);
      scaleTo(window, c.dpi);
      check(window);
      picture(window, name + part);
      SendMessageW(editor, WM_CLOSE, 0, 0);
    }
    pump();
    EXPECT_EQ(overflowing, std::set<std::wstring>{});
  }
  scaleTo(*shell_.window, 96);
}

// In English no text of the inspector is Chinese, whatever is selected; in
// Chinese none is the English pack's word for a text the designer has in
// Chinese (an item of a choice list included), and none joins a Chinese word
// to its value with an ASCII colon.
TEST_F(TextsTour, TheInspectorSpeaksTheChosenLanguageForEveryType) {
  speak("en");
  std::vector<std::wstring> chineseInEnglish;
  for (const ShownText& shown : inspectorTextsOfEveryType()) {
    if (chinese(shown.text)) chineseInEnglish.push_back(fromUtf8(shown.selected) + L": " + shown.text);
  }
  EXPECT_EQ(chineseInEnglish, std::vector<std::wstring>{});

  // The English pack's words for Chinese texts, the items of its lists too.
  std::set<std::wstring> englishWords;
  const auto split = [](const std::wstring& text) {
    std::vector<std::wstring> items(1);
    for (wchar_t c : text) {
      if (c == L'|') {
        items.emplace_back();
      } else {
        items.back().push_back(c);
      }
    }
    return items;
  };
  for (const auto& [key, value] : languagePacks().at("en")) {
    const std::wstring source = fromUtf8(key);
    const std::wstring english = fromUtf8(value);
    if (!chinese(source) || chinese(english)) continue;
    englishWords.insert(english);
    const std::vector<std::wstring> sourceItems = split(source);
    const std::vector<std::wstring> englishItems = split(english);
    if (sourceItems.size() < 2 || sourceItems.size() != englishItems.size()) continue;
    for (std::size_t i = 0; i < sourceItems.size(); ++i) {
      if (chinese(sourceItems[i])) englishWords.insert(englishItems[i]);
    }
  }
  speak("zh");
  std::vector<std::wstring> englishInChinese;
  // A Chinese caption joins its word and value with the full-width colon the
  // toolbar uses ("对齐：起始"), never with ": ".
  std::set<std::wstring> asciiColons;
  for (const ShownText& shown : inspectorTextsOfEveryType()) {
    if (englishWords.count(shown.text) != 0) englishInChinese.push_back(fromUtf8(shown.selected) + L": " + shown.text);
    const std::size_t colon = shown.text.find(L':');
    if (colon != std::wstring::npos && chinese(shown.text.substr(0, colon))) asciiColons.insert(shown.text);
  }
  EXPECT_EQ(englishInChinese, std::vector<std::wstring>{});
  EXPECT_EQ(asciiColons, std::set<std::wstring>{});
}

// The copy message counts the lines the pasted script has: one per line
// break, none after the final one, with one space between count and word.
TEST_F(TextsTour, TheCopyMessageCountsTheScriptsLines) {
  const std::string script = CodeGenerator::generate(shell_.document, "KIV.au3", {});
  ASSERT_FALSE(script.empty());
  ASSERT_EQ(script.back(), '\n');
  std::istringstream in(script);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  const std::wstring count = std::to_wstring(lines);
  struct Case {
    const char* code;
    std::wstring message;
  };
  const Case cases[] = {
      {"en", L"AutoIt code copied to the clipboard (" + count + L" lines, paste it into an editor to read it)"},
      {"zh", L"已复制 AutoIt 代码到剪贴板（" + count + L" 行，可粘贴到编辑器查看）"},
  };
  for (const Case& c : cases) {
    speak(c.code);
    copyCodeToClipboard(shell_);
    EXPECT_EQ(status(), c.message) << c.code;
  }
}

// The types of the palette's buttons under the element, in order.
void collectPaletteTypes(const mui::Element& element, std::vector<std::string>* types) {
  if (const auto* button = dynamic_cast<const PaletteButton*>(&element)) types->push_back(button->type);
  for (const auto& child : element.children) collectPaletteTypes(*child, types);
}

// The palette's search finds an entry by every name the designer shows for
// its type: the palette's label and the type's display name (the one the
// status line says, "Added Text Area") in the chosen language, each one's
// Chinese source and the type name, in either language.
TEST_F(TextsTour, ThePaletteSearchFindsTheLabelsItShows) {
  const struct {
    const char* language;
    const wchar_t* search;
    std::vector<std::string> types;
  } cases[] = {
      {"en", L"Multiline", {"TextArea"}},   {"en", L"multi", {"TextArea"}},
      {"en", L"Rating", {"Rate"}},          {"en", L"Pages", {"Pagination"}},
      {"en", L"Icon Btn", {"IconButton"}},  {"en", L"Data View", {"DataView"}},
      {"en", L"TextArea", {"TextArea"}},    {"en", L"多行", {"TextArea"}},
      {"zh", L"多行", {"TextArea"}},        {"zh", L"BUTTON", {"Button", "IconButton", "ToggleButton"}},
      {"en", L"Text Area", {"TextArea"}},   {"en", L"text area", {"TextArea"}},
      {"en", L"多行输入", {"TextArea"}},    {"zh", L"多行输入", {"TextArea"}},
      {"en", L"Date Picker", {"DatePicker"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.search));
    speak(c.language);
    filterPalette(shell_, c.search);
    std::vector<std::string> types;
    for (int id : shell_.paletteView.panels) {
      if (const mui::Element* panel = element(id)) collectPaletteTypes(*panel, &types);
    }
    EXPECT_EQ(types, c.types);
  }
  filterPalette(shell_, L"");
}

// A picture of every part of the designer in each language, light and dark.
TEST_F(TextsTour, PicturesInChinese) { tour("zh"); }
TEST_F(TextsTour, PicturesInEnglish) { tour("en"); }

}  // namespace
}  // namespace kiv::designer
