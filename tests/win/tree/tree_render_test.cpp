// The tree view drawn in real windows of the runtime, light and dark: an
// expanded tree with zebra rows, a selected and a hovered row, collapsed and
// open branches and a drag in progress. The frames are written as PNG files
// for a person to look at, and key pixels are checked.
#include <string>

#include "src/widgets/tree_view.h"
#include "tests/win/render/render_support.h"

namespace {

using render_test::hex;
using render_test::Image;
using render_test::near_color;
using render_test::save_png;
using render_test::TestWindow;

using render_test::over;

// Any pixel of the rectangle differs from `background`.
bool drawn_in(const Image& image, mui::Rect r, uint32_t background) {
  return render_test::drawn_in(image, r, background, 40);
}

struct Gallery {
  TestWindow window;
  mui::TreeView* tree = nullptr;

  explicit Gallery(int flags) : window(flags | 0x0010, 420, 400, L"Tree") {
    if (!window.window) return;
    tree = window->root->add_child<mui::TreeView>();
    tree->requested = {20, 20, 380, 0};
    window->register_element(tree);
    tree->begin_update();
    const int64_t documents = tree->add_node(-1, L"Documents");
    const int64_t reports = tree->add_node(documents, L"Reports");
    tree->add_node(reports, L"2023 annual report.pdf");
    tree->add_node(reports, L"2024 draft.docx");
    const int64_t photos = tree->add_node(documents, L"Photos");
    tree->add_node(photos, L"Holiday.jpg");
    tree->set_expanded(photos, false);
    tree->add_node(documents, L"中文资料");
    tree->add_node(-1, L"Music");
    const int64_t projects = tree->add_node(-1, L"Projects");
    tree->add_node(projects, L"KIV");
    tree->add_node(-1, L"Notes.txt");
    tree->end_update();
    tree->zebra = true;
    window->relayout();
  }

  // Row r's rectangle in physical pixels.
  mui::Rect row(int r) const {
    const int h = tree->row_height();
    return {tree->bounds.x, tree->bounds.y + r * h, tree->bounds.w, h};
  }
};

TEST(TreeRender, AnExpandedTreeWithSelectionHoverAndADragInProgress) {
  struct Case {
    const wchar_t* name;
    int flags;
    int drop_position;
  } cases[] = {
      {L"tree_light", 0x0200, mui::kDropInto},
      {L"tree_dark", 0x0100, mui::kDropAfter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.flags == 0x0100 ? "dark" : "light"));
    Gallery g(c.flags);
    ASSERT_TRUE(g.window.window);
    mui::TreeView& tree = *g.tree;
    // Rows: 0 Documents, 1 Reports, 2 2023..., 3 2024..., 4 Photos (closed),
    // 5 中文资料, 6 Music, 7 Projects, 8 KIV, 9 Notes.txt.
    ASSERT_EQ(tree.visible_count(), 10);
    tree.set_selected(2);  // Reports
    tree.hover_node = tree.visible_at(6);
    // A drag of "Notes.txt" over "Projects".
    tree.drag_source = tree.visible_at(9);
    tree.dragging = true;
    tree.drop_target = tree.visible_at(7);
    tree.drop_position = c.drop_position;

    const Image image = g.window.frame();
    ASSERT_FALSE(image.empty());
    save_png(image, c.name);

    const mui::Theme& theme = g.window->theme;
    const uint32_t bg = theme.window_bg;
    const int right = tree.bounds.x + tree.bounds.w - 8;
    auto middle = [&](int r) { return g.row(r).y + g.row(r).h / 2; };
    EXPECT_EQ(hex(image.at(right, middle(1))), hex(theme.border)) << "the selected row";
    EXPECT_TRUE(near_color(image.at(right, middle(3)), over(theme.zebra_bg, bg))) << "an odd row in zebra";
    EXPECT_EQ(hex(image.at(right, middle(2))), hex(bg)) << "an even row";
    EXPECT_TRUE(near_color(image.at(right, middle(6)), over(theme.hover_bg, bg))) << "the hovered row";
    // Glyphs in the expander boxes of parents only, text after them.
    const int indent = tree.indent();
    EXPECT_TRUE(drawn_in(image, {tree.bounds.x, g.row(0).y, indent, g.row(0).h}, bg)) << "open branch";
    EXPECT_TRUE(drawn_in(image, {tree.bounds.x + indent, g.row(4).y, indent, g.row(4).h}, bg)) << "closed branch";
    EXPECT_FALSE(drawn_in(image, {tree.bounds.x + indent, g.row(5).y + 2, indent, g.row(5).h - 4}, bg))
        << "a leaf has no glyph";
    EXPECT_TRUE(drawn_in(image, {tree.bounds.x + 2 * indent, g.row(5).y, 60, g.row(5).h}, bg)) << "its text";
    // The drop indicator in the accent colour.
    const mui::Rect target = g.row(7);
    if (c.drop_position == mui::kDropInto) {
      EXPECT_EQ(hex(image.at(target.x, target.y + target.h / 2)), hex(theme.accent)) << "left side of the outline";
      EXPECT_EQ(hex(image.at(target.x + target.w - 1, target.y + target.h / 2)), hex(theme.accent));
      EXPECT_EQ(hex(image.at(target.x + target.w / 2, target.y)), hex(theme.accent)) << "top";
    } else {
      EXPECT_EQ(hex(image.at(target.x + target.w / 2, target.y + target.h)), hex(theme.accent)) << "bar after the row";
      EXPECT_TRUE(near_color(image.at(target.x, target.y + target.h / 2), over(theme.zebra_bg, bg))) << "no outline";
    }
  }
}

TEST(TreeRender, HighContrastSelectionUsesTheSelectionColour) {
  Gallery g(0x0200);
  ASSERT_TRUE(g.window.window);
  g.window->theme.high_contrast = 1;
  g.window->theme.selected_bg = 0xFF000080;
  g.window->theme.text_inverted = 0xFFFFFFFF;
  g.tree->set_selected(1);
  const Image image = g.window.frame();
  ASSERT_FALSE(image.empty());
  const mui::Rect row = g.row(0);
  EXPECT_EQ(hex(image.at(row.x + row.w - 8, row.y + row.h / 2)), hex(0xFF000080));
  // The glyph and the text are drawn in the inverted text colour.
  bool light_pixel = false;
  for (int x = row.x; x < row.x + 120; ++x) {
    if (near_color(image.at(x, row.y + row.h / 2), 0xFFFFFFFF, 60)) light_pixel = true;
  }
  EXPECT_TRUE(light_pixel);
}

}  // namespace
