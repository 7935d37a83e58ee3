/*
 * Builds a sample document with three linked windows and gives documents a normal form in which
 * they can be compared. richDocument creates the surfaces through a DocumentBuilder and leaves the
 * large main tree to buildMainWindow. Windows refer to each other by surface id, main opening
 * settings and settings opening about. scriptView works on a decoded copy, puts its surfaces, ids
 * and uids into a fixed form and encodes it again, so differences in just those details disappear.
 */
#include "tests/unit/codegen/codegen_fixture.h"

namespace kiv::designer::codegen_test {

namespace {

// The pairs are set in the order given. Strings, booleans and doubles convert to PropValue on
// their own; integers and colours go through the two helpers below.
void setProps(DesignNode& node, std::initializer_list<std::pair<const char*, PropValue>> values) {
  for (const auto& [key, value] : values) node.props.set(key, value);
}

// A plain int literal is neither int64_t nor uint32_t, so these two helpers spell out the type,
// and with it whether the value is a number or a colour.
PropValue I(int64_t v) { return PropValue(v); }
PropValue C(uint32_t argb) { return PropValue(argb); }

// Parents come before their children, because adding a node needs a reference to its parent.
// Property values and handler names here are input for the tests that use the document, so
// changing one can change the script they expect.
void buildMainWindow(DocumentBuilder& b, DesignNode& root) {
  setProps(root, {{"mica", true}, {"centered", true}, {"theme", I(1)}, {"resizable", false}});
  root.events["close"] = "OnMainClose";
  root.events["resize"] = "OnMainResize";
  root.events["beforeclose"] = "OnBeforeClose";

  DesignNode* col = b.add(root, "Column", "colMain");
  col->grow = 1;
  col->pad = {4, 8, 4, 8};
  col->gap = 6;
  col->align = 1;
  col->justify = 2;
  // Four different margins make a swap of two sides visible, which the symmetric padding above
  // could not show for opposite sides.
  col->mar = {1, 2, 3, 4};
  setProps(*col, {{"minW", I(100)}, {"minH", I(50)}, {"maxW", I(900)}, {"maxH", I(0)}});

  DesignNode* title = b.add(*col, "Text", "lblTitle");
  // The text mixes quotes, a line break and a tab with $hWin and $hWinX. The second name begins
  // with the first, so a blind text replacement of $hWin would damage both.
  setProps(*title, {{"text", "标题 \"引号\"\n第二行\t制表 $hWin 与 $hWinX"},
                    {"autoSize", true},
                    {"maxWidth", I(300)},
                    {"tooltip", "提示\n两行"},
                    {"contextMenu", "复制|粘贴"}});
  title->fontSize = 18;
  title->fontFamily = 5;
  // The colour fields take a signed 32-bit value, and the cast keeps the bit pattern: 0xFF112233
  // is stored as -15654349. Code that prints it as hex has to go back to unsigned first.
  title->fgColor = static_cast<int32_t>(0xFF112233u);
  title->bgColor = static_cast<int32_t>(0x80FFFFFFu);
  title->wrapText = 1;

  DesignNode* heading = b.add(*col, "Heading", "hdr");
  setProps(*heading, {{"text", "第三级"}, {"level", I(3)}});
  heading->fontSize = 20;
  heading->fgColor = static_cast<int32_t>(0xFF3871E0u);

  DesignNode* link = b.add(*col, "Link", "lnk");
  // In this document clickAction 3 comes with notify texts, 2 with message texts and 1 with
  // opensWindow. This link has an action but no click handler, and the icon below has a handler
  // but no action.
  setProps(*link, {{"text", "帮助"},
                   {"href", "https://example.com/help?a=1&b=2"},
                   {"clickAction", I(3)},
                   {"notifyTitle", "已复制"},
                   {"notifyBody", "链接已\"复制\"到剪贴板"}});
  link->fontSize = 12;

  DesignNode* icon = b.add(*col, "Icon", "ico");
  setProps(*icon, {{"text", "★"}});
  icon->events["click"] = "OnIconClick";

  DesignNode* ok = b.add(*col, "Button", "btnOk");
  // This button has both a click action and, below, a click handler, so the two have to work side
  // by side.
  setProps(*ok, {{"text", "确定"},
                 {"variant", I(1)},
                 {"loading", true},
                 {"clickAction", I(2)},
                 {"msgTitle", "确认"},
                 {"msgBody", "保存更改？\n此操作不可撤销。"},
                 {"msgButtons", "保存|取消"}});
  ok->events["click"] = "OnOk";
  ok->fontSize = 14;
  ok->fontFamily = 1;
  ok->aspectW = 16;
  ok->aspectH = 9;

  DesignNode* open = b.add(*col, "Button", "btnSettings");
  // The settings surface is added after this function returns. The link is an id and not a
  // pointer, so it may name a window that does not exist yet.
  setProps(*open, {{"text", "设置…"}, {"clickAction", I(1)}, {"opensWindow", "settings"}});

  DesignNode* iconButton = b.add(*col, "IconButton", "ibtnEdit");
  setProps(*iconButton, {{"icon", "✏"}, {"tooltip", "编辑"}});
  iconButton->events["click"] = "OnAny";
  iconButton->fontFamily = 7;

  DesignNode* toggle = b.add(*col, "ToggleButton", "tglBold");
  setProps(*toggle, {{"text", "粗体"}, {"checked", true}});
  // Differs from the OnAny of the button above only in case. AutoIt ignores case in function
  // names, so both name the same function.
  toggle->events["click"] = "onany";
  toggle->events["value"] = "OnToggle";

  DesignNode* row = b.add(root, "Row", "rowForm");
  row->gap = 12;
  DesignNode* name = b.add(*row, "Input", "inName");
  // allowedChars holds a quote, which has to be doubled inside a script literal: "abc""def".
  setProps(*name, {{"placeholder", "姓名"},
                   {"value", "张三"},
                   {"readOnly", true},
                   {"maxLength", I(20)},
                   {"selectOnFocus", true},
                   {"undoLimit", I(50)},
                   {"editPadL", I(6)},
                   {"editPadT", I(4)},
                   {"editPadR", I(6)},
                   {"editPadB", I(4)},
                   {"filter", I(3)},
                   {"allowedChars", "abc\"def"}});
  name->events["change"] = "OnNameChange";
  name->fgColor = static_cast<int32_t>(0xFF000000u);
  DesignNode* pwd = b.add(*row, "PasswordInput", "inPwd");
  setProps(*pwd, {{"placeholder", "密码"}, {"value", "s3cr3t"}});
  pwd->disabled = 1;
  DesignNode* notes = b.add(*row, "TextArea", "txtNotes");
  // lineColors has entries for 0 and 2 and none for 1, so code that numbers the entries by their
  // position would give the second colour to the wrong line.
  setProps(*notes, {{"placeholder", "备注"},
                    {"value", "第一行\n第二行\n\t缩进"},
                    {"lineColors", "0=0xFF0067C0\n2=0x80FF0000"},
                    {"wordWrap", false},
                    {"lineHeight", I(24)},
                    {"enterSubmits", true},
                    {"editPadT", I(12)}});
  // The same handler as for inName: one function serves two controls.
  notes->events["change"] = "OnNameChange";
  DesignNode* age = b.add(*row, "NumberInput", "numAge");
  // The decimal points and the exponent make these doubles, so they need no integer helper. In the
  // format tested for formatNumber, 1e6 reads 1e+06.
  setProps(*age, {{"value", 42.5}, {"min", -1000.0}, {"max", 1e6}, {"step", 0.25}});
  age->events["number"] = "OnAge";
  DesignNode* city = b.add(*row, "AutoComplete", "acCity");
  setProps(*city, {{"options", "北京|上海"}, {"placeholder", "城市"}, {"maxLength", I(8)}});
  DesignNode* check = b.add(*row, "Checkbox", "chkMixed");
  setProps(*check, {{"label", "全选"}, {"state", I(2)}, {"threeState", true}});
  check->events["value"] = "OnCheck";
  DesignNode* sw = b.add(*row, "Switch", "swDark");
  setProps(*sw, {{"label", "深色"}, {"checked", true}});
  DesignNode* slider = b.add(*row, "Slider", "sld");
  setProps(*slider, {{"value", I(30)}, {"min", I(10)}, {"max", I(90)}, {"step", I(5)}});
  DesignNode* radio = b.add(*row, "Radio", "rad");
  setProps(*radio, {{"options", "小|中|大"}, {"selected", I(1)}, {"horizontal", false}});
  DesignNode* combo = b.add(*row, "Combo", "cmb");
  setProps(*combo, {{"options", "甲|乙"}, {"selected", I(1)}});
  DesignNode* seg = b.add(*row, "Segmented", "seg");
  setProps(*seg, {{"options", "日|周|月"}, {"selected", I(2)}});
  DesignNode* rate = b.add(*row, "Rate", "rate");
  setProps(*rate, {{"value", I(4)}, {"max", I(10)}});
  DesignNode* date = b.add(*row, "DatePicker", "dp");
  // A leap day, which exists in this year and lies between min and max.
  setProps(*date, {{"value", "2024-02-29"}, {"min", "2024-01-01"}, {"max", "2024-12-31"}});
  DesignNode* time = b.add(*row, "TimePicker", "tp");
  setProps(*time, {{"value", "08:30"}, {"minuteStep", I(15)}});
  DesignNode* colour = b.add(*row, "ColorPicker", "cp");
  // The value is a typed colour, while the palette is one text with bars between its entries.
  setProps(*colour, {{"value", C(0x80ABCDEFu)}, {"palette", "0xFF112233|0x00000000|0xFFFFFFFF"}});
  colour->events["value"] = "OnColour";

  DesignNode* panel = b.add(root, "Panel", "pnl");
  panel->pad = {2, 2, 2, 2};
  panel->elevated = 1;
  panel->dragHandle = 1;
  setProps(*panel, {{"bordered", true}});
  DesignNode* image = b.add(*panel, "Image", "img");
  // The doubled backslashes are C++ escapes; the stored path has single ones, along with non-ASCII
  // characters.
  setProps(*image, {{"path", "C:\\图片\\a.png"}, {"fit", I(1)}, {"radius", I(6)}, {"networkFlags", I(3)}});
  DesignNode* svg = b.add(*panel, "Svg", "svg");
  setProps(*svg, {{"markup", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<rect width=\"4\" height=\"4\"/>\n</svg>"}});
  DesignNode* media = b.add(*panel, "MediaView", "media");
  setProps(*media, {{"source", "https://example.com/v.mp4"},
                    {"fit", I(2)},
                    {"radius", I(4)},
                    {"volume", 0.25},
                    {"muted", true},
                    {"autoPlay", true}});
  media->events["media"] = "OnMedia";
  DesignNode* avatar = b.add(*panel, "Avatar", "av");
  setProps(*avatar, {{"fallbackText", "K"}, {"imagePath", "https://example.com/a.png"}, {"networkFlags", I(1)}});
  avatar->w = 40;
  avatar->h = 40;
  DesignNode* tag = b.add(*panel, "Tag", "tag");
  setProps(*tag, {{"text", "新"}, {"variant", I(3)}, {"closable", true}});
  DesignNode* badge = b.add(*panel, "Badge", "badge");
  setProps(*badge, {{"value", "99+"}, {"dot", true}, {"visible", false}});

  DesignNode* card = b.add(root, "Card", "card");
  setProps(*card, {{"title", "统计"}, {"body", "正文\n第二段"}});
  DesignNode* progress = b.add(*card, "Progress", "prog");
  // The range does not start at 0: 7 lies (7 - 5) / (10 - 5) = 0.4 of the way, so leaving out min
  // would give 0.7.
  setProps(*progress, {{"value", I(7)}, {"min", I(5)}, {"max", I(10)}, {"indeterminate", true}, {"showText", true}});
  progress->bgColor = static_cast<int32_t>(0xFFEEEEEEu);
  DesignNode* stat = b.add(*card, "Statistic", "stat");
  setProps(*stat, {{"title", "访问"}, {"value", "1,024"}, {"suffix", "次"}});
  DesignNode* spin = b.add(*card, "Spinner", "spin");
  setProps(*spin, {{"text", "加载中"}});
  DesignNode* divider = b.add(*card, "Divider", "div");
  setProps(*divider, {{"vertical", true}, {"thickness", I(2)}, {"inset", I(3)}});

  DesignNode* scroll = b.add(root, "ScrollView", "sv");
  scroll->pad = {0, 0, 0, 4};
  scroll->gap = 4;
  scroll->align = 3;
  DesignNode* chart = b.add(*scroll, "Chart", "chart");
  setProps(*chart, {{"type", I(1)}, {"data", "1|2.5|3"}, {"labels", "一|二|三"}});
  DesignNode* timeline = b.add(*scroll, "Timeline", "tl");
  setProps(*timeline, {{"items", "开始|进行|结束"}});
  DesignNode* desc = b.add(*scroll, "Descriptions", "desc");
  setProps(*desc, {{"title", "详情"}, {"items", "名称=示例|状态=正常"}});

  DesignNode* split = b.add(root, "SplitPane", "split");
  setProps(*split, {{"vertical", true}, {"ratio", 0.3}, {"minFirst", I(0)}, {"minSecond", I(0)}, {"collapseHandle", I(2)}});
  DesignNode* tree = b.add(*split, "Tree", "tree", 0);
  // Two spaces make one level, so the five lines have depths 0, 1, 2, 1 and 0, with a second root
  // at the end.
  setProps(*tree, {{"nodes", "根\n  枝 1\n    叶\n  枝 2\n第二根"}, {"zebra", true}, {"multiSelect", true}, {"reorderable", true}});
  tree->events["treeselect"] = "OnTreeSelect";
  tree->events["treedbl"] = "OnTreeSelect";
  tree->events["treereorder"] = "OnTreeReorder";
  DesignNode* grid = b.add(*split, "DataView", "dv", 1);
  // Tabs separate cells and line breaks separate rows, giving two rows that match the two column
  // titles. colWeights mixes a plain weight with a pixel width.
  setProps(*grid, {{"columns", "名|龄"},
                   {"rows", "张三\t25\n李四\t30"},
                   {"headerVisible", false},
                   {"colWeights", "1,60px"},
                   {"colAlign", "0,2"},
                   {"comboColumns", "1=20|30"},
                   {"zebra", true},
                   {"checkable", true},
                   {"multiSelect", true},
                   {"colResize", true},
                   {"sortable", true},
                   {"editable", true},
                   {"reorderable", true},
                   {"deleteKey", true}});
  grid->events["value"] = "OnRow";
  grid->events["dataviewdbl"] = "OnRowOpen";
  grid->events["cellclick"] = "OnCell";
  // A second event on the same handler as cellclick, just as treeselect and treedbl share one
  // above.
  grid->events["dataviewreorder"] = "OnCell";
  grid->events["dataviewcheck"] = "OnRowCheck";

  DesignNode* tabs = b.add(root, "Tabs", "tabs");
  setProps(*tabs, {{"options", "常规|高级|关于"}, {"selected", I(1)}, {"headerHeight", I(32)}});
  tabs->events["value"] = "OnTab";
  // The last argument is 0 here and 2 for the accordion below. Index 1 gets no child, although
  // there are three titles and selected is 1.
  DesignNode* cells = b.add(*tabs, "Grid", "grid", 0);
  setProps(*cells, {{"cols", I(3)}});
  DesignNode* crumb = b.add(*cells, "Breadcrumb", "crumb");
  setProps(*crumb, {{"items", "首页|设置"}});
  DesignNode* steps = b.add(*cells, "Steps", "steps");
  setProps(*steps, {{"options", "一|二|三"}, {"selected", I(1)}});
  DesignNode* acc = b.add(*tabs, "Accordion", "acc", 2);
  setProps(*acc, {{"title", "更多"}, {"expanded", true}});
  DesignNode* pager = b.add(*acc, "Pagination", "pager");
  // 95 entries at 20 a page make five pages, the last with 15, so current is the final, partly
  // filled page.
  setProps(*pager, {{"total", I(95)}, {"page_size", I(20)}, {"current", I(5)}});
  DesignNode* menu = b.add(*acc, "Menu", "menu");
  setProps(*menu, {{"label", "文件"}, {"items", "新建|打开"}});
  DesignNode* pop = b.add(*acc, "Popover", "pop");
  setProps(*pop, {{"label", "?"}, {"content", "说明\n两行"}});
  DesignNode* side = b.add(*acc, "Sidebar", "side");
  setProps(*side, {{"items", "首页|消息|设置"}, {"selected", I(2)}});

  DesignNode* web = b.add(root, "WebView", "web");
  setProps(*web, {{"url", "https://example.com/"}, {"zoom", 1.1}});

  DesignNode* drawer = b.add(root, "Drawer", "drawer");
  drawer->x = 0;
  drawer->y = 0;
  setProps(*drawer, {{"title", "筛选"}, {"side", I(0)}, {"size", I(300)}});
  drawer->gap = 10;
  DesignNode* inDrawer = b.add(*drawer, "Text", "drawerHint");
  setProps(*inDrawer, {{"text", "抽屉内容"}});
}

}  // namespace

Document richDocument() {
  Document doc;
  DocumentBuilder b(doc);
  buildMainWindow(b, *b.surface("main", true, "演示 — 主窗口", 960, 720).tree);

  DesignNode& settings = *b.surface("settings", false, "设置\n第二行", 480, 360).tree;
  setProps(settings, {{"modal", true}, {"noMinMax", true}, {"noThemeBtn", true}, {"rounded", false}});
  settings.events["beforeclose"] = "OnSettingsClosing";
  DesignNode* col = b.add(settings, "Column", "col");
  col->pad = {8, 8, 8, 8};
  DesignNode* key = b.add(*col, "Input", "inKey");
  // The value has the spelling of a script variable but is user text; it has to come out as a
  // quoted literal and not as the variable.
  setProps(*key, {{"placeholder", "$hWin 不是变量"}, {"value", "$hWin"}});
  DesignNode* save = b.add(*col, "Button", "btnSave");
  setProps(*save, {{"text", "保存"}, {"clickAction", I(2)}, {"msgBody", "已保存"}, {"msgButtons", ""}});
  // The handler name is also used by btnOk, so one function is shared across two windows.
  save->events["click"] = "OnOk";
  DesignNode* about = b.add(*col, "Button", "btnAbout");
  setProps(*about, {{"text", "关于"}, {"clickAction", I(1)}, {"opensWindow", "about"}});

  DesignNode& aboutRoot = *b.surface("about", false, "关于", 320, 200).tree;
  aboutRoot.events["close"] = "OnAboutClose";
  DesignNode* version = b.add(aboutRoot, "Text", "lblVersion");
  setProps(*version, {{"text", "版本 1.0"}});
  DesignNode* notify = b.add(aboutRoot, "Button", "btnThanks");
  setProps(*notify, {{"text", "致谢"}, {"clickAction", I(3)}, {"notifyBody", "谢谢"}});

  // The active surface is not the main one, which is one of the details that scriptView evens out.
  doc.activeSurfaceId = "settings";
  // Comes after the surfaces, their trees and the active id are set, so it works on the finished
  // document.
  doc.syncSurfaceMetadata();
  return doc;
}

namespace {

// Numbers a node before its children, depth first. The counter is passed by reference, so
// numbering runs on through siblings and later surfaces; a root with two leaves gets 1, 2 and 3,
// and next ends at 4.
void renumber(DesignNode& node, uint64_t& next) {
  node.uid = next++;
  for (DesignNodePtr& child : node.children) renumber(*child, next);
}

}  // namespace

// Returns the normalised JSON. When a step fails it returns the message in angle brackets, so the
// cause appears in the caller's comparison instead of an empty text.
std::string scriptView(const Document& doc) {
  std::string message;
  // Encoding and decoding makes the working copy, because the nodes hang on pointers and
  // renumbering must not reach those of the caller.
  const std::string text = encodeDocumentJson(doc, &message);
  if (text.empty()) return "<" + message + ">";
  Document copy;
  if (!decodeDocumentJson(text, copy, &message)) return "<" + message + ">";
  // Moves the main surface to the front and, being stable, keeps the others in order: settings,
  // main, about becomes main, settings, about. This has to happen before numbering, so that the
  // main tree gets the lowest uids.
  std::stable_partition(copy.surfaces.begin(), copy.surfaces.end(), [](const DesignSurface& s) { return s.isMain; });
  uint64_t next = 1;
  for (DesignSurface& surface : copy.surfaces) {
    // Other surfaces keep their ids, because opensWindow properties refer to them.
    if (surface.isMain) surface.id = "main";
    if (surface.tree) renumber(*surface.tree, next);
  }
  copy.activeSurfaceId = "main";
  // next is now one past the last uid given, so the counter stays above the uids in use.
  copy.nextUid = next;
  const std::string out = encodeDocumentJson(copy, &message);
  return out.empty() ? "<" + message + ">" : out;
}

}  // namespace kiv::designer::codegen_test
