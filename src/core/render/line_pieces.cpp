#include "src/core/render/line_pieces.h"

#include <dwrite.h>

#include <algorithm>
#include <cmath>

#include "src/core/render/font_families.h"
#include "src/core/render/render_context.h"
#include "src/core/render/tab_stops.h"
#include "src/core/render/text_geometry.h"
#include "src/core/render/text_hit_test.h"
#include "src/core/text/grapheme.h"

namespace mui {

namespace {

// The box an unwrapped piece is laid out in: wider than any piece gets.
constexpr float kUnwrappedBox = 1000000.0f;
// The layouts kept at once: the few pieces on the screen and the caret's.
constexpr int kKeptLayouts = 8;
// A boundary depends on the units around it: a piece whose end (or start)
// lies this close to a change is cut again.
constexpr int kBoundaryContext = 2;
// Whether a row may end before a unit depends on a few units after it: a row
// start this close to the end of the text a piece was laid out from may lie
// elsewhere in the whole line, and the piece is not cut there.
constexpr int kRowContext = 8;
// An edit of pieces laid out before lays out again at once at most this many
// pieces; where the rows have not met the old ones by then, the rest waits
// to be shown or laid out in the background.
constexpr int kRelaidAtOnce = 6;
// An edit of a wrapped piece laid out before keeps the rows before the one
// ahead of the change and the rows after it as pieces of their own, the
// first few of those after it a row each: the rows laid out again meet one
// of them, and only the rows between are laid out.
constexpr std::size_t kMeetRows = 4;
// A run of pieces laid out away from the chain starts this many pieces
// before the one asked for, where there are that many not laid out.
constexpr std::size_t kLeadPieces = 3;
// Drawn pieces reach this far beyond the visible part, for glyphs that
// overhang their advance.
constexpr double kOverhang = 64.0;
// Before any piece is laid out, a unit is taken as this many ems wide and a
// row as this many ems tall.
constexpr double kEstimatedUnitEms = 0.55;
constexpr double kEstimatedRowEms = 1.3;

// A row is taken as wider than its box only beyond this much: the engine's
// own rows fit it, give or take the rounding of their advances.
constexpr float kOverflowSlack = 0.5f;

bool is_break_unit(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

int to_int(double v) { return static_cast<int>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0)); }

// The first of a layout's rows whose clusters, leaving out its trailing white
// space, reach beyond `box`, with the units of its clusters from its start
// that fit in the box (one cluster at least); rows.size() when every row fits.
std::size_t overflowing_row(IDWriteTextLayout* layout, const std::vector<DWRITE_LINE_METRICS>& rows, float box,
                            int* fit) {
  TextGeometry geometry;
  if (!geometry.load(layout)) return rows.size();
  for (std::size_t r = 0; r < rows.size() && r < geometry.lines.size(); ++r) {
    const TextGeometry::Line& line = geometry.lines[r];
    const UINT32 first = line.first_cluster;
    const UINT32 last = first + line.cluster_count;
    const UINT32 shown_end = line.start + line.length - std::min(line.length, rows[r].trailingWhitespaceLength);
    float width = 0.0f;
    for (UINT32 i = first; i < last && geometry.cluster_starts[i] < shown_end; ++i) width += geometry.clusters[i].width;
    if (width <= box + kOverflowSlack) continue;
    float x = 0.0f;
    int units = 0;
    for (UINT32 i = first; i < last && (units == 0 || x + geometry.clusters[i].width <= box); ++i) {
      x += geometry.clusters[i].width;
      units += static_cast<int>(geometry.clusters[i].length);
    }
    *fit = units;
    return r;
  }
  return rows.size();
}

}  // namespace

uint64_t LinePieces::units_laid_out_ = 0;

LinePieces::~LinePieces() {
  for (Piece& piece : pieces_) release(piece);
  if (format_.format != nullptr) format_.format->Release();
}

void LinePieces::release(Piece& piece) {
  if (piece.layout == nullptr) return;
  piece.layout->Release();
  piece.layout = nullptr;
  --live_;
}

void LinePieces::set_format(const PieceFormat& format) {
  if (format == format_) return;
  if (format.format != nullptr) format.format->AddRef();
  if (format_.format != nullptr) format_.format->Release();
  const bool wrap_changed = format.wrap != format_.wrap;
  format_ = format;
  for (Piece& piece : pieces_) {
    release(piece);
    piece.measured = false;
    piece.free_end = true;
  }
  chain_ = 0;
  const float size = format_.format != nullptr ? format_.format->GetFontSize() : 0.0f;
  const int units = size > 0.0f ? std::clamp(static_cast<int>(kPieceWidth / size), 1, kPieceUnits) : kPieceUnits;
  if (units != cut_units_ || wrap_changed) {
    // The pieces are cut for the font size and the wrapping: cut again.
    cut_units_ = units;
    pieces_.clear();
    cut(0, static_cast<int>(text_.size()), pieces_);
    if (pieces_.empty()) pieces_.push_back(Piece{});
  }
  placed_ = false;
}

