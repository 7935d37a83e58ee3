#include "src/widgets/text_area.h"

#include <windows.h>
#include <dwrite.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

#include "src/core/base/ui_clock.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/graphics_devices.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/window.h"

namespace mui {

namespace {

// Text layouts kept alive at once; beyond this, those far from the view go.
constexpr int kMaxLiveLayouts = 384;
// Lines around the view whose layouts are kept when trimming.
constexpr int kKeptAroundView = 64;
constexpr float kUnwrappedWidth = 1000000.0f;
constexpr float kLayoutHeight = 1000000.0f;
// A text of this many lines or fewer is laid out whole: estimates save
// nothing there, and its extents are exact from the first frame.
constexpr int kLaidOutWhole = 256;
// A line longer than this is laid out piece by piece where it shows and while
// the window is idle: laying it out whole would hold up the frame.
constexpr int kLaidOutWholeUnits = 4 * LinePieces::kPieceUnits;
// Lines above and below the view laid out with it, so that a step or a page
// of caret motion finds them ready.
constexpr int kLaidOutAroundView = 16;
// While lines wait to be laid out, a thread timer of this period lays out
// some of them for about this long each time. Timer messages come only when
// nothing else is queued, so input and frames go first.
constexpr int kIdleDelayMs = 20;
constexpr int kIdleBudgetMs = 8;
// Meanwhile the bars show the new extents at most this often (and once all
// lines are laid out): a frame costs more than a share of layout, and one per
// share would keep the window from ever being idle.
constexpr uint64_t kIdleBarsEveryMs = 250;

// The text areas with an idle timer, by timer id; a dead one is skipped.
struct IdleArea {
  decltype(std::declval<const Element&>().weak_lifetime()) alive;
  TextArea* area = nullptr;
};
std::unordered_map<UINT_PTR, IdleArea>& idle_areas() {
  static std::unordered_map<UINT_PTR, IdleArea> areas;
  return areas;
}

void CALLBACK on_idle_timer(HWND, UINT, UINT_PTR timer, DWORD) {
  auto& areas = idle_areas();
  const auto it = areas.find(timer);
  if (it == areas.end() || !lifetime_alive(it->second.alive)) {
    KillTimer(nullptr, timer);
    if (it != areas.end()) areas.erase(it);
    return;
  }
  it->second.area->lay_out_while_idle();
}

int clamp_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The frame draws all of the rectangle: the part it draws is a rectangle, so
// it holds the whole rectangle when it holds its four corner pixels.
bool draws_all_of(const RenderContext& ctx, const Rect& r) {
  if (r.w <= 0 || r.h <= 0) return true;
  const int right = clamp_int(int64_t{r.x} + r.w - 1);
  const int bottom = clamp_int(int64_t{r.y} + r.h - 1);
  return ctx.needs_drawing(Rect{r.x, r.y, 1, 1}) && ctx.needs_drawing(Rect{right, r.y, 1, 1}) &&
         ctx.needs_drawing(Rect{r.x, bottom, 1, 1}) && ctx.needs_drawing(Rect{right, bottom, 1, 1});
}

}  // namespace

// ---- lines ---------------------------------------------------------------------------------

TextAreaLines::~TextAreaLines() {
  release_all();
  if (format_ != nullptr) format_->Release();
}

void TextAreaLines::drop_layout(Line& line) {
  if (line.layout == nullptr) return;
  line.layout.reset();
  --live_layouts_;
}

void TextAreaLines::release_all() {
  for (Line& line : lines_) drop_layout(line);
}

void TextAreaLines::reset(std::wstring_view text) {
  release_all();
  starts_.assign(1, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n') starts_.push_back(static_cast<int>(i + 1));
  }
  lines_.clear();
  lines_.resize(starts_.size());
  text_length_ = text.size();
  pending_.resize(starts_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) pending_[i] = static_cast<int>(i);
  refine_from_ = 0;
  prefix_valid_ = 0;
  max_width_valid_ = false;
}

int TextAreaLines::line_of(int pos) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::max(pos, 0));
  return std::max(0, static_cast<int>(after - starts_.begin()) - 1);
}

int TextAreaLines::line_feeds_between(int from, int to) const {
  if (to <= from) return 0;
  const auto a = std::upper_bound(starts_.begin(), starts_.end(), from);
  const auto b = std::upper_bound(starts_.begin(), starts_.end(), to);
  return static_cast<int>(b - a);
}

void TextAreaLines::splice(std::wstring_view, int start, int end, std::wstring_view insert) {
  const int first = line_of(start);
  const int removed = line_feeds_between(start, end);
  std::vector<int> added;
  for (std::size_t k = 0; k < insert.size(); ++k) {
    if (insert[k] == L'\n') added.push_back(start + static_cast<int>(k) + 1);
  }
  const int inserted = static_cast<int>(added.size());
  const int delta = static_cast<int>(insert.size()) - (end - start);

  for (int line = first; line <= first + removed; ++line) {
    Line& touched = lines_[static_cast<std::size_t>(line)];
    if (touched.width >= max_width_) max_width_valid_ = false;
    // The first line keeps its layout: laid out again, its pieces the edit
    // did not reach keep their measures (typing into a long line measures
    // the piece typed into, not the line).
    if (line != first) drop_layout(touched);
  }
  const auto at = static_cast<std::ptrdiff_t>(first) + 1;
  starts_.erase(starts_.begin() + at, starts_.begin() + at + removed);
  starts_.insert(starts_.begin() + at, added.begin(), added.end());
  for (std::size_t i = static_cast<std::size_t>(at + inserted); i < starts_.size(); ++i) starts_[i] += delta;
  text_length_ = text_length_ - static_cast<std::size_t>(end - start) + insert.size();

  lines_.erase(lines_.begin() + at, lines_.begin() + at + removed);
  std::vector<Line> added_lines(static_cast<std::size_t>(inserted));
  lines_.insert(lines_.begin() + at, std::make_move_iterator(added_lines.begin()),
                std::make_move_iterator(added_lines.end()));
  std::unique_ptr<LinePieces> kept = std::move(lines_[static_cast<std::size_t>(first)].layout);
  lines_[static_cast<std::size_t>(first)] = Line{};
  lines_[static_cast<std::size_t>(first)].layout = std::move(kept);

  if (removed != inserted) {
    for (int& line : pending_) {
      if (line > first + removed) {
        line += inserted - removed;
      } else if (line > first) {
        line = first;
      }
    }
  }
  for (int line = first; line <= first + inserted; ++line) pending_.push_back(line);
  refine_from_ = std::min(refine_from_, first);
  prefix_valid_ = std::min(prefix_valid_, first + 1);
}

void TextAreaLines::configure(IDWriteFactory* factory, IDWriteTextFormat* format, int line_px, float baseline,
                              bool wrap, float width) {
  const bool same = factory == factory_ && format == format_ && line_px == line_px_ && baseline == baseline_ &&
                    wrap == wrap_ && (!wrap || width == width_);
  if (same) return;
  // The lines keep their pieces: the new format drops their measures when
  // they are next laid out, and a long line is not cut again.
  // Advances belong to a font at a size: a new format measures them again.
  if (format != format_ || factory != factory_) advances_.clear();
  if (format != nullptr) format->AddRef();
  if (format_ != nullptr) format_->Release();
  factory_ = factory;
  format_ = format;
  line_px_ = std::max(1, line_px);
  baseline_ = baseline;
  wrap_ = wrap;
  width_ = width;
  piece_format_ = PieceFormat{};
  piece_format_.factory = factory_;
  piece_format_.format = format_;
  piece_format_.wrap = wrap_;
  piece_format_.width = std::max(1.0f, width_);
  piece_format_.height = kLayoutHeight;
  piece_format_.line_px = static_cast<float>(line_px_);
  piece_format_.baseline = baseline_;
  for (Line& line : lines_) line.measured = false;
  pending_.resize(lines_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) pending_[i] = static_cast<int>(i);
  refine_from_ = 0;
  prefix_valid_ = 0;
  max_width_valid_ = false;
}

