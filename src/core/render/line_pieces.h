#pragma once
// mui::LinePieces: one line of text of any length laid out in bounded pieces.
// The text engine takes a single layout of a limited length only (past about
// 65,000 units the emulated engine reads out of bounds), and the emulated
// drawing library renders each glyph run into one bitmap, which cannot be
// wider than its largest texture (16,384 pixels): a longer run draws nothing.
// So a line is cut at grapheme cluster boundaries into pieces of at most a
// thousand or so units and a few thousand pixels, each laid out on its own.
//
// Unwrapped, the pieces stand side by side, each where the summed widths of
// those before it end. Wrapped, the line flows through the pieces as one
// layout of it would: a piece is laid out from the start of a row, cut where
// its last whole row ends, and the next piece is laid out from there, so that
// every piece boundary is a row boundary and each row holds what a layout of
// the whole line puts on it. A row the engine leaves wider than the box (a
// run with no break opportunity, which some engines never break) is broken
// between clusters where the box ends: the piece holding it ends there.
//
// Only the pieces something asks for are laid out: those drawn, those under
// the caret or a point, and those a caller lays out in the background. The
// others take extents estimated from the pieces laid out so far, so that a
// long line shows its first frame after laying out what shows. Wrapped, the
// pieces laid out in one run from the line's start form a chain whose rows
// are those of the whole line; a piece laid out away from the chain starts
// where a row probably starts (after a space) and is kept when the chain
// reaches it with a row starting there, else laid out again.
//
// Every piece keeps its measures until the text under it changes: a new text
// is compared with the last one, and only the pieces between the unchanged
// head and the unchanged tail are cut and laid out again (wrapped, from the
// row before the change on, until the rows meet those after it again), so
// typing into a long line lays out one or two pieces, not the line. Wrapped
// in uniform rows, the piece holding the change is first cut at its rows
// around it, so that what is laid out again is the rows the change reaches
// and the few after them where they meet the old ones, not the whole piece.
// Only the layouts of a few pieces are kept; the others are made again when
// asked for.
//
// Positions are UTF-16 offsets into the line; coordinates are relative to the
// line's origin (x in doubles: a long line is millions of pixels wide).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/element/rect.h"

struct IDWriteFactory;
struct IDWriteTextFormat;
struct IDWriteTextLayout;

namespace mui {

class RenderContext;

// How every piece of a line is laid out.
struct PieceFormat {
  IDWriteFactory* factory = nullptr;
  IDWriteTextFormat* format = nullptr;  // a reference is taken by set_format
  bool wrap = false;                     // the line wraps at `width`
  float width = 0.0f;                    // the wrapping width (ignored unwrapped)
  float height = 0.0f;                   // the layout box's height
  bool centre_vertically = false;        // rows centred in the box, else at its top
  float line_px = 0.0f;                  // > 0: uniform rows this tall
  float baseline = 0.0f;                 // of uniform rows
  bool carried_symbols = false;          // symbols the face lacks drawn from the carried icon font

  friend bool operator==(const PieceFormat&, const PieceFormat&) = default;
};

class LinePieces {
 public:
  // Where a caret stands, or the cluster a point hits (x and y relative to
  // the line's origin; position relative to the line's start).
  struct Hit {
    double x = 0.0;
    double y = 0.0;
    float height = 0.0f;
    int position = 0;
    int length = 0;      // of the cluster hit
    bool trailing = false;
  };
  // One rectangle of a range's highlight, in the coordinates of the origin given.
  struct Span {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
  };

  LinePieces() = default;
  ~LinePieces();
  LinePieces(const LinePieces&) = delete;
  LinePieces& operator=(const LinePieces&) = delete;

  // A format that differs from the last drops every measure.
  void set_format(const PieceFormat& format);
  bool ready() const { return format_.factory != nullptr && format_.format != nullptr; }
  // Brings the pieces to `text`: those under its unchanged head and tail keep
  // their measures, and the pieces of the change that were laid out before
  // are laid out again at once.
  void update(std::wstring_view text);
  // Of uniform wrapped rows, after an update that laid the change out again
  // until its rows met those after it: where the rows it changed lie (from
  // the top of the first to the bottom of the last, `from` >= `to` for none);
  // every other row holds what it held, where it stood. False otherwise.
  bool changed_rows(double* from, double* to) const;
  std::size_t size() const { return text_.size(); }

  // Extents of the whole line: the width including trailing white space, the
  // rows and the height; exact over the pieces laid out, estimated over the
  // others. Nothing is laid out to answer.
  double width();
  int rows();
  double height();
  // Every piece is laid out (wrapped: in one chain from the line's start), so
  // the extents are exact.
  bool settled();
  // Lays out every piece not laid out yet.
  void lay_out_all();
  // Lays out pieces in order from the line's start until `deadline` (one at
  // least); true once settled. `relaid` is set when a piece that had been
  // laid out (and perhaps drawn) away from the chain was laid out again.
  bool lay_out_some(std::chrono::steady_clock::time_point deadline, bool* relaid);
  // Lays out every piece that reaches into [from, to] along the line's
  // direction (x unwrapped, y wrapped); true when any was laid out.
  bool lay_out_between(double from, double to);
  // The start of the piece at `along`, and where the piece holding
  // `position` starts along the line (plus an estimate of how far into the
  // piece the position lies): a place to keep a view on while pieces before
  // it are laid out. Nothing is laid out to answer.
  int piece_start_at(double along);
  double offset_of(int position);