int LinePieces::piece_length(int from, int to, int most) const {
  if (to - from <= most) return to - from;
  const std::wstring_view all(text_);
  // Back to a cluster boundary; a cluster longer than half a piece (a base
  // with hundreds of marks) is cut between code points.
  for (int k = most; k > most / 2; --k) {
    if (is_grapheme_boundary(all, from + k)) return k;
  }
  if (is_low_surrogate(all[static_cast<std::size_t>(from + most)]) &&
      is_high_surrogate(all[static_cast<std::size_t>(from + most - 1)])) {
    return most > 1 ? most - 1 : std::min(to - from, most + 1);
  }
  return most;
}

bool LinePieces::has_tab_in(int from, int length) const {
  return std::wstring_view(text_).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length)).find(L'\t') !=
         std::wstring_view::npos;
}

void LinePieces::cut(int from, int to, std::vector<Piece>& out) const {
  const std::wstring_view all(text_);
  while (from < to) {
    int length = piece_length(from, to, cut_units_);
    if (format_.wrap && from + length < to) {
      // A piece laid out away from the chain starts its first row at its
      // start: cut after a space where one is near, where a row of the whole
      // line most probably starts.
      for (int k = length; k > length / 2; --k) {
        if (is_break_unit(all[static_cast<std::size_t>(from + k - 1)]) && is_grapheme_boundary(all, from + k)) {
          length = k;
          break;
        }
      }
    }
    Piece piece;
    piece.start = from;
    piece.length = length;
    piece.has_tab = has_tab_in(from, length);
    out.push_back(piece);
    from += length;
  }
}

void LinePieces::update(std::wstring_view text) {
  if (!pieces_.empty() && text == std::wstring_view(text_)) return;
  changed_known_ = false;
  // Uniform wrapped rows are compared before and after: the rows of the
  // pieces around the change as they stand.
  const bool compare_rows = format_.wrap && format_.line_px > 0.0f && ready() && !pieces_.empty();
  if (compare_rows) place();
  const int old_size = static_cast<int>(text_.size());
  const int new_size = static_cast<int>(text.size());
  const int common = std::min(old_size, new_size);
  int head = 0;
  while (head < common && text_[static_cast<std::size_t>(head)] == text[static_cast<std::size_t>(head)]) ++head;
  int tail = 0;
  while (tail < common - head &&
         text_[static_cast<std::size_t>(old_size - 1 - tail)] == text[static_cast<std::size_t>(new_size - 1 - tail)]) {
    ++tail;
  }
  const int delta = new_size - old_size;
  if (compare_rows) split_around_change(head, old_size - tail);
  // Room to grow: typing into a long line must not copy it into a new block
  // at every character.
  if (text_.capacity() < text.size()) text_.reserve(text.size() + text.size() / 8);
  text_.assign(text);

  std::vector<Piece> pieces;
  pieces.reserve(pieces_.size() + 2);
  std::size_t i = 0;
  // Pieces that end well inside the unchanged head stay.
  for (; i < pieces_.size() && pieces_[i].length > 0 &&
         pieces_[i].start + pieces_[i].length + kBoundaryContext <= head;
       ++i) {
    pieces.push_back(pieces_[i]);
  }
  // Wrapped, a row ends where the next word no longer fits on it: a change in
  // the first row of a piece may move the end of the piece before it.
  if (format_.wrap && !pieces.empty() && i < pieces_.size()) {
    const Piece& changed = pieces_[i];
    const int first_row = changed.row_units.empty() ? changed.length : changed.row_units.front();
    if (!changed.measured || head < changed.start + first_row + kBoundaryContext) {
      pieces.pop_back();
      --i;
    }
  }
  const int cut_from = pieces.empty() ? 0 : pieces.back().start + pieces.back().length;
  // So do pieces that start well inside the unchanged tail, moved with it,
  // while their start is still a boundary in the new text.
  std::size_t j = i;
  while (j < pieces_.size() &&
         (pieces_[j].length == 0 || pieces_[j].start < old_size - tail + kBoundaryContext ||
          !is_grapheme_boundary(text, pieces_[j].start + delta))) {
    ++j;
  }
  const int cut_to = j < pieces_.size() ? pieces_[j].start + delta : new_size;
  // Each row of the pieces around the change that was laid out, by where it
  // starts and ends in the new text (a row the change reaches into has no
  // place there) and where it stood.
  struct Row {
    int start;
    int end;
    double top;
  };
  std::vector<Row> old_rows;
  if (compare_rows) {
    for (std::size_t k = i; k < pieces_.size() && k < j + kRelaidAtOnce + 1; ++k) {
      const Piece& piece = pieces_[k];
      if (!piece.measured) continue;
      int at = piece.start;
      double top = offsets_[k];
      for (const int units : piece.row_units) {
        const int end = at + units;
        if (end + kBoundaryContext <= head) {
          old_rows.push_back(Row{at, end, top});
        } else if (at >= old_size - tail + kBoundaryContext) {
          old_rows.push_back(Row{at + delta, end + delta, top});
        }
        at = end;
        top += format_.line_px;
      }
    }
  }
  bool relay = false;
  for (std::size_t k = i; k < j; ++k) {
    relay = relay || pieces_[k].measured;
    release(pieces_[k]);
  }
  const std::size_t first_cut = pieces.size();
  cut(cut_from, cut_to, pieces);
  for (std::size_t k = j; k < pieces_.size(); ++k) {
    Piece moved = pieces_[k];
    moved.start += delta;
    pieces.push_back(moved);
  }
  // An empty line is one empty piece: it still has a row and a caret.
  if (pieces.empty()) pieces.push_back(Piece{});
  pieces_.swap(pieces);
  chain_ = std::min(chain_, first_cut);
  placed_ = false;
  if (!relay || !ready()) return;
  // The change lay in pieces laid out before (shown, or measured exactly):
  // they are laid out again now, from the change on until they meet a piece
  // laid out after it, so that the extents stay exact.
  std::size_t k = first_cut;
  for (; k < first_cut + kRelaidAtOnce && k < pieces_.size() && !pieces_[k].measured; ++k) {
    if (format_.wrap) {
      flow(k, true);
    } else {
      place();
      measure(k, offsets_[k]);
    }
  }
  if (!compare_rows || (k < pieces_.size() && !pieces_[k].measured)) return;
  // The rows laid out again met those after them: the rows of those pieces
  // that are not one of the old rows in its old place are what changed.
  place();
  changed_known_ = true;
  changed_from_ = 0.0;
  changed_to_ = 0.0;
  bool any = false;
  for (std::size_t n = first_cut; n < k; ++n) {
    int at = pieces_[n].start;
    double top = offsets_[n];
    for (const int units : pieces_[n].row_units) {
      const int end = at + units;
      const bool kept = std::any_of(old_rows.begin(), old_rows.end(), [&](const Row& row) {
        return row.start == at && row.end == end && std::fabs(row.top - top) < 0.5;
      });
      if (!kept) {
        changed_from_ = any ? std::min(changed_from_, top) : top;
        changed_to_ = std::max(changed_to_, top + format_.line_px);
        any = true;
      }
      at = end;
      top += format_.line_px;
    }
  }
}