std::wstring_view TextAreaLines::content_of(const std::wstring& text, int line) const {
  const int length = static_cast<int>(text.size());
  const int from = std::min(start(line), length);
  const int to = std::clamp(line + 1 < count() ? start(line + 1) - 1 : length, from, length);
  return std::wstring_view(text.data() + from, static_cast<std::size_t>(to - from));
}

LinePieces* TextAreaLines::layout_of(const std::wstring& text, int line) {
  if (!ready()) return nullptr;
  Line& entry = lines_[static_cast<std::size_t>(line)];
  if (entry.layout == nullptr) {
    entry.layout = std::make_unique<LinePieces>();
    ++live_layouts_;
    // A long line made again starts from estimates: it is measured again.
    if (entry.measured && in_pieces(line)) {
      entry.measured = false;
      refine_from_ = std::min(refine_from_, line);
    }
  }
  entry.layout->set_format(piece_format_);
  entry.layout->update(content_of(text, line));
  return entry.layout.get();
}

bool TextAreaLines::in_pieces(int line) const {
  const int from = start(line);
  const int to = line + 1 < count() ? start(line + 1) - 1 : static_cast<int>(text_length_);
  return to - from > kLaidOutWholeUnits;
}

bool TextAreaLines::sync(int line) {
  Line& entry = lines_[static_cast<std::size_t>(line)];
  if (entry.layout == nullptr || !entry.layout->ready()) return false;
  const int old_rows = entry.rows;
  const int old_width = entry.width;
  entry.rows = entry.layout->rows();
  entry.width = width_shown(entry.layout->width());
  if (in_pieces(line)) {
    // Unwrapped, a long line has its one row whatever is laid out; its width
    // follows the pieces as they are shown.
    const bool was = entry.measured;
    entry.measured = !wrap_ || entry.layout->settled();
    if (was && !entry.measured) refine_from_ = std::min(refine_from_, line);
  }
  extents_changed(line, old_rows, old_width);
  return entry.rows != old_rows;
}

bool TextAreaLines::lay_out_pieces(const std::wstring& text, int line, double from, double to) {
  if (!ready() || line < 0 || line >= count() || !in_pieces(line)) return false;
  LinePieces* layout = layout_of(text, line);
  if (layout == nullptr) return false;
  const bool laid = layout->lay_out_between(from, to);
  sync(line);
  return laid;
}

int TextAreaLines::piece_start_at(int line, int64_t in_line) {
  const Line& entry = lines_[static_cast<std::size_t>(line)];
  if (!wrap_ || entry.layout == nullptr || !in_pieces(line)) return 0;
  return entry.layout->piece_start_at(static_cast<double>(in_line));
}

int64_t TextAreaLines::piece_top(int line, int position) {
  const Line& entry = lines_[static_cast<std::size_t>(line)];
  if (!wrap_ || position <= 0 || entry.layout == nullptr || !in_pieces(line)) return 0;
  return std::llround(entry.layout->offset_of(position));
}

void TextAreaLines::extents_changed(int line, int old_rows, int old_width) {
  const Line& entry = lines_[static_cast<std::size_t>(line)];
  if (entry.rows != old_rows) prefix_valid_ = std::min(prefix_valid_, line + 1);
  if (max_width_valid_) {
    if (entry.width >= max_width_) {
      max_width_ = entry.width;
    } else if (old_width >= max_width_) {
      max_width_valid_ = false;
    }
  }
}

int TextAreaLines::width_shown(double width) const {
  const int whole = static_cast<int>(std::min<double>(std::ceil(width), INT32_MAX));
  // A wrapped line is never wider than the width it wraps at: an estimate
  // sums the advances of the unwrapped line, and white space at the end of a
  // row may reach past the edge, where nothing of it is seen.
  return wrap_ ? std::min(whole, static_cast<int>(std::ceil(width_))) : whole;
}

void TextAreaLines::measure(const std::wstring& text, int line) {
  Line& entry = lines_[static_cast<std::size_t>(line)];
  const bool made = entry.layout == nullptr;
  const bool long_line = in_pieces(line);
  // Measuring a whole text must not keep a layout per line alive; a long
  // line keeps what its pieces measured.
  const bool keep = long_line || !made || live_layouts_ < kMaxLiveLayouts;
  LinePieces* layout = layout_of(text, line);
  if (layout != nullptr && long_line) {
    sync(line);
    return;
  }
  const int old_rows = entry.rows;
  const int old_width = entry.width;
  entry.rows = 1;
  entry.width = 0;
  if (layout != nullptr) {
    layout->lay_out_all();
    entry.rows = layout->rows();
    entry.width = width_shown(layout->width());
  }
  entry.measured = true;
  if (!keep) drop_layout(entry);
  extents_changed(line, old_rows, old_width);
}

void TextAreaLines::estimate(const std::wstring& text, int line) {
  Line& entry = lines_[static_cast<std::size_t>(line)];
  const std::wstring_view content = content_of(text, line);
  if (!LineWidths::sums_advances(content)) {
    measure(text, line);
    return;
  }
  const int old_rows = entry.rows;
  const int old_width = entry.width;
  // One character at a time, in the lines' format without wrapping.
  const std::function<float(const std::wstring&)> measure_piece = [this](const std::wstring& piece) {
    IDWriteTextLayout* layout = nullptr;
    if (FAILED(factory_->CreateTextLayout(piece.data(), static_cast<UINT32>(piece.size()), format_, kUnwrappedWidth,
                                          kLayoutHeight, &layout)) ||
        layout == nullptr) {
      return 0.0f;
    }
    layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    DWRITE_TEXT_METRICS metrics{};
    const float width = SUCCEEDED(layout->GetMetrics(&metrics)) ? metrics.widthIncludingTrailingWhitespace : 0.0f;
    layout->Release();
    return width;
  };
  const float width = content.empty() ? 0.0f : advances_.width(content, measure_piece);
  entry.width = width_shown(width);
  // Wrapping breaks between words, so a line takes at least this many rows.
  entry.rows = wrap_ ? std::max(1, static_cast<int>(std::ceil(width / std::max(1.0f, width_)))) : 1;
  // An empty line is what its estimate says.
  entry.measured = content.empty();
  extents_changed(line, old_rows, old_width);
}

void TextAreaLines::estimate_pending(const std::wstring& text) {
  if (!ready()) return;
  std::vector<int> waiting;
  waiting.swap(pending_);
  const bool whole = count() <= kLaidOutWhole;
  for (int line : waiting) {
    if (line < 0 || line >= count() || lines_[static_cast<std::size_t>(line)].measured) continue;
    if (whole) {
      measure(text, line);
    } else {
      estimate(text, line);
    }
  }
  while (refine_from_ < count() && lines_[static_cast<std::size_t>(refine_from_)].measured) ++refine_from_;
}

bool TextAreaLines::refine(const std::wstring& text, int first, int last) {
  if (!ready()) return false;
  first = std::max(first, 0);
  last = std::min(last, count() - 1);
  bool changed = false;
  for (int line = first; line <= last; ++line) {
    const Line& entry = lines_[static_cast<std::size_t>(line)];
    if (entry.measured) continue;
    const int old_rows = entry.rows;
    measure(text, line);
    changed |= entry.rows != old_rows;
  }
  while (refine_from_ < count() && lines_[static_cast<std::size_t>(refine_from_)].measured) ++refine_from_;
  return changed;
}

bool TextAreaLines::refine_some(const std::wstring& text, int budget_ms) {
  if (!ready()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms);
  int done = 0;
  bool relaid = false;
  while (refine_from_ < count()) {
    Line& entry = lines_[static_cast<std::size_t>(refine_from_)];
    if (!entry.measured && in_pieces(refine_from_)) {
      // A long line goes on from where it was left, a few pieces at a time.
      LinePieces* layout = layout_of(text, refine_from_);
      bool moved = false;
      const bool finished = layout == nullptr || layout->lay_out_some(deadline, &moved);
      relaid = relaid || moved;
      if (layout != nullptr) sync(refine_from_);
      if (!finished) return relaid;
      entry.measured = true;
    } else if (!entry.measured) {
      // A line laid out far from the view keeps no layout.
      const bool had_layout = entry.layout != nullptr;
      measure(text, refine_from_);
      if (!had_layout) drop_layout(entry);
      // The clock is read every few lines: a layout takes far less than a millisecond.
      if (++done % 16 == 0 && std::chrono::steady_clock::now() >= deadline) {
        ++refine_from_;
        break;
      }
    }
    ++refine_from_;
  }
  while (refine_from_ < count() && lines_[static_cast<std::size_t>(refine_from_)].measured) ++refine_from_;
  return relaid;
}

