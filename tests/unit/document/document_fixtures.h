/*
 * Builds design documents in memory for the tests and finds and reads their data files. Nodes are
 * made singly, hung below a parent with its back link set, and the finished tree is handed to a
 * surface that copies its title and size from the root. Two ready documents come out of this: a
 * minimal one, and a rich one that reaches edge values of many fields. Tests address nodes of both
 * by uid and surfaces by index, so the order of construction matters.
 */
#pragma once
// Small builders for design documents used by the document tests.

#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>

#include "designer/document/document.h"

namespace kiv::designer::fixtures {

// Without KIV_SOURCE_DIR the source root is cut from this header's own path, which must contain
// "/tests/". Searching from the end makes /tests/kiv/tests/unit/x.h give /tests/kiv rather than an
// empty root.
inline std::string dataPath(const std::string& name) {
#ifdef KIV_SOURCE_DIR
    return std::string(KIV_SOURCE_DIR) + "/tests/data/document/" + name;
#else
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/")) + "/tests/data/document/" + name;
#endif
}

// Binary mode keeps line ends as stored, which byte comparisons need. A file that cannot be opened
// gives an empty string, not an exception.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline DesignNodePtr node(const char* type, uint64_t uid) {
    DesignNodePtr n = makeDesignNode();
    n->type = type;
    n->uid = uid;
    return n;
}

// The parent takes ownership and the returned raw pointer is only for further editing. It stays
// valid when more children are added, because the list moves the owning pointers and not the
// nodes.
inline DesignNode* add(DesignNode& parent, DesignNodePtr child) {
    child->parent = &parent;
    parent.children.push_back(std::move(child));
    return parent.children.back().get();
}

inline DesignNodePtr windowRoot(uint64_t uid, const char* title, int64_t w, int64_t h) {
    DesignNodePtr root = node("Window", uid);
    root->props.set("title", title);
    root->props.set("w", w);
    root->props.set("h", h);
    return root;
}

// Title and size are copied from the root's properties because the writer refuses a surface whose
// metadata differs from its Window root. The copying has to come before the tree is moved away.
inline DesignSurface surface(const char* id, bool isMain, DesignNodePtr tree) {
    DesignSurface s;
    s.id = id;
    s.isMain = isMain;
    s.title = tree->props.getString("title", "");
    s.w = static_cast<int32_t>(tree->props.getInt("w", 0));
    s.h = static_cast<int32_t>(tree->props.getInt("h", 0));
    s.tree = std::move(tree);
    return s;
}

// A document with just a main window holding one button.
inline Document smallDocument() {
    Document doc;
    DesignNodePtr root = windowRoot(1, "Demo", 480, 320);
    DesignNode* b = add(*root, node("Button", 2));
    b->name = "btnOk";
    b->props.set("text", "OK");
    doc.surfaces.push_back(surface("main", true, std::move(root)));
    // One above the largest uid in use, which is the smallest value the reader and writer accept.
    doc.nextUid = 3;
    return doc;
}

