// The element of one design node: one row per widget type with its creation
// call and the setters that follow right after it. Every row passes the
// window, the parent and, unless it says otherwise, the node's rectangle.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_builder.h"
#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/document/text_conversion.h"
#include "designer/language/translation.h"
#include "src/core/base/text_limits.h"

namespace kiv::designer {
namespace {

// What one row works with, and the steps that follow the creation call.
struct Creation {
  HWND window;
  int parent;
  // Held by reference: previewCreateElement builds this struct as a temporary for a single
  // row.create call, so a creation function must not keep the struct or the node after it returns.
  const DesignNode& node;
  // Read by createMediaView alone. When false, that view is created with an empty source, while
  // its fit, radius, volume and mute settings are still applied.
  bool loadMedia;
  // Out parameter that may be null. Only the pointer is stored, so the step names must outlive the
  // call; the string literals used here do.
  const char** operation;

  int x() const { return node.x; }
  int y() const { return node.y; }
  int w() const { return node.w; }
  int h() const { return node.h; }

  // Returns a fresh string. The rows pass text(...).c_str() straight into a library call, which
  // works because the temporary lives until the end of that full expression; storing the pointer
  // for a later statement would leave it dangling.
  std::wstring text(const char* key, std::string_view fallback = {}) const {
    return fromUtf8(node.props.getString(key, fallback));
  }
  std::string utf8(const char* key) const { return node.props.getString(key, ""); }
  // Integers are stored as 64-bit values and passed as their low 32 bits.
  int integer(const char* key, int64_t fallback) const {
    // Goes through uint32_t so that the upper half is dropped without a range check: a stored
    // 4294967295 arrives as -1, and 4294967296 arrives as 0.
    return static_cast<int>(static_cast<uint32_t>(node.props.getInt(key, fallback)));
  }
  double real(const char* key, double fallback) const { return node.props.getDouble(key, fallback); }
  bool flag(const char* key, bool fallback = false) const { return node.props.getBool(key, fallback); }

