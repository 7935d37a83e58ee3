#pragma once
// Where the titles of a "|"-separated list go through one run of edits: the
// keystrokes and pastes that one undo step merges.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::designer {

// Follows the titles of a list through a run of edits, one edit at a time.
// Each edit changes one span of the text; what lies outside it keeps where
// it came from, and each title of the text before the edit goes to one title
// after it, or away:
// - Titles the edit replaced that come back verbatim, as often on each side,
//   among the titles the edit made were moved (titles pasted in another
//   order), and go with their text, equal ones in order.
// - A title with letters outside the span goes where most of them went (the
//   earlier title on a tie), as a caret is carried through an edit. Letters
//   the run typed or pasted count only where the title has none left from
//   the run's start, so that a letter typed in front of a title does not
//   pull it away.
// - A title empty at the run's start, and still without a letter of the
//   start, whose bars both stay goes with the bar that ends it, so that a
//   title typed or pasted with its bar at its end lies before it. The last
//   title has no such bar: it goes where its typed letters went, so that a
//   bar typed in front of them makes a title before it, not its new place.
// - Else a title whose bars both stay was edited in place.
// - A title read onto one a moved title took goes with the titles left.
// - The titles left (their bar went with the span) take the titles nobody
//   took: first those of equal text, then, when as many are left on both
//   sides, in order (the whole list retyped at once).
// A title of the run's start whose title went away waits. Titles the run
// makes from then on (non-empty, held by no title of the start) take the
// waiting ones: first those equal to a waiting one's text at the start, then
// in order. Where the texts repeat, a keystroke that fits at several places
// is read where the last edit ended. CR bytes are ignored, as splitPipe
// ignores them.
class TitleRun {
 public:
  // A title of a text, as the bytes [first, last) of it.
  struct Piece {
    std::size_t first;
    std::size_t last;
  };

  explicit TitleRun(const std::string& titles);

  // Takes the next edit of the run: the list's text becomes `titles`.
  void edit(const std::string& titles);
  // Whether `titles` is the text the run has reached (CR bytes aside).
  bool holds(const std::string& titles) const;

  // For each title of the run's start, the index of the title that carries
  // it now, or -1 while it waits.
  const std::vector<int64_t>& places() const { return place_; }
  // For each title of the text before the last edit, the index of the title
  // it went to, or -1 when it went away.
  const std::vector<int64_t>& moves() const { return moves_; }

  // Bytes the run keeps, for the undo stack's accounting.
  std::size_t bytes() const;

 private:
  // Where each title of `old` (whose titles are `oldPieces`) went in the
  // edit that replaced old[start, oldEnd) with text_[start, newEnd), into
  // `target`, which holds the moved titles' places already.
  void follow(const std::string& old, const std::vector<Piece>& oldPieces, const std::vector<uint8_t>& oldFromStart,
              const std::vector<Piece>& pieces, std::size_t start, std::size_t oldEnd, std::size_t newEnd,
              std::vector<int64_t>& target) const;
  // The waiting titles take the titles the run made since they began to wait.
  void seatWaiting(const std::vector<Piece>& pieces, const std::vector<bool>& held);

  // The text without CR, and for each of its bytes whether it is a letter of
  // the run's start (1) or was typed or pasted in the run (0).
  std::string text_;
  std::vector<uint8_t> fromStart_;
  // The titles of the text.
  std::vector<Piece> pieces_;
  // The titles of the start, which of them were empty, where each one's page
  // is now (-1 while it waits) and since which edit a waiting one waits.
  std::vector<std::string> startTitles_;
  std::vector<bool> startEmpty_;
  std::vector<int64_t> place_;
  std::vector<uint32_t> waitingSince_;
  // For each title of the text, the edit that made it, for those no title of
  // the start holds (0 for the others).
  std::vector<uint32_t> madeAt_;
  std::vector<int64_t> moves_;
  uint32_t edits_ = 0;
  // Where the last edit ended: typing goes on there, so an edit that fits at
  // several places of a repeating text is read at this one when it can be.
  std::size_t caret_ = std::string::npos;
};

// The places of the titles of `oldTitles` after one edit to `newTitles`.
std::vector<int64_t> followTitles(const std::string& oldTitles, const std::string& newTitles);

}  // namespace kiv::designer