void LinePieces::split_around_change(int from, int to) {
  // The measured piece of the chain holding the change, in rows.
  const std::size_t index = piece_at_position(from);
  if (index >= chain_ || index >= pieces_.size()) return;
  const Piece whole = pieces_[index];
  if (!whole.measured || !whole.free_end || whole.row_units.size() < 2) return;
  std::vector<int> starts;  // of each row, and the piece's end
  starts.push_back(whole.start);
  for (const int units : whole.row_units) starts.push_back(starts.back() + units);
  if (starts.back() != whole.start + whole.length) return;
  const std::size_t rows = whole.row_units.size();
  // The row ahead of the change's row is laid out again (a word shortened at
  // the start of a row moves up), and so is the one before it where the
  // change lies this close to the row's start.
  std::size_t changed = 0;
  while (changed + 1 < rows && starts[changed + 1] <= from) ++changed;
  std::size_t first = changed > 0 ? changed - 1 : 0;
  if (first > 0 && from < starts[changed] + kBoundaryContext) --first;
  // The rows after it stay from the first that starts well inside the
  // unchanged tail: a piece of one row each for the first few, then the rest.
  std::size_t after = first + 1;
  while (after < rows && starts[after] < to + kBoundaryContext) ++after;
  std::vector<std::size_t> cuts;  // row indices where a piece starts
  if (first > 0) cuts.push_back(first);
  for (std::size_t r = after, n = 0; r < rows && n < kMeetRows; ++r, ++n) {
    if (cuts.empty() || cuts.back() < r) cuts.push_back(r);
  }
  if (cuts.empty()) return;
  release(pieces_[index]);
  std::vector<Piece> parts;
  cuts.push_back(rows);
  for (std::size_t c = 0, row = 0; c < cuts.size(); ++c) {
    Piece part = whole;
    part.layout = nullptr;
    part.used = 0;
    part.start = starts[row];
    part.length = starts[cuts[c]] - starts[row];
    part.rows = static_cast<int>(cuts[c] - row);
    part.height = static_cast<double>(format_.line_px) * part.rows;
    part.row_units.assign(whole.row_units.begin() + static_cast<std::ptrdiff_t>(row),
                          whole.row_units.begin() + static_cast<std::ptrdiff_t>(cuts[c]));
    part.has_tab = has_tab_in(part.start, part.length);
    parts.push_back(std::move(part));
    row = cuts[c];
  }
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(index));
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(index), parts.begin(), parts.end());
  chain_ += parts.size() - 1;
  placed_ = false;
  place();
}

bool LinePieces::changed_rows(double* from, double* to) const {
  if (!changed_known_) return false;
  *from = changed_from_;
  *to = changed_to_;
  return true;
}

