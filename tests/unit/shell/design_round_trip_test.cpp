// A design edited the way the shell edits it (starter design, two child
// windows, buttons with each kind of click action, pushed as commands) goes
// through the whole life of a file: saved as .kivd, opened again, exported as
// a script, that script imported and exported again, and the second script is
// the first one byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "designer/app/child_windows.h"
#include "designer/app/starter_documents.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/codegen/code_generator.h"
#include "designer/codegen/script_importer.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/document_commands.h"
#include "designer/document/commands/node_commands.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/document_file.h"
#include "designer/language/translation.h"
#include "tests/unit/document/fake_file_layer.h"

namespace kiv::designer {
namespace {

class DesignEditor {
 public:
  explicit DesignEditor(Document& document) : document_(document) {}

  // A child window as the shell's "new window" action adds it; returns its id.
  std::string addChildWindow(const std::string& title) {
    std::optional<DesignSurface> surface = makeChildWindow(WidgetCatalog::instance(), document_, title);
    EXPECT_TRUE(surface.has_value()) << title;
    if (!surface) return {};
    const std::string id = surface->id;
    push(std::make_unique<AddSurfaceCmd>(std::move(*surface), -1, true));
    return id;
  }

  // Adds a button to the form panel of the surface and gives it a click action.
  uint64_t addButton(const std::string& surfaceId, const std::string& name, int32_t action, const std::string& target) {
    DesignNode& form = *document_.surfaces[document_.findSurfaceIndex(surfaceId)].tree->children.front();
    DesignNodePtr button = localizedPropertyDefault(WidgetCatalog::instance(), "Button", document_);
    const uint64_t uid = button->uid;
    button->name = name;
    button->x = 24;
    button->y = 24 + static_cast<int32_t>(form.children.size()) * 48;
    push(std::make_unique<AddNodeCmd>(form.uid, -1, std::move(button)));
    push(std::make_unique<SetClickActionCmd>(uid, action, target));
    return uid;
  }

  void push(std::unique_ptr<Command> command) { ASSERT_TRUE(commands_.push(document_, std::move(command), false)); }

 private:
  Document& document_;
  CommandStack commands_;
};

TEST(DesignRoundTrip, SavedExportedImportedAndExportedAgainGivesTheSameScript) {
  Document design = buildStarterDocument();
  DesignEditor editor(design);
  const std::string settings = editor.addChildWindow("设置");
  const std::string details = editor.addChildWindow("详情");
  ASSERT_FALSE(settings.empty());
  ASSERT_FALSE(details.empty());
  ASSERT_NE(settings, details);
  // Main window: the login button opens the settings window, a second one shows a message box.
  uint64_t login = 0;
  for (const DesignNodePtr& child : design.surfaces.front().tree->children.front()->children) {
    if (child->name == "idLogin") login = child->uid;
  }
  ASSERT_NE(login, 0u);
  editor.push(std::make_unique<SetClickActionCmd>(login, 1, settings));
  const uint64_t help = editor.addButton("main", "idHelp", 2, "");
  editor.push(std::make_unique<SetPropCmd>(help, "msgTitle", PropValue("帮助")));
  editor.push(std::make_unique<SetPropCmd>(help, "msgBody", PropValue("第一行\n第二行")));
  editor.push(std::make_unique<SetPropCmd>(help, "msgButtons", PropValue("确定|取消")));
  // Settings: one button opens the details window from a child window, one raises a notification.
  editor.addButton(settings, "idMore", 1, details);
  const uint64_t notify = editor.addButton(settings, "idNotify", 3, "");
  editor.push(std::make_unique<SetPropCmd>(notify, "notifyBody", PropValue("已保存")));
  editor.push(std::make_unique<SetEventCmd>(notify, "click", "OnNotifyClick"));
  // Details: a plain button bound to a handler of its own.
  const uint64_t close = editor.addButton(details, "idClose", 0, "");
  editor.push(std::make_unique<SetEventCmd>(close, "click", "OnDetailsClose"));

  fixtures::FakeFileLayer files;
  std::string message;
  ASSERT_TRUE(saveDocumentFile(files, design, "design.kivd", &message)) << message;
  Document opened;
  ASSERT_TRUE(loadDocumentFile(files, "design.kivd", opened, &message)) << message;
  ASSERT_EQ(opened.surfaces.size(), 3u);

  const std::string exported = CodeGenerator::generate(opened, "KIV.au3", {});
  for (const std::string& expected : {"Open" + settings, "Open" + details + "_hWin_" + settings, std::string("Msg_idHelp"),
                                      "Notify_" + settings + "_idNotify", std::string("OnNotifyClick"),
                                      std::string("OnDetailsClose")}) {
    EXPECT_NE(exported.find(expected), std::string::npos) << expected;
  }
  Document imported;
  std::string messages;
  ASSERT_TRUE(importCode(exported, imported, ImportMode::Strict, &messages)) << messages;
  EXPECT_EQ(messages, "");
  ASSERT_EQ(imported.surfaces.size(), 3u);
  const std::string reexported = CodeGenerator::generate(imported, "KIV.au3", {});
  EXPECT_EQ(reexported, exported);
}

}  // namespace
}  // namespace kiv::designer
