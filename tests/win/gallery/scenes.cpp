#include "tests/win/gallery/scenes.h"

#include <cstdint>
#include <map>

#include "tests/win/gallery/script_exports.h"

namespace gallery {
namespace {

// Push buttons in every variant, toggles, links, badges, tags and the
// check, switch, radio and segmented choices.
Built buttons(HWND w) {
  const wchar_t* variants[] = {L"Default", L"Primary", L"Success", L"Warning", L"Danger", L"Ghost", L"Text"};
  for (int i = 0; i < 7; ++i) _UI_Button(w, 0, variants[i], i, 12 + (i % 4) * 100, 12 + (i / 4) * 40, 90, 30);
  const int disabled = _UI_Button(w, 0, L"Disabled", 1, 312, 52, 90, 30);
  _UI_SetEnabled(w, disabled, 0);
  _UI_IconButton(w, 0, L"settings", L"Settings", 12, 96, 32, 32);
  _UI_ToggleButton(w, 0, L"Bold", 1, 54, 97, 70, 30);
  _UI_ToggleButton(w, 0, L"Italic", 0, 132, 97, 70, 30);
  _UI_Link(w, 0, L"Read the guide", L"https://example.com/guide", 214, 100, 110, 24);
  _UI_Badge(w, 0, L"9", 0, 336, 102, 24, 20);
  _UI_Badge(w, 0, L"", 1, 372, 106, 10, 10);
  const wchar_t* tags[] = {L"Draft", L"Sent", L"Paid", L"Late", L"Void"};
  for (int i = 0; i < 5; ++i) _UI_Tag(w, 0, tags[i], i, i == 4 ? 1 : 0, 12 + i * 78, 140, 70, 24);
  _UI_Checkbox(w, 0, L"Remember me", 1, 12, 176, 130, 24);
  _UI_Checkbox(w, 0, L"Send copies", 0, 150, 176, 130, 24);
  _UI_Switch(w, 0, L"Wi-Fi", 1, 12, 208, 110, 24);
  _UI_Switch(w, 0, L"Bluetooth", 0, 150, 208, 130, 24);
  _UI_Radio(w, 0, L"Small|Medium|Large", 1, 12, 240, 260, 28, 1);
  _UI_Segmented(w, 0, L"Day|Week|Month", 0, 12, 276, 240, 32);
  return {};
}

// Headings, a label, dividers, icons, a drawing, an avatar,
// bars, stars, a slider, a spinner, a figure and a card.
Built display(HWND w) {
  Built built;
  _UI_Heading(w, 0, L"Quarterly report", 1, 12, 8, 300, 40);
  _UI_Heading(w, 0, L"Summary", 3, 12, 50, 200, 26);
  _UI_Text(w, 0, L"Sales grew in every region but one.", 12, 80, 300, 22);
  _UI_Divider(w, 0, 0, 12, 108, 396, 1);
  _UI_Divider(w, 0, 1, 220, 118, 1, 90);
  _UI_Icon(w, 0, L"home", 12, 118, 24, 24);
  _UI_Icon(w, 0, L"settings", 44, 118, 24, 24);
  _UI_Icon(w, 0, L"search", 76, 118, 24, 24);
  _UI_SvgSetMarkup(w, _UI_Image(w, 0, L"", 110, 118, 40, 40),
                   L"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><circle cx='50' cy='50' r='42' "
                   L"fill='#3871E0'/><path d='M28 52 L44 68 L74 34' fill='none' stroke='white' stroke-width='9'/></svg>");
  _UI_Avatar(w, 0, L"Ann Lee", L"", 160, 118, 40);
  _UI_Progress(w, 0, 40, 12, 168, 196, 8);
  _UI_Progress(w, 0, 100, 12, 184, 196, 8);
  _UI_Rate(w, 0, 3, 5, 12, 198, 120, 22);
  _UI_Slider(w, 0, 30, 0, 100, 1, 232, 118, 176, 30);
  built.turning.push_back(_UI_Spinner(w, 0, L"Loading", 232, 152, 90, 60));
  _UI_Statistic(w, 0, L"Revenue", L"1,280", L"USD", 12, 228, 160, 60);
  _UI_Card(w, 0, L"Card title", L"The body of the card says a little more.", 190, 222, 220, 86);
  return built;
}

// Tabs, a side bar, a crumb trail, pages, steps, a timeline and a list of
// descriptions.
Built navigation(HWND w) {
  const int tabs = _UI_Tabs(w, 0, L"Overview|Details|History", 1, 12, 8, 260, 96);
  _UI_Text(w, _UI_TabsGetPage(w, tabs, 1), L"The details page.", 8, 8, 200, 22);
  _UI_Sidebar(w, 0, L"Home|Inbox|Settings", 290, 8, 130, 120);
  _UI_Breadcrumb(w, 0, L"Home|Library|Data", 12, 112, 260, 28);
  _UI_Pagination(w, 0, 95, 10, 3, 12, 146, 300, 32);
  _UI_Steps(w, 0, L"Cart|Address|Payment", 1, 12, 186, 300, 60);
  _UI_Timeline(w, 0, L"Created\tMonday|Shipped\tTuesday|Delivered", 12, 250, 200, 140);
  _UI_Descriptions(w, 0, L"Order", L"Name=Ann|Total=42.00|Status=Paid", 220, 250, 200, 140);
  return {};
}

// Every field a form takes.
Built inputs(HWND w) {
  _UI_Input(w, 0, L"Name", L"Ann", 12, 12, 190, 32);
  _UI_Input(w, 0, L"Search\x2026", L"", 214, 12, 190, 32);
  _UI_PasswordInput(w, 0, L"Password", L"secret", 12, 52, 190, 32);
  _UI_NumberInput(w, 0, 5, 0, 10, 1, 214, 52, 120, 32);
  _UI_AutoComplete(w, 0, L"Apple|Banana|Cherry", L"Fruit", 12, 92, 190, 32);
  _UI_Combo(w, 0, L"Red|Green|Blue", 1, 214, 92, 160, 32);
  _UI_DatePicker(w, 0, L"2024-02-29", L"", L"", 12, 132, 160, 32);
  _UI_TimePicker(w, 0, L"09:30", 5, 184, 132, 110, 32);
  _UI_ColorPicker(w, 0, 0xFF2196F3u, 304, 132, 100, 32);
  _UI_TextArea(w, 0, L"Notes", L"First line of the notes\r\nSecond line\r\nThird", 12, 172, 392, 96);
  return {};
}

// A grid of rows, a tree, a picture player and a web page's place.
Built data(HWND w) {
  const int grid = _UI_DataView(w, 0, L"Name|Age|City", L"Ann\t34\tOslo\nBo\t27\tLima\nCy\t45\tRiga\nDi\t19\tBern", 1,
                                12, 12, 250, 150);
  (void)grid;
  const int tree = _UI_Tree(w, 0, 272, 12, 150, 150);
  const int64_t docs = _UI_TreeAdd(w, tree, -1, L"Documents");
  _UI_TreeAdd(w, tree, docs, L"Letters");
  const int64_t pictures = _UI_TreeAdd(w, tree, docs, L"Pictures");
  _UI_TreeAdd(w, tree, pictures, L"Holiday");
  _UI_TreeAdd(w, tree, -1, L"Music");
  _UI_TreeExpand(w, tree, docs, 1);
  _UI_TreeExpand(w, tree, pictures, 1);
  _UI_TreeSetSelected(w, tree, pictures);
  _UI_MediaView(w, 0, L"", 12, 172, 200, 120);
  _UI_WebView(w, 0, L"about:blank", 222, 172, 200, 120);
  return {};
}

// Charts of each kind. The line chart's 60 values are too many for markers
// and zig-zag between the plot's top and its floor, sharpest at the end: its
// line turns within its stroke and ends on its last point, at the axis' end.
Built charts(HWND w) {
  std::wstring values, labels;
  for (int i = 0; i < 60; ++i) {
    const int value = i >= 56 ? (i % 2 ? 100 : 0) : i % 2 ? 55 + (i * 37) % 45 : 5 + (i * 23) % 30;
    values += (i ? L"|" : L"") + std::to_wstring(value);
    labels += (i ? L"|" : L"") + std::to_wstring(i + 1);
  }
  _UI_Chart(w, 0, 0, values.c_str(), labels.c_str(), 12, 12, 396, 140);
  _UI_Chart(w, 0, 1, L"12|30|22|8", L"Q1|Q2|Q3|Q4", 12, 160, 130, 140);
  _UI_Chart(w, 0, 2, L"5|3|2", L"Rent|Food|Fun", 146, 160, 130, 140);
  _UI_Chart(w, 0, 3, L"3|9|4|12|7", L"a|b|c|d|e", 280, 160, 130, 140);
  return {};
}

// Opening a popover, a menu or a context menu closes the one open before, so
// each has a scene of its own, showing open beside the control it belongs
// to. The notification card, in the top right corner, closes none of them.
Built popover(HWND w) {
  _UI_PopoverOpen(w, _UI_Popover(w, 0, L"Details", L"More about this item.", 12, 100, 100, 30));
  _UI_Notify(w, L"Saved", L"The report was saved.", 1, 60000);
  return {};
}

// A menu bar with its File menu open.
Built menu(HWND w) {
  _UI_MenuOpen(w, _UI_Menu(w, 0, L"File", L"New|Open|Save", 12, 12, 70, 30));
  _UI_Menu(w, 0, L"Edit", L"Undo|Redo", 86, 12, 70, 30);
  _UI_Menu(w, 0, L"View", L"Zoom|Grid", 160, 12, 70, 30);
  return {};
}

// A context menu shown at a point near the corner of the grid it belongs to.
Built context_menu(HWND w) {
  const int owner = _UI_DataView(w, 0, L"Name|Size", L"Report.docx\t12 KB\nBudget.xlsx\t40 KB\nNotes.txt\t1 KB", 1,
                                 12, 12, 240, 140);
  _UI_ContextMenuShowAt(w, _UI_ContextMenu(w, owner, L"Cut|Copy|Paste"), 210, 110);
  return {};
}

// A dialog over the window (it closes the other overlays).
Built dialog(HWND w) {
  _UI_Text(w, 0, L"Beneath the dialog", 12, 12, 200, 22);
  _UI_Dialog(w, L"Delete file", L"The file goes to the recycle bin.", L"Delete|Cancel");
  return {};
}

// A drawer open at the side.
Built drawer(HWND w) {
  _UI_Text(w, 0, L"Beneath the drawer", 12, 12, 200, 22);
  _UI_DrawerOpen(w, _UI_Drawer(w, L"Filters", 1, 200));
  return {};
}

// A scroll view scrolled by part of a row, holding a child of every kind
// that sits in a form, with room above it for what is scrolled out of it.
Built scroll_view(HWND w) {
  Built built;
  const int scroller = _UI_ScrollView(w, 0, 12, 60, 300, 250);
  const int view = _UI_ScrollGetContent(w, scroller);
  int y = 0;
  auto next = [&y](int h) {
    const int top = y;
    y += h + 8;
    return top;
  };
  _UI_Heading(w, view, L"Settings", 3, 8, next(26), 200, 26);
  _UI_Text(w, view, L"Changes apply at once.", 8, next(22), 260, 22);
  _UI_Button(w, view, L"Apply", 1, 8, next(30), 90, 30);
  _UI_Input(w, view, L"Name", L"Ann", 8, next(32), 260, 32);
  _UI_Checkbox(w, view, L"Remember me", 1, 8, next(24), 200, 24);
  _UI_Switch(w, view, L"Wi-Fi", 1, 8, next(24), 200, 24);
  _UI_Radio(w, view, L"One|Two", 0, 8, next(28), 200, 28, 1);
  _UI_Combo(w, view, L"Red|Green", 0, 8, next(32), 160, 32);
  _UI_Progress(w, view, 60, 8, next(8), 260, 8);
  _UI_Slider(w, view, 40, 0, 100, 1, 8, next(30), 260, 30);
  _UI_Tag(w, view, L"Beta", 1, 0, 8, next(24), 70, 24);
  _UI_DataView(w, view, L"Key|Value", L"a\t1\nb\t2", 1, 8, next(100), 260, 100);
  _UI_TextArea(w, view, L"", L"A text area\r\nin a scroll view", 8, next(60), 260, 60);
  _UI_Link(w, view, L"More settings", L"https://example.com", 8, next(24), 120, 24);
  // 47 logical pixels: the heading gone (above the view, in the window) and
  // the label cut through.
  _UI_ScrollSetPosition(w, scroller, 47);
  return built;
}

// Panels, rows, columns and a grid in a scroll view in a split pane in tabs,
// with an accordion in the other pane.
Built nested(HWND w) {
  const int tabs = _UI_Tabs(w, 0, L"Layout|Other", 0, 8, 8, 404, 300);
  const int page = _UI_TabsGetPage(w, tabs, 0);
  const int split = _UI_SplitPane(w, page, 0, 0, 0, 404, 260);
  _UI_SplitSetRatio(w, split, 0.6);
  const int view = _UI_ScrollView(w, _UI_SplitGetPane(w, split, 0), 0, 0, 230, 250);
  const int panel = _UI_Panel(w, _UI_ScrollGetContent(w, view), 4, 4, 216, 300);
  const int row = _UI_Row(w, panel, 4, 4, 208, 36);
  _UI_Button(w, row, L"One", 1, 0, 0, 60, 30);
  _UI_Button(w, row, L"Two", 0, 0, 0, 60, 30);
  const int column = _UI_Column(w, panel, 4, 48, 208, 90);
  _UI_Checkbox(w, column, L"First", 1, 0, 0, 120, 24);
  _UI_Checkbox(w, column, L"Second", 0, 0, 0, 120, 24);
  const int grid = _UI_Grid(w, panel, 2, 4, 146, 208, 80);
  const wchar_t* cells[] = {L"North", L"South", L"East", L"West"};
  for (const wchar_t* cell : cells) _UI_Tag(w, grid, cell, 0, 0, 0, 0, 90, 24);
  _UI_ScrollSetPosition(w, view, 20);
  const int accordion = _UI_Accordion(w, _UI_SplitGetPane(w, split, 1), L"Advanced", 1, 0, 0, 150, 200);
  _UI_Text(w, accordion, L"Folded away when closed.", 8, 8, 140, 40);
  return {};
}

std::wstring sentence_run(int words) {
  static const wchar_t* kWords[] = {L"layout", L"of", L"wrapped", L"text", L"keeps", L"every", L"word", L"whole"};
  std::wstring text;
  for (int i = 0; i < words; ++i) text += std::wstring(i ? L" " : L"") + kWords[(i * 5) % 8];
  return text;
}

// Paragraphs wrapped and not, in a text area and in labels.
Built paragraphs(HWND w) {
  const std::wstring para = sentence_run(40);
  const std::wstring text = para + L"\r\n\r\n" + sentence_run(18);
  _UI_TextArea(w, 0, L"", text.c_str(), 12, 12, 196, 150);
  const int plain = _UI_TextArea(w, 0, L"", text.c_str(), 214, 12, 196, 150);
  _UI_TextAreaSetWordWrap(w, plain, 0);
  const int wrapped = _UI_Text(w, 0, para.c_str(), 12, 172, 196, 120);
  _UI_SetWrap(w, wrapped, 1);
  _UI_Text(w, 0, para.c_str(), 214, 172, 196, 24);
  return {};
}

// A 2,500-letter hash in a wrapped text area, a long unbroken line in an
// input.
Built long_runs(HWND w) {
  std::wstring hash;
  uint32_t state = 2463534242u;
  for (int i = 0; i < 2500; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    hash += L"0123456789abcdef"[state % 16];
  }
  _UI_TextArea(w, 0, L"", hash.c_str(), 12, 12, 396, 220);
  _UI_Input(w, 0, L"", hash.substr(0, 600).c_str(), 12, 244, 396, 32);
  return {};
}

}  // namespace

const std::vector<Scene>& scenes() {
  static const std::vector<Scene> kScenes = {
      {"buttons", 420, 320, buttons},     {"display", 420, 320, display},   {"navigation", 432, 400, navigation},
      {"inputs", 416, 280, inputs},       {"data", 434, 304, data},         {"charts", 420, 312, charts},
      {"popover", 420, 240, popover},     {"menu", 250, 190, menu},         {"context_menu", 340, 240, context_menu},
      {"dialog", 420, 220, dialog},       {"drawer", 420, 200, drawer},     {"scroll_view", 324, 322, scroll_view},
      {"nested", 420, 316, nested},       {"paragraphs", 420, 300, paragraphs},
      {"long_runs", 420, 288, long_runs},
  };
  return kScenes;
}

const char* known_fault(const std::string& scene) {
  // None at present: every scene is checked in full.
  static const std::map<std::string, const char*> kFaults = {};
  const auto found = kFaults.find(scene);
  return found != kFaults.end() ? found->second : nullptr;
}

}  // namespace gallery