IDWriteTextLayout* LinePieces::make_layout(int start, int length, double row_x) const {
  if (!ready()) return nullptr;
  units_laid_out_ += static_cast<uint64_t>(length);
  const std::wstring_view text =
      std::wstring_view(text_).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  IDWriteTextLayout* layout = nullptr;
  const float box_width = format_.wrap ? std::max(1.0f, format_.width) : kUnwrappedBox;
  if (FAILED(format_.factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), format_.format,
                                               box_width, std::max(0.0f, format_.height), &layout)) ||
      layout == nullptr) {
    return nullptr;
  }
  layout->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
  layout->SetParagraphAlignment(format_.centre_vertically ? DWRITE_PARAGRAPH_ALIGNMENT_CENTER
                                                          : DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
  layout->SetWordWrapping(format_.wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
  if (format_.line_px > 0.0f) {
    layout->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, format_.line_px, format_.baseline);
  }
  if (format_.carried_symbols) draw_symbols_from_carried_font(format_.factory, layout, text);
  // Where the piece starts between two tab stops (worked out in doubles: a
  // long line's x is far beyond what a float holds to the pixel).
  const double stop = format_.format->GetIncrementalTabStop();
  place_tabs_on_stops(layout, text, stop > 0.0 ? static_cast<float>(std::fmod(row_x, stop)) : 0.0f);
  return layout;
}

double LinePieces::extent(const Piece& piece) const {
  if (format_.wrap) {
    if (piece.measured) return piece.height;
    return std::max(1.0, std::round(piece.length / units_per_row_)) * row_height_;
  }
  return piece.measured ? piece.width : piece.length * unit_width_;
}

void LinePieces::place() {
  if (placed_) return;
  if (pieces_.empty()) pieces_.push_back(Piece{});
  double units = 0.0, across = 0.0, rows = 0.0, tall = 0.0;
  for (const Piece& piece : pieces_) {
    if (!piece.measured || piece.length == 0) continue;
    units += piece.length;
    across += piece.width;
    rows += piece.rows;
    tall = format_.wrap ? tall + piece.height : std::max(tall, piece.height);
  }
  const double em = ready() ? format_.format->GetFontSize() : 16.0;
  if (format_.wrap) {
    row_height_ = format_.line_px > 0.0f ? format_.line_px : (rows > 0.0 ? tall / rows : em * kEstimatedRowEms);
    units_per_row_ = rows > 0.0 && units > 0.0 ? units / rows
                                               : std::max(1.0, format_.width / (em * kEstimatedUnitEms));
    unit_width_ = std::max(1.0f, format_.width) / units_per_row_;
  } else {
    unit_width_ = units > 0.0 && across > 0.0 ? across / units : em * kEstimatedUnitEms;
    row_height_ = tall > 0.0 ? tall : em * kEstimatedRowEms;
  }
  const float stop = ready() ? format_.format->GetIncrementalTabStop() : 0.0f;
  offsets_.clear();
  offsets_.reserve(pieces_.size() + 1);
  bool all = true;
  double at = 0.0;
  for (Piece& piece : pieces_) {
    // Tabs reach stops counted from the row's start: a piece with tabs that
    // moved to another place between two stops is laid out again, once the
    // pieces before it are laid out (before, where it stands is an estimate,
    // which moves with every piece laid out).
    if (!format_.wrap && all && piece.measured && piece.has_tab && stop > 0.0f &&
        std::fabs(std::fmod(piece.laid_x, stop) - std::fmod(at, stop)) > 0.01) {
      release(piece);
      piece.measured = false;
    }
    all = all && piece.measured;
    offsets_.push_back(at);
    at += extent(piece);
  }
  offsets_.push_back(at);
  settled_ = format_.wrap ? chain_ >= pieces_.size() : all;
  placed_ = true;
}

bool LinePieces::settled() {
  place();
  return settled_;
}

void LinePieces::measure(std::size_t index, double row_x) {
  placed_ = false;
  for (;;) {
    Piece& piece = pieces_[index];
    release(piece);
    IDWriteTextLayout* layout = make_layout(piece.start, piece.length, row_x);
    piece.measured = true;
    piece.laid_x = row_x;
    piece.width = 0.0;
    piece.height = 0.0;
    piece.rows = 1;
    if (layout == nullptr) return;
    DWRITE_TEXT_METRICS metrics{};
    if (SUCCEEDED(layout->GetMetrics(&metrics))) {
      piece.width = metrics.widthIncludingTrailingWhitespace;
      piece.height = format_.line_px > 0.0f ? static_cast<double>(format_.line_px) * std::max<UINT32>(1, metrics.lineCount)
                                            : metrics.height;
    }
    const std::wstring_view text =
        std::wstring_view(text_).substr(static_cast<std::size_t>(piece.start), static_cast<std::size_t>(piece.length));
    const int half = piece.width <= kPieceWidth ? 0 : shown_prefix_length(text, piece.length / 2, piece.length / 2);
    if (half <= 0 || half >= piece.length) {
      piece.layout = layout;
      piece.used = ++clock_;
      ++live_;
      trim();
      return;
    }
    // Too wide to draw as one glyph run: two pieces, the first measured next.
    layout->Release();
    Piece second;
    second.start = piece.start + half;
    second.length = piece.length - half;
    second.has_tab = has_tab_in(second.start, second.length);
    piece.length = half;
    piece.has_tab = has_tab_in(piece.start, half);
    piece.measured = false;
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(index) + 1, second);
  }
}