// Many widget types, every property kind, three surfaces, Chinese text, C0
// control characters, negative colours and doubles at the edges of the
// plain and exponent notations.
inline Document richDocument() {
    Document doc;
    // Uids follow the order of construction: main window 1, Row 2, btnOk 3, NumberInput 5, About
    // window 15. Tests look these numbers up, so a node inserted in the middle shifts them and
    // also changes the golden file.
    uint64_t uid = 1;

    DesignNodePtr main = windowRoot(uid++, "主窗口 — 设置", 800, 600);
    main->name = "主 窗口";
    main->props.set("modal", false);
    main->props.set("bg", uint32_t{0xFF202124});
    main->dir = 2;
    main->pad = {8, 8, 8, 8};
    main->gap = 6;

    DesignNode* row = add(*main, node("Row", uid++));
    row->dir = 1;
    row->mar = {1, 2, 3, 4};
    row->align = 1;
    row->justify = 3;
    row->grow = 1;

    DesignNode* ok = add(*row, node("Button", uid++));
    ok->name = "btnOk";
    ok->props.set("text", "确定");
    ok->props.set("variant", int64_t{2});
    ok->props.set("tooltip", std::string("tab\there \"quoted\" back\\slash /solidus\x7f end"));
    ok->props.set("clickAction", int64_t{0});
    ok->x = -12;
    ok->y = 2147483647;
    ok->w = 120;
    ok->h = 32;
    // Opaque colours do not fit a positive int32_t: 0xFF336699 is stored as -13408615, and
    // 0x80000000 becomes the smallest int32_t.
    ok->fgColor = static_cast<int32_t>(0xFF336699u);
    ok->bgColor = static_cast<int32_t>(0x80000000u);
    ok->fontSize = 14;
    ok->fontFamily = 3;
    ok->events["click"] = "OnOk";

    DesignNode* label = add(*row, node("Label", uid++));
    label->name = std::string("ctl\x1f") + "name";
    label->props.set("text", std::string("line1\nline2\r\n\b\f\x01\x1e"));
    label->props.set("wrap", true);
    label->wrapText = 1;
    label->disabled = 1;

    DesignNode* number = add(*main, node("NumberInput", uid++));
    number->props.set("min", -DBL_MAX);
    number->props.set("max", DBL_MAX);
    number->props.set("value", 0.0);
    number->props.set("step", 0.1);
    number->props.set("neg_zero", -0.0);
    number->props.set("two", 2.0);
    number->props.set("small_plain", 1e-6);
    number->props.set("small_exp", 1e-7);
    number->props.set("large_plain", 1e20);
    number->props.set("large_exp", 1e21);
    number->props.set("denormal", 5e-324);
    number->props.set("precision", int64_t{INT64_MIN});
    number->props.set("limit", int64_t{INT64_MAX});
    number->events["value"] = "_OnValue2";

    DesignNode* split = add(*main, node("SplitPane", uid++));
    split->dir = 3;
    DesignNode* left = add(*split, node("Panel", uid++));
    left->slot = 0;
    left->elevated = 1;
    left->dragHandle = 1;
    left->aspectW = 16;
    left->aspectH = 9;
    DesignNode* right = add(*split, node("Panel", uid++));
    right->slot = 1;

    DesignNode* chart = add(*right, node("Chart", uid++));
    chart->props.set("data", "1|2.5|3");
    chart->props.set("labels", "一|二|三");
    chart->props.set("colors", uint32_t{0});
    chart->props.set("accent", uint32_t{0xFFFFFFFF});

    DesignNodePtr settings = windowRoot(uid++, "设置", 400, 300);
    DesignNode* tabs = add(*settings, node("Tabs", uid++));
    tabs->props.set("options", "常规|高级|关于");
    tabs->props.set("selected", int64_t{1});
    DesignNode* page = add(*tabs, node("Column", uid++));
    page->slot = 2;
    DesignNode* check = add(*page, node("Checkbox", uid++));
    check->props.set("checked", true);
    check->props.set("text", "启用 😀");
    add(*page, node("ColorPicker", uid++))->props.set("value", uint32_t{0x7F00FF00});

    DesignNodePtr about = windowRoot(uid++, "", 120, 80);
    about->events["close"] = "OnAboutClose";

    doc.surfaces.push_back(surface("main", true, std::move(main)));
    doc.surfaces.push_back(surface("settings", false, std::move(settings)));
    doc.surfaces.push_back(surface("about-1", false, std::move(about)));
    doc.activeSurfaceId = "settings";
    // The largest uid is 15 and the counter stands at 16, so this gives 21. The gap shows whether
    // the stored value is kept instead of being worked out again from the nodes.
    doc.nextUid = uid + 5;
    return doc;
}

}  // namespace kiv::designer::fixtures
