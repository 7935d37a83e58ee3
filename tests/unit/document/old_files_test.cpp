// Design files as earlier versions saved them (the designer tests' files,
// and files at each limit the designer came to hold later), before the designer held
// texts and lists to what the library's exports take: each opens whole, keeps
// every value through a save (byte for byte: the writer is canonical), and
// names each value the library cannot take, which the script generator
// refuses until it is fixed.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/document_json.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/validation/document_validation.h"
#include "designer/document/validation/tree_validation.h"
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

// The texts a field hands over as a user types the text at its end, one
// character at a time ("h", "ht", ... for "ht" typed into "").
std::vector<std::string> typedAtEnd(const std::string& start, const std::string& typed) {
  std::vector<std::string> steps;
  for (std::size_t i = 1; i <= typed.size(); ++i) steps.push_back(start + typed.substr(0, i));
  return steps;
}

// The texts as a user types the text at the start of the value.
std::vector<std::string> typedAtStart(const std::string& value, const std::string& typed) {
  std::vector<std::string> steps;
  for (std::size_t i = 1; i <= typed.size(); ++i) steps.push_back(typed.substr(0, i) + value);
  return steps;
}

// The texts as a user deletes `piece` bytes at a time from the end (one
// character with Backspace, or a selected run) until `length` bytes are left.
std::vector<std::string> deletedFromEnd(const std::string& value, std::size_t piece, std::size_t length) {
  std::vector<std::string> steps;
  for (std::size_t left = value.size(); left > length;) {
    left = left - length >= piece ? left - piece : length;
    steps.push_back(value.substr(0, left));
  }
  return steps;
}

// One flagged value of a file and the texts its field hands over, in order,
// as the user fixes it; it fits from `fitsAt` on (an index into `steps`).
struct Fix {
  const char* name;
  const char* key;
  std::vector<std::string> steps;
  std::size_t fitsAt;
};

// The controls' properties that the flags name, each once ("grid257.columns"):
// a value may break more than one rule on its way to fitting.
std::set<std::string> flaggedValues(const std::vector<DesignFlag>& flags) {
  std::set<std::string> values;
  for (const DesignFlag& flag : flags) values.insert(flag.name + "." + flag.fault.key);
  return values;
}