void LinePieces::flow(std::size_t index, bool after_edit) {
  const int size = static_cast<int>(text_.size());
  const int start = pieces_[index].start;
  const int old_end = start + pieces_[index].length;
  const bool chained = index == chain_;
  // Away from the chain a piece stops where the next laid-out piece starts:
  // laying it out never moves rows laid out (and perhaps drawn) before.
  int limit = size;
  if (!chained) {
    for (std::size_t k = index + 1; k < pieces_.size(); ++k) {
      if (pieces_[k].measured) {
        limit = pieces_[k].start;
        break;
      }
    }
  }
  // Whether a later piece already starts at `at`: the rows meet it there.
  const auto starts_later_piece = [&](int at) {
    const auto later = std::lower_bound(pieces_.begin() + static_cast<std::ptrdiff_t>(index) + 1, pieces_.end(), at,
                                        [](const Piece& piece, int value) { return piece.start < value; });
    return later != pieces_.end() && later->start == at;
  };
  release(pieces_[index]);
  IDWriteTextLayout* layout = nullptr;
  std::vector<DWRITE_LINE_METRICS> rows;
  DWRITE_TEXT_METRICS metrics{};
  int units = 0;
  int end = start;
  std::size_t kept = 0;
  bool free_end = true;
  const auto lay_out_units = [&](int count_units) {
    units = count_units;
    if (layout != nullptr) layout->Release();
    layout = make_layout(start, units, 0.0);
    rows.clear();
    metrics = DWRITE_TEXT_METRICS{};
    if (layout != nullptr) {
      UINT32 count = 0;
      layout->GetLineMetrics(nullptr, 0, &count);
      rows.resize(count);
      if (count == 0 || FAILED(layout->GetLineMetrics(rows.data(), count, &count))) count = 0;
      rows.resize(count);
      if (FAILED(layout->GetMetrics(&metrics))) metrics = DWRITE_TEXT_METRICS{};
    }
    end = start + units;
    kept = rows.size();
  };
  const float box = std::max(1.0f, format_.width);
  // After an edit, the rows laid out again are expected to meet the rows of
  // the laid-out pieces after them within a few rows: the text up to the
  // last of those (and the context a row start needs) is laid out first.
  int first_most = cut_units_;
  if (after_edit && chained && index + 1 < pieces_.size() && pieces_[index + 1].measured) {
    std::size_t last = index + 1;
    while (last + 1 < pieces_.size() && last < index + kMeetRows && pieces_[last + 1].measured) ++last;
    first_most = std::clamp(pieces_[last].start + kRowContext + 1 - start, 1, cut_units_);
  }
  for (int most = first_most, tried = -1;; most *= 2) {
    lay_out_units(piece_length(start, limit, most));
    // A run with no break opportunity that does not fit the box is broken
    // where the box ends, between clusters, whether the engine breaks it
    // itself or leaves the row running past the box: the piece ends before
    // such a row, or, starting with one, holds what of it fits.
    int fit = 0;
    const std::size_t over =
        rows.empty() || metrics.width <= box + kOverflowSlack ? rows.size() : overflowing_row(layout, rows, box, &fit);
    if (over == 0 && !rows.empty()) {
      lay_out_units(fit);
      break;
    }
    if (over < rows.size()) {
      end = start;
      kept = 0;
      while (kept < over) {
        end += static_cast<int>(rows[kept++].length);
        if (starts_later_piece(end)) break;
      }
      break;
    }
    if (rows.empty() || end >= size) break;  // every row, to the line's end
    if (end >= limit) {
      // Every row, to meet the piece after it.
      free_end = false;
      break;
    }
    // The piece ends where a row starts that a layout of the whole line
    // shares: not that of the last row, which the cut text ended early, nor
    // one close to the cut; and where the rows meet a piece cut before.
    std::size_t cut_rows = 0;
    int cut_at = start;
    for (std::size_t r = 0, at = static_cast<std::size_t>(start); r + 1 < rows.size(); ++r) {
      at += rows[r].length;
      if (static_cast<int>(at) > end - kRowContext) break;
      cut_rows = r + 1;
      cut_at = static_cast<int>(at);
      if (starts_later_piece(cut_at)) break;
    }
    if (cut_rows > 0) {
      kept = cut_rows;
      end = cut_at;
      break;
    }
    // One row holds it all: a longer piece shows where the row ends, up to
    // what one layout takes; beyond, the piece ends there and the next row
    // starts with the next piece.
    if (most >= cut_units_ * kFlowGrowth || units == tried) break;
    tried = units;
  }

  Piece& piece = pieces_[index];
  piece.length = end - start;
  piece.measured = true;
  piece.free_end = free_end;
  piece.laid_x = 0.0;
  piece.has_tab = has_tab_in(start, piece.length);
  piece.rows = std::max<int>(1, static_cast<int>(kept));
  double height = 0.0;
  for (std::size_t r = 0; r < kept; ++r) height += rows[r].height;
  piece.height = format_.line_px > 0.0f ? static_cast<double>(format_.line_px) * piece.rows : height;
  piece.width = metrics.widthIncludingTrailingWhitespace;
  piece.row_units.clear();
  for (std::size_t r = 0; r < kept; ++r) piece.row_units.push_back(static_cast<int>(rows[r].length));
  if (layout != nullptr && end == start + units) {
    // Laid out as the piece is: kept for drawing.
    piece.layout = layout;
    piece.used = ++clock_;
    ++live_;
  } else if (layout != nullptr) {
    layout->Release();
  }

  // The pieces after it start where it ends.
  if (end < old_end) {
    Piece rest;
    rest.start = end;
    rest.length = old_end - end;
    rest.has_tab = has_tab_in(rest.start, rest.length);
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(index) + 1, rest);
  } else if (end > old_end) {
    std::size_t k = index + 1;
    for (; k < pieces_.size() && pieces_[k].start + pieces_[k].length <= end; ++k) {
      relaid_ = relaid_ || pieces_[k].measured;
      release(pieces_[k]);
    }
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(index) + 1, pieces_.begin() + static_cast<std::ptrdiff_t>(k));
    if (index + 1 < pieces_.size() && pieces_[index + 1].start < end) {
      Piece& next = pieces_[index + 1];
      relaid_ = relaid_ || next.measured;
      release(next);
      next.length -= end - next.start;
      next.start = end;
      next.measured = false;
      next.free_end = true;
      next.has_tab = has_tab_in(next.start, next.length);
    }
  }
  if (chained) {
    chain_ = index + 1;
    extend_chain();
  }
  placed_ = false;
  trim();
}

