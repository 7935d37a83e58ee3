// Design files as earlier versions saved them (the designer tests' files,
// and files at each limit the designer came to hold later), before the designer held
// texts and lists to what the library's exports take: each opens whole, keeps
// every value through a save (byte for byte: the writer is canonical), and
// names each value the library cannot take, which the script generator
// refuses until it is fixed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/document/document_json.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/document/document_fixtures.h"

namespace kiv::designer {
namespace {

using fixtures::dataPath;
using fixtures::readBytes;

// What a flag is expected to name: the control's type and name, the property
// and the problem or rule.
struct Expected {
  const char* type;
  const char* name;
  const char* key;
  PropValueProblem problem = PropValueProblem::None;
  WidgetRule rule = WidgetRule::None;
};

Expected tooLong(const char* type, const char* name, const char* key) {
  return {type, name, key, PropValueProblem::TextTooLong};
}
Expected broken(const char* type, const char* name, WidgetRule rule) {
  return {type, name, widgetRuleKey(rule), PropValueProblem::None, rule};
}

// The texts template with a Text's text and a Popover's content filled in.
std::string texts(const std::string& text, const std::string& content = "short") {
  std::string file = readBytes(dataPath("old/texts_template.kivd"));
  file.replace(file.find("@@TEXT@@"), 8, text);
  file.replace(file.find("@@CONTENT@@"), 11, content);
  return file;
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(OldDesignFiles, OpenWholeKeepEveryValueAndNameWhatTheLibraryCannotTake) {
  const std::string face = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const struct Case {
    std::string what;
    std::string text;
    std::vector<Expected> flags;
  } cases[] = {
      {"designer canvas_gestures.kivd", readBytes(dataPath("../designer/canvas_gestures.kivd")), {}},
      {"designer edit_actions_grouped.kivd", readBytes(dataPath("../designer/edit_actions_grouped.kivd")), {}},
      {"designer property_panel_edits.kivd", readBytes(dataPath("../designer/property_panel_edits.kivd")), {}},
      {"text of 32,767 units", texts(std::string(32767, 'x')), {}},
      {"text of 32,768 units", texts(std::string(32768, 'x')), {}},
      {"text of 32,769 units", texts(std::string(32769, 'x')), {tooLong("Text", "oldText", "text")}},
      {"text of 32,768 units in 16,384 characters", texts(repeat(face, 16384)), {}},
      {"text of 32,770 units in 16,385 characters", texts(repeat(face, 16385)), {tooLong("Text", "oldText", "text")}},
      {"text of 1 MiB", texts(std::string(1048576, 'x')), {tooLong("Text", "oldText", "text")}},
      {"popover content over the limit", texts("short", std::string(32769, 'y')),
       {tooLong("Popover", "oldPopover", "content")}},
      {"grid of 256 columns", readBytes(dataPath("old/grid_256_columns.kivd")), {}},
      {"grid of 257 columns", readBytes(dataPath("old/grid_257_columns.kivd")),
       {broken("DataView", "grid257", WidgetRule::DataViewColumns)}},
      {"grid of 1,024 columns", readBytes(dataPath("old/grid_1024_columns.kivd")),
       {broken("DataView", "grid1024", WidgetRule::DataViewColumns)}},
      {"rows with more cells than titles", readBytes(dataPath("old/grid_row_cells.kivd")),
       {broken("DataView", "gridCells", WidgetRule::DataViewCells)}},
      {"empty and scheme-less web addresses", readBytes(dataPath("old/web_addresses.kivd")),
       {broken("WebView", "webEmpty", WidgetRule::WebAddress), broken("WebView", "webNoScheme", WidgetRule::WebAddress)}},
      {"SVG path that is no .svg", readBytes(dataPath("old/svg_not_svg.kivd")),
       {broken("Svg", "logo", WidgetRule::SvgPath)}},
      {"notification without title and body", readBytes(dataPath("old/notify_without_text.kivd")),
       {broken("Button", "btnNotify", WidgetRule::NotifyText)}},
      {"editor value longer than its maximum length", readBytes(dataPath("old/editor_over_max_length.kivd")),
       {broken("Input", "inpCode", WidgetRule::EditMaxLength)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    Document doc;
    std::string message;
    ASSERT_TRUE(readDocumentJson(c.text, doc, &message)) << message;

    const std::vector<DesignFlag> flags = findLibraryLimitFlags(doc);
    ASSERT_EQ(flags.size(), c.flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i) {
      const Expected& e = c.flags[i];
      EXPECT_EQ(flags[i].surfaceId, "main");
      EXPECT_EQ(flags[i].fault.type, e.type);
      EXPECT_EQ(flags[i].name, e.name);
      EXPECT_EQ(flags[i].fault.key, e.key);
      EXPECT_EQ(flags[i].fault.valueProblem, e.problem);
      EXPECT_EQ(flags[i].fault.widgetRule, e.rule);
      EXPECT_TRUE(isLibraryLimitFault(flags[i].fault));
      const DesignNode* node = doc.findNodeByUid(flags[i].uid);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->name, e.name);
    }

    // The generator refuses what it cannot build, naming the first of them.
    DesignFault fault;
    EXPECT_EQ(validateDocumentForGenerate(doc, &message, &fault), flags.empty()) << message;
    if (!flags.empty()) {
      EXPECT_EQ(fault.type, flags[0].fault.type);
      EXPECT_EQ(fault.key, flags[0].fault.key);
    }

    // A save writes the very bytes that were read.
    const std::string saved = writeDocumentJson(doc, &message);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(saved == c.text) << "saved " << saved.size() << " bytes of " << c.text.size();
  }
}

// What the design file itself refuses is refused on open as ever, in words
// that say which limit the text broke.
TEST(OldDesignFiles, TextsPastTheFilesOwnLimitsAreRefusedSayingWhich) {
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"1 MiB and one byte", texts(std::string(1048577, 'x')),
       "Text $oldText in window main: Property 'text' on widget Text is larger than 1048576 bytes."},
      {"a NUL character", texts("a\\u0000b"),
       "Text $oldText in window main: Property 'text' on widget Text is not valid UTF-8."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    std::string message;
    DesignFault fault;
    EXPECT_FALSE(readDocumentJson(c.text, doc, &message, &fault));
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(isLibraryLimitFault(fault));
    EXPECT_TRUE(doc.surfaces.empty());
  }
}

}  // namespace
}  // namespace kiv::designer