  // The caret at a position (the leading edge of its cluster; the end of the
  // line past its last cluster). False when no layout can be made.
  bool caret(int position, Hit* hit);
  // The cluster nearest a point, as the text engine's hit test answers it.
  bool hit(double x, double y, Hit* hit);
  // The rectangles covering [position, position + length) of the pieces that
  // reach into [visible_from, visible_to) along the line's direction (x
  // unwrapped, y wrapped), moved by the origin; those beyond are left out.
  std::vector<Span> range(int position, int length, double origin_x, double origin_y, double visible_from,
                          double visible_to);
  // Draws the pieces that reach into `visible` with the line's origin at (x, y).
  void draw(RenderContext& ctx, double x, double y, uint32_t argb, const Rect& visible);

  // The units of text every line's pieces have laid out so far, in all:
  // what edits and frames cost the text engine (UI thread only).
  static uint64_t units_laid_out() { return units_laid_out_; }

  // A piece holds at most this many units, and as many fewer as keep a row
  // of wide glyphs (an em each) within the width below; an unwrapped piece
  // that still comes out wider is cut again. A wrapped piece whose first row
  // alone holds that many units is laid out with up to kFlowGrowth times as
  // many, to find where the row ends.
  static constexpr int kPieceUnits = 1024;
  static constexpr double kPieceWidth = 8192.0;
  static constexpr int kFlowGrowth = 8;

 private:
  struct Piece {
    int start = 0;
    int length = 0;
    bool measured = false;  // laid out from its start: the extents below are exact
    // Wrapped: the piece ends where its own layout ended a row (or at the
    // line's end, or at the most one layout takes); false for a piece laid
    // out to meet the laid-out piece after it, whose last row may end early.
    bool free_end = true;
    bool has_tab = false;
    double laid_x = 0.0;  // where on its row the piece was laid out (tabs count from the row's start)
    double width = 0.0;
    double height = 0.0;
    int rows = 1;
    std::vector<int> row_units;  // wrapped: units of each of its rows
    IDWriteTextLayout* layout = nullptr;
    uint64_t used = 0;
  };

  // Cuts [from, to) of the current text into pieces appended to `out`.
  void cut(int from, int to, std::vector<Piece>& out) const;
  // The units of a piece starting at `from` that holds at most `most` units
  // and ends at or before `to` on a cluster boundary.
  int piece_length(int from, int to, int most) const;
  bool has_tab_in(int from, int length) const;
  IDWriteTextLayout* make_layout(int start, int length, double row_x) const;
  // Places every piece (offsets, with estimated extents where not laid out).
  void place();
  // Draws piece `index` (laid out) with its origin at (x, y): of uniform
  // wrapped rows, only those `visible` holds that the frame draws.
  void draw_piece(RenderContext& ctx, std::size_t index, double x, double y, uint32_t argb, const Rect& visible);
  double extent(const Piece& piece) const;
  // Lays out piece `index` (not laid out), or wrapped away from the chain a
  // piece a few before it that starts the run not laid out (the caller asks
  // again until its piece is): wrapped, flows it; unwrapped, measures it
  // where it stands.
  void lay_out(std::size_t index);
  // Wrapped: lays piece `index` out from its start, taken as a row's start,
  // cuts it where its last whole row ends (or where a row starts at the
  // start of a later piece) and fits the pieces after it to that end.
  // After an edit (`after_edit`), the text up to the laid-out pieces just
  // after it is laid out first, where the rows most probably meet them.
  void flow(std::size_t index, bool after_edit = false);
  // Uniform wrapped rows: the measured piece of the chain holding the change
  // [from, to) of the current text is cut at its rows into the rows before
  // the one ahead of the change, the rows the change may reach, a few single
  // rows after those and the rest, each keeping its measures, so that the
  // change lays out again only the rows between.
  void split_around_change(int from, int to);
  // The piece `find` answers (an index) once it is laid out: the pieces it
  // answers are laid out, and the pieces placed, until it answers one that is.
  template <class Find>
  std::size_t laid_out_piece(Find&& find);
  // The chain takes in the pieces after it that start where it ends.
  void extend_chain();
  // Unwrapped: lays piece `index` out at `row_x` and takes its measures; a
  // piece too wide is cut in two first (both wait to be measured).
  void measure(std::size_t index, double row_x);
  // The piece's layout, made when missing; the least recently used beyond a
  // few are released.
  IDWriteTextLayout* layout_of(std::size_t index);
  void release(Piece& piece);
  void trim();
  // Whether some piece in [first, last] (indices, clamped) reaching into
  // [from, to] along the line is not laid out; its index when so.
  bool unmeasured_between(std::size_t first, double from, double to, std::size_t* index);
  std::size_t piece_at_position(int position) const;
  std::size_t piece_at(double along) const;

  static uint64_t units_laid_out_;

  PieceFormat format_;
  std::wstring text_;
  std::vector<Piece> pieces_;
  std::vector<double> offsets_;  // x (unwrapped) or y (wrapped) of each piece, and the end
  int cut_units_ = kPieceUnits;  // the most units of a piece at the format's font size
  std::size_t chain_ = 0;        // wrapped: pieces [0, chain_) are laid out in one run from the line's start
  bool placed_ = false;
  bool settled_ = false;         // of the last placing
  bool relaid_ = false;          // a laid-out piece away from the chain was laid out again
  // The rows the last update changed (see changed_rows).
  bool changed_known_ = false;
  double changed_from_ = 0.0;
  double changed_to_ = 0.0;
  // Averages of the pieces laid out, for the estimates of the others.
  double unit_width_ = 0.0;
  double units_per_row_ = 1.0;
  double row_height_ = 0.0;
  int live_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace mui
