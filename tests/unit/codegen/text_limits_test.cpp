// Every text a design accepts, the generated script hands to the library
// within the limits of the calls that take it; one past what a call takes,
// the design refuses the text and names the property and why.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "designer/codegen/code_generator.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/codegen/text_limit_walk.h"

namespace kiv::designer {
namespace {

using limit_walk::TextLimitCase;

// Whether the property travels in the type's creation call, whose texts
// differ by type; every other property is written by the same lines for
// every type (a tooltip, a context menu, a click action's texts).
bool inCreationCall(const std::string& type, const std::string& key) {
  const WidgetDef* def = WidgetCatalog::instance().find(type);
  if (def == nullptr) return false;
  for (const PropArg& arg : def->args)
    if (arg.key == key) return true;
  return false;
}

// The design check on every edge of every type; the script's calls on each
// property's way into the script once, at the edges up to 1 MiB but the
// whole texts of lists (bounded by the design's own size, and their items by
// the item edges). The designer's tests run the same walk through the preview
// and the script whole, built without the sanitizers that make the largest
// texts slow here.
TEST(TextLimits, EveryTextTheDesignTakesTheScriptHandsOverAndOnePastIsRefused) {
  const std::vector<TextLimitCase> cases = limit_walk::textLimitCases();
  ASSERT_GT(cases.size(), 200u);
  std::set<std::tuple<std::string, std::string>> scripted;
  for (const TextLimitCase& c : cases) {
    SCOPED_TRACE(c.type + "." + c.key + ": " + c.what);
    if (!c.accepted.empty()) {
      const Document doc = limit_walk::documentWith(c.type, c.key, c.with, c.accepted);
      std::string message;
      EXPECT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
      const bool firstWay = scripted.insert({inCreationCall(c.type, c.key) ? c.type : "", c.key + " " + c.what}).second;
      if (firstWay && c.accepted.size() <= 1048576 && !(c.what == "text" && c.items != TextItems::None)) {
        EXPECT_EQ(limit_walk::refusedCalls(CodeGenerator::generate(doc, "KIV.au3", {})), "");
      }
    }
    if (!c.refused.empty()) {
      DesignFault fault;
      EXPECT_EQ(limit_walk::refusalOf(c, fault), "");
    }
  }
}

// What a tour found accepted and then failing to build: a text of 100,000
// characters and a tree node of 1 MiB.
TEST(TextLimits, TheToursLongTextAndLongTreeNodeAreRefused) {
  const struct {
    const char* type;
    const char* key;
    std::string value;
    PropValueProblem problem;
  } cases[] = {
      {"Text", "text", std::string(100000, 'x'), PropValueProblem::TextTooLong},
      {"Tree", "nodes", "root\n  " + std::string(1048576, 'x'), PropValueProblem::ItemTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Document doc = limit_walk::documentWith(c.type, c.key, {}, c.value);
    std::string message;
    DesignFault fault;
    EXPECT_FALSE(visit_document<kReadOnlyValidation>(doc, &message, WindowReferences::Checked, &fault));
    EXPECT_EQ(fault.key, c.key);
    EXPECT_EQ(fault.valueProblem, c.problem);
  }
}

}  // namespace
}  // namespace kiv::designer
