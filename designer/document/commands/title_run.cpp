#include "designer/document/commands/title_run.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kiv::designer {
namespace {

std::string withoutCr(const std::string& text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

using Piece = TitleRun::Piece;

// The "|"-separated pieces of a text.
std::vector<Piece> piecesOf(const std::string& text) {
  std::vector<Piece> pieces;
  std::size_t first = 0;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text[at] == '|') {
      pieces.push_back({first, at});
      first = at + 1;
    }
  pieces.push_back({first, text.size()});
  return pieces;
}

std::string_view textOf(const std::string& text, const Piece& piece) {
  return std::string_view(text).substr(piece.first, piece.last - piece.first);
}

// The pieces that an edit of [start, end) reaches: a letter of theirs or a bar
// around them lies in it. Only non-empty pieces, keyed by their text, each
// text with the pieces that hold it, in order.
using Reached = std::vector<std::size_t>;
std::unordered_map<std::string_view, Reached> reachedPieces(const std::string& text, const std::vector<Piece>& pieces,
                                                            std::size_t start, std::size_t end) {
  std::unordered_map<std::string_view, Reached> reached;
  if (start >= end) return reached;
  // Pieces only grow along the text: the first one the span reaches is found
  // by a binary search, and the walk stops past the span.
  auto index = static_cast<std::size_t>(
      std::lower_bound(pieces.begin(), pieces.end(), start, [](const Piece& p, std::size_t at) { return p.last < at; }) -
      pieces.begin());
  for (; index < pieces.size() && pieces[index].first <= end; ++index) {
    const Piece& piece = pieces[index];
    if (piece.first == piece.last) continue;
    reached[textOf(text, piece)].push_back(index);
  }
  return reached;
}

constexpr uint32_t kUnset = std::numeric_limits<uint32_t>::max();

// The edits that made a row of titles, in a tree of maxima: the first title
// of a stretch made at or after a given edit is found in logarithmic time,
// however many older (or removed) titles lie before it.
class LatestMade {
 public:
  static constexpr int64_t kGone = -1;

  explicit LatestMade(const std::vector<int64_t>& madeAt) {
    while (leaves_ < madeAt.size()) leaves_ *= 2;
    most_.assign(2 * leaves_, kGone);
    std::copy(madeAt.begin(), madeAt.end(), most_.begin() + static_cast<std::ptrdiff_t>(leaves_));
    for (std::size_t node = leaves_ - 1; node > 0; --node) most_[node] = std::max(most_[2 * node], most_[2 * node + 1]);
  }

  // The first index in [from, end) made at `edit` or later, or `end`.
  std::size_t firstAtLeast(std::size_t from, std::size_t end, int64_t edit) const {
    const std::size_t found = search(1, 0, leaves_, from, end, edit);
    return found < end ? found : end;
  }

  // Takes a title out: no search finds it again.
  void remove(std::size_t index) {
    std::size_t node = leaves_ + index;
    most_[node] = kGone;
    for (node /= 2; node > 0; node /= 2) most_[node] = std::max(most_[2 * node], most_[2 * node + 1]);
  }

 private:
  // Only the nodes that straddle an end of [from, end) are split without a
  // find; a node wholly inside whose maximum is high enough holds the answer.
  std::size_t search(std::size_t node, std::size_t low, std::size_t high, std::size_t from, std::size_t end,
                     int64_t edit) const {
    if (high <= from || low >= end || most_[node] < edit) return std::numeric_limits<std::size_t>::max();
    if (high - low == 1) return low;
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t left = search(2 * node, low, middle, from, end, edit);
    return left != std::numeric_limits<std::size_t>::max() ? left : search(2 * node + 1, middle, high, from, end, edit);
  }

  std::size_t leaves_ = 1;
  std::vector<int64_t> most_;
};

}  // namespace