int TextAreaLines::total_rows() const { return wrap_ ? first_row(count()) : count(); }

int TextAreaLines::first_row(int line) const {
  line = std::clamp(line, 0, count());
  if (!wrap_) return line;
  if (static_cast<int>(row_prefix_.size()) != count() + 1) {
    row_prefix_.resize(static_cast<std::size_t>(count()) + 1);
    prefix_valid_ = std::min(prefix_valid_, 1);
  }
  if (prefix_valid_ < 1) {
    row_prefix_[0] = 0;
    prefix_valid_ = 1;
  }
  for (int i = prefix_valid_; i <= line; ++i) {
    row_prefix_[static_cast<std::size_t>(i)] =
        row_prefix_[static_cast<std::size_t>(i) - 1] + lines_[static_cast<std::size_t>(i) - 1].rows;
  }
  prefix_valid_ = std::max(prefix_valid_, line + 1);
  return row_prefix_[static_cast<std::size_t>(line)];
}

int TextAreaLines::line_at_row(int row) const {
  if (!wrap_) return std::clamp(row, 0, count() - 1);
  first_row(count());
  const auto after = std::upper_bound(row_prefix_.begin(), row_prefix_.end(), std::max(row, 0));
  return std::clamp(static_cast<int>(after - row_prefix_.begin()) - 1, 0, count() - 1);
}

int TextAreaLines::max_width() const {
  if (!max_width_valid_) {
    max_width_ = 0;
    for (const Line& line : lines_) max_width_ = std::max(max_width_, line.width);
    max_width_valid_ = true;
  }
  return max_width_;
}

bool TextAreaLines::changed_rows(const std::wstring& text, int line, double* from, double* to) {
  if (!ready() || line < 0 || line >= count()) return false;
  // Brought to the line's text first: what it answers is about that text.
  LinePieces* layout = layout_of(text, line);
  return layout != nullptr && layout->changed_rows(from, to);
}

LinePieces* TextAreaLines::layout(const std::wstring& text, int line) {
  if (!ready() || line < 0 || line >= count()) return nullptr;
  LinePieces* layout = layout_of(text, line);
  if (!lines_[static_cast<std::size_t>(line)].measured) measure(text, line);
  return layout;
}

void TextAreaLines::trim(int first, int last) {
  if (live_layouts_ <= kMaxLiveLayouts) return;
  const int keep_from = first - kKeptAroundView;
  const int keep_to = last + kKeptAroundView;
  for (int i = 0; i < count(); ++i) {
    if (i < keep_from || i > keep_to) drop_layout(lines_[static_cast<std::size_t>(i)]);
  }
}

// ---- construction and lines ------------------------------------------------------------

TextArea::TextArea(const wchar_t* new_placeholder, const wchar_t* new_text)
    : TextEditBase(new_placeholder, new_text, true) {
  padding_top = 10;
  padding_bottom = 10;
  scrollable = true;
  lines_.reset(text);
}

TextArea::~TextArea() { stop_idle_layout(); }

std::wstring_view TextArea::type_name() const { return L"TextArea"; }

void TextArea::measure(ITextMeasurer& measurer, const Theme& theme, float scale) {
  if (line_count() <= kLaidOutWhole && text.size() <= kMeasuredWholeUnits) {
    Element::measure(measurer, theme, scale);
    return;
  }
  const float s = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
  int64_t width = requested.w;
  int64_t height = requested.h;
  if (lines_.ready()) {
    // Two extra logical pixels keep antialiased glyph edges inside the box, as for any text.
    width = int64_t{padding[EdgeLeft]} + padding[EdgeRight] + std::llround(lines_.max_width() / s) + 2;
    height = int64_t{padding[EdgeTop]} + padding[EdgeBottom] +
             std::llround(static_cast<double>(lines_.total_rows()) * std::max(1, line_px) / s);
  }
  measured_w = static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
  measured_h = static_cast<int32_t>(std::clamp<int64_t>(height, 0, INT32_MAX));
  if (auto_size) {
    requested.w = measured_w;
    if (!(aspect_ratio > 0.0f)) requested.h = measured_h;
  }
}
bool TextArea::is_multiline() const { return true; }
bool TextArea::has_own_scrollbar() const { return true; }

int TextArea::line_start(int line) const {
  if (line < 0) return -1;
  if (line == 0) return 0;
  if (text.empty() || line >= line_count()) return -1;
  return lines_.start(line);
}

int TextArea::line_length(int line) const {
  const int start = line_start(line);
  if (start < 0) return -1;
  const int end = line + 1 < line_count() ? lines_.start(line + 1) - 1 : length();
  return end - start;
}

int TextArea::line_from_position(int pos) const {
  if (pos < 0 || pos > length()) return -1;
  return lines_.line_of(pos);
}

uint32_t TextArea::color_of_line(int line) const {
  const auto at = std::lower_bound(line_colors.begin(), line_colors.end(), std::make_pair(static_cast<int32_t>(line), 0u));
  return at != line_colors.end() && at->first == line ? at->second : 0u;
}

// ---- text changes and colours --------------------------------------------------------------

void TextArea::text_splicing(int start, int end, std::wstring_view insert) {
  if (!line_colors.empty()) {
    // Locate the edit as a comparison of the old and the new text does: the
    // common prefix and suffix may reach past the spliced range.
    const int old_len = length();
    const int ins = static_cast<int>(insert.size());
    const int new_len = old_len - (end - start) + ins;
    auto new_at = [&](int i) -> wchar_t {
      if (i < start) return text[static_cast<std::size_t>(i)];
      if (i < start + ins) return insert[static_cast<std::size_t>(i - start)];
      return text[static_cast<std::size_t>(i - ins + (end - start))];
    };
    const int shorter = std::min(old_len, new_len);
    int prefix = std::min(start, shorter);
    while (prefix < shorter && text[static_cast<std::size_t>(prefix)] == new_at(prefix)) ++prefix;
    int suffix = std::min(old_len - end, shorter - prefix);
    while (suffix < shorter - prefix &&
           text[static_cast<std::size_t>(old_len - 1 - suffix)] == new_at(new_len - 1 - suffix)) {
      ++suffix;
    }
    const int first = lines_.line_of(prefix);
    const int removed = lines_.line_feeds_between(prefix, old_len - suffix);
    int inserted = 0;
    for (int i = prefix; i < new_len - suffix; ++i) inserted += new_at(i) == L'\n' ? 1 : 0;
    const int new_lines = line_count() - lines_.line_feeds_between(start, end) + count_line_feeds(insert);
    shift_line_colors(line_colors, first, inserted - removed, new_lines);
  }
  lines_.splice(text, start, end, insert);
}

void TextArea::text_assigning(const std::wstring& value, bool restoring) {
  if (!restoring && !line_colors.empty()) {
    const TextDifference d = text_difference(text, value);
    const int first = lines_.line_of(d.prefix);
    const int removed = lines_.line_feeds_between(d.prefix, length() - d.suffix);
    const int inserted = count_line_feeds(std::wstring_view(value).substr(
        static_cast<std::size_t>(d.prefix), value.size() - static_cast<std::size_t>(d.suffix + d.prefix)));
    shift_line_colors(line_colors, first, inserted - removed, count_line_feeds(value) + 1);
  }
  lines_.reset(value);
}

bool TextArea::on_text_changed() {
  // A change from outside the keys forgets the column vertical motion kept.
  preferred_x = INT_MIN;
  sync_line_colors();
  scroll_to_caret();
  return true;
}

void TextArea::save_snapshot_extras(Snapshot& snapshot) {
  sync_line_colors();
  snapshot.extras = line_colors;
}

