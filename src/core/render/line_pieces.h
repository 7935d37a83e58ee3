#pragma once
// mui::LinePieces: one line of text of any length laid out in bounded pieces.
// The text engine takes a single layout of a limited length only (past about
// 65,000 units the emulated engine reads out of bounds), and the emulated
// drawing library renders each glyph run into one bitmap, which cannot be
// wider than its largest texture (16,384 pixels): a longer run draws nothing.
// So a line is cut at grapheme cluster boundaries into pieces of at most a
// thousand or so units and a few thousand pixels, each laid out on its own.
// Unwrapped, the pieces stand side by side, each where the summed widths of
// those before it end; wrapped, each piece wraps on its own and the pieces
// stand one under another (a piece starts a new row).
//
// Every piece keeps its measures until the text under it changes: a new text
// is compared with the last one, and only the pieces between the unchanged
// head and the unchanged tail are cut and measured again, so typing at the end
// of a long line lays out one or two pieces, not the line. Only the layouts of
// a few pieces are kept; the others are made again when asked for.
//
// Positions are UTF-16 offsets into the line; coordinates are relative to the
// line's origin (x in doubles: a long line is millions of pixels wide).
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
  bool wrap = false;                     // each piece wraps at `width`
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
  // their measures.
  void update(std::wstring_view text);
  std::size_t size() const { return text_.size(); }

  // Extents of the whole line (every piece measured): the width including
  // trailing white space, the rows and the height.
  double width();
  int rows();
  double height();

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

  // A piece holds at most this many units, and as many fewer as keep a row
  // of wide glyphs (an em each) within the width below; an unwrapped piece
  // that still comes out wider is cut again.
  static constexpr int kPieceUnits = 1024;
  static constexpr double kPieceWidth = 8192.0;

 private:
  struct Piece {
    int start = 0;
    int length = 0;
    bool measured = false;
    bool has_tab = false;
    double laid_x = 0.0;  // where on its row the piece was laid out (tabs count from the row's start)
    double width = 0.0;
    double height = 0.0;
    int rows = 1;
    IDWriteTextLayout* layout = nullptr;
    uint64_t used = 0;
  };

  // Cuts [from, to) of the current text into pieces appended to `out`.
  void cut(int from, int to, std::vector<Piece>& out) const;
  IDWriteTextLayout* make_layout(const Piece& piece, double row_x) const;
  // Every piece measured and placed.
  void settle();
  // Lays piece `index` out at `row_x` and takes its measures; an unwrapped
  // piece too wide is cut in two first (both wait to be measured).
  bool measure(std::size_t index, double row_x);
  // The piece's layout, made when missing; the least recently used beyond a
  // few are released.
  IDWriteTextLayout* layout_of(std::size_t index);
  void release(Piece& piece);
  void trim();
  std::size_t piece_at_position(int position) const;
  std::size_t piece_at(double along) const;

  PieceFormat format_;
  std::wstring text_;
  std::vector<Piece> pieces_;
  std::vector<double> offsets_;  // x (unwrapped) or y (wrapped) of each piece, and the end
  int cut_units_ = kPieceUnits;  // the most units of a piece at the format's font size
  bool settled_ = false;
  int live_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace mui
