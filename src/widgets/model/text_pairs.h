#pragma once
// The lists of text pairs behind the timeline (title and description) and the
// description list (label and value): splitting the creator's "|"-separated
// text into pairs, the limits of pairs and of all texts together, and the
// edits and the search that their exports offer. Every edit checks its
// arguments and makes its allocations before it changes anything, so a
// refused or failed edit leaves both lists as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/base/last_error.h"

namespace mui {

// How an item text splits into its two parts.
enum class PairSplit : uint8_t {
  AtTab,          // at the first TAB; no TAB: all first, empty second (timeline)
  AtTabOrEquals,  // at the first TAB, else at the first '=' (description list)
};

class TextPairs {
 public:
  // The creator's list text: NULL 4; 16,777,217 units or more 9; a piece
  // over 32,768 units 9; more than 65,535 pieces 9.
  static LastErrorCode check_list_text(const wchar_t* text);
  // Pairs of the list text: NULL or empty gives none; otherwise one pair per
  // piece between "|", empty pieces included (a final "|" adds an empty pair).
  static TextPairs split(const wchar_t* text, PairSplit how);

  std::size_t count() const { return first_.size(); }
  const std::vector<std::wstring>& first() const { return first_; }
  const std::vector<std::wstring>& second() const { return second_; }

  // Edits; Success or the code, with nothing changed on failure.
  // Set: index outside the pairs 7; then the pair's checks (4, 9).
  LastErrorCode set(int index, const wchar_t* a, const wchar_t* b);
  // Insert (index == count appends): index outside 0..count 7; a full list 9;
  // then the pair's checks (4, 9).
  LastErrorCode insert(int index, const wchar_t* a, const wchar_t* b);
  // Remove: index outside the pairs 7.
  LastErrorCode remove(int index);
  void clear();
  // The first pair at or after `start` whose first text equals `text` (the
  // same code units, or ordinally ignoring case); -1 when none. Code 4 for
  // NULL, 7 for a start outside 0..count, else Success.
  int find(const wchar_t* text, int start, bool case_sensitive, LastErrorCode* code) const;

 private:
  // The pair's checks: either text NULL 4; either over 32,768 units, or both
  // together, 9; all texts of both lists, less `replaced` units, plus the
  // pair over 16,777,216 units 9. On success `a_out` and `b_out` hold copies.
  LastErrorCode check_pair(const wchar_t* a, const wchar_t* b, std::size_t replaced, std::wstring& a_out,
                           std::wstring& b_out) const;

  std::vector<std::wstring> first_;
  std::vector<std::wstring> second_;
  std::size_t total_length_ = 0;  // units of every text of both lists
};

}  // namespace mui