void LinePieces::extend_chain() {
  while (chain_ < pieces_.size() && pieces_[chain_].measured) {
    Piece& piece = pieces_[chain_];
    if (!piece.free_end && piece.start + piece.length < static_cast<int>(text_.size())) {
      // Its rows follow the chain's, but its last row ended where the piece
      // after it started: it is laid out again from the chain.
      release(piece);
      piece.measured = false;
      relaid_ = true;
      placed_ = false;
      return;
    }
    ++chain_;
  }
}

void LinePieces::lay_out(std::size_t index) {
  if (pieces_[index].measured) return;
  if (!format_.wrap) {
    place();
    measure(index, offsets_[index]);
    return;
  }
  // Away from the chain, a run of pieces not laid out is laid out from a few
  // pieces before the one asked for: rows laid out from a guessed row start
  // meet those of the whole line after some rows, before the rows asked for.
  if (index > chain_ && !pieces_[index - 1].measured) {
    std::size_t from = index - 1;
    while (from > chain_ && index - from < kLeadPieces && !pieces_[from - 1].measured) --from;
    flow(from);
    return;
  }
  flow(index);
}

void LinePieces::lay_out_all() {
  if (!ready()) return;
  if (format_.wrap) {
    while (chain_ < pieces_.size()) {
      if (pieces_[chain_].measured) {
        extend_chain();
      } else {
        flow(chain_);
      }
    }
    return;
  }
  place();
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (!pieces_[i].measured) measure(i, offsets_[i]);
    // The pieces before this one are measured: the next one starts where it ends.
    if (i + 1 < pieces_.size()) offsets_[i + 1] = offsets_[i] + pieces_[i].width;
  }
  placed_ = false;
}

bool LinePieces::lay_out_some(std::chrono::steady_clock::time_point deadline, bool* relaid) {
  relaid_ = false;
  if (ready()) {
    for (bool first = true; !settled() && (first || std::chrono::steady_clock::now() < deadline); first = false) {
      if (format_.wrap) {
        if (pieces_[chain_].measured) {
          extend_chain();
        } else {
          flow(chain_);
        }
      } else {
        std::size_t index = 0;
        while (index < pieces_.size() && pieces_[index].measured) ++index;
        if (index < pieces_.size()) lay_out(index);
      }
    }
  }
  if (relaid != nullptr) *relaid = relaid_;
  return settled();
}

bool LinePieces::unmeasured_between(std::size_t first, double from, double to, std::size_t* index) {
  for (std::size_t i = first; i < pieces_.size() && offsets_[i] <= to; ++i) {
    if (offsets_[i + 1] > from && !pieces_[i].measured) {
      *index = i;
      return true;
    }
  }
  return false;
}

bool LinePieces::lay_out_between(double from, double to) {
  if (!ready()) return false;
  bool any = false;
  // Each round lays out a piece; the guard only bounds a fault.
  for (std::size_t round = 0; round < 4 * pieces_.size() + 64; ++round) {
    place();
    std::size_t index = 0;
    if (!unmeasured_between(piece_at(from), from, to, &index)) break;
    lay_out(index);
    any = true;
  }
  return any;
}

int LinePieces::piece_start_at(double along) {
  place();
  return pieces_[piece_at(along)].start;
}

double LinePieces::offset_of(int position) {
  place();
  const std::size_t index = piece_at_position(position);
  const Piece& piece = pieces_[index];
  double at = offsets_[index];
  if (position > piece.start && piece.length > 0) {
    at += extent(piece) * std::min(1.0, static_cast<double>(position - piece.start) / piece.length);
  }
  return at;
}

