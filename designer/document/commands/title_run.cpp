#include "designer/document/commands/title_run.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace kiv::designer {
namespace {

std::string withoutCr(const std::string& text) {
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
  for (std::size_t first = 0;;) {
    const std::size_t bar = text.find('|', first);
    pieces.push_back({first, bar == std::string::npos ? text.size() : bar});
    if (bar == std::string::npos) return pieces;
    first = bar + 1;
  }
}

// The pieces that an edit of [start, end) reaches: a letter of theirs or a bar
// around them lies in it. Only non-empty pieces, keyed by their text, with
// how often each text occurs among them.
struct Reached {
  std::size_t count = 0;
  std::size_t piece = 0;
};
std::unordered_map<std::string_view, Reached> reachedPieces(const std::string& text, const std::vector<Piece>& pieces,
                                                            std::size_t start, std::size_t end) {
  std::unordered_map<std::string_view, Reached> reached;
  if (start >= end) return reached;
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    const Piece& piece = pieces[index];
    if (piece.first == piece.last || start > piece.last || end < piece.first) continue;
    Reached& entry = reached[std::string_view(text).substr(piece.first, piece.last - piece.first)];
    ++entry.count;
    entry.piece = index;
  }
  return reached;
}

}  // namespace

TitleRun::TitleRun(const std::string& titles) : text_(withoutCr(titles)), origin_(text_.size(), -1) {
  int32_t title = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '|') {
      origin_[i] = title++;  // the bar after title n is bar n
    } else {
      origin_[i] = title;
    }
  }
  titleCount_ = static_cast<std::size_t>(title) + 1;
  for (const Piece& piece : piecesOf(text_)) {
    startTitles_.push_back(text_.substr(piece.first, piece.last - piece.first));
    startEmpty_.push_back(piece.first == piece.last);
    place_.push_back(static_cast<int64_t>(place_.size()));
  }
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
  const std::string next = withoutCr(titles);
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
    // where the last edit ended, so that place is taken when it fits; else
    // one that adds or removes whole titles (a title and its bar), the
    // reading that leaves the others intact, the latest such; else the
    // latest place of all.
    const std::string& longer = oldSize > newSize ? old : next;
    const std::size_t length = longer.size() - shorter;
    const std::size_t earliest = shorter - tail;
    const auto fits = [&](std::size_t at) { return at >= earliest && at <= start; };
    std::size_t chosen = start;
    bool found = false;
    if (length > 0 && caret_ != std::string::npos) {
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
  std::vector<int32_t> origin(newSize, -1);
  std::copy(origin_.begin(), origin_.begin() + static_cast<std::ptrdiff_t>(start), origin.begin());
  std::copy(origin_.begin() + static_cast<std::ptrdiff_t>(oldEnd), origin_.end(),
            origin.begin() + static_cast<std::ptrdiff_t>(newEnd));

  // A title the edit replaced that comes back verbatim, once on each side,
  // among the titles the edit made: it was moved (titles pasted in another
  // order), and takes its letters' places along. Letters of it that stayed
  // outside the span carry no title any more.
  const std::vector<Piece> oldPieces = piecesOf(old), newPieces = piecesOf(next);
  const auto replaced = reachedPieces(old, oldPieces, start, oldEnd);
  const auto made = reachedPieces(next, newPieces, start, newEnd);
  std::vector<std::pair<Piece, Piece>> moved;
  for (const auto& [text, was] : replaced) {
    const auto now = made.find(text);
    if (was.count == 1 && now != made.end() && now->second.count == 1)
      moved.emplace_back(oldPieces[was.piece], newPieces[now->second.piece]);
  }
  for (const auto& [from, to] : moved) {
    for (std::size_t p = from.first; p < from.last; ++p) {
      if (p < start) origin[p] = -1;
      if (p >= oldEnd) origin[p - oldEnd + newEnd] = -1;
    }
  }
  for (const auto& [from, to] : moved)
    std::copy(origin_.begin() + static_cast<std::ptrdiff_t>(from.first),
              origin_.begin() + static_cast<std::ptrdiff_t>(from.last),
              origin.begin() + static_cast<std::ptrdiff_t>(to.first));

  const std::string previous = std::move(text_);
  text_ = next;
  origin_ = std::move(origin);
  caret_ = newEnd;
  place(previous, oldPieces, start, oldEnd, newEnd);
}

