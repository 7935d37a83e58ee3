// Open and import when memory runs out: the status line says so, in the
// language of the window, and the design, its file path, modified state and
// undo history stay as they were, wherever the allocation failed.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "designer/app/shell_actions.h"
#include "designer/app/starter_documents.h"
#include "designer/codegen/code_generator.h"
#include "designer/document/document_json.h"
#include "designer/document/text_conversion.h"
#include "designer/language/language_packs.h"
#include "designer/language/translation.h"
#include "tests/win/designer/failing_allocations.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

namespace kiv::designer {
namespace {

using designer_test::AllocationFailure;
using designer_test::AllocationReport;
using designer_test::runWithFailingAllocations;
using designer_test::scratchPath;

// Answers the unsaved-changes question with No and the script dialog with one path.
class ScriptDialogs : public designer_test::SavingDialogs {
 public:
  std::wstring scriptPath;
  std::wstring openScriptDialog(HWND) override { return scriptPath; }
};

void writeAll(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
  file << bytes;
}

// Everything of the design that open and import may change.
struct DesignState {
  std::string json;
  std::string filePath;
  bool dirty = false;
  std::size_t undoSteps = 0;
  std::size_t redoSteps = 0;
  uint64_t currentRevision = 0;
  uint64_t savedRevision = 0;
  bool starterSample = false;

  bool operator==(const DesignState& other) const {
    return json == other.json && filePath == other.filePath && dirty == other.dirty &&
           undoSteps == other.undoSteps && redoSteps == other.redoSteps &&
           currentRevision == other.currentRevision && savedRevision == other.savedRevision &&
           starterSample == other.starterSample;
  }
};

enum class Command { Open, Import };

class DocumentMemory : public designer_test::BilingualDesigner<ScriptDialogs> {
 protected:
  void SetUp() override {
    BilingualDesigner::SetUp();
    // What the commands bring in: a blank design as a design file and as the script generated from it.
    Document blank = buildBlankDocument();
    blank.ensureMainSurface();
    std::string message;
    designJson_ = writeDocumentJson(blank, &message);
    ASSERT_FALSE(designJson_.empty()) << message;
    designPath_ = scratchPath(L"kiv_memory_next.kivd");
    writeAll(designPath_, designJson_);
    script_ = CodeGenerator::generate(blank, "KIV.au3", {});
    dialogs_.scriptPath = scratchPath(L"kiv_memory_next.au3");
    writeAll(dialogs_.scriptPath, script_);
    enterStartState();
  }

  // The design the commands must leave alone: saved to a file of its own,
  // then edited once (modified, one undo step).
  void enterStartState() {
    if (startPath_.empty()) {
      saveAndRead(L"kiv_memory_start.kivd");
      startPath_ = dialogs_.designPath;
    } else {
      openDocument(shell_, startPath_);
    }
    ASSERT_EQ(shell_.document.filePath, toUtf8(startPath_));
    addChildWindow(shell_);
    ASSERT_TRUE(shell_.commands.isDirty());
    ASSERT_FALSE(shell_.commands.undoEntries().empty());
  }

  DesignState state() {
    DesignState s;
    std::string message;
    s.json = encodeDocumentJson(shell_.document, &message);
    s.filePath = shell_.document.filePath;
    s.dirty = shell_.commands.isDirty();
    s.undoSteps = shell_.commands.undoEntries().size();
    s.redoSteps = shell_.commands.redoEntries().size();
    s.currentRevision = shell_.commands.currentRevision();
    s.savedRevision = shell_.commands.savedRevision();
    s.starterSample = shell_.starterSample;
    return s;
  }

  void run(Command command) {
    if (command == Command::Open) {
      openDocument(shell_, designPath_);
    } else {
      importAu3(shell_);
    }
  }

  AllocationReport runFailing(Command command, const AllocationFailure& failure) {
    return runWithFailingAllocations(failure, [this, command] { run(command); });
  }