void TextArea::restore_snapshot_extras(const Snapshot& snapshot) { line_colors = snapshot.extras; }

void TextArea::set_line_color(int line, uint32_t argb) {
  sync_line_colors();
  if (line < 0 || line >= line_count()) return;
  const auto at = std::lower_bound(line_colors.begin(), line_colors.end(), std::make_pair(static_cast<int32_t>(line), 0u));
  if (at != line_colors.end() && at->first == line) {
    if (argb != 0) {
      at->second = argb;
    } else {
      line_colors.erase(at);
    }
  } else if (argb != 0) {
    line_colors.insert(at, std::make_pair(static_cast<int32_t>(line), argb));
  }
  repaint();
}

void TextArea::clear_line_colors() {
  line_colors.clear();
  repaint();
}

int TextArea::append(const wchar_t* value, uint32_t argb, bool add_newline) {
  sync_line_colors();
  const int start_line = line_count() - 1;
  std::wstring copy = mui::normalize_newlines(value != nullptr ? std::wstring_view(value) : std::wstring_view(), true);
  if (add_newline && (copy.empty() || copy.back() != L'\n')) copy.push_back(L'\n');
  if (copy.empty()) return start_line;
  if (max_length > 0 || filters_active()) {
    std::wstring candidate = text + copy;
    if (!fits_max_length(candidate) || !validate_text(candidate)) return -1;
  }
  clear_undo();
  modified = true;
  splice_text(length(), length(), copy);
  const auto alive = weak_lifetime();
  if (!on_text_changed() || !lifetime_alive(alive)) return start_line;
  const bool ends_with_line_feed = copy.back() == L'\n';
  const int last = line_count() - 1;
  const int end_line = std::max(start_line, ends_with_line_feed ? last - 1 : last);
  for (int line = start_line; line <= end_line; ++line) set_line_color(line, argb);
  if (ends_with_line_feed) set_line_color(last, 0);
  relayout();
  scroll_offset = max_scroll_y();
  repaint();
  return start_line;
}

// ---- layout ------------------------------------------------------------------------------------

int TextArea::row_height() const {
  if (line_px >= 1) return line_px;
  return std::max(1, static_cast<int>(static_cast<float>(line_height) * window_scale()));
}

void TextArea::compute_layout(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  Rect content = padded_content(s);
  line_px = std::max(1, static_cast<int>(static_cast<float>(line_height) * s));
  bar_width_ = static_cast<int>(8.0f * s);
  bar_gap_ = static_cast<int>(3.0f * s);
  const int take = bar_width_ + bar_gap_;
  clamp_caret_and_anchor();
  if (lines_.text_length() != text.size()) lines_.reset(text);

  const float layout_font_size = text_font_size(theme);
  const std::wstring& family = text_font_family(theme);
  IDWriteTextFormat* format = ctx.text_format(layout_font_size, family, false, word_wrap);
  const float baseline = std::min(static_cast<float>(line_px), layout_font_size * s * 1.05f);
  auto lay_out_at = [&](int width) {
    lines_.configure(ctx.text_factory(), format, line_px, baseline, word_wrap, static_cast<float>(std::max(1, width)));
    lines_.estimate_pending(text);
  };
  auto laid_out_height = [&]() -> int64_t {
    return lines_.ready() ? std::max<int64_t>(line_px, int64_t{lines_.total_rows()} * line_px) : line_px;
  };
  auto widest = [&]() { return lines_.ready() ? lines_.max_width() : 0; };

  // Wrapped at the width the bar leaves, the text was last more than twice
  // as tall as the view (so it overflows at the full width too): the bar
  // stays, and a long line is not wrapped again at the full width first.
  const int narrow = std::max(1, content.w - take);
  const bool overflowed_with_bar = word_wrap && wrapped_with_bar_.width == narrow &&
                                   wrapped_with_bar_.height * narrow >
                                       2 * int64_t{std::max(0, content.h)} * std::max(1, content.w);
  vertical_bar_ = false;
  horizontal_bar_ = false;
  // Every line takes a row at least: when the lines alone overflow, the
  // vertical bar is certain, and wrapping is done once, at its final width.
  if (word_wrap && (int64_t{line_count()} * line_px > content.h || overflowed_with_bar)) {
    vertical_bar_ = true;
    content.w -= take;
  }
  lay_out_at(content.w);
  // Each bar takes room from the other direction, so each is asked for twice.
  auto add_horizontal_bar = [&] {
    if (word_wrap || horizontal_bar_ || widest() <= content.w) return;
    horizontal_bar_ = true;
    content.h -= take;
  };
  auto add_vertical_bar = [&] {
    if (vertical_bar_ || laid_out_height() <= content.h) return;
    vertical_bar_ = true;
    content.w -= take;
    if (word_wrap) lay_out_at(content.w);
  };
  add_horizontal_bar();
  add_vertical_bar();
  add_horizontal_bar();
  add_vertical_bar();
  content.w = std::max(0, content.w);
  content.h = std::max(0, content.h);
  if (format != nullptr) format->Release();

  wrapped_with_bar_ = WrappedWithBar{};
  if (word_wrap && vertical_bar_) wrapped_with_bar_ = WrappedWithBar{content.w, laid_out_height()};
  viewport_ = content;
  viewport_w = content.w;
  viewport_h = content.h;
  viewport_top = content.y;
  viewport_bottom = clamp_int(int64_t{content.y} + content.h);
  update_extents();
}

void TextArea::update_extents() {
  if (!lines_.ready()) {
    text_width = 0;
    content_height = std::max(1, line_px);
    return;
  }
  text_width = lines_.max_width();
  content_height = clamp_int(std::max<int64_t>(line_px, int64_t{lines_.total_rows()} * std::max(1, line_px)));
}

template <class Refine>
void TextArea::keep_view_anchored(Refine&& refine) {
  if (!lines_.ready()) {
    refine();
    return;
  }
  const int row_px = std::max(1, line_px);
  const int line = lines_.line_at_row(std::max(0, scroll_offset) / row_px);
  // The view keeps its line, or the piece of a long line at its top.
  const int piece =
      lines_.piece_start_at(line, int64_t{std::max(0, scroll_offset)} - int64_t{lines_.first_row(line)} * row_px);
  auto top_of_piece = [&] { return int64_t{lines_.first_row(line)} * row_px + lines_.piece_top(line, piece); };
  const int64_t within = int64_t{scroll_offset} - top_of_piece();
  const int before = scroll_offset;
  refine();
  scroll_offset = clamp_int(std::max<int64_t>(0, top_of_piece() + within));
  text_origin_y = clamp_int(int64_t{text_origin_y} - (int64_t{scroll_offset} - before));
}

bool TextArea::lay_out_lines(int first, int last) {
  bool changed = false;
  keep_view_anchored([&] { changed = lines_.refine(text, first, last); });
  update_extents();
  return changed;
}

int TextArea::view_anchor(int64_t top) {
  const int row_px = std::max(1, line_px);
  top = std::max<int64_t>(0, top);
  const int line = lines_.line_at_row(clamp_int(top / row_px));
  return lines_.start(line) + lines_.piece_start_at(line, top - int64_t{lines_.first_row(line)} * row_px);
}

int64_t TextArea::row_top(int pos) {
  const int line = lines_.line_of(pos);
  const int64_t line_y = int64_t{lines_.first_row(line)} * std::max(1, line_px);
  // A line's start is on its first row: nothing of the line is laid out to
  // find it (unwrapped, laying out the head of a long line would move what
  // shows of it).
  if (pos <= lines_.start(line)) return line_y;
  int x = 0, y = 0, h = 0;
  if (caret_rect(pos, &x, &y, &h)) return int64_t{y} - text_origin_y;
  return line_y;
}