// Each flagged value of the old files, fixed as a user fixes it in the
// inspector: the field hands over the whole text after each keystroke (or
// each row or column removed), and every step is taken while the value is
// still beyond the limit, as the design check lets it stand. The flag follows
// the value: it stands until the step that fits, then goes, and the script is
// refused while any flag stands. Undo goes back to the file as it opened,
// with its flags, and saves its very bytes; redo fixes it again.
TEST(OldDesignFiles, EachFlaggedValueIsFixedStepByStepAndUndoGoesBackToTheFile) {
  const std::string columns257 = readBytes(dataPath("old/grid_257_columns.kivd"));
  std::string lastColumns257 = "c1";
  for (int i = 2; i <= 257; ++i) lastColumns257 += "|c" + std::to_string(i);
  std::string columns1024 = "c1";
  for (int i = 2; i <= 1024; ++i) columns1024 += "|c" + std::to_string(i);
  // Columns taken away one at a time, the last first, down to 256.
  std::vector<std::string> fewerColumns;
  for (std::string left = columns1024; std::count(left.begin(), left.end(), '|') >= 256;) {
    left.erase(left.rfind('|'));
    fewerColumns.push_back(left);
  }
  const std::string megabyte(1048576, 'x');
  const struct Case {
    std::string what;
    std::string text;
    std::vector<Fix> fixes;
  } cases[] = {
      {"text of 32,769 units, deleted a character at a time",
       texts(std::string(32769, 'x')),
       {{"oldText", "text", deletedFromEnd(std::string(32769, 'x'), 1, 32760), 0}}},
      {"text of 1 MiB, deleted 32,768 characters at a time",
       texts(megabyte),
       {{"oldText", "text", deletedFromEnd(megabyte, 32768, 0), 30}}},
      {"popover content over the limit", texts("short", std::string(32772, 'y')),
       {{"oldPopover", "content", deletedFromEnd(std::string(32772, 'y'), 1, 32766), 3}}},
      {"grid of 257 columns, the last one deleted a character at a time", columns257,
       {{"grid257", "columns", deletedFromEnd(lastColumns257, 1, lastColumns257.size() - 6), 4}}},
      {"grid of 1,024 columns, taken away one at a time", readBytes(dataPath("old/grid_1024_columns.kivd")),
       {{"grid1024", "columns", fewerColumns, fewerColumns.size() - 1}}},
      {"rows with more cells than titles, the first row's last cell deleted",
       readBytes(dataPath("old/grid_row_cells.kivd")),
       {{"gridCells", "rows", {"苹果\t3\t\n梨\t5", "苹果\t3\n梨\t5"}, 1}}},
      {"empty and scheme-less web addresses, typed", readBytes(dataPath("old/web_addresses.kivd")),
       {{"webEmpty", "url", typedAtEnd("", "https://example.com"), 8},
        {"webNoScheme", "url", typedAtStart("www.example.com/start", "https://"), 7}}},
      {"SVG path that is no .svg, its extension typed again", readBytes(dataPath("old/svg_not_svg.kivd")),
       {{"logo", "path", [] {
           std::vector<std::string> steps = deletedFromEnd("images/logo.png", 1, 12);
           for (const std::string& typed : typedAtEnd("images/logo.", "svg")) steps.push_back(typed);
           return steps;
         }(),
         5}}},
      {"notification without title and body, a title typed", readBytes(dataPath("old/notify_without_text.kivd")),
       {{"btnNotify", "notifyTitle", typedAtEnd("", "Saved"), 0}}},
      {"editor value longer than its maximum length", readBytes(dataPath("old/editor_over_max_length.kivd")),
       {{"inpCode", "value", deletedFromEnd("ABCDEF", 1, 3), 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    std::string message;
    ASSERT_TRUE(readDocumentJson(c.text, doc, &message)) << message;
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    const std::vector<DesignFlag> opened = findLibraryLimitFlags(doc);
    ASSERT_EQ(opened.size(), c.fixes.size());

    for (std::size_t f = 0; f < c.fixes.size(); ++f) {
      const Fix& fix = c.fixes[f];
      ASSERT_LT(fix.fitsAt, fix.steps.size());
      uint64_t uid = 0;
      for (const DesignFlag& flag : opened)
        if (flag.name == fix.name) uid = flag.uid;
      ASSERT_NE(uid, 0u) << fix.name;
      for (std::size_t i = 0; i < fix.steps.size(); ++i) {
        SCOPED_TRACE(std::string(fix.name) + " step " + std::to_string(i));
        ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(uid, fix.key, PropValue(fix.steps[i])), true))
            << stack.refusal();
        EXPECT_EQ(doc.findNodeByUid(uid)->props.getString(fix.key, ""), fix.steps[i]);
        const std::vector<DesignFlag> flags = findLibraryLimitFlags(doc);
        // The value's flag stands until it fits; the values still to fix keep theirs.
        std::set<std::string> expected;
        for (std::size_t later = i >= fix.fitsAt ? f + 1 : f; later < c.fixes.size(); ++later)
          expected.insert(std::string(c.fixes[later].name) + "." + c.fixes[later].key);
        EXPECT_EQ(flaggedValues(flags), expected);
        DesignFault fault;
        EXPECT_EQ(validateDocumentForGenerate(doc, &message, &fault), flags.empty()) << message;
      }
      // The next field is another: its typing starts a step of its own.
      stack.closeMerging();
    }
    EXPECT_TRUE(findLibraryLimitFlags(doc).empty());
    const std::string fixed = writeDocumentJson(doc, &message);
    EXPECT_TRUE(stack.isDirty());

    // Undo, step by step, back to the file as it opened.
    while (stack.undo(doc)) {
    }
    EXPECT_FALSE(stack.isDirty());
    const std::vector<DesignFlag> undone = findLibraryLimitFlags(doc);
    ASSERT_EQ(undone.size(), opened.size());
    for (std::size_t i = 0; i < undone.size(); ++i) {
      EXPECT_EQ(undone[i].uid, opened[i].uid);
      EXPECT_EQ(undone[i].fault.key, opened[i].fault.key);
      EXPECT_EQ(undone[i].fault.valueProblem, opened[i].fault.valueProblem);
      EXPECT_EQ(undone[i].fault.widgetRule, opened[i].fault.widgetRule);
    }
    EXPECT_FALSE(validateDocumentForGenerate(doc, &message));
    EXPECT_TRUE(writeDocumentJson(doc, &message) == c.text) << "the file as it opened was not written back";

    // Redo fixes it again.
    while (stack.redo(doc)) {
    }
    EXPECT_TRUE(findLibraryLimitFlags(doc).empty());
    EXPECT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
    EXPECT_TRUE(writeDocumentJson(doc, &message) == fixed);
  }
}

// "c1|c2|...|cN" and a row of N cells "v1\tv2...".
std::string numbered(const char* stem, int count, char separator) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? std::string(1, separator) : "") + stem + std::to_string(i);
  return text;
}