TitleRun::TitleRun(const std::string& titles) : text_(withoutCr(titles)), fromStart_(text_.size(), 0) {
  for (std::size_t i = 0; i < text_.size(); ++i) fromStart_[i] = text_[i] != '|';
  pieces_ = piecesOf(text_);
  for (const Piece& piece : pieces_) {
    startTitles_.emplace_back(textOf(text_, piece));
    startEmpty_.push_back(piece.first == piece.last);
    place_.push_back(static_cast<int64_t>(place_.size()));
  }
  waitingSince_.assign(place_.size(), 0);
  madeAt_.assign(place_.size(), 0);
  moves_ = place_;
}

bool TitleRun::holds(const std::string& titles) const {
  std::size_t at = 0;
  for (char c : titles) {
    if (c == '\r') continue;
    if (at == text_.size() || text_[at] != c) return false;
    ++at;
  }
  return at == text_.size();
}

void TitleRun::edit(const std::string& titles) {
  std::string next = withoutCr(titles);
  const std::string& old = text_;
  const std::size_t oldSize = old.size(), newSize = next.size();
  const std::size_t shorter = std::min(oldSize, newSize);
  // The one span the edit replaced: old[start, oldEnd) became next[start, newEnd).
  std::size_t start = 0;
  while (start < shorter && old[start] == next[start]) ++start;
  std::size_t tail = 0;
  while (tail < shorter && old[oldSize - 1 - tail] == next[newSize - 1 - tail]) ++tail;
  if (start + tail >= shorter) {
    // Text only inserted or only removed. Where the texts repeat, the same
    // edit fits at several places, from `earliest` to `start`. Typing goes on
    // where the last edit ended, so for a keystroke that place is taken when
    // it fits (a longer paste or selection is read as one of its own); else
    // one that adds or removes whole titles (a title and its bar), the
    // reading that leaves the others intact, the latest such; else the
    // latest place of all.
    const std::string& longer = oldSize > newSize ? old : next;
    const std::size_t length = longer.size() - shorter;
    const std::size_t earliest = shorter - tail;
    const auto fits = [&](std::size_t at) { return at >= earliest && at <= start; };
    std::size_t chosen = start;
    bool found = false;
    if (length == 1 && caret_ != std::string::npos) {
      if (newSize > oldSize && fits(caret_)) {
        chosen = caret_, found = true;
      } else if (newSize < oldSize && caret_ >= length && fits(caret_ - length)) {
        chosen = caret_ - length, found = true;  // Backspace
      } else if (newSize < oldSize && fits(caret_)) {
        chosen = caret_, found = true;  // Delete
      }
    }
    for (std::size_t at = start + 1; !found && length > 0 && at-- > earliest;) {
      const bool barAfter = longer[at + length - 1] == '|' && (at == 0 || longer[at - 1] == '|');
      const bool barBefore = longer[at] == '|' && (at + length == longer.size() || longer[at + length] == '|');
      if (barAfter || barBefore) chosen = at, found = true;
    }
    start = chosen;
    tail = shorter - start;
  }
  const std::size_t oldEnd = oldSize - tail, newEnd = newSize - tail;

  // What lies outside the span keeps where it came from; what the span holds
  // now was typed or pasted in the run.
  std::vector<uint8_t> fromStart(newSize, 0);
  std::copy(fromStart_.begin(), fromStart_.begin() + static_cast<std::ptrdiff_t>(start), fromStart.begin());
  std::copy(fromStart_.begin() + static_cast<std::ptrdiff_t>(oldEnd), fromStart_.end(),
            fromStart.begin() + static_cast<std::ptrdiff_t>(newEnd));

  // Titles the edit replaced that come back verbatim, as often on each side,
  // among the titles the edit made: they were moved (titles pasted in another
  // order; equal ones keep their order), and take their letters along.
  // Letters of them that stayed outside the span count as typed: they are the
  // moved titles' no more.
  const std::vector<Piece> oldPieces = std::move(pieces_), pieces = piecesOf(next);
  const auto replaced = reachedPieces(old, oldPieces, start, oldEnd);
  const auto made = reachedPieces(next, pieces, start, newEnd);
  std::vector<std::pair<std::size_t, std::size_t>> moved;
  for (const auto& [text, was] : replaced) {
    const auto now = made.find(text);
    if (now == made.end() || now->second.size() != was.size()) continue;
    for (std::size_t k = 0; k < was.size(); ++k) moved.emplace_back(was[k], now->second[k]);
  }
  for (const auto& [from, to] : moved) {
    for (std::size_t p = oldPieces[from].first; p < oldPieces[from].last; ++p) {
      if (p < start) fromStart[p] = 0;
      if (p >= oldEnd) fromStart[p - oldEnd + newEnd] = 0;
    }
  }
  for (const auto& [from, to] : moved)
    std::copy(fromStart_.begin() + static_cast<std::ptrdiff_t>(oldPieces[from].first),
              fromStart_.begin() + static_cast<std::ptrdiff_t>(oldPieces[from].last),
              fromStart.begin() + static_cast<std::ptrdiff_t>(pieces[to].first));

  const std::string previous = std::move(text_);
  const std::vector<uint8_t> previousFromStart = std::move(fromStart_);
  text_ = std::move(next);
  pieces_ = pieces;
  fromStart_ = std::move(fromStart);
  caret_ = newEnd;
  ++edits_;

  std::vector<int64_t> target(oldPieces.size(), -1);
  for (const auto& [from, to] : moved) target[from] = static_cast<int64_t>(to);
  follow(previous, oldPieces, previousFromStart, pieces, start, oldEnd, newEnd, target);

  // The titles of the start go where their titles went, or wait from now on.
  std::vector<bool> heldBefore(oldPieces.size(), false), held(pieces.size(), false);
  for (std::size_t title = 0; title < place_.size(); ++title) {
    int64_t& at = place_[title];
    if (at < 0) continue;
    heldBefore[static_cast<std::size_t>(at)] = true;
    at = target[static_cast<std::size_t>(at)];
    if (at < 0)
      waitingSince_[title] = edits_;
    else
      held[static_cast<std::size_t>(at)] = true;
  }
  // A title nobody holds keeps the edit that made it as it goes on.
  std::vector<uint32_t> madeAt(pieces.size(), kUnset);
  for (std::size_t j = 0; j < oldPieces.size(); ++j)
    if (!heldBefore[j] && target[j] >= 0) {
      uint32_t& when = madeAt[static_cast<std::size_t>(target[j])];
      when = std::min(when, madeAt_[j]);
    }
  for (std::size_t k = 0; k < pieces.size(); ++k) madeAt[k] = held[k] ? 0 : madeAt[k] == kUnset ? edits_ : madeAt[k];
  madeAt_ = std::move(madeAt);
  moves_ = std::move(target);
  seatWaiting(pieces, held);
}

