/*
 * Holds the pairs as two parallel vectors, where one index names both halves of a pair, and keeps
 * a running total of their units. split fills them without testing any limit, so check_list_text
 * has to accept the text first. Afterwards set and insert pass through check_pair, which validates
 * and copies the new texts before either list is touched. Each change to the vectors must be
 * matched in total_length_, because check_pair relies on it for the overall limit.
 */
#include "src/widgets/model/text_pairs.h"

#include <algorithm>

#include "src/core/base/frame_rules.h"
#include "src/core/element/item_list.h"

namespace mui {

LastErrorCode TextPairs::check_list_text(const wchar_t* text) {
  if (text == nullptr) return LastErrorCode::InvalidArgument;
  const std::size_t length = bounded_length(text, kMaxItemListLength);
  if (length > kMaxItemListLength) return LastErrorCode::OutOfMemory;
  if (length == 0) return LastErrorCode::Success;
  // Bars separate pieces, so the count starts at 1: "a|b|" has two bars and three pieces, the last
  // one empty.
  std::size_t pieces = 1, piece = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == L'|') {
      ++pieces;
      piece = 0;
      continue;
    }
    if (++piece > kMaxItemTextLength) return LastErrorCode::OutOfMemory;
  }
  return pieces > kMaxItemCount ? LastErrorCode::OutOfMemory : LastErrorCode::Success;
}

TextPairs TextPairs::split(const wchar_t* text, PairSplit how) {
  TextPairs pairs;
  if (text == nullptr || text[0] == L'\0') return pairs;
  const std::wstring_view all(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = all.find(L'|', start);
    const std::wstring_view piece =
        all.substr(start, bar == std::wstring_view::npos ? std::wstring_view::npos : bar - start);
    // A TAB anywhere in the piece wins over an earlier '='. With AtTabOrEquals, "a=b", TAB, "c"
    // gives "a=b" and "c".
    std::size_t cut = piece.find(L'\t');
    if (cut == std::wstring_view::npos && how == PairSplit::AtTabOrEquals) cut = piece.find(L'=');
    if (cut == std::wstring_view::npos) {
      pairs.first_.emplace_back(piece);
      // The empty second text keeps both vectors the same length.
      pairs.second_.emplace_back();
    } else {
      pairs.first_.emplace_back(piece.substr(0, cut));
      // Only the separator at the cut is dropped; later ones stay in the second text, so "k=v=w"
      // cut at '=' gives "k" and "v=w".
      pairs.second_.emplace_back(piece.substr(cut + 1));
    }
    // Counts stored units only; bars and the separators cut away are not part of the total.
    pairs.total_length_ += pairs.first_.back().size() + pairs.second_.back().size();
    if (bar == std::wstring_view::npos) break;
    start = bar + 1;
  }
  return pairs;
}

LastErrorCode TextPairs::check_pair(const wchar_t* a, const wchar_t* b, std::size_t replaced, std::wstring& a_out,
                                    std::wstring& b_out) const {
  if (a == nullptr || b == nullptr) return LastErrorCode::InvalidArgument;
  const std::size_t a_length = bounded_length(a, kMaxItemTextLength);
  const std::size_t b_length = bounded_length(b, kMaxItemTextLength);
  if (a_length > kMaxItemTextLength || b_length > kMaxItemTextLength || a_length + b_length > kMaxItemTextLength) {
    return LastErrorCode::OutOfMemory;
  }
  // The min keeps the unsigned subtraction from wrapping. With a total of 100, 10 units replaced
  // and a new pair of 15, the sum tested is 105.
  if (total_length_ - std::min(total_length_, replaced) + a_length + b_length > kMaxItemListLength) {
    return LastErrorCode::OutOfMemory;
  }
  // Copying before any list changes means a and b may even point into texts stored here.
  a_out.assign(a, a_length);
  b_out.assign(b, b_length);
  return LastErrorCode::Success;
}

LastErrorCode TextPairs::set(int index, const wchar_t* a, const wchar_t* b) {
  if (index < 0 || static_cast<std::size_t>(index) >= count()) return LastErrorCode::OutOfRange;
  const auto at = static_cast<std::size_t>(index);
  const std::size_t replaced = first_[at].size() + second_[at].size();
  std::wstring a_text, b_text;
  const LastErrorCode code = check_pair(a, b, replaced, a_text, b_text);
  if (code != LastErrorCode::Success) return code;
  // Nothing from here on can fail: the swaps allocate nothing, and the old texts are freed with
  // the locals.
  total_length_ = total_length_ - replaced + a_text.size() + b_text.size();
  first_[at].swap(a_text);
  second_[at].swap(b_text);
  return LastErrorCode::Success;
}

LastErrorCode TextPairs::insert(int index, const wchar_t* a, const wchar_t* b) {
  if (index < 0 || static_cast<std::size_t>(index) > count()) return LastErrorCode::OutOfRange;
  if (count() >= kMaxItemCount) return LastErrorCode::OutOfMemory;
  std::wstring a_text, b_text;
  const LastErrorCode code = check_pair(a, b, 0, a_text, b_text);
  if (code != LastErrorCode::Success) return code;
  // Room first: the insertions below then cannot fail halfway.
  first_.reserve(count() + 1);
  second_.reserve(count() + 1);
  // The total changes only after both reserves, since either may throw.
  total_length_ += a_text.size() + b_text.size();
  first_.insert(first_.begin() + index, std::move(a_text));
  second_.insert(second_.begin() + index, std::move(b_text));
  return LastErrorCode::Success;
}

LastErrorCode TextPairs::remove(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= count()) return LastErrorCode::OutOfRange;
  const auto at = static_cast<std::size_t>(index);
  total_length_ -= first_[at].size() + second_[at].size();
  first_.erase(first_.begin() + index);
  second_.erase(second_.begin() + index);
  return LastErrorCode::Success;
}

void TextPairs::clear() {
  // Swapping with an empty vector gives the memory back, which vector::clear would not do.
  std::vector<std::wstring>().swap(first_);
  std::vector<std::wstring>().swap(second_);
  total_length_ = 0;
}

int TextPairs::find(const wchar_t* text, int start, bool case_sensitive, LastErrorCode* code) const {
  if (text == nullptr) {
    *code = LastErrorCode::InvalidArgument;
    return -1;
  }
  if (start < 0 || static_cast<std::size_t>(start) > count()) {
    *code = LastErrorCode::OutOfRange;
    return -1;
  }
  *code = LastErrorCode::Success;
  const std::wstring_view wanted(text);
  // A start equal to the count is accepted: the loop does not run and the answer is -1 with
  // Success.
  for (std::size_t i = static_cast<std::size_t>(start); i < count(); ++i) {
    const bool equal = case_sensitive ? first_[i] == wanted : item_text_equal_ignore_case(first_[i], wanted);
    if (equal) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace mui