bool TextArea::lay_out_span(int64_t from, int64_t to) {
  if (!lines_.ready()) return false;
  const int row_px = std::max(1, line_px);
  bool laid = false;
  keep_view_anchored([&] {
    const int first = lines_.line_at_row(clamp_int(std::max<int64_t>(0, from) / row_px));
    const int last = lines_.line_at_row(clamp_int(std::max<int64_t>(0, to) / row_px));
    laid = lines_.refine(text, first, last);
    // Wrapped, the pieces of a long line between the two points.
    for (int line = first; word_wrap && line <= last; ++line) {
      if (!lines_.in_pieces(line)) continue;
      const int64_t top = int64_t{lines_.first_row(line)} * row_px;
      laid = lines_.lay_out_pieces(text, line, static_cast<double>(from - top), static_cast<double>(to - top)) || laid;
    }
  });
  update_extents();
  return laid;
}

int64_t TextArea::settle_from(int from, int64_t offset) {
  // Each pass that lays anything out lays out what the last did not, so this
  // ends; what is laid out lies between the two points, no more.
  for (;;) {
    const int64_t top = row_top(from);
    const int64_t y = top + offset;
    if (!lay_out_span(std::min(top, y), std::max(top, y))) return y;
  }
}

void TextArea::scroll_view_by(int64_t delta) {
  if (!lines_.ready()) {
    scroll_offset = clamp_int(int64_t{scroll_offset} + delta);
    clamp_scroll_y();
    return;
  }
  const int anchor = view_anchor(std::max(0, scroll_offset));
  const int64_t top = row_top(anchor);
  scroll_offset = clamp_int(std::max<int64_t>(0, settle_from(anchor, int64_t{scroll_offset} - top + delta)));
  clamp_scroll_y();
}

bool TextArea::refine_view() {
  if (!lines_.ready()) return false;
  const int row_px = std::max(1, line_px);
  const bool at_bottom = scroll_offset > 0 && scroll_offset >= max_scroll_y();
  bool changed = false;
  // Laying out lines in view may change their rows, and with them which lines
  // fill the view: again until the lines that fill it are all laid out (each
  // pass lays out lines the last did not, so this ends). Of a long line in
  // view, the pieces that show and a few rows around them are laid out.
  for (;;) {
    const int first = lines_.line_at_row(std::max(0, scroll_offset) / row_px);
    const int last = lines_.line_at_row(clamp_int((int64_t{std::max(0, scroll_offset)} + std::max(0, viewport_h)) / row_px));
    bool grew = false;
    keep_view_anchored([&] {
      grew = !lines_.all_laid_out() && lines_.refine(text, first - kLaidOutAroundView, last + kLaidOutAroundView);
      const int64_t margin = int64_t{kLaidOutAroundView} * row_px;
      for (int line = first; line <= last; ++line) {
        if (!lines_.in_pieces(line)) continue;
        const int64_t top = int64_t{lines_.first_row(line)} * row_px;
        const double from = word_wrap ? static_cast<double>(int64_t{scroll_offset} - margin - top)
                                      : static_cast<double>(int64_t{hscroll} - margin);
        const double to = word_wrap ? static_cast<double>(int64_t{scroll_offset} + viewport_h + margin - top)
                                    : static_cast<double>(int64_t{hscroll} + viewport_w + margin);
        grew = lines_.lay_out_pieces(text, line, from, to) || grew;
      }
    });
    if (!grew) break;
    changed = true;
  }
  update_extents();
  if (at_bottom) scroll_offset = max_scroll_y();
  clamp_scroll_y();
  return changed;
}

bool TextArea::relayout() {
  if (window == nullptr || window->render.device_context == nullptr) return false;
  if (window->layout_pending && window->update_depth == 0) window->relayout();
  if (dwrite_factory() == nullptr) create_graphics_factories();
  std::unique_ptr<RenderContext> ctx = make_measuring_context(*window);
  compute_layout(*ctx, window->theme);
  return lines_.ready();
}

int TextArea::max_scroll_y() const {
  int height = viewport_h;
  if (height < 0) {
    const float s = window_scale();
    height = std::max(0, bounds.h - static_cast<int>(static_cast<float>(padding_top + padding_bottom) * s));
  }
  return std::max(0, content_height - height);
}

int TextArea::max_scroll_x() const { return std::max(0, text_width - viewport_w); }

void TextArea::clamp_scroll_y() { scroll_offset = std::clamp(scroll_offset, 0, max_scroll_y()); }

void TextArea::clamp_scroll_x() { hscroll = word_wrap ? 0 : std::clamp(hscroll, 0, max_scroll_x()); }

int TextArea::line_top(int line) {
  return clamp_int(int64_t{text_origin_y} + int64_t{lines_.first_row(line)} * std::max(1, line_px));
}

void TextArea::scroll_to_caret() {
  view_held_at_ = -1;
  if (!relayout()) return;
  if (line_px <= 0 || viewport_h == 0) return;
  if (scroll_caret_into_view(0, nullptr)) return;
  // The caret's line has no layout: its row is taken as the line number.
  const int y = clamp_int(int64_t{line_from_position(caret)} * line_px);
  if (y < scroll_offset) {
    scroll_offset = y;
  } else if (int64_t{scroll_offset} + viewport_h < int64_t{y} + line_px) {
    scroll_offset = clamp_int(int64_t{y} + line_px - viewport_h);
  }
  clamp_scroll_y();
}

bool TextArea::scroll_caret_into_view(int margin, int* caret_x) {
  int x = 0, y = 0, h = std::max(1, line_px);
  if (!caret_rect(caret, &x, &y, &h)) return false;
  if (caret_x != nullptr) *caret_x = x;
  const int64_t top = int64_t{y} - text_origin_y;
  // The edge of the view is measured from the caret's row, so that what it
  // crosses to get there is laid out first.
  if (top < int64_t{scroll_offset} + margin) {
    scroll_offset = clamp_int(std::max<int64_t>(0, settle_from(caret, -int64_t{margin})));
  } else if (top + h > int64_t{scroll_offset} + viewport_h - margin) {
    scroll_offset = clamp_int(std::max<int64_t>(0, settle_from(caret, int64_t{h} + margin - viewport_h)));
  }
  clamp_scroll_y();
  return true;
}

int TextArea::first_visible_line() const {
  if (lines_.ready() && line_px >= 1) return lines_.line_at_row(scroll_offset / line_px);
  const int row = row_height();
  if (row < 1) return 0;
  return std::clamp(scroll_offset / row, 0, line_count() - 1);
}

// ---- positions ------------------------------------------------------------------------------------

bool TextArea::caret_rect(int pos, int* x, int* y, int* h) {
  if (!lines_.ready()) return false;
  pos = std::clamp(pos, 0, length());
  const int line = lines_.line_of(pos);
  // Laid out here, the line keeps the view where it was should its rows
  // change, and so does a long line laying out the piece under the caret.
  lay_out_lines(line, line);
  LinePieces* layout = lines_.layout(text, line);
  if (layout == nullptr) return false;
  LinePieces::Hit hit;
  bool found = false;
  bool rows_changed = false;
  keep_view_anchored([&] {
    found = layout->caret(pos - lines_.start(line), &hit);
    rows_changed = lines_.sync(line);
  });
  if (rows_changed) update_extents();
  if (!found) return false;
  *x = clamp_int(std::llround(hit.x) + text_origin_x);
  *y = clamp_int(std::llround(hit.y) + line_top(line));
  *h = static_cast<int>(std::ceil(hit.height));
  return true;
}

int TextArea::hit_point(int x, int y) {
  if (!lines_.ready()) return caret;
  // Measured from the line (or the piece of a long line) drawn at the top of
  // the viewport: what lies between it and the point is laid out, as what is
  // on the screen is.
  const int anchor = view_anchor(int64_t{viewport_.y} - text_origin_y);
  const int64_t top = row_top(anchor);
  return hit_from(anchor, int64_t{y} - text_origin_y - top, x);
}

int TextArea::hit_from(int from, int64_t offset, int x) {
  if (!lines_.ready()) return caret;
  const int row_px = std::max(1, line_px);
  const int64_t local_y = settle_from(from, offset);
  const int target = lines_.line_at_row(clamp_int(std::max<int64_t>(0, local_y) / row_px));
  LinePieces* layout = lines_.layout(text, target);
  if (layout == nullptr) return caret;
  const double in_line_y = static_cast<double>(local_y - int64_t{lines_.first_row(target)} * row_px);
  LinePieces::Hit hit;
  bool found = false;
  keep_view_anchored([&] {
    found = layout->hit(static_cast<double>(int64_t{x} - text_origin_x), in_line_y, &hit);
    lines_.sync(target);
  });
  update_extents();
  if (!found) return caret;
  const int pos = lines_.start(target) + hit.position + (hit.trailing ? hit.length : 0);
  return display_to_text(pos, hit.trailing);
}

