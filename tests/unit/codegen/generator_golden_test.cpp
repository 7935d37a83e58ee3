/*
 * Pins the whole script generated from the rich fixture document to a stored golden file, after
 * checking that validation accepts the document.
 */
#include <gtest/gtest.h>

#include "designer/codegen/code_generator.h"
#include "tests/unit/codegen/codegen_fixture.h"

namespace kiv::designer::codegen_test {
namespace {

TEST(ScriptGenerator, RichDocumentMatchesGolden) {
  const Document doc = richDocument();
  std::string message;
  ASSERT_TRUE(validateDocumentForGenerate(doc, &message)) << message;
  expectGolden("rich.au3", CodeGenerator::generate(doc, "KIV.au3", {}));
}

}  // namespace
}  // namespace kiv::designer::codegen_test