// A grid of the rows-with-cells file whose columns and rows are given, in
// the file's own escaping (a TAB is written \t).
std::string gridFile(const std::string& columns, const std::string& rows) {
  std::string file = readBytes(dataPath("old/grid_row_cells.kivd"));
  const auto replace = [&file](const std::string& from, const std::string& to) {
    const std::size_t at = file.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    file.replace(at, from.size(), to);
  };
  std::string escaped;
  for (char c : rows) escaped += c == '\t' ? std::string("\\t") : c == '\n' ? std::string("\\n") : std::string(1, c);
  replace("\"v\": \"名称|数量\"", "\"v\": \"" + columns + "\"");
  replace("\"v\": \"苹果\\t3\\t红\\n梨\\t5\"", "\"v\": \"" + escaped + "\"");
  return file;
}

// Each value of the control as the flags name it ("columns", "rows").
std::set<std::string> flaggedKeys(const Document& doc) {
  std::set<std::string> keys;
  for (const DesignFlag& flag : findLibraryLimitFlags(doc)) keys.insert(flag.fault.key);
  return keys;
}

// A grid saved with more columns than the grid takes and rows as wide: each
// rule it breaks is a flag of its own, found on opening and after each step,
// so that it can be fixed in either order, and no step brings a new value
// beyond a limit in behind a flag that stands.
TEST(OldDesignFiles, AGridBeyondTwoLimitsIsFlaggedForEachAndFixedInEitherOrder) {
  const std::string wideRow = numbered("v", 300, '\t');
  const std::string file = gridFile(numbered("c", 300, '|'), wideRow + "\n" + wideRow + "\nshort");
  Document opened;
  std::string message;
  ASSERT_TRUE(readDocumentJson(file, opened, &message)) << message;
  const std::vector<DesignFlag> flags = findLibraryLimitFlags(opened);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0].fault.widgetRule, WidgetRule::DataViewColumns);
  EXPECT_EQ(flags[0].fault.found, 300);
  EXPECT_EQ(flags[0].fault.high, 256);
  EXPECT_EQ(flags[1].fault.widgetRule, WidgetRule::DataViewCells);
  EXPECT_EQ(flags[1].fault.item, 1);  // the first row at fault
  EXPECT_EQ(flags[1].fault.found, 300);
  EXPECT_EQ(flags[1].fault.high, 256);
  const uint64_t uid = flags[0].uid;

  const std::string narrowRow = numbered("v", 256, '\t');
  std::vector<std::string> fewerColumns;
  for (int count = 299; count >= 256; --count) fewerColumns.push_back(numbered("c", count, '|'));
  const struct Step {
    const char* key;
    std::string value;
  } rowsFixed[] = {{"rows", narrowRow + "\n" + wideRow + "\nshort"}, {"rows", narrowRow + "\n" + narrowRow + "\nshort"}};
  const struct Order {
    const char* what;
    std::vector<Step> steps;
    // How many steps leave each flag standing.
    std::size_t columnsStandFor, rowsStandFor;
  } orders[] = {
      {"columns first, one at a time, then the rows",
       [&] {
         std::vector<Step> steps;
         for (const std::string& columns : fewerColumns) steps.push_back({"columns", columns});
         for (const Step& step : rowsFixed) steps.push_back(step);
         return steps;
       }(),
       fewerColumns.size() - 1, fewerColumns.size() + 1},
      {"rows first, then the columns one at a time",
       [&] {
         std::vector<Step> steps(std::begin(rowsFixed), std::end(rowsFixed));
         for (const std::string& columns : fewerColumns) steps.push_back({"columns", columns});
         return steps;
       }(),
       fewerColumns.size() + 1, 1},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.what);
    Document doc;
    ASSERT_TRUE(readDocumentJson(file, doc, &message)) << message;
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    for (std::size_t i = 0; i < order.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& step = order.steps[i];
      ASSERT_TRUE(stack.push(doc, std::make_unique<SetPropCmd>(uid, step.key, PropValue(step.value)), false))
          << stack.refusal();
      std::set<std::string> expected;
      if (i < order.columnsStandFor) expected.insert("columns");
      if (i < order.rowsStandFor) expected.insert("rows");
      EXPECT_EQ(flaggedKeys(doc), expected);
      EXPECT_EQ(validateDocumentForGenerate(doc, &message), expected.empty()) << message;
    }
    while (stack.undo(doc)) {
    }
    EXPECT_TRUE(writeDocumentJson(doc, &message) == file) << "the file as it opened was not written back";
  }

  // A row wider than the grid takes, pasted while the columns stand flagged,
  // is a new value beyond a limit: refused, naming the rows and the row.
  const std::string rowsOnly = gridFile(numbered("c", 300, '|'), "a\tb");
  const struct Paste {
    const char* what;
    std::string rows;
    bool taken;
  } pastes[] = {
      {"a row of 300 cells", wideRow, false},
      {"a row of 257 cells", "x\n" + numbered("v", 257, '\t'), false},
      {"a row of 256 cells", narrowRow, true},
  };
  for (const Paste& paste : pastes) {
    SCOPED_TRACE(paste.what);
    Document doc;
    ASSERT_TRUE(readDocumentJson(rowsOnly, doc, &message)) << message;
    ASSERT_EQ(flaggedKeys(doc), std::set<std::string>{"columns"});
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);
    EXPECT_EQ(stack.push(doc, std::make_unique<SetPropCmd>(uid, "rows", PropValue(paste.rows)), false), paste.taken);
    if (paste.taken) continue;
    EXPECT_EQ(stack.refusalFault().key, "rows");
    EXPECT_EQ(stack.refusalFault().widgetRule, WidgetRule::DataViewCells);
    EXPECT_EQ(stack.refusalFault().item, paste.rows == wideRow ? 1 : 2);
    EXPECT_TRUE(writeDocumentJson(doc, &message) == rowsOnly);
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