  // Runs the command with the failure armed and counts, in rebuilds_, the
  // preview builds of the canvas. With `failAfterFirstBuild`, the first
  // allocation after the first build (which committed the new design's
  // preview, or failed) fails as well.
  AllocationReport runNoting(Command command, const AllocationFailure& failure, bool failAfterFirstBuild = false) {
    rebuilds_ = 0;
    const std::function<void()> refreshCode = shell_.rebuild.codePreviewHook;
    shell_.rebuild.codePreviewHook = [this, refreshCode, failAfterFirstBuild] {
      refreshCode();
      if (++rebuilds_ == 1 && failAfterFirstBuild) designer_test::failNextAllocation();
    };
    AllocationReport report;
    try {
      report = runFailing(command, failure);
    } catch (...) {
      shell_.rebuild.codePreviewHook = refreshCode;
      throw;
    }
    shell_.rebuild.codePreviewHook = refreshCode;
    return report;
  }

  static std::wstring previewFailed() { return trW(L"预览构建失败") + labelColon(); }

  // Preview containers shown on the canvas.
  int visiblePreviews() {
    int shown = 0;
    for (const auto& child : shell_.canvas->children) {
      if (child && child->visible) ++shown;
    }
    return shown;
  }

  // Each element the canvas maps to a node, as that node's uid and the element's kind.
  std::multiset<std::pair<uint64_t, std::wstring>> mappedElements() {
    std::multiset<std::pair<uint64_t, std::wstring>> mapped;
    for (const auto& [id, uid] : shell_.canvas->previewUids) {
      const mui::Element* element = shell_.window->element_by_id(id);
      mapped.emplace(uid, element ? std::wstring(element->type_name()) : L"(gone)");
    }
    return mapped;
  }

  // Either nothing on the canvas maps to a node, or what maps is the preview
  // of the design in place, as a fresh build makes it.
  void expectPreviewOfTheDesign(const std::string& where) {
    const auto mapped = mappedElements();
    if (mapped.empty()) return;
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << where;
    EXPECT_EQ(mapped, mappedElements()) << where << ": the canvas maps elements of another design";
  }

  static const wchar_t* reportedLack(Command command) {
    return command == Command::Open ? L"打开失败：内存不足，当前设计未改变" : L"导入失败：内存不足，当前设计未改变";
  }

  enum class Outcome { Reported, Shown, PreviewLost };

  // What a run that ran out of memory may end in: the lack of memory
  // reported with the design as it was before; or the whole new design in
  // place, with its preview, or with the reason its preview could not be
  // built and nothing on the canvas mapped to a node. Whatever design is in
  // place, the canvas maps no element of another one.
  Outcome expectSoundEnd(Command command, const DesignState& before, const std::string& where) {
    Outcome outcome = Outcome::Reported;
    if (status() == succeeded(command) || status().rfind(previewFailed(), 0) == 0) {
      outcome = status() == succeeded(command) ? Outcome::Shown : Outcome::PreviewLost;
      const DesignState after = state();
      EXPECT_EQ(after.undoSteps, 0u) << where;
      EXPECT_EQ(after.dirty, command == Command::Import) << where;
      EXPECT_EQ(after.filePath, command == Command::Open ? toUtf8(designPath_) : "") << where;
      if (command == Command::Open) {
        EXPECT_EQ(after.json, designJson_) << where;
      }
      if (outcome == Outcome::PreviewLost) {
        EXPECT_TRUE(shell_.canvas->previewUids.empty()) << where << ": the previous design's preview stayed";
        EXPECT_EQ(visiblePreviews(), 0) << where;
      }
    } else {
      EXPECT_EQ(status(), reportedLack(command)) << where;
      EXPECT_TRUE(state() == before) << where;
      // The design in place maps elements; a canvas that maps none had its
      // preview taken off and shows nothing.
      if (shell_.canvas->previewUids.empty()) {
        EXPECT_EQ(visiblePreviews(), 0) << where;
      }
    }
    expectPreviewOfTheDesign(where);
    return outcome;
  }

  std::wstring succeeded(Command command) {
    return command == Command::Open ? L"已打开: " + designPath_ : L"已导入: " + dialogs_.scriptPath;
  }