int TextArea::hit_position(int x) { return hit_point(x, bounds.y + bounds.h / 2); }

void TextArea::draw_selection(RenderContext& ctx, const Theme& theme, int start, int end) {
  if (!lines_.ready() || end <= start) return;
  const float s = ctx.scale();
  const int row_px = std::max(1, line_px);
  for (int line = lines_.line_at_row(std::max(0, (viewport_top - text_origin_y) / row_px));
       line < line_count() && line_top(line) < viewport_bottom; ++line) {
    const int from = lines_.start(line);
    const int to = from + line_length(line);
    if (end <= from || start > to) continue;
    const int top = line_top(line);
    const int rows = lines_.first_row(line + 1) - lines_.first_row(line);
    if (!ctx.needs_drawing(Rect{viewport_.x, top, viewport_.w, clamp_int(int64_t{rows} * row_px)})) continue;
    LinePieces* layout = lines_.layout(text, line);
    if (layout == nullptr) continue;
    const int a = std::max(start, from) - from;
    const int b = std::min(end, to) - from;
    if (b > a) {
      // Only what reaches into the viewport: a long line's selection may run
      // millions of pixels beyond it, past what an int holds.
      const double view_left = viewport_.x - 1.0;
      const double view_right = static_cast<double>(viewport_.x) + viewport_.w + 1.0;
      const bool across = !word_wrap;
      for (const LinePieces::Span& m :
           layout->range(a, b - a, text_origin_x, top, across ? view_left : viewport_top - 1.0,
                         across ? view_right : viewport_bottom + 1.0)) {
        const double x1 = std::max(m.left, view_left);
        const double x2 = std::min(m.left + m.width, view_right);
        if (x2 <= x1) continue;
        const int left = static_cast<int>(std::floor(x1));
        const int y0 = static_cast<int>(std::floor(m.top));
        const int w = std::max(1, static_cast<int>(std::ceil(x2)) - left);
        const int h = std::max(1, static_cast<int>(std::ceil(m.top + m.height)) - y0);
        ctx.fill_rounded_rect(Rect{left, y0, w, h}, theme.selected_bg, 0.0f);
      }
    }
    const bool last_row_shows = int64_t{line_top(line + 1)} - row_px < viewport_bottom;
    if (to < length() && start <= to && end > to && last_row_shows) {
      // The selected line break: a narrow block after the line's last character.
      LinePieces::Hit hit;
      if (layout->caret(to - from, &hit)) {
        const int w = std::max(1, static_cast<int>(5.0f * s));
        const int at = clamp_int(int64_t{text_origin_x} + static_cast<int64_t>(hit.x));
        ctx.fill_rounded_rect(Rect{at, clamp_int(int64_t{top} + static_cast<int64_t>(hit.y)), w, row_px},
                              theme.selected_bg, 0.0f);
      }
    }
    lines_.sync(line);
  }
}

// ---- painting ---------------------------------------------------------------------------------------

void TextArea::repaint() {
  const TypingRepaint& t = typing_repaint_;
  if (t.armed && window != nullptr && lines_.ready() && !t.had_selection && !t.had_error && !has_selection()) {
    const int line = lines_.line_of(caret);
    const bool in_place = line == t.line && line_count() == t.line_count && lines_.first_row(line + 1) == t.next_row &&
                          scroll_offset == t.scroll_y && hscroll == t.scroll_x &&
                          text_origin_y == viewport_.y - scroll_offset;
    if (in_place) {
      const int row_px = std::max(1, line_px);
      const int line_start_y = line_top(line);
      // A long wrapped line: its rows well above the caret stayed as they were.
      int top = t.caret_row_top == INT_MIN
                    ? line_start_y
                    : clamp_int(std::max<int64_t>(line_start_y, int64_t{t.caret_row_top} - 2 * int64_t{row_px}));
      int64_t bottom = int64_t{line_start_y} + int64_t{t.next_row - lines_.first_row(line)} * row_px;
      double from = 0.0, to = 0.0;
      int x = 0, y = 0, h = 0;
      if (t.caret_row_top != INT_MIN && lines_.changed_rows(text, line, &from, &to) && caret_rect(caret, &x, &y, &h)) {
        // Where the line's rows were compared: the rows the edit changed, and
        // the caret's row before and after it; the others hold what they held.
        int64_t first = std::min(t.caret_row_top, y);
        int64_t last = std::max<int64_t>(int64_t{t.caret_row_top}, y) + row_px;
        if (from < to) {
          first = std::min<int64_t>(first, line_start_y + static_cast<int64_t>(std::floor(from)));
          last = std::max<int64_t>(last, line_start_y + static_cast<int64_t>(std::ceil(to)));
        }
        top = clamp_int(first);
        bottom = last;
      }
      const int clipped_top = std::max(top, viewport_.y);
      const int64_t clipped_bottom = std::min<int64_t>(bottom, int64_t{viewport_.y} + viewport_.h);
      if (clipped_bottom > clipped_top && window->handle != nullptr) {
        // Exactly the line's rows: nothing around them changed, so the margin
        // the window adds for shadows and focus rings is not needed.
        const RECT rows{viewport_.x, clipped_top, viewport_.x + viewport_.w, clamp_int(clipped_bottom)};
        InvalidateRect(window->handle, &rows, FALSE);
      }
      return;
    }
  }
  TextEditBase::repaint();
}