void TitleRun::follow(const std::string& old, const std::vector<Piece>& oldPieces,
                      const std::vector<uint8_t>& oldFromStart, const std::vector<Piece>& pieces, std::size_t start,
                      std::size_t oldEnd, std::size_t newEnd, std::vector<int64_t>& target) const {
  // Which title of the new text holds the character at a position of it; a
  // bar there is the one that ends that title.
  std::vector<uint32_t> titleAt(text_.size() + 1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) titleAt[i + 1] = titleAt[i] + (text_[i] == '|');
  const auto at = [&](std::size_t oldPosition) {
    return static_cast<int64_t>(titleAt[oldPosition < start ? oldPosition : oldPosition - oldEnd + newEnd]);
  };
  // A bar of the old text survives the edit when it lies outside the span.
  const auto kept = [&](std::size_t bar) { return bar < start || bar >= oldEnd; };
  std::vector<bool> emptyAtStart(oldPieces.size(), false);
  for (std::size_t title = 0; title < place_.size(); ++title)
    if (place_[title] >= 0 && startEmpty_[title]) emptyAtStart[static_cast<std::size_t>(place_[title])] = true;

  std::vector<bool> movedTo(pieces.size(), false);
  for (const int64_t place : target)
    if (place >= 0) movedTo[static_cast<std::size_t>(place)] = true;
  std::vector<std::size_t> unexplained;
  for (std::size_t index = 0; index < oldPieces.size(); ++index) {
    if (target[index] >= 0) continue;  // moved
    const Piece piece = oldPieces[index];
    // Letters before the span stay where they are, letters after it move
    // with the text behind it; letters of the start and all letters counted.
    const std::size_t beforeEnd = std::min(piece.last, start), afterFirst = std::max(piece.first, oldEnd);
    std::size_t startBefore = 0, startAfter = 0, startInside = 0;
    for (std::size_t p = piece.first; p < piece.last; ++p)
      (p < beforeEnd ? startBefore : p >= afterFirst ? startAfter : startInside) += oldFromStart[p];
    const std::size_t before = beforeEnd > piece.first ? beforeEnd - piece.first : 0;
    const std::size_t after = piece.last > afterFirst ? piece.last - afterFirst : 0;
    const bool firstBar = index > 0, lastBar = index + 1 < oldPieces.size();
    const bool barsKept = (!firstBar || kept(piece.first - 1)) && (!lastBar || kept(piece.last));
    int64_t& place = target[index];
    if (emptyAtStart[index] && startBefore + startAfter + startInside == 0 && barsKept && lastBar) {
      place = at(piece.last);
    } else if (startBefore + startAfter > 0) {
      place = startBefore >= startAfter ? at(piece.first) : at(afterFirst);
    } else if (before + after > 0) {
      place = before >= after ? at(piece.first) : at(afterFirst);
    } else if (barsKept) {
      // An empty title, or one the span covers, with both its bars intact:
      // it was edited in place (a title typed into an empty one included).
      place = piece.first <= start ? static_cast<int64_t>(titleAt[piece.first]) : at(piece.first);
    }
    // A bar of it went with the span, or it is read onto a title that a
    // moved one took: the paste brought its text elsewhere, if anywhere.
    if (place < 0 || movedTo[static_cast<std::size_t>(place)]) {
      place = -1;
      unexplained.push_back(index);
    }
  }
  if (unexplained.empty()) return;

  // Titles the span does not explain (removed, or the whole list replaced in
  // one step) take the new titles nobody took: first by equal text, equal
  // titles in their order; then, when as many are left on both sides, in
  // order. What is left went away.
  std::vector<bool> claimed(pieces.size(), false);
  for (const int64_t place : target)
    if (place >= 0) claimed[static_cast<std::size_t>(place)] = true;
  std::unordered_map<std::string_view, std::deque<std::size_t>> freeByText;
  for (std::size_t j = 0; j < pieces.size(); ++j)
    if (!claimed[j]) freeByText[textOf(text_, pieces[j])].push_back(j);
  std::vector<std::size_t> unmatched;
  for (const std::size_t index : unexplained) {
    const auto found = freeByText.find(textOf(old, oldPieces[index]));
    if (found == freeByText.end() || found->second.empty()) {
      unmatched.push_back(index);
      continue;
    }
    target[index] = static_cast<int64_t>(found->second.front());
    claimed[found->second.front()] = true;
    found->second.pop_front();
  }
  std::vector<std::size_t> unclaimed;
  for (std::size_t j = 0; j < pieces.size(); ++j)
    if (!claimed[j]) unclaimed.push_back(j);
  if (unclaimed.size() == unmatched.size())
    for (std::size_t k = 0; k < unmatched.size(); ++k) target[unmatched[k]] = static_cast<int64_t>(unclaimed[k]);
}