// Each kind of text the library does not take is measured as it is flagged:
// what it holds against the most the library takes and, for a list, which
// item is at fault (a table's row), so that its notice can say so.
TEST(OldDesignFiles, AFlaggedTextSaysWhatItHoldsAndWhichItem) {
  const std::string longItem(40000, 't');
  const struct {
    const char* what;
    const char* type;
    const char* key;
    std::string value;
    PropValueProblem problem;
    int64_t found, item, high;
  } cases[] = {
      {"a text", "Text", "text", std::string(100000, 'x'), PropValueProblem::TextTooLong, 100000, 0, 32768},
      {"a text of characters past the BMP, two units each", "Button", "text", repeat("\xF0\x9F\x98\x80", 20000),
       PropValueProblem::TextTooLong, 40000, 0, 32768},
      {"a tab title, the second", "Tabs", "options", "A|" + longItem + "|C", PropValueProblem::ItemTooLong, 40000, 2,
       32768},
      {"a tree's third node", "Tree", "nodes", "A\n  B\n" + longItem, PropValueProblem::ItemTooLong, 40000, 3, 32768},
      {"a cell of the grid's second row", "DataView", "rows", "a\tb\nc\t" + std::string(600000, 'c'),
       PropValueProblem::ItemTooLong, 600000, 2, 524288},
      {"a dialog's empty second button", "Button", "msgButtons", "OK||Cancel", PropValueProblem::EmptyItem, 0, 2, 0},
      {"a dialog of nine buttons", "Button", "msgButtons", "1|2|3|4|5|6|7|8|9", PropValueProblem::TooManyItems, 9, 0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    DesignNodePtr node = WidgetCatalog::instance().createNode(c.type, doc);
    ASSERT_NE(node, nullptr);
    node->props.set(c.key, PropValue(c.value));
    const std::vector<DesignFault> faults = libraryLimitFaults(*node);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].key, c.key);
    EXPECT_EQ(faults[0].valueProblem, c.problem);
    EXPECT_EQ(faults[0].found, c.found);
    EXPECT_EQ(faults[0].item, c.item);
    EXPECT_EQ(faults[0].high, c.high);
  }
}

}  // namespace
}  // namespace kiv::designer