  int rebuilds_ = 0;
  std::string designJson_;
  std::string script_;
  std::wstring designPath_;
  std::wstring startPath_;
};

TEST_F(DocumentMemory, AFileThatCannotBeHeldInMemoryLeavesTheDesignAndSaysSo) {
  struct Case {
    Command command;
    const char* language;
    std::size_t fileBytes;
    std::wstring status;
  };
  const std::vector<Case> cases = {
      {Command::Open, "", designJson_.size(), L"打开失败：内存不足，当前设计未改变"},
      {Command::Import, "", script_.size(), L"导入失败：内存不足，当前设计未改变"},
      {Command::Open, "en", designJson_.size(), L"Open failed: not enough memory; the design is unchanged"},
      {Command::Import, "en", script_.size(), L"Import failed: not enough memory; the design is unchanged"},
  };
  const DesignState before = state();
  const PreviewUidMap preview = shell_.canvas->previewUids;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command == Command::Open ? "open" : "import") + " " + c.language);
    currentLanguage() = c.language;
    // The buffer for the file's bytes is the first allocation that large: the
    // one that fails when a large file meets a fragmented 32-bit address space.
    const AllocationReport report = runFailing(c.command, {0, c.fileBytes});
    EXPECT_GE(report.refused, 1);
    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(state() == before);
    EXPECT_EQ(shell_.canvas->document, &shell_.document);
    EXPECT_TRUE(shell_.canvas->previewUids == preview) << "the preview shows the design as it was";
  }
  // With the memory it needs, each file is taken in.
  currentLanguage().clear();
  for (Command command : {Command::Open, Command::Import}) {
    run(command);
    EXPECT_EQ(status(), succeeded(command));
    EXPECT_FALSE(state() == before);
    EXPECT_FALSE(shell_.canvas->previewUids.empty());
    expectPreviewOfTheDesign(command == Command::Open ? "open" : "import");
  }
}

TEST_F(DocumentMemory, WhereverAnAllocationFailsTheCommandFinishesOrChangesNothing) {
  // One allocation after another fails: reading, parsing, building the new
  // design, the importer's tables, building and showing its preview. How
  // many allocations a run makes varies a little from run to run (the
  // library keeps layout caches), so each run is judged on its own.
  for (Command command : {Command::Open, Command::Import}) {
    SCOPED_TRACE(command == Command::Open ? "open" : "import");
    // How many allocations a whole run makes; afterwards back to the start.
    const long total = runFailing(command, {}).allocations;
    ASSERT_EQ(status(), succeeded(command));
    ASSERT_GT(total, 10);
    enterStartState();
    int reported = 0;
    int previewsLost = 0;
    for (long n = 1; n <= total + 1; ++n) {
      const std::string where = "allocation " + std::to_string(n) + " of " + std::to_string(total);
      const DesignState before = state();
      AllocationReport report;
      try {
        report = runNoting(command, {n});
      } catch (const std::bad_alloc&) {
        FAIL() << "the failure of " << where << " escaped the command";
      }
      if (report.refused == 0) break;  // past the last allocation
      const Outcome outcome = expectSoundEnd(command, before, where);
      if (HasFailure()) return;
      reported += outcome == Outcome::Reported;
      previewsLost += outcome == Outcome::PreviewLost;
      enterStartState();
    }
    EXPECT_GT(reported, 50) << "runs that reported the lack of memory, of " << total;
    EXPECT_GT(previewsLost, 0) << "runs where the new design's preview could not be built";

    // The first allocation after the new design's preview was committed
    // fails, so the previous design is put back while the canvas shows the
    // new one, and its view is built again; now the m-th allocation after
    // that first failure fails too, wherever it is in that second build.
    int putBack = 0;
    int putBackPreviewsLost = 0;
    for (long m = 1;; ++m) {
      const std::string where = "the first allocation after the preview, and " + std::to_string(m) + " after it";
      const DesignState before = state();
      const std::wstring statusBefore = status();
      AllocationReport report;
      try {
        report = runNoting(command, {0, 0, m}, true);
      } catch (const std::bad_alloc&) {
        FAIL() << "the failure of " << where << " escaped the command";
      }
      if (report.refused < 2) break;  // past the last allocation
      if (status() == statusBefore && !shell_.canvas->previewUids.empty()) {
        // The second failure hit the report itself, once the design and its
        // preview were back: the line cannot say it, nothing else is amiss.
        EXPECT_TRUE(state() == before) << where;
        expectPreviewOfTheDesign(where);
      } else if (expectSoundEnd(command, before, where) == Outcome::Reported && rebuilds_ >= 2) {
        ++putBack;
        putBackPreviewsLost += shell_.canvas->previewUids.empty();
      }
      if (HasFailure()) return;
      enterStartState();
    }
    EXPECT_GT(putBack, 0) << "runs that put the previous design back after the new one's preview";
    EXPECT_GT(putBackPreviewsLost, 0) << "put-back designs whose preview could not be built";
  }
}

