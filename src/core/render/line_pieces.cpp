#include "src/core/render/line_pieces.h"

#include <dwrite.h>

#include <algorithm>
#include <cmath>

#include "src/core/render/font_families.h"
#include "src/core/render/render_context.h"
#include "src/core/render/tab_stops.h"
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
// Drawn pieces reach this far beyond the visible part, for glyphs that
// overhang their advance.
constexpr double kOverhang = 64.0;

bool is_break_unit(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

int to_int(double v) { return static_cast<int>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0)); }

}  // namespace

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
  }
  const float size = format_.format != nullptr ? format_.format->GetFontSize() : 0.0f;
  const int units = size > 0.0f ? std::clamp(static_cast<int>(kPieceWidth / size), 1, kPieceUnits) : kPieceUnits;
  if (units != cut_units_ || wrap_changed) {
    // The pieces are cut for the font size and the wrapping: cut again.
    cut_units_ = units;
    pieces_.clear();
    cut(0, static_cast<int>(text_.size()), pieces_);
    if (pieces_.empty()) pieces_.push_back(Piece{});
  }
  settled_ = false;
}

void LinePieces::cut(int from, int to, std::vector<Piece>& out) const {
  const std::wstring_view all(text_);
  const int most = cut_units_;
  while (from < to) {
    const std::wstring_view rest = all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    int length = shown_prefix_length(rest, most, most);
    if (length <= 0) length = std::min(to - from, most);
    if (format_.wrap && from + length < to) {
      // Wrapped pieces start new rows: cut after a space where one is near,
      // so that no word is split between two rows that would have held it.
      for (int k = length; k > length / 2; --k) {
        if (is_break_unit(rest[static_cast<std::size_t>(k) - 1]) && is_grapheme_boundary(rest, k)) {
          length = k;
          break;
        }
      }
    }
    Piece piece;
    piece.start = from;
    piece.length = length;
    piece.has_tab = rest.substr(0, static_cast<std::size_t>(length)).find(L'\t') != std::wstring_view::npos;
    out.push_back(piece);
    from += length;
  }
}

void LinePieces::update(std::wstring_view text) {
  if (!pieces_.empty() && text == std::wstring_view(text_)) return;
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
  for (std::size_t k = i; k < j; ++k) release(pieces_[k]);
  cut(cut_from, cut_to, pieces);
  for (std::size_t k = j; k < pieces_.size(); ++k) {
    Piece moved = pieces_[k];
    moved.start += delta;
    pieces.push_back(moved);
  }
  // An empty line is one empty piece: it still has a row and a caret.
  if (pieces.empty()) pieces.push_back(Piece{});
  pieces_.swap(pieces);
  settled_ = false;
}

IDWriteTextLayout* LinePieces::make_layout(const Piece& piece, double row_x) const {
  if (!ready()) return nullptr;
  const std::wstring_view text =
      std::wstring_view(text_).substr(static_cast<std::size_t>(piece.start), static_cast<std::size_t>(piece.length));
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

bool LinePieces::measure(std::size_t index, double row_x) {
  for (;;) {
    Piece& piece = pieces_[index];
    release(piece);
    IDWriteTextLayout* layout = make_layout(piece, row_x);
    piece.measured = true;
    piece.laid_x = row_x;
    piece.width = 0.0;
    piece.height = 0.0;
    piece.rows = 1;
    if (layout == nullptr) return false;
    DWRITE_TEXT_METRICS metrics{};
    if (SUCCEEDED(layout->GetMetrics(&metrics))) {
      piece.width = metrics.widthIncludingTrailingWhitespace;
      piece.height = format_.line_px > 0.0f ? static_cast<double>(format_.line_px) * std::max<UINT32>(1, metrics.lineCount)
                                            : metrics.height;
      piece.rows = std::max(1, static_cast<int>(metrics.lineCount));
    }
    const std::wstring_view text =
        std::wstring_view(text_).substr(static_cast<std::size_t>(piece.start), static_cast<std::size_t>(piece.length));
    const int half = format_.wrap || piece.width <= kPieceWidth ? 0 : shown_prefix_length(text, piece.length / 2, piece.length / 2);
    if (half <= 0 || half >= piece.length) {
      piece.layout = layout;
      piece.used = 0;
      ++live_;
      return true;
    }
    // Too wide to draw as one glyph run: two pieces, the first measured next.
    layout->Release();
    Piece second;
    second.start = piece.start + half;
    second.length = piece.length - half;
    second.has_tab = text.substr(static_cast<std::size_t>(half)).find(L'\t') != std::wstring_view::npos;
    piece.length = half;
    piece.has_tab = text.substr(0, static_cast<std::size_t>(half)).find(L'\t') != std::wstring_view::npos;
    piece.measured = false;
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(index) + 1, second);
  }
}