void LinePieces::trim() {
  while (live_ > kKeptLayouts) {
    Piece* oldest = nullptr;
    for (Piece& piece : pieces_) {
      if (piece.layout != nullptr && (oldest == nullptr || piece.used < oldest->used)) oldest = &piece;
    }
    if (oldest == nullptr) break;
    release(*oldest);
  }
}

IDWriteTextLayout* LinePieces::layout_of(std::size_t index) {
  Piece& piece = pieces_[index];
  if (piece.layout == nullptr) {
    piece.layout = make_layout(piece.start, piece.length, format_.wrap ? 0.0 : piece.laid_x);
    if (piece.layout == nullptr) return nullptr;
    ++live_;
  }
  piece.used = ++clock_;
  trim();
  return piece.layout;
}

double LinePieces::width() {
  place();
  if (!format_.wrap) return offsets_.back();
  double widest = 0.0;
  for (const Piece& piece : pieces_) {
    const double rows = std::max(1.0, std::round(piece.length / units_per_row_));
    widest = std::max(widest, piece.measured ? piece.width : rows > 1.0 ? format_.width : piece.length * unit_width_);
  }
  return widest;
}

int LinePieces::rows() {
  place();
  if (!format_.wrap) return 1;
  double rows = 0.0;
  for (const Piece& piece : pieces_) {
    rows += piece.measured ? piece.rows : std::max(1.0, std::round(piece.length / units_per_row_));
  }
  return static_cast<int>(std::clamp(rows, 1.0, 2147483647.0));
}

double LinePieces::height() {
  place();
  if (format_.wrap) return offsets_.back();
  double tallest = 0.0;
  for (const Piece& piece : pieces_) tallest = std::max(tallest, piece.measured ? piece.height : row_height_);
  return tallest;
}

std::size_t LinePieces::piece_at_position(int position) const {
  // The last piece starting at or before the position: a position between
  // two pieces is the leading edge of the second.
  std::size_t lo = 0, hi = pieces_.size();
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (pieces_[mid].start <= position) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::size_t LinePieces::piece_at(double along) const {
  const auto after = std::upper_bound(offsets_.begin(), offsets_.end() - 1, along);
  const std::ptrdiff_t index = (after - offsets_.begin()) - 1;
  return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(pieces_.size()) - 1));
}

template <class Find>
std::size_t LinePieces::laid_out_piece(Find&& find) {
  // Each round lays out a piece; the guard only bounds a fault.
  for (std::size_t round = 0; round < 4 * pieces_.size() + 64; ++round) {
    place();
    const std::size_t index = find();
    if (pieces_[index].measured) return index;
    lay_out(index);
  }
  place();
  return find();
}

bool LinePieces::caret(int position, Hit* hit) {
  if (!ready()) return false;
  position = std::clamp(position, 0, static_cast<int>(text_.size()));
  const std::size_t index = laid_out_piece([&] { return piece_at_position(position); });
  IDWriteTextLayout* layout = layout_of(index);
  if (layout == nullptr) return false;
  const Piece& piece = pieces_[index];
  const int local = std::clamp(position - piece.start, 0, piece.length);
  FLOAT x = 0.0f, y = 0.0f;
  DWRITE_HIT_TEST_METRICS metrics{};
  bool found = hit_test_text_position(layout, static_cast<UINT32>(local), FALSE, &x, &y, &metrics);
  if (!found && local >= piece.length && piece.length > 0) {
    found = hit_test_text_position(layout, static_cast<UINT32>(piece.length - 1), TRUE, &x, &y, &metrics);
  }
  if (!found) return false;
  hit->x = x + (format_.wrap ? 0.0 : offsets_[index]);
  hit->y = y + (format_.wrap ? offsets_[index] : 0.0);
  hit->height = metrics.height;
  hit->position = piece.start + static_cast<int>(metrics.textPosition);
  hit->length = static_cast<int>(metrics.length);
  hit->trailing = false;
  return true;
}

bool LinePieces::hit(double x, double y, Hit* hit) {
  if (!ready()) return false;
  const double along = format_.wrap ? y : x;
  const std::size_t index = laid_out_piece([&] { return piece_at(along); });
  IDWriteTextLayout* layout = layout_of(index);
  if (layout == nullptr) return false;
  const double dx = format_.wrap ? 0.0 : offsets_[index];
  const double dy = format_.wrap ? offsets_[index] : 0.0;
  BOOL trailing = FALSE, inside = FALSE;
  DWRITE_HIT_TEST_METRICS metrics{};
  if (!hit_test_point(layout, static_cast<FLOAT>(x - dx), static_cast<FLOAT>(y - dy), &trailing, &inside, &metrics)) {
    return false;
  }
  hit->x = metrics.left + dx;
  hit->y = metrics.top + dy;
  hit->height = metrics.height;
  hit->position = pieces_[index].start + static_cast<int>(metrics.textPosition);
  hit->length = static_cast<int>(metrics.length);
  hit->trailing = trailing != FALSE;
  return true;
}

