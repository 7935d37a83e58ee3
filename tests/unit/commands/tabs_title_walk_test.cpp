// Random runs of title edits on a Tabs container, as a user makes them:
// letters typed and deleted, bars typed and deleted, whole titles deleted,
// titles pasted in another order or new ones pasted in, ranges selected and
// typed or pasted over, over a two-letter alphabet so that equal and empty
// titles are common. Each run is one undo step with the design checked at
// every step. The rules that must hold at every step are checked, and each
// step is also read against the text before it alone (the rule the run rule
// grew from), so that the steps where the two differ can be counted and read
// (set KIV_TITLE_WALK_REPORT=1 to print them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <random>
#include <string_view>
#include <unordered_map>

#include "designer/catalog/list_formats.h"
#include "designer/document/commands/command_stack.h"
#include "designer/document/commands/property_commands.h"
#include "designer/document/validation/document_validation.h"
#include "tests/unit/commands/command_fixture.h"

using namespace kiv::designer;
using namespace kiv::designer::testing;

namespace {

std::vector<int32_t> pageSlots(const DesignNode& tabs) {
  std::vector<int32_t> out;
  for (const auto& child : tabs.children) out.push_back(child->slot);
  return out;
}

// How far two texts agree from their start and from their end; where the
// two overlap in the shorter text, one text is the other with bytes only
// inserted or only taken away.
struct CommonEnds {
  std::size_t oldSize, newSize, shorter, start = 0, tail = 0;
  CommonEnds(const std::string& oldText, const std::string& newText)
      : oldSize(oldText.size()), newSize(newText.size()), shorter(std::min(oldSize, newSize)) {
    while (start < shorter && oldText[start] == newText[start]) ++start;
    while (tail < shorter && oldText[oldSize - 1 - tail] == newText[newSize - 1 - tail]) ++tail;
  }
  bool onlyInsertedOrRemoved() const { return start + tail >= shorter; }
};

// Where each title goes when an edit is read alone, against the text just
// before it: the one span it changed, the letters outside it, the bars it
// kept, and the titles it left matched by text, then in order when as many
// are left on both sides.
std::vector<int64_t> placesReadAlone(const std::string& oldText, const std::string& newText) {
  const CommonEnds ends(oldText, newText);
  const std::size_t oldSize = ends.oldSize, newSize = ends.newSize, shorter = ends.shorter;
  std::size_t start = ends.start, tail = ends.tail;
  if (ends.onlyInsertedOrRemoved()) {
    const std::string& longer = oldSize > newSize ? oldText : newText;
    const std::size_t length = longer.size() - shorter;
    const std::size_t earliest = shorter - tail;
    for (std::size_t at = start + 1; length > 0 && at-- > earliest;) {
      const bool barAfter = longer[at + length - 1] == '|' && (at == 0 || longer[at - 1] == '|');
      const bool barBefore = longer[at] == '|' && (at + length == longer.size() || longer[at + length] == '|');
      if (barAfter || barBefore) {
        start = at;
        break;
      }
    }
    tail = shorter - start;
  }
  const std::size_t oldEnd = oldSize - tail, newEnd = newSize - tail;
  std::vector<uint32_t> titleAt(newSize + 1, 0);
  for (std::size_t i = 0; i < newSize; ++i) titleAt[i + 1] = titleAt[i] + (newText[i] == '|');
  const auto moved = [&](std::size_t position) { return position - oldEnd + newEnd; };
  const auto kept = [&](std::size_t bar) { return bar < start || bar >= oldEnd; };
  const auto piecesOf = [](const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    for (std::size_t first = 0;;) {
      const std::size_t bar = text.find('|', first);
      pieces.emplace_back(first, bar == std::string::npos ? text.size() : bar);
      if (bar == std::string::npos) return pieces;
      first = bar + 1;
    }
  };
  const auto oldPieces = piecesOf(oldText), newPieces = piecesOf(newText);
  std::vector<int64_t> target(oldPieces.size(), -1);
  std::vector<bool> claimed(newPieces.size(), false);
  std::vector<std::size_t> unexplained;
  for (std::size_t index = 0; index < oldPieces.size(); ++index) {
    const auto [first, last] = oldPieces[index];
    const std::size_t before = first < start ? std::min(last, start) - first : 0;
    const std::size_t firstAfter = std::max(first, oldEnd);
    const std::size_t after = last > firstAfter ? last - firstAfter : 0;
    int64_t& place = target[index];
    if (before + after > 0) {
      place = before >= after ? titleAt[first] : titleAt[moved(firstAfter)];
    } else if ((index == 0 || kept(first - 1)) && (index + 1 == oldPieces.size() || kept(last))) {
      place = first <= start ? titleAt[first] : titleAt[moved(first)];
    } else {
      unexplained.push_back(index);
      continue;
    }
    claimed[static_cast<std::size_t>(place)] = true;
  }
  const auto textOf = [](const std::string& text, std::pair<std::size_t, std::size_t> piece) {
    return std::string_view(text).substr(piece.first, piece.second - piece.first);
  };
  std::unordered_map<std::string_view, std::deque<std::size_t>> freeByText;
  for (std::size_t j = 0; j < newPieces.size(); ++j)
    if (!claimed[j]) freeByText[textOf(newText, newPieces[j])].push_back(j);
  std::vector<std::size_t> unmatched;
  for (const std::size_t index : unexplained) {
    auto found = freeByText.find(textOf(oldText, oldPieces[index]));
    if (found == freeByText.end() || found->second.empty()) {
      unmatched.push_back(index);
      continue;
    }
    target[index] = static_cast<int64_t>(found->second.front());
    claimed[found->second.front()] = true;
    found->second.pop_front();
  }
  std::vector<std::size_t> unclaimed;
  for (std::size_t j = 0; j < newPieces.size(); ++j)
    if (!claimed[j]) unclaimed.push_back(j);
  if (unclaimed.size() == unmatched.size())
    for (std::size_t k = 0; k < unmatched.size(); ++k) target[unmatched[k]] = static_cast<int64_t>(unclaimed[k]);
  return target;
}

// What one edit read alone does to the pages and the selection: pages and the
// selection follow their titles; those whose title went away go to the
// selection before the edit, or the last tab when that is past the tabs.
void placeReadAlone(const std::string& oldText, const std::string& newText, std::vector<int32_t>& slots,
                    int64_t& selected) {
  const std::vector<int64_t> targets = placesReadAlone(oldText, newText);
  const int64_t last = std::max<int64_t>(static_cast<int64_t>(tabPageCount(newText)), 1) - 1;
  const int64_t fallback = selected <= last ? selected : last;
  const auto follow = [&](int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(targets.size())) return fallback;
    const int64_t found = targets[static_cast<std::size_t>(index)];
    return found >= 0 ? found : fallback;
  };
  for (int32_t& slot : slots) slot = static_cast<int32_t>(follow(slot));
  selected = follow(selected);
}

