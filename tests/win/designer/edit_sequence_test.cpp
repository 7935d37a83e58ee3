// Random sequences of the designer's own edits, made through the functions
// the shell calls for the palette, the edit and arrangement buttons, the
// inspector's fields, click actions and handler names, the list editors'
// save, the window tabs and undo/redo: after every step the design passes
// the validation that saving runs. Each sequence is seeded; a failure names
// the seed, the step and the edit. KIV_EDIT_SEED=<n> replays one seed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "designer/app/edit_actions.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/catalog/list_editing.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "tests/win/designer/running_designer.h"
#include "tests/win/designer/saving_dialogs.h"

namespace kiv::designer {
namespace {

// Also sets the floor for the final check: more than a quarter of the steps, here over 50 of 200,
// must have changed the design.
constexpr int kStepsPerSequence = 200;

// The fixture's parameter is the seed. One generator is handed by reference through all the
// helpers, so a sequence is defined by the order of its draws: adding, removing or reordering a
// draw changes what every seed does from that point on.
class EditSequences : public designer_test::RunningDesigner<designer_test::SavingDialogs>,
                      public ::testing::WithParamInterface<uint32_t> {
 protected:
  using Rng = std::mt19937;

  // The list must not be empty, because size() - 1 would wrap round to the largest size_t. The
  // result refers into the list, so a pick from a temporary vector has to be copied within the
  // same statement.
  template <class T>
  static const T& pick(Rng& rng, const std::vector<T>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
  }
  // Both ends are included: number(rng, 0, 2) == 0 holds one time in three.
  static int number(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // Every node of the window being edited, its root first.
  std::vector<DesignNode*> nodes() {
    std::vector<DesignNode*> out;
    // A stack instead of recursion: a parent comes before its children, and the last child before
    // the first. A null root gives an empty list, which pick() cannot take.
    std::vector<DesignNode*> pending{shell_.document.activeTree()};
    while (!pending.empty()) {
      DesignNode* node = pending.back();
      pending.pop_back();
      if (node == nullptr) continue;
      out.push_back(node);
      for (const auto& child : node->children) pending.push_back(child.get());
    }
    return out;
  }

  // Selects one node, and now and then some of its siblings with it.
  std::string selectSome(Rng& rng) {
    // The nodes are gathered afresh on each call, since an earlier edit may have removed some;
    // pointers are not kept from one step to the next.
    const std::vector<DesignNode*> all = nodes();
    DesignNode* node = pick(rng, all);
    selectNodeByUid(shell_, node->uid);
    std::string what = "select " + node->type + " " + std::to_string(node->uid);
    // The root has no parent and so no siblings. Otherwise one selection in three tries to grow,
    // and each sibling joins with an even chance, so it may still end with one node. Grouping and
    // aligning need several nodes of the same panel.
    if (node->parent != nullptr && number(rng, 0, 2) == 0) {
      for (const auto& sibling : node->parent->children)
        if (sibling.get() != node && number(rng, 0, 1) == 0) {
          shell_.canvas->extraSelection.insert(sibling->uid);
          what += "+" + std::to_string(sibling->uid);
        }
    }
    return what;
  }

  // A value for the property as the inspector's editors hand one over, now
  // and then outside the property's range or of a text the rules refuse.
  static PropValue valueFor(Rng& rng, const PropSpec& propDef) {
    // One list serves every text property whatever its meaning, so a date field may be handed a
    // path or a list. Some entries are only nearly right, such as 30 February or the hour 25.
    static const std::vector<std::string> texts = {
        "", "a", "a|b|c", "x|", "1|2|3", "0|0", "-1|2", "2024-02-30", "2030-01-01", "12:30", "25:00",
        "https://example.com/a.mp4", "\\\\server\\share\\a.mp4", "C:\\media\\a.mp4", "nul.mp4", "FF0000FF|FF00FF00",
        "A\n  B\n      C", "col|col2", "r1\tr2\nr3", "0\tA\n5\tB", "1e3|2.5", "名字|值"};
    switch (propDef.kind) {
      case PropKind::Int:
      case PropKind::Enum: {
        // An Enum's bounds lie just outside its indexes: three options give -1 and 3. Int bounds
        // are held within 100000 either way before the cast, so that a huge limit still fits an
        // int64_t.
        const int64_t lo =
            propDef.kind == PropKind::Enum ? -1 : static_cast<int64_t>(std::max(propDef.minValue, -100000.0));
        const int64_t hi = propDef.kind == PropKind::Enum ? static_cast<int64_t>(propDef.options.size())
                                                          : static_cast<int64_t>(std::min(propDef.maxValue, 100000.0));
        // For an Int from 0 to 100 this gives 0, 1, 100, 101, 0, 1, 5, 150 and -3: both edges, one
        // past the top, and fixed values that may fall outside.
        const std::vector<int64_t> values = {lo, lo + 1, hi, hi + 1 > hi ? hi + 1 : hi, 0, 1, 5, 150, -3};
        return PropValue(pick(rng, values));
      }
      case PropKind::Float: {
        const std::vector<double> values = {-5.0, 0.0, 0.5, 10.0, 150.0, 1e9};
        return PropValue(pick(rng, values));
      }
      case PropKind::Bool: return PropValue(number(rng, 0, 1) == 1);
      case PropKind::Color: return PropValue(static_cast<uint32_t>(number(rng, 0, 1) ? 0xFF3366CCu : 0u));
      default: return PropValue(pick(rng, texts));
    }
  }

  // One random edit, often on a freshly selected node; what it did, for the
  // failure message.
  std::string step(Rng& rng) {
    if (number(rng, 0, 1) == 0) {
      // Selecting is a statement of its own because the operands of + may be evaluated in either
      // order; the selection and its draws must come before the edit.
      const std::string selected = selectSome(rng);
      return selected + "; " + edit(rng);
    }
    return edit(rng);
  }

  // The first node of the type in the window being edited, added from the palette when there is none.
  DesignNode* anyOf(const std::string& type) {
    for (DesignNode* node : nodes())
      if (node->type == type) return node;
    selectNodeByUid(shell_, shell_.document.activeTree()->uid);
    addFromPalette(shell_, type);
    // The palette may refuse to add, which leaves another node selected or none, so the type is
    // checked before the node is handed on. Callers must expect null.
    return selectedNode(shell_) != nullptr && selectedNode(shell_)->type == type ? selectedNode(shell_) : nullptr;
  }

  // Draws one of 32 actions; those with several case labels come up more often, a property edit 3
  // times in 32. A refused edit is a valid outcome: only the caller judges the design afterwards.
  std::string edit(Rng& rng) {
    const WidgetCatalog& catalog = WidgetCatalog::instance();
    static const std::vector<std::wstring> names = {L"btnOk", L"1x", L"", L"名字", L"a b", L"idForm", L"_x9",
                                                    std::wstring(130, L'n')};
    static const std::vector<std::wstring> numbers = {L"1", L"15", L"150", L"-5", L"0", L"2000000", L"abc", L"80"};
    // AutoIt ignores case in function names, so OnA and onA are the same handler there; MsgBox is
    // one of its built-in functions and While a keyword.
    static const std::vector<std::wstring> handlers = {L"OnA", L"onA", L"OnB", L"MsgBox", L"1x", L"", L"While"};
    const int action = number(rng, 0, 31);
    switch (action) {
      case 0:
      case 1: return selectSome(rng);
      case 2:
      case 3: {
        const std::vector<WidgetDef>& defs = catalog.definitions();
        const std::string& type = pick(rng, defs).type;
        // A window is the root of a surface, not a control to drop in one. The draw still counts
        // as a step.
        if (type == "Window") return "palette: skipped the window";
        addFromPalette(shell_, type);
        return "add " + type;
      }
      case 4: duplicateSelection(shell_); return "duplicate";
      case 5: copyNodes(shell_); return "copy";
      case 6:
      case 7: pasteNodes(shell_); return "paste";
      case 8: deleteSelection(shell_); return "delete";
      case 9: groupSelection(shell_); return "group";
      case 10: ungroupPanel(shell_); return "ungroup";
      case 11: convertNodeType(shell_); return "convert";
      case 12: switchContainerDirection(shell_); return "direction";
      case 13: moveSelectionUpDown(shell_, number(rng, 0, 1) ? 1 : -1); return "move up/down";
      case 14: {
        const std::wstring& name = pick(rng, names);
        onNameFieldChanged(shell_, name);
        // Cut to 12 characters so that the 130-character name does not flood the failure message.
        return "name " + toUtf8(name.substr(0, 12));
      }
      case 15: {
        const std::wstring text = number(rng, 0, 3) == 0 ? std::wstring(600, L't') : L"文字 text";
        onTextFieldChanged(shell_, text);
        return "text of " + std::to_string(text.size());
      }
      case 16:
      case 17: {
        const std::wstring& text = pick(rng, numbers);
        const int field = number(rng, 0, 3);
        // The table must keep the order of the letters in "xywh": field 2 edits the width and is
        // reported as "w".
        void (*edits[])(ShellState&, const std::wstring&) = {onXFieldChanged, onYFieldChanged, onWidthFieldChanged,
                                                              onHeightFieldChanged};
        edits[field](shell_, text);
        return std::string("xywh").substr(static_cast<std::size_t>(field), 1) + " " + toUtf8(text);
      }
      case 18:
      case 19:
      case 20: {
        const DesignNode* node = selectedNode(shell_);
        const WidgetDef* def = node != nullptr ? catalog.find(node->type) : nullptr;
        // Also guards pick(), which needs at least one property to choose from.
        if (def == nullptr || def->props.empty()) return "property: nothing selected";
        const PropSpec& propDef = pick(rng, def->props);
        const PropValue value = valueFor(rng, propDef);
        applyPropertyEdit(shell_, propDef.key, value, false);
        return "property " + propDef.key;
      }
      case 21: {
        const int field = number(rng, 0, 21);
        const int value = pick(rng, std::vector<int>{-1, 0, 1, 2, 4, 8, 600});
        // Only 0 to 21 are drawn, so a layout field with a higher number is not tried until that
        // bound is raised.
        applyLayoutEdit(shell_, static_cast<LayoutField>(field), value, number(rng, 0, 1) == 1);
        return "layout " + std::to_string(field) + " = " + std::to_string(value);
      }
      case 22: {
        const int kind = number(rng, 0, 3);
        validateClickAction(shell_, kind);
        return "click action " + std::to_string(kind);
      }
      case 23: {
        const DesignNode* node = selectedNode(shell_);
        const WidgetDef* def = node != nullptr ? catalog.find(node->type) : nullptr;
        if (def == nullptr || def->events.empty()) return "handler: no event";
        const std::string& event = pick(rng, def->events);
        const std::wstring& name = pick(rng, handlers);
        validateHandlerName(shell_, event, name);
        return "handler " + event + " = " + toUtf8(name);
      }
      case 24: {
        // The tree editor's save, after its row buttons.
        DesignNode* node = anyOf("Tree");
        if (node == nullptr) return "tree editor: no tree";
        // Fills the editor's state by hand, as opening it on this node would: the uid to save to
        // and the rows from the node's present text.
        shell_.listEditors.tree.uid = node->uid;
        shell_.listEditors.treeRows = parseTreeText(node->props.getString("nodes", ""));
        for (int i = 0; i < 4; ++i) {
          shell_.listEditors.treeRows.push_back({number(rng, 0, 3), number(rng, 0, 4) == 0 ? "  " : "n"});
          // The row index may equal the number of rows, one past the last, so the operation also
          // meets an index with no row behind it.
          applyTreeRowOp(shell_.listEditors.treeRows,
                         static_cast<std::size_t>(number(rng, 0, static_cast<int>(shell_.listEditors.treeRows.size()))),
                         static_cast<ListRowOp>(number(rng, 0, 4)));
        }
        saveTreeNodes(shell_);
        return "tree editor save";
      }
      case 25: {
        DesignNode* node = anyOf("DataView");
        if (node == nullptr) return "rows editor: no data view";
        shell_.listEditors.dataView.uid = node->uid;
        shell_.listEditors.dataViewRows =
            dataViewModelFromText(node->props.getString("columns", ""), node->props.getString("rows", ""));
        addDataViewRow(shell_.listEditors.dataViewRows);
        saveDataViewRows(shell_);
        return "rows editor save";
      }
      case 26: addChildWindow(shell_); return "add child window";
      case 27: deleteChildWindow(shell_); return "delete child window";
      case 28: {
        // The current window may be drawn too. With three windows the index runs from 0 to 2.
        const int index = number(rng, 0, static_cast<int>(shell_.document.surfaces.size()) - 1);
        switchSurface(shell_, index);
        return "switch to window " + std::to_string(index);
      }
      case 29: undo(shell_); return "undo";
      case 30: redo(shell_); return "redo";
      default: {
        // Modes 0 to 7 align or distribute, and 8 to 10 become 0 to 2 for matchSize: mode 10 calls
        // matchSize with 2, which matches width and height together.
        const int mode = number(rng, 0, 10);
        if (mode < 8)
          alignOrDistribute(shell_, mode);
        else
          matchSize(shell_, mode - 8);
        return "arrange " + std::to_string(mode);
      }
    }
  }
};

TEST_P(EditSequences, EveryStepLeavesADesignThatSaves) {
  const char* chosen = std::getenv("KIV_EDIT_SEED");
  // The variable overrides the parameter of every instance, so all of them replay the same seed.
  // Text that is not a number reads as seed 0.
  const uint32_t seed = chosen != nullptr ? static_cast<uint32_t>(std::strtoul(chosen, nullptr, 10)) : GetParam();
  Rng rng(seed);
  std::string problem;
  // The starter is checked first, so that a fault already in it is not blamed on the first edit.
  ASSERT_TRUE(validateDocumentForGenerate(shell_.document, &problem)) << problem;
  std::vector<std::string> done;
  int changes = 0;
  for (int i = 0; i < kStepsPerSequence; ++i) {
    // Read before the step and compared after it, so a step that makes several edits counts as one
    // change.
    const uint64_t revision = shell_.commands.currentRevision();
    done.push_back(step(rng));
    if (shell_.commands.currentRevision() != revision) ++changes;
    // KIV_EDIT_TRACE=1 lists every step, a star marking those that changed
    // the design, with the reason of a step the design check refused.
    if (std::getenv("KIV_EDIT_TRACE") != nullptr)
      std::printf("%d %s%s %s\n", i, done.back().c_str(), shell_.commands.currentRevision() != revision ? " *" : "",
                  shell_.commands.refusal().c_str());
    // Runs after steps 7, 15 and so on to 199, 25 times in all, and before the check, so that
    // whatever the pumping sets off is validated too.
    if (i % 8 == 7) pump();
    if (!validateDocumentForGenerate(shell_.document, &problem)) {
      std::ostringstream last;
      // Starts six from the end, or at 0 for a shorter list, where the unsigned subtraction would
      // wrap: after ten steps it lists entries 4 to 9. FAIL then leaves the test, so no edit runs
      // on a design already found invalid.
      for (std::size_t k = done.size() > 6 ? done.size() - 6 : 0; k < done.size(); ++k) last << "\n  " << done[k];
      FAIL() << "seed " << seed << ", step " << i << " (" << done.back() << "): " << problem << "\nthe last steps:"
             << last.str();
    }
  }
  // The sequence changes the design often enough to mean something.
  EXPECT_GT(changes, kStepsPerSequence / 4) << "seed " << seed;
}

// Each seed is a test of its own, starting from its own fixture. A seed found to fail elsewhere
// can be added here to keep it running.
INSTANTIATE_TEST_SUITE_P(Seeds, EditSequences, ::testing::Values(20261214u, 7u, 4242u, 99u));

}  // namespace
}  // namespace kiv::designer