void TitleRun::place(const std::string& old, const std::vector<Piece>& oldPieces, std::size_t start, std::size_t oldEnd,
                     std::size_t newEnd) {
  const std::size_t titles = titleCount_;
  const std::vector<Piece> pieces = piecesOf(text_);
  // Which title of the new text holds the character at a position of it.
  std::vector<uint32_t> titleAt(text_.size() + 1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) titleAt[i + 1] = titleAt[i] + (text_[i] == '|');
  const auto moved = [&](std::size_t position) { return position - oldEnd + newEnd; };
  // A bar of the old text survives the edit when it lies outside the span.
  const auto kept = [&](std::size_t bar) { return bar < start || bar >= oldEnd; };

  // For each title of the start, the title now holding most of its letters
  // (the earlier on a tie). Titles only grow along the text, so a title's
  // letters in one title now are counted in one stretch. Also where each bar
  // of the start stands now, and which titles hold a letter of the start.
  struct Count {
    int64_t current = -1;
    std::size_t inCurrent = 0;
    int64_t best = -1;
    std::size_t inBest = 0;
  };
  std::vector<Count> counts(titles);
  std::vector<int64_t> beforeBar(titles, -1);  // the title now ending at a bar of the start
  std::vector<bool> holdsStartLetters(pieces.size(), false);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const int32_t from = origin_[i];
    if (from < 0) continue;
    if (text_[i] == '|') {
      beforeBar[static_cast<std::size_t>(from)] = titleAt[i];
      continue;
    }
    holdsStartLetters[static_cast<std::size_t>(titleAt[i])] = true;
    Count& count = counts[static_cast<std::size_t>(from)];
    if (count.current != titleAt[i]) count.current = titleAt[i], count.inCurrent = 0;
    if (++count.inCurrent > count.inBest) count.best = titleAt[i], count.inBest = count.inCurrent;
  }

  std::vector<int64_t> place(titles, -1);
  for (std::size_t title = 0; title < titles; ++title) {
    int64_t& at = place[title];
    if (counts[title].best >= 0) {
      at = counts[title].best;
    } else if (titles == 1) {
      at = 0;  // the only title has no bar: it is the text, wherever it is
    } else if (startEmpty_[title]) {
      // A title empty at the start stands between its bars, whatever is
      // typed into it: it goes with the bar that ends it (the last title,
      // with the bar before it), so that a title typed with its bar at its
      // start lies before it.
      at = title + 1 < titles ? beforeBar[title] : beforeBar[title - 1] >= 0 ? beforeBar[title - 1] + 1 : -1;
    } else if (place_[title] >= 0) {
      // A title whose letters of the start are gone (retyped, or emptied)
      // goes on from the title it stood in before this edit, as a caret is
      // carried through it: where most of the letters outside the span went,
      // else in place while both its bars stay.
      const Piece piece = oldPieces[static_cast<std::size_t>(place_[title])];
      const std::size_t before = piece.first < start ? std::min(piece.last, start) - piece.first : 0;
      const std::size_t firstAfter = std::max(piece.first, oldEnd);
      const std::size_t after = piece.last > firstAfter ? piece.last - firstAfter : 0;
      const bool barsKept = (piece.first == 0 || kept(piece.first - 1)) && (piece.last == old.size() || kept(piece.last));
      if (before + after > 0) {
        at = before >= after ? titleAt[piece.first] : titleAt[moved(firstAfter)];
      } else if (barsKept) {
        at = piece.first <= start ? titleAt[piece.first] : titleAt[moved(piece.first)];
      }
    }
  }

  // Titles without a place wait. They take the titles nobody holds: first
  // those whose text equals theirs at the start (equal ones in order), then,
  // in order, the titles the run made (non-empty, without a letter of the
  // start).
  std::vector<bool> claimed(pieces.size(), false);
  for (const int64_t at : place)
    if (at >= 0) claimed[static_cast<std::size_t>(at)] = true;
  const std::string_view text(text_);
  for (std::size_t title = 0; title < titles; ++title) {
    if (place[title] >= 0) continue;
    for (std::size_t j = 0; j < pieces.size(); ++j) {
      if (claimed[j] || text.substr(pieces[j].first, pieces[j].last - pieces[j].first) != startTitles_[title]) continue;
      place[title] = static_cast<int64_t>(j);
      claimed[j] = true;
      break;
    }
  }
  // A made title is taken after the title the one before holds, so that
  // titles keep their order ("Q|X|Yq|Z" from "X|Y|Z": Y goes to Yq, not Q).
  int64_t after = -1;
  for (std::size_t title = 0; title < titles; ++title) {
    if (place[title] >= 0) {
      after = place[title];
      continue;
    }
    std::size_t made = static_cast<std::size_t>(after + 1);
    while (made < pieces.size() &&
           (claimed[made] || pieces[made].first == pieces[made].last || holdsStartLetters[made]))
      ++made;
    if (made == pieces.size()) continue;
    place[title] = after = static_cast<int64_t>(made);
    claimed[made] = true;
  }
  place_ = std::move(place);
}

std::size_t TitleRun::bytes() const {
  std::size_t total = text_.capacity() + origin_.capacity() * sizeof(int32_t) + place_.capacity() * sizeof(int64_t);
  for (const std::string& title : startTitles_) total += sizeof(std::string) + title.capacity();
  return total + startEmpty_.capacity() / 8;
}

std::vector<int64_t> followTitles(const std::string& oldTitles, const std::string& newTitles) {
  TitleRun run(oldTitles);
  run.edit(newTitles);
  return run.places();
}

}  // namespace kiv::designer