// The titles of a text and where each starts.
struct Titles {
  std::vector<std::string> texts;
  std::vector<std::size_t> starts;
  explicit Titles(const std::string& text) {
    for (std::size_t first = 0;;) {
      const std::size_t bar = text.find('|', first);
      starts.push_back(first);
      texts.push_back(text.substr(first, bar == std::string::npos ? std::string::npos : bar - first));
      if (bar == std::string::npos) break;
      first = bar + 1;
    }
  }
  std::size_t end(std::size_t title) const { return starts[title] + texts[title].size(); }
  // The title that holds the byte at `at` of the text (a bar: the title it ends).
  std::size_t at(std::size_t at) const {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  }
  bool unique(std::size_t title) const { return std::count(texts.begin(), texts.end(), texts[title]) == 1; }
};

// One user action: the texts the field holds after each of its keystrokes or
// pastes, and what the checks need to know of it.
struct Action {
  enum Kind { Letter, Bar, JoinBars, DeleteTitle, Reorder, PasteTitle, TypeOver, PasteOver, Erase };
  Kind kind = Letter;
  std::vector<std::string> texts;
  std::size_t title = 0;                // the title typed in, or deleted
  std::vector<std::size_t> order;       // a reorder: the titles [title, title + n) become these
  // What its first keystroke or paste did: the bytes [from, to) of the text
  // replaced by `put`.
  std::size_t from = 0, to = 0;
  std::string put;
  bool crossesBars = false;             // took a bar away without a whole title
};

