// Random edit histories on multi-window documents: every undo, redo and
// withdrawal must land on exactly the state it names, merging must follow its
// rules, and the unsaved-changes flag must follow the revisions.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "designer/document/commands/command_stack.h"
#include "tests/unit/commands/history_fuzzer.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

// What the history should be, kept apart from the stack's own bookkeeping.
struct ShadowEntry {
  int before, after;
  std::string mergeKey;
};

}  // namespace

TEST(CommandHistoryProperty, RandomHistoriesUndoAndRedoExactly) {
  int merges = 0, failures = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    HistoryFuzzer fuzz(seed);
    Document doc = makeSampleDocument();
    CommandStack stack;
    std::map<int, std::string> states{{0, canonicalJson(doc)}};
    std::vector<ShadowEntry> undo, redo;
    int current = 0, saved = 0, nextState = 1;
    bool mergeOpen = false;

    for (int step = 0; step < 300; ++step) {
      const int roll = fuzz.pick(100);
      if (roll < 62) {
        const bool mergeable = fuzz.chance(60);
        Generated g = fuzz.make(doc);
        const std::string before = canonicalJson(doc);
        if (!stack.push(doc, std::move(g.command), mergeable)) {
          ++failures;
          ASSERT_EQ(canonicalJson(doc), before) << "a refused command left a trace at step " << step;
          mergeOpen = false;
        } else {
          const int state = nextState++;
          states[state] = canonicalJson(doc);
          const bool merge = mergeable && mergeOpen && !undo.empty() && !g.mergeKey.empty() &&
                             undo.back().mergeKey == g.mergeKey;
          if (merge) {
            undo.back().after = state;
            ++merges;
          } else {
            undo.push_back({current, state, g.mergeKey});
          }
          redo.clear();
          current = state;
          mergeOpen = mergeable;
        }
      } else if (roll < 80) {
        const bool done = stack.undo(doc);
        ASSERT_EQ(done, !undo.empty()) << "step " << step;
        if (done) {
          redo.push_back(undo.back());
          undo.pop_back();
          current = redo.back().before;
          ASSERT_EQ(canonicalJson(doc), states[current]) << "undo at step " << step;
          mergeOpen = false;  // with nothing to undo the call changes nothing
        }
      } else if (roll < 88) {
        const bool done = stack.redo(doc);
        ASSERT_EQ(done, !redo.empty()) << "step " << step;
        if (done) {
          undo.push_back(redo.back());
          redo.pop_back();
          current = undo.back().after;
          ASSERT_EQ(canonicalJson(doc), states[current]) << "redo at step " << step;
          mergeOpen = false;
        }
      } else if (roll < 95) {
        // A withdrawn step goes as if never pushed: its state before, and
        // no redo entry, neither its own nor those made on its state.
        const bool done = stack.withdrawLast(doc);
        ASSERT_EQ(done, !undo.empty()) << "step " << step;
        if (done) {
          current = undo.back().before;
          undo.pop_back();
          redo.clear();
          ASSERT_EQ(canonicalJson(doc), states[current]) << "withdraw at step " << step;
          mergeOpen = false;
        }
      } else {
        stack.markSaved();
        saved = current;
        mergeOpen = false;
      }
      ASSERT_EQ(stack.undoEntries().size(), undo.size()) << "step " << step;
      ASSERT_EQ(stack.redoEntries().size(), redo.size()) << "step " << step;
      ASSERT_EQ(stack.isDirty(), current != saved) << "step " << step;
      ASSERT_EQ(stack.mergingOpen(), mergeOpen) << "step " << step;
    }

    while (!redo.empty()) {
      ASSERT_TRUE(stack.redo(doc));
      undo.push_back(redo.back());
      redo.pop_back();
    }
    const std::string final = canonicalJson(doc);
    ASSERT_EQ(final, states[undo.empty() ? current : undo.back().after]);
    while (stack.undo(doc)) {
    }
    EXPECT_EQ(canonicalJson(doc), states[0]);
    EXPECT_EQ(stack.isDirty(), saved != 0);
    while (stack.redo(doc)) {
    }
    EXPECT_EQ(canonicalJson(doc), final);
  }
  // The histories did exercise merging and refusals.
  EXPECT_GT(merges, 12);
  EXPECT_GT(failures, 12);
}