void TextArea::paint(RenderContext& ctx, const Theme& theme) {
  sync_line_colors();
  paint_box(ctx, theme, true);
  compute_layout(ctx, theme);
  const Rect viewport_laid_out = viewport_;
  const float s = ctx.scale();
  const float layout_font_size = text_font_size(theme);
  const std::wstring& family = text_font_family(theme);
  const int row_px = std::max(1, line_px);
  int first_line = 0;
  int last_line = 0;
  {
    ctx.push_clip(viewport_);
    pop_clip_scope pop(ctx);

    clamp_scroll_y();
    clamp_scroll_x();
    const int scroll_y_before = scroll_offset;
    const int scroll_x_before = hscroll;
    text_origin_x = viewport_.x - hscroll;
    text_origin_y = viewport_.y - scroll_offset;
    // A focused text area shows its caret, whatever scroll a script set;
    // a scroll of the user's own stays until the caret moves.
    auto follow_caret = [&] {
      if (!focused || !lines_.ready() || caret == view_held_at_) return;
      view_held_at_ = -1;
      const int m = static_cast<int>(4.0f * s);
      int x = 0;
      if (!scroll_caret_into_view(m, &x)) return;
      if (!word_wrap) {
        const int cx = x - text_origin_x;
        if (cx < hscroll + m) {
          hscroll = std::max(0, cx - m);
        } else if (cx > hscroll + viewport_w - m) {
          hscroll = std::max(0, cx - viewport_w + m);
        }
        clamp_scroll_x();
      }
      text_origin_x = viewport_.x - hscroll;
      text_origin_y = viewport_.y - scroll_offset;
    };
    follow_caret();
    // The lines that fill the view are laid out before they are drawn; when
    // that changed their rows (and perhaps the bars), the view is settled again.
    for (int pass = 0; pass < 4 && refine_view(); ++pass) {
      compute_layout(ctx, theme);
      clamp_scroll_y();
      clamp_scroll_x();
      text_origin_x = viewport_.x - hscroll;
      text_origin_y = viewport_.y - scroll_offset;
      follow_caret();
    }
    text_origin_x = viewport_.x - hscroll;
    text_origin_y = viewport_.y - scroll_offset;
    // A partial frame that had to scroll draws only part of the moved text:
    // the whole text area follows in the next frame.
    scrolled_while_painting_ = scroll_offset != scroll_y_before || hscroll != scroll_x_before;

    if (focused && has_selection()) {
      int start = 0, end = 0;
      selection_range(&start, &end);
      draw_selection(ctx, theme, start, end);
    }

    first_line = lines_.ready() ? lines_.line_at_row(scroll_offset / row_px) : 0;
    last_line = first_line;
    if (!text.empty() || placeholder.empty()) {
      const uint32_t plain = foreground != 0 ? foreground : theme.text_primary;
      for (int line = first_line; lines_.ready() && line < line_count() && line_top(line) < viewport_bottom; ++line) {
        last_line = line;
        if (line_length(line) <= 0) continue;
        const int rows = lines_.first_row(line + 1) - lines_.first_row(line);
        if (!ctx.needs_drawing(Rect{viewport_.x, line_top(line), viewport_.w, clamp_int(int64_t{rows} * row_px)})) {
          continue;
        }
        const uint32_t color = color_of_line(line);
        if (LinePieces* layout = lines_.layout(text, line)) {
          layout->draw(ctx, text_origin_x, line_top(line), color != 0 ? color : plain, viewport_);
          lines_.sync(line);
        }
      }
    } else {
      ctx.draw_text(placeholder, Rect{viewport_.x, viewport_.y, viewport_.w, row_px}, theme.text_disabled,
                    layout_font_size, family, kAlignLeading, kAlignCentre, false, false);
    }

    if (focused) {
      int x = viewport_.x, y = viewport_.y, h = row_px;
      if (caret_rect(caret, &x, &y, &h)) {
        painted_caret_pos = caret;
        painted_caret_x = x;
        painted_caret_y = y;
      }
      const int b = static_cast<int>(2.0f * s);
      const float line_x = static_cast<float>(x) + 0.5f;
      ctx.draw_line(line_x, static_cast<float>(y + b), line_x, static_cast<float>(y + std::max(b + 1, h - b)),
                    theme.text_primary, 1.0f);
      record_ime_caret(x, y + b, h - 2 * b, s, layout_font_size);
    }
  }
  paint_scroll_bars(ctx, theme);
  paint_error_text(ctx, theme);
  lines_.trim(first_line, last_line);
  // A frame that drew the whole view after scrolling needs no second one.
  const bool scrolled_in_part = scrolled_while_painting_ && !draws_all_of(ctx, viewport_);
  if (scrolled_in_part || viewport_.w != viewport_laid_out.w || viewport_.h != viewport_laid_out.h) {
    invalidate_self();
  }
  bars_drawn_at_ = ui_time_ms();
  // What the bars on the screen show: this frame's when it drew them whole.
  Rect side, below;
  bar_strips(&side, &below);
  if (draws_all_of(ctx, side) && (!horizontal_bar_ || draws_all_of(ctx, below))) {
    bars_shown_ = BarsShown{true, content_height, scroll_offset, text_width, hscroll};
  }
  if (!lines_.all_laid_out() && window != nullptr && idle_timer_ == 0) {
    idle_timer_ = SetTimer(nullptr, 0, kIdleDelayMs, on_idle_timer);
    if (idle_timer_ != 0) idle_areas()[idle_timer_] = IdleArea{weak_lifetime(), this};
  }
}

void TextArea::stop_idle_layout() {
  if (idle_timer_ == 0) return;
  KillTimer(nullptr, idle_timer_);
  idle_areas().erase(idle_timer_);
  idle_timer_ = 0;
}

void TextArea::lay_out_while_idle() {
  if (window == nullptr || window->handle == nullptr || !lines_.ready() || lines_.all_laid_out()) {
    stop_idle_layout();
    return;
  }
  const Rect viewport_before = viewport_;
  // What the lines change above the view moves the scroll, not the text on the screen.
  bool relaid = false;
  keep_view_anchored([&] { relaid = lines_.refine_some(text, kIdleBudgetMs); });
  if (!relayout()) {
    update_extents();
  }
  clamp_scroll_y();
  clamp_scroll_x();
  const bool finished = lines_.all_laid_out();
  if (finished) stop_idle_layout();
  if (viewport_.x != viewport_before.x || viewport_.y != viewport_before.y || viewport_.w != viewport_before.w ||
      viewport_.h != viewport_before.h) {
    invalidate_self();  // a bar came or went: the lines wrap at another width
    return;
  }
  if (relaid) {
    // Rows of a long line laid out ahead of the rest were laid out again
    // once the rows before them were: they may show otherwise.
    invalidate_self();
    return;
  }
  const uint64_t now = ui_time_ms();
  if (!finished && now - bars_drawn_at_ < kIdleBarsEveryMs) return;
  // Lines whose estimates were right change nothing the bars show: no frame.
  const BarsShown& shown = bars_shown_;
  const bool vertical_current = !vertical_bar_ || (shown.content_height == content_height && shown.scroll_y == scroll_offset);
  const bool horizontal_current = !horizontal_bar_ || (shown.text_width == text_width && shown.scroll_x == hscroll);
  if (shown.valid && vertical_current && horizontal_current) return;
  bars_drawn_at_ = now;
  // Only the bars show the new extents: the strips right of and below the text.
  Rect side, below;
  bar_strips(&side, &below);
  const RECT side_rect{side.x, side.y, clamp_int(int64_t{side.x} + side.w), clamp_int(int64_t{side.y} + side.h)};
  const RECT below_rect{below.x, below.y, clamp_int(int64_t{below.x} + below.w), clamp_int(int64_t{below.y} + below.h)};
  InvalidateRect(window->handle, &side_rect, FALSE);
  if (horizontal_bar_) InvalidateRect(window->handle, &below_rect, FALSE);
}

void TextArea::bar_strips(Rect* side, Rect* below) const {
  const int right = clamp_int(int64_t{viewport_.x} + viewport_.w);
  const int bottom = clamp_int(int64_t{viewport_.y} + viewport_.h);
  const int box_right = clamp_int(int64_t{bounds.x} + bounds.w);
  const int box_bottom = clamp_int(int64_t{bounds.y} + bounds.h);
  *side = Rect{right, bounds.y, std::max(0, box_right - right), bounds.h};
  *below = Rect{bounds.x, bottom, std::max(0, right - bounds.x), std::max(0, box_bottom - bottom)};
}

void TextArea::paint_scroll_bars(RenderContext& ctx, const Theme& theme) {
  const float s = ctx.scale();
  const int e = static_cast<int>(2.0f * s);
  const int min_thumb = static_cast<int>(24.0f * s);
  const int widen = static_cast<int>(6.0f * s);
  const float radius = static_cast<float>(bar_width_) / 2.0f / s;
  // Thumb length and offset along a track for a content extent and scroll.
  auto thumb = [&](int track, int64_t extent, int64_t max_scroll, int64_t scroll, int* length) {
    int len = extent < 1 ? track : static_cast<int>(static_cast<double>(track) * track / static_cast<double>(extent));
    len = std::min(std::max(len, min_thumb), track);
    *length = len;
    const int free = track - len;
    int64_t offset = max_scroll <= 0 ? 0 : int64_t{free} * scroll / max_scroll;
    offset = std::max<int64_t>(offset, 0);
    if (offset + len > track) offset = free;
    return static_cast<int>(offset);
  };

  if (vertical_bar_) {
    vtrack_top = viewport_.y + e;
    vtrack_len = std::max(0, viewport_h - 2 * e);
    vmax_scroll = content_height - viewport_h;
    const int top = vtrack_top + thumb(vtrack_len, content_height, vmax_scroll, scroll_offset, &vthumb_len);
    const int x = viewport_.x + viewport_w + bar_gap_;
    ctx.fill_rounded_rect(Rect{x, top, bar_width_, vthumb_len}, theme.border_strong, radius);
    vthumb_hit = Rect{x - widen, top, bar_width_ + 2 * widen, vthumb_len};
  } else {
    vmax_scroll = 0;
    vthumb_hit = Rect{};
  }
  if (horizontal_bar_) {
    htrack_left = viewport_.x + e;
    htrack_len = std::max(0, viewport_w - 2 * e);
    hmax_scroll = text_width - viewport_w;
    const int left = htrack_left + thumb(htrack_len, text_width, hmax_scroll, hscroll, &hthumb_len);
    const int y = viewport_.y + viewport_h + bar_gap_;
    ctx.fill_rounded_rect(Rect{left, y, hthumb_len, bar_width_}, theme.border_strong, radius);
    hthumb_hit = Rect{left, y - widen, hthumb_len, bar_width_ + 2 * widen};
  } else {
    hmax_scroll = 0;
    hthumb_hit = Rect{};
  }
}