// The titles of `titles` that an edit joins into one: it replaced
// [from, to), which held a bar between them, with text that has no bar. A
// title whose letters all went with the span was deleted, not joined; an
// empty one cannot be told from its bar, and is taken as joined.
std::vector<bool> joinedTitles(const Titles& titles, std::size_t from, std::size_t to, const std::string& put) {
  std::vector<bool> joined(titles.texts.size(), false);
  const std::size_t first = titles.at(from), last = titles.at(to);
  if (first == last || put.find('|') != std::string::npos) return joined;
  std::size_t count = 0;
  for (std::size_t title = first; title <= last; ++title) {
    joined[title] = titles.texts[title].empty() || titles.starts[title] < from || titles.end(title) > to;
    count += joined[title];
  }
  if (count < 2) joined.assign(joined.size(), false);
  return joined;
}

// The ways the text alone reads a step: the one span it changed, or, where
// the step only took bytes away from a repeating text, each place they fit.
struct Span {
  std::size_t from, to;
  std::string put;
};
std::vector<Span> readingsOf(const std::string& oldText, const std::string& newText) {
  const CommonEnds ends(oldText, newText);
  if (!ends.onlyInsertedOrRemoved())
    return {{ends.start, ends.oldSize - ends.tail, newText.substr(ends.start, ends.newSize - ends.tail - ends.start)}};
  std::vector<Span> readings;
  if (ends.newSize < ends.oldSize)
    for (std::size_t at = ends.shorter - ends.tail; at <= ends.start; ++at)
      readings.push_back({at, at + ends.oldSize - ends.newSize, ""});
  return readings;
}

}  // namespace