std::vector<LinePieces::Span> LinePieces::range(int position, int length, double origin_x, double origin_y,
                                                double visible_from, double visible_to) {
  std::vector<Span> spans;
  if (!ready() || length <= 0) return spans;
  const int end = position + length;
  const double base = format_.wrap ? origin_y : origin_x;
  // The range's pieces in view are laid out first.
  lay_out_between(std::max(offset_of(position), visible_from - base), std::min(offset_of(end), visible_to - base));
  place();
  for (std::size_t i = piece_at_position(position); i < pieces_.size() && pieces_[i].start < end; ++i) {
    if (base + offsets_[i + 1] < visible_from) continue;
    if (base + offsets_[i] > visible_to) break;
    const Piece& piece = pieces_[i];
    const int from = std::max(position, piece.start) - piece.start;
    const int to = std::min(end, piece.start + piece.length) - piece.start;
    if (to <= from || !piece.measured) continue;
    IDWriteTextLayout* layout = layout_of(i);
    if (layout == nullptr) continue;
    // The engine's rectangles are placed at the piece's own origin (small
    // numbers, exact in floats) and moved by the piece's offset here.
    const double dx = format_.wrap ? 0.0 : offsets_[i];
    const double dy = format_.wrap ? offsets_[i] : 0.0;
    for (const DWRITE_HIT_TEST_METRICS& m :
         hit_test_text_range(layout, static_cast<UINT32>(from), static_cast<UINT32>(to - from), 0.0f, 0.0f)) {
      spans.push_back(Span{origin_x + dx + m.left, origin_y + dy + m.top, m.width, m.height});
    }
  }
  return spans;
}

void LinePieces::draw(RenderContext& ctx, double x, double y, uint32_t argb, const Rect& visible) {
  if (!ready()) return;
  const double base = format_.wrap ? y : x;
  const double from = (format_.wrap ? visible.y : visible.x) - kOverhang;
  const double to = static_cast<double>(format_.wrap ? visible.y : visible.x) +
                    (format_.wrap ? visible.h : visible.w) + kOverhang;
  lay_out_between(from - base, to - base);
  place();
  for (std::size_t i = piece_at(from - base); i < pieces_.size(); ++i) {
    if (base + offsets_[i] > to) break;
    if (base + offsets_[i + 1] < from || pieces_[i].length == 0 || !pieces_[i].measured) continue;
    const double dx = format_.wrap ? 0.0 : offsets_[i];
    const double dy = format_.wrap ? offsets_[i] : 0.0;
    // A partial frame draws only the pieces it reaches: the text engine
    // renders a whole glyph run whatever the clip leaves of it.
    const double extent = format_.wrap ? pieces_[i].height : pieces_[i].width;
    const Rect area = format_.wrap ? Rect{visible.x, to_int(y + dy), visible.w, to_int(std::ceil(extent)) + 1}
                                   : Rect{to_int(x + dx), visible.y, to_int(std::ceil(extent)) + 1, visible.h};
    if (!ctx.needs_drawing(area)) continue;
    draw_piece(ctx, i, x + dx, y + dy, argb, visible);
  }
}

void LinePieces::draw_piece(RenderContext& ctx, std::size_t index, double x, double y, uint32_t argb,
                            const Rect& visible) {
  const Piece& piece = pieces_[index];
  const int rows = static_cast<int>(piece.row_units.size());
  if (!format_.wrap || format_.line_px <= 0.0f || rows < 2) {
    ctx.draw_text_layout(layout_of(index), static_cast<float>(x), static_cast<float>(y), argb);
    return;
  }
  // The text engine renders every row of a layout it draws, whatever the
  // clip leaves of it, and a row costs milliseconds to render: rows out of
  // view or outside what the frame draws are left out. Any row starts a
  // layout of the rows from it on as the whole line lays them out, so the
  // rows drawn are laid out on their own when they are not the whole piece.
  const double row = format_.line_px;
  const auto needed = [&](int r) {
    const double top = y + r * row;
    if (top + row + kOverhang < visible.y || top - kOverhang > static_cast<double>(visible.y) + visible.h) return false;
    // Uniform rows are at least as tall as the font: glyphs stay in their row.
    return ctx.needs_drawing(Rect{visible.x, to_int(top), visible.w, to_int(std::ceil(row))});
  };
  int first_unit = 0;
  for (int r = 0; r < rows;) {
    if (!needed(r)) {
      first_unit += piece.row_units[static_cast<std::size_t>(r)];
      ++r;
      continue;
    }
    int last = r;
    int units = 0;
    while (last < rows && needed(last)) units += piece.row_units[static_cast<std::size_t>(last++)];
    if (r == 0 && last == rows) {
      ctx.draw_text_layout(layout_of(index), static_cast<float>(x), static_cast<float>(y), argb);
      return;
    }
    if (IDWriteTextLayout* part = make_layout(piece.start + first_unit, units, 0.0)) {
      ctx.draw_text_layout(part, static_cast<float>(x), static_cast<float>(y + r * row), argb);
      part->Release();
    }
    first_unit += units;
    r = last;
  }
}

}  // namespace mui