void LinePieces::settle() {
  if (settled_) return;
  if (pieces_.empty()) pieces_.push_back(Piece{});
  const float stop = ready() ? format_.format->GetIncrementalTabStop() : 0.0f;
  double at = 0.0;
  offsets_.clear();
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const double row_x = format_.wrap ? 0.0 : at;
    Piece& piece = pieces_[i];
    // Tabs reach stops counted from the row's start: a piece with tabs that
    // moved to another place between two stops is laid out again.
    if (piece.measured && piece.has_tab && stop > 0.0f &&
        std::fabs(std::fmod(piece.laid_x, stop) - std::fmod(row_x, stop)) > 0.01) {
      piece.measured = false;
    }
    if (!piece.measured) measure(i, row_x);
    offsets_.push_back(at);
    at += format_.wrap ? pieces_[i].height : pieces_[i].width;
  }
  offsets_.push_back(at);
  settled_ = true;
  trim();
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
  settle();
  Piece& piece = pieces_[index];
  if (piece.layout == nullptr) {
    piece.layout = make_layout(piece, format_.wrap ? 0.0 : piece.laid_x);
    if (piece.layout == nullptr) return nullptr;
    ++live_;
  }
  piece.used = ++clock_;
  trim();
  return piece.layout;
}

double LinePieces::width() {
  settle();
  if (!format_.wrap) return offsets_.back();
  double widest = 0.0;
  for (const Piece& piece : pieces_) widest = std::max(widest, piece.width);
  return widest;
}

int LinePieces::rows() {
  settle();
  int rows = 0;
  for (const Piece& piece : pieces_) rows += piece.rows;
  return format_.wrap ? std::max(1, rows) : 1;
}

double LinePieces::height() {
  settle();
  if (format_.wrap) return offsets_.back();
  double tallest = 0.0;
  for (const Piece& piece : pieces_) tallest = std::max(tallest, piece.height);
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

bool LinePieces::caret(int position, Hit* hit) {
  if (!ready()) return false;
  settle();
  const std::size_t index = piece_at_position(std::clamp(position, 0, static_cast<int>(text_.size())));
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
  settle();
  const std::size_t index = piece_at(format_.wrap ? y : x);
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
  settle();
  const int end = position + length;
  const double base = format_.wrap ? origin_y : origin_x;
  for (std::size_t i = piece_at_position(position); i < pieces_.size() && pieces_[i].start < end; ++i) {
    if (base + offsets_[i + 1] < visible_from) continue;
    if (base + offsets_[i] > visible_to) break;
    const Piece& piece = pieces_[i];
    const int from = std::max(position, piece.start) - piece.start;
    const int to = std::min(end, piece.start + piece.length) - piece.start;
    if (to <= from) continue;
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
  settle();
  const double base = format_.wrap ? y : x;
  const double from = (format_.wrap ? visible.y : visible.x) - kOverhang;
  const double to = static_cast<double>(format_.wrap ? visible.y : visible.x) +
                    (format_.wrap ? visible.h : visible.w) + kOverhang;
  for (std::size_t i = piece_at(from - base); i < pieces_.size(); ++i) {
    if (base + offsets_[i] > to) break;
    if (base + offsets_[i + 1] < from || pieces_[i].length == 0) continue;
    const double dx = format_.wrap ? 0.0 : offsets_[i];
    const double dy = format_.wrap ? offsets_[i] : 0.0;
    // A partial frame draws only the pieces it reaches: the text engine
    // renders a whole glyph run whatever the clip leaves of it.
    const double extent = format_.wrap ? pieces_[i].height : pieces_[i].width;
    const Rect area = format_.wrap ? Rect{visible.x, to_int(y + dy), visible.w, to_int(std::ceil(extent)) + 1}
                                   : Rect{to_int(x + dx), visible.y, to_int(std::ceil(extent)) + 1, visible.h};
    if (!ctx.needs_drawing(area)) continue;
    ctx.draw_text_layout(layout_of(i), static_cast<float>(x + dx), static_cast<float>(y + dy), argb);
  }
}

}  // namespace mui