TEST(SetPropCmd, RandomTypingRunsKeepPagesWithTheirTitles) {
  std::mt19937 random(20261218);
  const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
  const auto letters = [&](std::size_t most) {
    std::string text(pick(most), 'A');
    for (char& letter : text) letter = pick(1) ? 'A' : 'B';
    return text;
  };
  const bool report = std::getenv("KIV_TITLE_WALK_REPORT") != nullptr;
  std::size_t steps = 0, differing = 0;
  std::map<std::string, std::size_t> kinds;

  for (int round = 0; round < 1500; ++round) {
    // A start every title of which makes a tab: the last one is not empty.
    std::string start;
    const std::size_t count = 1 + pick(3);
    for (std::size_t i = 0; i < count; ++i) start += (i ? "|" : "") + letters(2);
    if (start.empty() || start.back() == '|') start += 'A';
    const int64_t selected = static_cast<int64_t>(pick(count - 1));

    Document doc = windowOnlyDocument();
    DesignNode* tabs = addNode(doc, *doc.surfaces[0].tree, "Tabs");
    tabs->props.set("options", PropValue(start));
    tabs->props.set("selected", PropValue(selected));
    for (int32_t page = 0; page < static_cast<int32_t>(count); ++page) {
      DesignNodePtr child = makeNode(doc, "Panel");
      child->slot = page;
      assignContainerSlot(*tabs, std::move(child));
    }
    doc.syncSurfaceMetadata();
    const std::string before = canonicalJson(doc);
    CommandStack stack;
    stack.setDesignCheck(validateDocumentKeepingFlags);
    stack.setFlagFinder(findLibraryLimitFlags);

    std::string field = start;
    std::string history = "\"" + start + "\" tab " + std::to_string(selected);
    // Pages that stand joined, by the page that names their group: a step
    // that joins titles puts their pages in one group, and a group keeps the
    // pages that go on sharing a tab (standing, or waiting on it together).
    std::vector<std::size_t> group(count);
    for (std::size_t page = 0; page < count; ++page) group[page] = page;
    const std::size_t actions = 1 + pick(6);
    for (std::size_t a = 0; a < actions; ++a) {
      const Titles titles(field);
      const std::size_t n = titles.texts.size();
      Action action;
      action.title = pick(n - 1);
      const std::size_t first = titles.starts[action.title], last = titles.end(action.title);
      std::string text = field;
      switch (pick(8)) {
        case 0:  // a letter typed, or one deleted by Backspace, inside a title
          action.kind = Action::Letter;
          if (last > first && pick(1)) {
            text.erase(first + pick(last - first - 1), 1);
          } else {
            text.insert(first + pick(last - first), 1, pick(1) ? 'A' : 'B');
          }
          action.texts.push_back(text);
          break;
        case 1:  // a bar typed inside a title
          action.kind = Action::Bar;
          action.texts.push_back(text.insert(first + pick(last - first), 1, '|'));
          break;
        case 2:  // the bar after a title deleted
          if (action.title + 1 == n) continue;
          action.kind = Action::JoinBars;
          action.crossesBars = true;
          action.from = last, action.to = last + 1;
          action.texts.push_back(text.erase(last, 1));
          break;
        case 3:  // a whole title selected with its bar and deleted
          if (n == 1) continue;
          action.kind = Action::DeleteTitle;
          if (action.title + 1 < n)
            text.erase(first, last + 1 - first);
          else
            text.erase(first - 1, last + 1 - first);
          action.texts.push_back(text);
          break;
        case 4: {  // whole titles selected and pasted back in another order
          if (n < 2) continue;
          const std::size_t from = pick(n - 2), size = 2 + pick(n - from - 2);
          std::vector<std::size_t> order(size);
          for (std::size_t i = 0; i < size; ++i) order[i] = from + i;
          std::shuffle(order.begin(), order.end(), random);
          std::string pasted;
          for (std::size_t i = 0; i < size; ++i) pasted += (i ? "|" : "") + titles.texts[order[i]];
          text.replace(titles.starts[from], titles.end(from + size - 1) - titles.starts[from], pasted);
          if (text == field) continue;
          action.kind = Action::Reorder;
          action.title = from;
          action.order = order;
          action.texts.push_back(text);
          break;
        }
        case 5:  // a new title pasted in with its bar
          action.kind = Action::PasteTitle;
          if (pick(1))
            text.insert(first, letters(2) + "|");
          else
            text.insert(last, "|" + letters(2));
          action.texts.push_back(text);
          break;
        case 6:    // a range selected and typed over, letter by letter
        case 7: {  // or pasted over
          const std::size_t from = pick(field.size()), to = from + pick(field.size() - from);
          action.kind = pick(1) ? Action::TypeOver : Action::PasteOver;
          action.crossesBars = field.find('|', from) < to;
          std::string typed = letters(3);
          if (pick(2) == 0) typed.insert(pick(typed.size()), 1, '|');
          action.from = from, action.to = to;
          action.put = action.kind == Action::PasteOver ? typed : typed.substr(0, 1);
          if (action.kind == Action::PasteOver || typed.empty()) {
            action.texts.push_back(text.replace(from, to - from, typed));
          } else {
            text.replace(from, to - from, typed.substr(0, 1));
            action.texts.push_back(text);
            for (std::size_t i = 1; i < typed.size(); ++i) action.texts.push_back(text.insert(from + i, 1, typed[i]));
          }
          break;
        }
        default: {  // Backspace from the end, down to an empty field at most
          action.kind = Action::Erase;
          for (std::size_t keys = 1 + pick(std::min<std::size_t>(field.size(), 4)); keys > 0 && !text.empty(); --keys)
            action.texts.push_back(text.erase(text.size() - 1));
          if (action.texts.empty()) continue;
          break;
        }
      }

      for (std::size_t k = 0; k < action.texts.size(); ++k) {
        const std::string& next = action.texts[k];
        history += ", \"" + next + "\"";
        SCOPED_TRACE(history);
        const std::string docBefore = tabs->props.getString("options", "");
        const std::vector<int32_t> slotsBefore = pageSlots(*tabs);
        const int64_t selectedBefore = tabs->props.getInt("selected", -9);
        std::vector<uint64_t> waitingBefore;
        if (!stack.undoEntries().empty())
          waitingBefore = dynamic_cast<const SetPropCmd&>(*stack.undoEntries().back().command).pagesOnFallback;
        const bool inStep = docBefore == field;  // the field shows what the document holds

        const bool taken = stack.push(doc, std::make_unique<SetPropCmd>(tabs->uid, "options", PropValue(next)), true);
        const auto tabCount = static_cast<int64_t>(tabPageCount(next));
        // Every keystroke that leaves a tab is taken; an empty list is not.
        ASSERT_EQ(taken, tabCount > 0);
        field = next;
        if (!taken) continue;
        ++steps;
        const std::vector<int32_t> slots = pageSlots(*tabs);
        const int64_t selectedNow = tabs->props.getInt("selected", -9);
        const auto& edit = dynamic_cast<const SetPropCmd&>(*stack.undoEntries().back().command);
        ASSERT_GE(selectedNow, 0);
        ASSERT_LT(selectedNow, tabCount);
        for (const int32_t slot : slots) ASSERT_TRUE(slot >= 0 && slot < tabCount) << slot;
        // A page whose title went away, or has no tab, waits on the selected tab.
        const auto waiting = [&](std::size_t page, const std::vector<uint64_t>& list) {
          return std::find(list.begin(), list.end(), tabs->children[page]->uid) != list.end();
        };
        for (std::size_t page = 0; page < slots.size(); ++page) {
          if (waiting(page, edit.pagesOnFallback)) {
            EXPECT_EQ(slots[page], selectedNow) << "page " << page;
          }
        }
        // Two titles that both stand never share a tab, but for titles this
        // step joined into one, read as the user made it or as its text
        // alone reads (the two can differ where titles repeat): their pages
        // may share it while they stay together.
        if (k == 0 && inStep && action.crossesBars) {
          std::vector<std::vector<bool>> joins{joinedTitles(titles, action.from, action.to, action.put)};
          for (const Span& reading : readingsOf(docBefore, next))
            joins.push_back(joinedTitles(titles, reading.from, reading.to, reading.put));
          for (const std::vector<bool>& joined : joins) {
            std::size_t into = slots.size();
            for (std::size_t page = 0; page < slots.size(); ++page) {
              if (waiting(page, waitingBefore) || !joined[static_cast<std::size_t>(slotsBefore[page])]) continue;
              if (into == slots.size()) into = group[page];
              const std::size_t from = group[page];
              for (std::size_t& label : group)
                if (label == from) label = into;
            }
          }
        }
        for (std::size_t page = 0; page < slots.size(); ++page)
          for (std::size_t other = page + 1; other < slots.size(); ++other) {
            if (slots[page] != slots[other] || waiting(page, edit.pagesOnFallback) ||
                waiting(other, edit.pagesOnFallback))
              continue;
            EXPECT_EQ(group[page], group[other])
                << "pages " << page << " and " << other << " share a tab: " << ::testing::PrintToString(slots);
          }
        // A group keeps the pages that stay on one tab together.
        std::vector<std::size_t> regrouped(slots.size());
        for (std::size_t page = 0; page < slots.size(); ++page) {
          regrouped[page] = page;
          for (std::size_t other = 0; other < page; ++other)
            if (group[other] == group[page] && slots[other] == slots[page]) {
              regrouped[page] = regrouped[other];
              break;
            }
        }
        group = std::move(regrouped);
        if (inStep && action.texts.size() == 1) {
          // Typing in one title never moves the page of another.
          if (action.kind == Action::Letter) {
            for (std::size_t page = 0; page < slots.size(); ++page) {
              if (slotsBefore[page] != static_cast<int32_t>(action.title) && !waiting(page, waitingBefore)) {
                EXPECT_EQ(slots[page], slotsBefore[page]) << "page " << page;
              }
            }
          }
          // A title deleted whole: its page goes to the selected tab.
          if (action.kind == Action::DeleteTitle && titles.unique(action.title) &&
              !titles.texts[action.title].empty()) {
            for (std::size_t page = 0; page < slots.size(); ++page) {
              if (slotsBefore[page] == static_cast<int32_t>(action.title) && !waiting(page, waitingBefore)) {
                EXPECT_EQ(slots[page], selectedNow) << "page " << page;
              }
            }
          }
          // Titles pasted in another order: a page goes with its title.
          if (action.kind == Action::Reorder)
            for (std::size_t i = 0; i < action.order.size(); ++i) {
              const std::size_t from = action.order[i], to = action.title + i;
              if (!titles.unique(from) || titles.texts[from].empty()) continue;
              for (std::size_t page = 0; page < slots.size(); ++page) {
                if (slotsBefore[page] == static_cast<int32_t>(from) && !waiting(page, waitingBefore)) {
                  EXPECT_EQ(slots[page], static_cast<int32_t>(to)) << "page " << page;
                }
              }
            }
        }

        // The same step read alone, from the same pages and selection.
        std::vector<int32_t> alone = slotsBefore;
        int64_t aloneSelected = selectedBefore;
        placeReadAlone(docBefore, next, alone, aloneSelected);
        if (alone == slots && aloneSelected == selectedNow) continue;
        ++differing;
        static const char* const kActions[] = {"a letter", "a bar typed", "a bar deleted", "a title deleted",
                                               "titles reordered", "a title pasted in", "typed over",
                                               "pasted over", "Backspace"};
        std::string kind;
        for (std::size_t page = 0; page < slots.size() && kind.empty(); ++page) {
          if (alone[page] == slots[page]) continue;
          if (alone[page] >= tabCount)
            kind = "read alone, a page is left past the tabs (the step would be refused)";
          else if (waiting(page, waitingBefore) && !waiting(page, edit.pagesOnFallback))
            kind = "a waiting page taken by a title the run made";
          else if (waiting(page, edit.pagesOnFallback) && !waiting(page, waitingBefore))
            kind = alone[page] != aloneSelected ? "a page whose title went away: the tab selected after the edit, "
                                                  "not the one selected before"
                                                : "a page the run reads as gone, read alone kept on a title";
          else if (waiting(page, waitingBefore))
            kind = "a waiting page stays on the selected tab, read alone it goes on with that tab's title";
          else
            kind = std::string("a page read differently: ") + kActions[action.kind];
        }
        if (kind.empty()) kind = "the selection only";
        ++kinds[kind];
        if (report && kinds[kind] <= 8)
          std::cout << "[" << kind << "] " << history << ": \"" << docBefore
                    << "\" -> \"" << next << "\": slots " << ::testing::PrintToString(slotsBefore) << " sel "
                    << selectedBefore << " -> " << ::testing::PrintToString(slots) << " sel " << selectedNow
                    << ", read alone " << ::testing::PrintToString(alone) << " sel " << aloneSelected << "\n";
      }
    }
    // The whole run is one undo step.
    ASSERT_LE(stack.undoEntries().size(), 1u);
    if (!stack.undoEntries().empty()) {
      const std::string after = canonicalJson(doc);
      ASSERT_TRUE(stack.undo(doc));
      EXPECT_EQ(canonicalJson(doc), before);
      ASSERT_TRUE(stack.redo(doc));
      EXPECT_EQ(canonicalJson(doc), after);
    }
  }
  if (report) {
    std::cout << steps << " steps taken, " << differing << " read differently alone\n";
    for (const auto& [kind, times] : kinds) std::cout << "  " << times << " x " << kind << "\n";
  }
}
