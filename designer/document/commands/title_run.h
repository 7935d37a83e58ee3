#pragma once
// Where the titles of a "|"-separated list go through one run of edits: the
// keystrokes and pastes that one undo step merges, read from the text the run
// began with rather than keystroke by keystroke.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::designer {

// Follows the titles of a list through a run of edits. Each edit still
// changes one span of the text, and what lies outside it keeps where it came
// from. A title of the run's start goes with the letters it had then (the
// title holding most of them, the earlier on a tie); letters typed in the run
// carry no title, so they never pull one away. A title empty at the start
// goes with the bar that ends it (the last title, with the bar before it), so
// that a title typed or pasted with its bar at its start lies before it. A
// title whose letters the run took away goes on from where it stood, as a
// caret is carried through an edit. A title that lost its place waits; the
// titles nobody holds take the waiting ones in order, first those of equal
// text, then the titles the run made (non-empty, with no letter of the
// start). In a paste, a title that equals, verbatim and once, a title the
// paste replaced takes that title's letters along, so titles pasted back in
// another order keep their places. CR bytes are ignored, as splitPipe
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

  // Bytes the run keeps, for the undo stack's accounting.
  std::size_t bytes() const;

 private:
  // Finds each title's place after the edit that turned `old` (whose titles
  // are `oldPieces`) into the text, replacing old[start, oldEnd) with
  // text_[start, newEnd).
  void place(const std::string& old, const std::vector<Piece>& oldPieces, std::size_t start, std::size_t oldEnd,
             std::size_t newEnd);

  // The text without CR, and for each of its bytes where it came from: for a
  // letter, the index of the title of the run's start it belonged to; for a
  // bar, the index of the bar of the run's start it is; -1 for what the run
  // typed or pasted.
  std::string text_;
  std::vector<int32_t> origin_;
  std::size_t titleCount_ = 1;
  // The titles of the start, which of them were empty, and where each one's
  // page is now (-1 while it waits).
  std::vector<std::string> startTitles_;
  std::vector<bool> startEmpty_;
  std::vector<int64_t> place_;
  // Where the last edit ended: typing goes on there, so an edit that fits at
  // several places of a repeating text is read at this one when it can be.
  std::size_t caret_ = std::string::npos;
};

// The places of the titles of `oldTitles` after one edit to `newTitles`.
std::vector<int64_t> followTitles(const std::string& oldTitles, const std::string& newTitles);

}  // namespace kiv::designer