TEST_F(DocumentMemory, UndoingOrRedoingANewDesignWhosePreviewFailsShowsNoOtherDesign) {
  // Undo and redo of a new document swap whole designs, whose node ids
  // collide. Wherever an allocation of the step fails, the canvas ends with
  // the preview of the design in place or, with the reason in the status
  // line, none. (Undo and redo have no memory handling of their own: a run
  // whose failure left the step is not judged here.)
  for (const bool redoing : {false, true}) {
    SCOPED_TRACE(redoing ? "redo" : "undo");
    const auto step = [this, redoing] { redoing ? redo(shell_) : undo(shell_); };
    const auto prepare = [this, redoing] {
      enterStartState();
      newDocument(shell_);
      if (redoing) undo(shell_);
    };
    prepare();
    const long total = runWithFailingAllocations({}, step).allocations;
    ASSERT_EQ(status(), redoing ? L"已重做" : L"已撤销");
    int previewsLost = 0;
    for (long n = 1; n <= total; ++n) {
      const std::string where = "allocation " + std::to_string(n) + " of " + std::to_string(total);
      prepare();
      try {
        if (runWithFailingAllocations({n}, step).refused == 0) break;
      } catch (const std::bad_alloc&) {
        continue;
      }
      if (status().rfind(previewFailed(), 0) == 0) {
        ++previewsLost;
        EXPECT_TRUE(shell_.canvas->previewUids.empty()) << where << ": the other design's preview stayed";
        EXPECT_EQ(visiblePreviews(), 0) << where;
      } else {
        EXPECT_EQ(status(), redoing ? L"已重做" : L"已撤销") << where;
      }
      expectPreviewOfTheDesign(where);
      if (HasFailure()) return;
    }
    EXPECT_GT(previewsLost, 0) << "steps whose preview could not be built";
  }
}

TEST_F(DocumentMemory, ThePreviewTakenOffTheCanvasGoesWholeOrStays) {
  // The library retires a committed preview in one step: wherever memory
  // runs out on the way, every element stays linked and found by its id, or
  // every element is gone from the window.
  for (long n = 1;; ++n) {
    const std::string where = "allocation " + std::to_string(n);
    ASSERT_TRUE(rebuildCanvas(shell_.rebuild)) << where;
    std::vector<mui::Element*> tops;
    for (const auto& child : shell_.canvas->children) tops.push_back(child.get());
    ASSERT_FALSE(tops.empty());
    std::vector<std::pair<int, mui::Element*>> elements;  // the id and parent of every element under them
    for (const auto& [id, uid] : shell_.canvas->previewUids) {
      mui::Element* element = shell_.window->element_by_id(id);
      ASSERT_NE(element, nullptr) << where;
      elements.emplace_back(id, element->parent);
    }
    bool retired = false;
    AllocationReport report;
    try {
      report = runWithFailingAllocations({n}, [&] { retired = shell_.window->retire_roots(tops); });
    } catch (const std::bad_alloc&) {
      for (const auto& [id, parent] : elements) {
        const mui::Element* element = shell_.window->element_by_id(id);
        ASSERT_NE(element, nullptr) << where << ": element " << id << " lost";
        EXPECT_EQ(element->parent, parent) << where << ": element " << id;
        EXPECT_EQ(element->window, shell_.window) << where << ": element " << id;
        // Callbacks hold an element through its lifetime token: still alive.
        EXPECT_NE(element->lifetime_serial(), 0u) << where << ": element " << id << " reads as freed";
      }
      EXPECT_EQ(shell_.canvas->children.size(), tops.size()) << where;
      if (HasFailure()) return;
      continue;
    }
    ASSERT_TRUE(retired) << where;
    for (const auto& [id, parent] : elements) {
      EXPECT_EQ(shell_.window->element_by_id(id), nullptr) << where << ": element " << id << " stayed";
    }
    EXPECT_TRUE(shell_.canvas->children.empty()) << where;
    shell_.canvas->previewUids.clear();
    ASSERT_GT(n, 1) << "the retire allocated nothing to fail";
    if (report.refused == 0) break;  // past its last allocation
  }
}

}  // namespace
}  // namespace kiv::designer