// ---- keyboard ----------------------------------------------------------------------------------------

void TextArea::on_key_down(int key, int modifiers) {
  const bool ctrl = ctrl_held();
  const bool shift = shift_held();
  const bool handled = ((key == VK_HOME || key == VK_END || key == VK_UP || key == VK_DOWN) && !ctrl) ||
                       key == VK_PRIOR || key == VK_NEXT;
  if (!handled) {
    preferred_x = INT_MIN;
    const int caret_before = caret;
    const auto alive = weak_lifetime();
    TextEditBase::on_key_down(key, modifiers);
    if (!lifetime_alive(alive)) return;
    // A key that neither moves the caret nor changes the text (a modifier
    // alone, a copy) leaves a view the user scrolled where it is; a change
    // of the text has brought the caret back already. A motion or deletion
    // key brings it back even where the caret cannot go further.
    const bool caret_key = key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END || key == VK_UP ||
                           key == VK_DOWN || key == VK_BACK || key == VK_DELETE;
    if (caret_key || caret != caret_before || view_held_at_ != caret) scroll_to_caret();
    return;
  }
  clamp_caret_and_anchor();
  apply_shift_rule(shift);
  const int line = line_from_position(caret);
  if (key == VK_HOME) {
    caret = line_start(line);
    preferred_x = INT_MIN;
  } else if (key == VK_END) {
    caret = line_start(line) + line_length(line);
    preferred_x = INT_MIN;
  } else {
    int x = 0, y = 0, h = line_px > 0 ? line_px : 1;
    const bool placed = caret_rect(caret, &x, &y, &h);
    if (!placed) {
      h = line_px > 0 ? line_px : 1;
      if (painted_caret_pos == caret) {
        x = painted_caret_x;
        y = painted_caret_y;
      } else {
        x = bounds.x;
        y = bounds.y;
      }
    }
    if (preferred_x == INT_MIN) preferred_x = x;
    int rows = 1;
    if (key == VK_PRIOR || key == VK_NEXT) rows = line_px > 0 ? std::max(1, viewport_h / line_px) : 10;
    const int direction = (key == VK_DOWN || key == VK_NEXT) ? 1 : -1;
    const int64_t step = int64_t{direction} * rows * h + h / 2;
    if (placed) {
      // Measured from the caret's row: the rows moved over are those of the
      // laid-out text, even where the caret leaves what is laid out so far.
      caret = hit_from(caret, step, preferred_x);
    } else {
      caret = hit_point(preferred_x, clamp_int(int64_t{y} + step));
    }
  }
  last_edit_kind = EditKindNone;
  scroll_to_caret();
  repaint();
}

void TextArea::on_char(wchar_t ch) {
  preferred_x = INT_MIN;
  if (ch != L'\r' && ch != L'\n') {
    clamp_caret_and_anchor();
    const int line = lines_.line_of(caret);
    typing_repaint_ = TypingRepaint{true,          line,         line_count(),    lines_.first_row(line + 1),
                                    scroll_offset, hscroll,      has_selection(), error_shown,
                                    painted_caret_pos == caret ? painted_caret_y : INT_MIN};
    const auto alive = weak_lifetime();
    TextEditBase::on_char(ch);
    if (lifetime_alive(alive)) typing_repaint_.armed = false;
    return;
  }
  if (!enabled || read_only) return;
  clamp_caret_and_anchor();
  const bool had_error = error_shown;
  error_shown = false;
  if (enter_submits && !shift_held()) {
    if (had_error) repaint();
    return;
  }
  int start = caret, end = caret;
  if (has_selection()) selection_range(&start, &end);
  if (max_length > 0) {
    std::wstring candidate = text.substr(0, static_cast<std::size_t>(start));
    candidate.push_back(L'\n');
    candidate.append(text, static_cast<std::size_t>(end));
    if (!fits_max_length(candidate)) {
      if (had_error) repaint();
      return;
    }
  }
  begin_edit(EditKindOther);
  delete_selection();
  splice_text(caret, caret, L"\n");
  caret += 1;
  anchor = -1;
  if (!finish_user_edit(true)) return;
  repaint();
}

// ---- mouse ---------------------------------------------------------------------------------------------

void TextArea::on_mouse_down(int x, int y, MouseButton button) {
  if (button != MouseButton::Left) return;
  if (vmax_scroll > 0 && vthumb_hit.contains(x, y)) {
    bar_drag = 1;
    bar_grab = y - vthumb_hit.y;
    view_held_at_ = caret;
    repaint();
    return;
  }
  if (hmax_scroll > 0 && hthumb_hit.contains(x, y)) {
    bar_drag = 2;
    bar_grab = x - hthumb_hit.x;
    view_held_at_ = caret;
    repaint();
    return;
  }
  preferred_x = INT_MIN;
  clamp_caret_and_anchor();
  press_caret(hit_point(x, y));
}

void TextArea::on_double_click(int x, int y, MouseButton button) {
  if (button != MouseButton::Left || text.empty()) return;
  int start = 0, end = 0;
  word_range_at(hit_point(x, y), &start, &end);
  anchor = drag_anchor = start;
  caret = end;
  last_edit_kind = EditKindNone;
  repaint();
}

void TextArea::on_mouse_up(int x, int y, MouseButton button) {
  bar_drag = 0;
  TextEditBase::on_mouse_up(x, y, button);
}

void TextArea::auto_scroll(int x, int y) {
  if (line_px > 0) {
    if (y < viewport_top) {
      scroll_view_by(-int64_t{line_px} * ((int64_t{viewport_top} - y) / (line_px + 1) + 1));
    } else if (y > viewport_bottom) {
      scroll_view_by(int64_t{line_px} * ((int64_t{y} - viewport_bottom) / (line_px + 1) + 1));
    }
  }
  if (text_width > viewport_w) {
    const float s = window_scale();
    const int step = line_px > 0 ? line_px : 12;
    const int left = bounds.x + static_cast<int>(static_cast<float>(padding_left) * s);
    const int right = bounds.x + bounds.w - static_cast<int>(static_cast<float>(padding_right) * s);
    if (x < left) {
      hscroll -= step;
    } else if (x > right) {
      hscroll += step;
    }
    clamp_scroll_x();
  }
  // Hit tests until the next paint already see the new scroll.
  text_origin_x = viewport_.x - hscroll;
  text_origin_y = viewport_.y - scroll_offset;
}

void TextArea::on_mouse_move(int x, int y) {
  if (bar_drag == 1 && vtrack_len > vthumb_len) {
    scroll_offset = clamp_int((int64_t{y} - (int64_t{vtrack_top} + bar_grab)) * vmax_scroll / (vtrack_len - vthumb_len));
    clamp_scroll_y();
    repaint();
    return;
  }
  if (bar_drag == 2 && htrack_len > hthumb_len) {
    hscroll = clamp_int((int64_t{x} - (int64_t{htrack_left} + bar_grab)) * hmax_scroll / (htrack_len - hthumb_len));
    clamp_scroll_x();
    repaint();
    return;
  }
  if (bar_drag != 0 || !pressed) return;
  auto_scroll(x, y);
  const int p = hit_point(x, y);
  if (p == caret && y >= viewport_top && y <= viewport_bottom) return;
  if (anchor < 0) anchor = drag_anchor;
  caret = p;
  invalidate_self();
}

void TextArea::on_mouse_wheel(int delta) {
  if (shift_held() && text_width > viewport_w) {
    hscroll = clamp_int(int64_t{hscroll} - delta);
    clamp_scroll_x();
  } else if (scrollable) {
    scroll_view_by(-int64_t{delta});
  }
  view_held_at_ = caret;
  repaint();
}

}  // namespace mui