  // One setter after creation. When it fails the element is destroyed (the
  // setter's last error kept for the report) and the step's name (null:
  // "create-control" stays) becomes the operation.
  bool step(int id, bool ok, const char* name) const {
    // The setter has already run by the time this is entered, since its result is the argument.
    // Callers put their condition first, as in "condition && !c.step(...)", so a setter whose
    // condition is false is not called. After false the id is gone, and the caller must return 0
    // at once without touching it again.
    if (ok) return true;
    previewDropElement(window, id);
    if (name != nullptr && operation != nullptr) *operation = name;
    return false;
  }
};

using CreateFn = int (*)(const Creation&);

// Image and Avatar take their source through this. A path that isLocalPreviewPath rejects becomes
// an empty string, so the element is still created and the row does not fail because of the path.
std::wstring localSource(const Creation& c, const char* key) {
  std::wstring path = c.text(key);
  return isLocalPreviewPath(path) ? path : std::wstring();
}

// Ratio, minimum sizes and collapse handle are not creation arguments, so they follow as setters.
// Each one that fails destroys the pane and ends the function with 0.
int createSplitPane(const Creation& c) {
  const int id = KivImpl_UI_SplitPane(c.window, c.parent, c.flag("vertical") ? 1 : 0, c.x(), c.y(), c.w(), c.h());
  // An id of 0 means that nothing was created. The function leaves without going through step,
  // because there is no element to destroy, and the operation stays "create-control".
  if (id == 0) return 0;
  const double ratio = c.real("ratio", 0.5);
  // The ratio is a double, so the middle is tested with a tolerance: 0.5 and 0.5005 count as the
  // middle and need no call, while 0.51 or 0.3 is sent.
  if ((ratio < 0.499 || ratio > 0.501) && !c.step(id, KivImpl_UI_SplitSetRatio(c.window, id, ratio), "_UI_SplitSetRatio")) {
    return 0;
  }
  const int minFirst = c.integer("minFirst", 60), minSecond = c.integer("minSecond", 60);
  // The fallback of 60 makes a pane without stored sizes send 60 and 60. Both values go out
  // together, so minFirst 0 with minSecond 80 sends 0 and 80; the call is skipped only when
  // neither is positive.
  if ((minFirst > 0 || minSecond > 0) &&
      !c.step(id, KivImpl_UI_SplitSetMinSizes(c.window, id, minFirst, minSecond), "_UI_SplitSetMinSizes")) {
    return 0;
  }
  const int handle = c.integer("collapseHandle", 0);
  // Only 1 and 2 are passed on. Any other stored number is ignored and leaves the pane as it was
  // created.
  if ((handle == 1 || handle == 2) &&
      !c.step(id, KivImpl_UI_SplitSetCollapseHandle(c.window, id, handle), "_UI_SplitSetCollapseHandle")) {
    return 0;
  }
  return id;
}

// A drawer slides in from a window edge at run time and has no place in a
// layout, so the preview shows a card at its rectangle instead. Its heading
// puts a few words before the drawer's title, which may be as long as a card
// title can be: the heading is cut there (between characters).
int createDrawerPlaceholder(const Creation& c) {
  const std::string title = c.node.props.getString("title", tr("抽屉"));
  std::wstring heading = fromUtf8(tr("▸ 抽屉：") + " " + title);
  // The size counts wchar_t units, which on Windows are UTF-16 code units, so a character outside
  // the basic plane takes two of them. A heading exactly at the limit is kept whole.
  if (heading.size() > mui::kElementTextLimit) {
    std::size_t cut = mui::kElementTextLimit;
    // heading[cut] is the first unit to be dropped, and it exists because the size is above the
    // limit. If it is a low surrogate, its high half sits at cut - 1 and would be left alone at
    // the end. With a limit of 10 and an emoji in units 9 and 10, the cut moves to 9 and the whole
    // emoji goes.
    if (heading[cut] >= 0xDC00 && heading[cut] <= 0xDFFF) --cut;  // not inside a surrogate pair
    heading.resize(cut);
  }
  const std::wstring body = fromUtf8(tr("（运行时从窗口边缘滑出，事件中调用 _UI_DrawerOpen 打开）"));
  return KivImpl_UI_Card(c.window, c.parent, heading.c_str(), body.c_str(), c.x(), c.y(), c.w(), c.h());
}

int createButton(const Creation& c) {
  const int id =
      KivImpl_UI_Button(c.window, c.parent, c.text("text").c_str(), c.integer("variant", 0), c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  // The loading state is not part of the creation call, so it is switched on afterwards, and only
  // when the node asks for it.
  if (c.flag("loading") && !c.step(id, KivImpl_UI_ButtonSetLoading(c.window, id, 1), "_UI_ButtonSetLoading")) return 0;
  return id;
}

// The setters here pass null as the step name, so a failure in fit, circle or radius is reported
// as "create-control", the same as a failed creation.
int createImage(const Creation& c) {
  const int id = KivImpl_UI_Image(c.window, c.parent, localSource(c, "path").c_str(), c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  const int fit = c.integer("fit", 0);
  if (fit != 0 && !c.step(id, KivImpl_UI_ImageSetFit(c.window, id, fit), nullptr)) return 0;
  // Circle and radius exclude each other: with circle set, a stored radius is not even read.
  if (c.flag("circle")) {
    if (!c.step(id, KivImpl_UI_SetCircle(c.window, id), nullptr)) return 0;
  } else {
    const int radius = c.integer("radius", 0);
    if (radius > 0 && !c.step(id, KivImpl_UI_ImageSetRadius(c.window, id, radius), nullptr)) return 0;
  }
  return id;
}

// Uses an Image element created with an empty source and then fills it from a file or from markup,
// so the id belongs to an image as far as the library is concerned.
int createSvg(const Creation& c) {
  const int id = KivImpl_UI_Image(c.window, c.parent, L"", c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  const std::wstring path = c.text("path");
  // A path takes precedence over markup even when it is not used: a path that is not local leaves
  // the element empty and does not fall back to the markup. Markup is read only when the path is
  // empty.
  if (!path.empty()) {
    if (isLocalPreviewPath(path) && !c.step(id, KivImpl_UI_SvgSetFile(c.window, id, path.c_str()), nullptr)) return 0;
  } else {
    const std::wstring markup = c.text("markup");
    if (!markup.empty() && !c.step(id, KivImpl_UI_SvgSetMarkup(c.window, id, markup.c_str()), nullptr)) return 0;
  }
  return id;
}

int createMediaView(const Creation& c) {
  const std::wstring source = c.loadMedia ? c.text("source") : std::wstring();
  const int id = KivImpl_UI_MediaView(c.window, c.parent, source.c_str(), c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  const int fit = c.integer("fit", 0);
  if (fit != 0 && !c.step(id, KivImpl_UI_MediaViewSetFit(c.window, id, fit), nullptr)) return 0;
  const int radius = c.integer("radius", 0);
  if (radius > 0 && !c.step(id, KivImpl_UI_MediaViewSetRadius(c.window, id, radius), nullptr)) return 0;
  const double volume = c.real("volume", 1.0);
  // The exact comparison is fine because 1.0 has an exact double value: a missing volume or a
  // stored 1.0 compares equal and skips the setter.
  if (volume != 1.0 && !c.step(id, KivImpl_UI_MediaViewSetVolume(c.window, id, volume), nullptr)) return 0;
  if (c.flag("muted") && !c.step(id, KivImpl_UI_MediaViewSetMuted(c.window, id, 1), nullptr)) return 0;
  return id;
}

// The text goes in with the creation call, so the lines that the colours refer to are handed over
// before the first colour is set. The remaining settings are sent only where they differ from the
// values assumed here: wrapping on, line height 22, and Enter not submitting.
int createTextArea(const Creation& c) {
  const int id = KivImpl_UI_TextArea(c.window, c.parent, c.text("placeholder").c_str(), c.text("value").c_str(), c.x(),
                                     c.y(), c.w(), c.h());
  if (id == 0) return 0;
  for (const auto& [line, text] : parseIndexedLines(c.utf8("lineColors"))) {
    uint32_t colour = 0;
    // An entry whose colour does not parse or is 0 is skipped, and the other lines still get
    // theirs. Only a setter that fails ends the creation.
    if (!parseUInt32(text, colour) || colour == 0) continue;
    if (!c.step(id, KivImpl_UI_TextAreaSetLineColor(c.window, id, line, colour), "_UI_TextAreaSetLineColor")) return 0;
  }
  if (!c.flag("wordWrap", true) &&
      !c.step(id, KivImpl_UI_TextAreaSetWordWrap(c.window, id, 0), "_UI_TextAreaSetWordWrap")) {
    return 0;
  }
  const int lineHeight = c.integer("lineHeight", 22);
  // The fallback doubles as the value that needs no call: an area with 22 or no stored height
  // keeps the one it was created with. The two numbers must stay equal.
  if (lineHeight != 22 &&
      !c.step(id, KivImpl_UI_TextAreaSetLineHeight(c.window, id, lineHeight), "_UI_TextAreaSetLineHeight")) {
    return 0;
  }
  if (c.flag("enterSubmits") &&
      !c.step(id, KivImpl_UI_TextAreaSetEnterSubmits(c.window, id, 1), "_UI_TextAreaSetEnterSubmits")) {
    return 0;
  }
  return id;
}

// The creation call can only express state 1 or not 1. A node with state 2 is therefore created
// unchecked, and gets its state in the last step.
int createCheckbox(const Creation& c) {
  const int state = c.integer("state", 0);
  const int id =
      KivImpl_UI_Checkbox(c.window, c.parent, c.text("label").c_str(), state == 1 ? 1 : 0, c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  // Must come before state 2 is set, since that is the value beyond checked and unchecked. The
  // last step does not depend on this flag: state 2 without threeState is still sent, and the
  // library's answer decides.
  if (c.flag("threeState") &&
      !c.step(id, KivImpl_UI_CheckboxSetThreeState(c.window, id, 1), "_UI_CheckboxSetThreeState")) {
    return 0;
  }
  if (state == 2 && !c.step(id, KivImpl_UI_CheckboxSetState(c.window, id, 2), "_UI_CheckboxSetState")) return 0;
  return id;
}

// Created at 0, then given its range and then its value. Setting the range first lets a value such
// as 300 in a range of 0 to 500 meet the node's own bounds and not those the element started with.
// Unlike most setters in these rows, both run even when the node stores nothing, with 0, 100 and
// 60.
int createProgress(const Creation& c) {
  const int id = KivImpl_UI_Progress(c.window, c.parent, 0, c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  if (!c.step(id, KivImpl_UI_ProgressSetRange(c.window, id, c.integer("min", 0), c.integer("max", 100)), nullptr)) {
    return 0;
  }
  if (!c.step(id, KivImpl_UI_ProgressSetValue(c.window, id, c.integer("value", 60)), nullptr)) return 0;
  if (c.flag("indeterminate") && !c.step(id, KivImpl_UI_ProgressSetIndeterminate(c.window, id, 1), nullptr)) return 0;
  if (c.flag("showText") && !c.step(id, KivImpl_UI_ProgressSetShowText(c.window, id, 1), nullptr)) return 0;
  return id;
}

int createDivider(const Creation& c) {
  const bool vertical = c.flag("vertical");
  int w = c.w(), h = c.h();
  // A line with no size across its direction gets one unit: a horizontal divider of 200 by 0 is
  // created as 200 by 1, a vertical one of 0 by 80 as 1 by 80. A zero length along the line is
  // passed unchanged.
  if (vertical && w == 0) w = 1;
  if (!vertical && h == 0) h = 1;
  const int id = KivImpl_UI_Divider(c.window, c.parent, vertical ? 1 : 0, c.x(), c.y(), w, h);
  if (id == 0) return 0;
  const int thickness = c.integer("thickness", 0);
  if (thickness > 0 &&
      !c.step(id, KivImpl_UI_DividerSetThickness(c.window, id, thickness), "_UI_DividerSetThickness")) {
    return 0;
  }
  const int inset = c.integer("inset", 0);
  if (inset > 0 && !c.step(id, KivImpl_UI_DividerSetInset(c.window, id, inset), "_UI_DividerSetInset")) return 0;
  return id;
}

// Nodes are added one by one between a begin and an end call, in the order of the records, so that
// a parent has its id before its children need it. The display switches follow once the nodes are
// in.
int createTree(const Creation& c) {
  const int id = KivImpl_UI_Tree(c.window, c.parent, c.x(), c.y(), c.w(), c.h());
  if (id == 0) return 0;
  const std::vector<TreeLine> records = parseTreeText(c.utf8("nodes"));
  if (!records.empty()) {
    // If an add fails after this, the end call is not made; step has then destroyed the whole
    // tree, so no open update is left behind.
    if (!c.step(id, KivImpl_UI_TreeBeginUpdate(c.window, id), "_UI_TreeBeginUpdate")) return 0;
    // Node ids by depth: a record's parent is the last node one level up.
    std::vector<int64_t> parents;
    // With depths 0, 1, 2, 1 for A, B, C, D the list grows to [A], [A, B], [A, B, C]. D then takes
    // A as its parent, and the list becomes [A, D].
    for (const TreeLine& record : records) {
      const int depth = record.depth < 0 ? 0 : record.depth;
      int64_t parent = -1;
      // Falls back to -1, the value that top-level records use, when there is no node one level
      // up. After a record at depth 0, one at depth 2 finds no entry for level 1 and is added at
      // the top level.
      if (depth >= 1 && static_cast<std::size_t>(depth - 1) < parents.size() && parents[depth - 1] >= 0) {
        parent = parents[depth - 1];
      }
      const int64_t added = KivImpl_UI_TreeAdd(c.window, id, parent, fromUtf8(record.text).c_str());
      // Node ids differ from element ids here: 0 is a valid node and only a negative result is a
      // failure.
      if (!c.step(id, added >= 0, "_UI_TreeAdd")) return 0;
      // Shrinking drops the deeper levels of the previous branch, so a later record cannot attach
      // to a node from it. Growing fills skipped levels with -1, which the test above treats as no
      // parent.
      parents.resize(static_cast<std::size_t>(depth) + 1, -1);
      parents[depth] = added;
    }
    if (!c.step(id, KivImpl_UI_TreeEndUpdate(c.window, id), "_UI_TreeEndUpdate")) return 0;
  }
  if (c.flag("multiSelect") && !c.step(id, KivImpl_UI_TreeSetMultiSelect(c.window, id, 1), "_UI_TreeSetMultiSelect")) {
    return 0;
  }
  if (c.flag("zebra") && !c.step(id, KivImpl_UI_TreeSetZebra(c.window, id, 1), "_UI_TreeSetZebra")) return 0;
  if (c.flag("reorderable") && !c.step(id, KivImpl_UI_TreeSetReorderable(c.window, id, 1), "_UI_TreeSetReorderable")) {
    return 0;
  }
  return id;
}

// Columns and rows are passed on as stored text in one call, without the parsing that the tree
// needs. The header shows unless the node turns it off.
int createDataView(const Creation& c) {
  return KivImpl_UI_DataView(c.window, c.parent, c.text("columns").c_str(), c.text("rows").c_str(),
                             c.flag("headerVisible", true) ? 1 : 0, c.x(), c.y(), c.w(), c.h());
}

struct Row {
  std::string_view type;
  // A plain function pointer, so a lambda in the table must not capture anything; all it needs
  // comes in through Creation.
  CreateFn create;
};

// The rows, in the catalog's order of the types.
const std::array<Row, 54>& creationTable() {
  // Built once, on the first call. The size must match the number of rows: one row too many does
  // not compile, but one too few leaves an entry with an empty type and a null function, which a
  // node with an empty type would match and call.
  static const std::array<Row, 54> table{{
      {"Column", [](const Creation& c) { return KivImpl_UI_Column(c.window, c.parent, c.x(), c.y(), c.w(), c.h()); }},
      {"Row", [](const Creation& c) { return KivImpl_UI_Row(c.window, c.parent, c.x(), c.y(), c.w(), c.h()); }},
      {"Panel", [](const Creation& c) { return KivImpl_UI_Panel(c.window, c.parent, c.x(), c.y(), c.w(), c.h()); }},
      {"Grid",
       [](const Creation& c) {
         return KivImpl_UI_Grid(c.window, c.parent, c.integer("cols", 2), c.x(), c.y(), c.w(), c.h());
       }},
      {"ScrollView",
       [](const Creation& c) { return KivImpl_UI_ScrollView(c.window, c.parent, c.x(), c.y(), c.w(), c.h()); }},
      {"SplitPane", createSplitPane},
      {"Accordion",
       [](const Creation& c) {
         return KivImpl_UI_Accordion(c.window, c.parent, c.text("title").c_str(), c.flag("expanded") ? 1 : 0, c.x(),
                                     c.y(), c.w(), c.h());
       }},
      {"WebView",
       [](const Creation& c) { return KivImpl_UI_WebView(c.window, c.parent, L"about:blank", c.x(), c.y(), c.w(), c.h()); }},
      {"Drawer", createDrawerPlaceholder},
      {"Text",
       [](const Creation& c) {
         // Automatic sizing and its maximum width are not set here but later, in
         // previewApplyExtendedProps.
         return KivImpl_UI_Text(c.window, c.parent, c.text("text").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Button", createButton},
      {"Heading",
       [](const Creation& c) {
         return KivImpl_UI_Heading(c.window, c.parent, c.text("text").c_str(), c.integer("level", 2), c.x(), c.y(),
                                   c.w(), c.h());
       }},
      {"Link",
       [](const Creation& c) {
         return KivImpl_UI_Link(c.window, c.parent, c.text("text").c_str(), c.text("href").c_str(), c.x(), c.y(), c.w(),
                                c.h());
       }},
      {"Icon",
       [](const Creation& c) {
         return KivImpl_UI_Icon(c.window, c.parent, c.text("text").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Image", createImage},
      {"Svg", createSvg},
      {"MediaView", createMediaView},
      {"Avatar",
       [](const Creation& c) {
         // Passes the width but no height, so the node's height has no effect on this creation
         // call.
         return KivImpl_UI_Avatar(c.window, c.parent, c.text("fallbackText", "A").c_str(),
                                  localSource(c, "imagePath").c_str(), c.x(), c.y(), c.w());
       }},
      {"Input",
       [](const Creation& c) {
         // The settings shared by the editor types, such as padding, filter and read-only, are
         // left to previewApplyExtendedProps.
         return KivImpl_UI_Input(c.window, c.parent, c.text("placeholder").c_str(), c.text("value").c_str(), c.x(),
                                 c.y(), c.w(), c.h());
       }},
      {"PasswordInput",
       [](const Creation& c) {
         return KivImpl_UI_PasswordInput(c.window, c.parent, c.text("placeholder").c_str(), c.text("value").c_str(),
                                         c.x(), c.y(), c.w(), c.h());
       }},
      {"TextArea", createTextArea},
      {"NumberInput",
       [](const Creation& c) {
         // Value, bounds and step are read as doubles, while the slider below reads the same keys
         // as integers.
         return KivImpl_UI_NumberInput(c.window, c.parent, c.real("value", 0), c.real("min", 0), c.real("max", 100),
                                       c.real("step", 1), c.x(), c.y(), c.w(), c.h());
       }},
      {"AutoComplete",
       [](const Creation& c) {
         return KivImpl_UI_AutoComplete(c.window, c.parent, c.text("options").c_str(), c.text("placeholder").c_str(),
                                        c.x(), c.y(), c.w(), c.h());
       }},
      {"Checkbox", createCheckbox},
      {"Switch",
       [](const Creation& c) {
         return KivImpl_UI_Switch(c.window, c.parent, c.text("label").c_str(), c.flag("checked") ? 1 : 0, c.x(), c.y(),
                                  c.w(), c.h());
       }},
      {"ToggleButton",
       [](const Creation& c) {
         return KivImpl_UI_ToggleButton(c.window, c.parent, c.text("text").c_str(), c.flag("checked") ? 1 : 0, c.x(),
                                        c.y(), c.w(), c.h());
       }},
      {"Slider",
       [](const Creation& c) {
         return KivImpl_UI_Slider(c.window, c.parent, c.integer("value", 50), c.integer("min", 0), c.integer("max", 100),
                                  c.integer("step", 1), c.x(), c.y(), c.w(), c.h());
       }},
      {"Progress", createProgress},
      {"Radio",
       [](const Creation& c) {
         // The orientation comes after the rectangle in this call, unlike the other flags in the
         // table, which come before it.
         return KivImpl_UI_Radio(c.window, c.parent, c.text("options").c_str(), c.integer("selected", 0), c.x(), c.y(),
                                 c.w(), c.h(), c.flag("horizontal") ? 1 : 0);
       }},
      {"Combo",
       [](const Creation& c) {
         return KivImpl_UI_Combo(c.window, c.parent, c.text("options").c_str(), c.integer("selected", 0), c.x(), c.y(),
                                 c.w(), c.h());
       }},
      {"Segmented",
       [](const Creation& c) {
         return KivImpl_UI_Segmented(c.window, c.parent, c.text("options").c_str(), c.integer("selected", 0), c.x(),
                                     c.y(), c.w(), c.h());
       }},
      {"Tabs",
       [](const Creation& c) {
         // Only the titles and the selection go in here; a header height other than the default
         // follows in previewApplyExtendedProps.
         return KivImpl_UI_Tabs(c.window, c.parent, c.text("options").c_str(), c.integer("selected", 0), c.x(), c.y(),
                                c.w(), c.h());
       }},
      {"Steps",
       [](const Creation& c) {
         return KivImpl_UI_Steps(c.window, c.parent, c.text("options").c_str(), c.integer("selected", 0), c.x(), c.y(),
                                 c.w(), c.h());
       }},
      {"Rate",
       [](const Creation& c) {
         return KivImpl_UI_Rate(c.window, c.parent, c.integer("value", 3), c.integer("max", 5), c.x(), c.y(), c.w(),
                                c.h());
       }},
      {"DatePicker",
       [](const Creation& c) {
         return KivImpl_UI_DatePicker(c.window, c.parent, c.text("value").c_str(), c.text("min").c_str(),
                                      c.text("max").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"TimePicker",
       [](const Creation& c) {
         return KivImpl_UI_TimePicker(c.window, c.parent, c.text("value").c_str(), c.integer("minuteStep", 5), c.x(),
                                      c.y(), c.w(), c.h());
       }},
      {"ColorPicker",
       [](const Creation& c) {
         // The custom palette is added later, in previewApplyExtendedProps.
         return KivImpl_UI_ColorPicker(c.window, c.parent, c.node.props.getColor("value", 0xFF0067C0), c.x(), c.y(),
                                       c.w(), c.h());
       }},
      {"Card",
       [](const Creation& c) {
         return KivImpl_UI_Card(c.window, c.parent, c.text("title").c_str(), c.text("body").c_str(), c.x(), c.y(), c.w(),
                                c.h());
       }},
      {"Tag",
       [](const Creation& c) {
         return KivImpl_UI_Tag(c.window, c.parent, c.text("text").c_str(), c.integer("variant", 0),
                               c.flag("closable") ? 1 : 0, c.x(), c.y(), c.w(), c.h());
       }},
      {"Badge",
       [](const Creation& c) {
         return KivImpl_UI_Badge(c.window, c.parent, c.text("value").c_str(), c.flag("dot") ? 1 : 0, c.x(), c.y(), c.w(),
                                 c.h());
       }},
      {"Divider", createDivider},
      {"Statistic",
       [](const Creation& c) {
         return KivImpl_UI_Statistic(c.window, c.parent, c.text("title").c_str(), c.text("value").c_str(),
                                     c.text("suffix").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Timeline",
       [](const Creation& c) {
         return KivImpl_UI_Timeline(c.window, c.parent, c.text("items").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Descriptions",
       [](const Creation& c) {
         return KivImpl_UI_Descriptions(c.window, c.parent, c.text("title").c_str(), c.text("items").c_str(), c.x(),
                                        c.y(), c.w(), c.h());
       }},
      {"Tree", createTree},
      {"DataView", createDataView},
      {"Chart",
       [](const Creation& c) {
         return KivImpl_UI_Chart(c.window, c.parent, c.integer("type", 0), c.text("data").c_str(),
                                 c.text("labels").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Spinner",
       [](const Creation& c) {
         return KivImpl_UI_Spinner(c.window, c.parent, c.text("text").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Popover",
       [](const Creation& c) {
         return KivImpl_UI_Popover(c.window, c.parent, c.text("label").c_str(), c.text("content").c_str(), c.x(), c.y(),
                                   c.w(), c.h());
       }},
      {"IconButton",
       [](const Creation& c) {
         return KivImpl_UI_IconButton(c.window, c.parent, c.text("icon").c_str(), c.text("tooltip").c_str(), c.x(),
                                      c.y(), c.w(), c.h());
       }},
      {"Breadcrumb",
       [](const Creation& c) {
         return KivImpl_UI_Breadcrumb(c.window, c.parent, c.text("items").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
      {"Pagination",
       [](const Creation& c) {
         // The key is "page_size" with an underscore, unlike the camel-case keys of the other
         // rows; it has to match the stored property name or the fallback of 10 is used.
         return KivImpl_UI_Pagination(c.window, c.parent, c.integer("total", 50), c.integer("page_size", 10),
                                      c.integer("current", 1), c.x(), c.y(), c.w(), c.h());
       }},
      {"Menu",
       [](const Creation& c) {
         return KivImpl_UI_Menu(c.window, c.parent, c.text("label").c_str(), c.text("items").c_str(), c.x(), c.y(),
                                c.w(), c.h());
       }},
      {"Sidebar",
       [](const Creation& c) {
         // The selected entry is not an argument of this call; previewApplyExtendedProps sets it
         // afterwards.
         return KivImpl_UI_Sidebar(c.window, c.parent, c.text("items").c_str(), c.x(), c.y(), c.w(), c.h());
       }},
  }};
  return table;
}

}  // namespace

// Returns the new element's id, or 0 on failure. When a setter fails, step has already destroyed
// the element, so a caller that gets 0 has no element to clean up.
int previewCreateElement(HWND window, int parentId, const DesignNode& node, bool loadMedia, const char** operation) {
  // Set before the lookup, so an unknown type and a failed creation call both report this name;
  // only a named step replaces it.
  if (operation != nullptr) *operation = "create-control";
  for (const Row& row : creationTable()) {
    // The comparison is exact and case-sensitive, and the first matching row wins. A type without
    // a row falls through to 0, with no library call made.
    if (row.type == node.type) return row.create(Creation{window, parentId, node, loadMedia, operation});
  }
  return 0;
}

}  // namespace kiv::designer