void TitleRun::seatWaiting(const std::vector<Piece>& pieces, const std::vector<bool>& held) {
  // A waiting title takes only titles made since it began to wait: those
  // made before every waiting title began are left out from the start.
  uint32_t earliestWait = kUnset;
  for (std::size_t title = 0; title < place_.size(); ++title)
    if (place_[title] < 0) earliestWait = std::min(earliestWait, waitingSince_[title]);
  if (earliestWait == kUnset) return;
  // The titles the run made that nobody holds and a waiting title may take,
  // in order.
  std::vector<std::size_t> free;
  for (std::size_t k = 0; k < pieces.size(); ++k)
    if (!held[k] && pieces[k].first != pieces[k].last && madeAt_[k] >= earliestWait) free.push_back(k);
  if (free.empty()) return;
  // Many free titles can still be too old for one waiting title, or taken
  // already: both passes below skip them in a tree of maxima, not one by one.
  std::vector<int64_t> madeAt(free.size());
  for (std::size_t i = 0; i < free.size(); ++i) madeAt[i] = madeAt_[free[i]];
  LatestMade inOrder(madeAt);
  const auto take = [&](std::size_t title, std::size_t i) {
    place_[title] = static_cast<int64_t>(free[i]);
    madeAt_[free[i]] = 0;
    inOrder.remove(i);
  };

  // First the titles whose text equals a waiting one's text at the start:
  // the free titles grouped by text, each group in order.
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> groups;  // text -> [first, end)
  for (const std::size_t k : free) ++groups[textOf(text_, pieces[k])].second;
  std::size_t next = 0;
  for (auto& [text, range] : groups) {
    const std::size_t count = range.second;
    range = {next, next + count};
    next += count;
  }
  std::vector<std::size_t> grouped(free.size());  // a place in the groups -> an index of `free`
  {
    std::unordered_map<std::string_view, std::size_t> filled;
    for (std::size_t i = 0; i < free.size(); ++i) {
      const std::string_view text = textOf(text_, pieces[free[i]]);
      grouped[groups[text].first + filled[text]++] = i;
    }
  }
  for (std::size_t g = 0; g < free.size(); ++g) madeAt[g] = madeAt_[free[grouped[g]]];
  LatestMade byText(madeAt);
  for (std::size_t title = 0; title < place_.size(); ++title) {
    if (place_[title] >= 0) continue;
    const auto found = groups.find(startTitles_[title]);
    if (found == groups.end()) continue;
    const auto [first, end] = found->second;
    const std::size_t g = byText.firstAtLeast(first, end, waitingSince_[title]);
    if (g == end) continue;
    take(title, grouped[g]);
    byText.remove(g);
  }

  // Then in order: a made title is taken after the title the one before
  // holds, so that titles keep their order ("Q|X|Yq|Z" from "X|Y|Z": Y goes
  // to Yq, not Q).
  int64_t after = -1;
  for (std::size_t title = 0; title < place_.size(); ++title) {
    if (place_[title] >= 0) {
      after = place_[title];
      continue;
    }
    const auto from = static_cast<std::size_t>(
        std::upper_bound(free.begin(), free.end(), after,
                         [](int64_t value, std::size_t k) { return value < static_cast<int64_t>(k); }) -
        free.begin());
    const std::size_t i = inOrder.firstAtLeast(from, free.size(), waitingSince_[title]);
    if (i == free.size()) continue;
    take(title, i);
    after = place_[title];
  }
}

std::size_t TitleRun::bytes() const {
  std::size_t total = text_.capacity() + fromStart_.capacity() + pieces_.capacity() * sizeof(Piece) +
                      place_.capacity() * sizeof(int64_t) +
                      waitingSince_.capacity() * sizeof(uint32_t) + madeAt_.capacity() * sizeof(uint32_t) +
                      moves_.capacity() * sizeof(int64_t);
  for (const std::string& title : startTitles_) total += sizeof(std::string) + title.capacity();
  return total + startEmpty_.capacity() / 8;
}

std::vector<int64_t> followTitles(const std::string& oldTitles, const std::string& newTitles) {
  TitleRun run(oldTitles);
  run.edit(newTitles);
  return run.places();
}

}  // namespace kiv::designer
