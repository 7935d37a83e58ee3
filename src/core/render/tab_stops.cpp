#include "src/core/render/tab_stops.h"

#include <windows.h>

#include <cmath>

#include "src/core/platform/com_object.h"
#include "src/core/render/text_geometry.h"

namespace mui {

namespace {

// A gap narrower or wider than this is the engine's own placement, not one
// that ignored the stop.
constexpr float kTolerance = 0.5f;
// A wider gap can push a wrapped row's end onto the next row and so move the
// tabs after it; the gaps are worked out again until no tab moves, this many
// times at most.
constexpr int kMaxWrappedPasses = 4;

// The room a tab takes: no ink, no height (the row keeps the height of its
// text), and a place to break the row after it, as after a space.
class TabGap final : public ComObject<IDWriteInlineObject> {
 public:
  explicit TabGap(float width) : width_(width) {}

  HRESULT STDMETHODCALLTYPE Draw(void*, IDWriteTextRenderer*, FLOAT, FLOAT, BOOL, BOOL, IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMetrics(DWRITE_INLINE_OBJECT_METRICS* metrics) override {
    if (metrics == nullptr) return E_POINTER;
    *metrics = DWRITE_INLINE_OBJECT_METRICS{width_, 0.0f, 0.0f, FALSE};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOverhangMetrics(DWRITE_OVERHANG_METRICS* overhangs) override {
    if (overhangs == nullptr) return E_POINTER;
    *overhangs = DWRITE_OVERHANG_METRICS{};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBreakConditions(DWRITE_BREAK_CONDITION* before,
                                               DWRITE_BREAK_CONDITION* after) override {
    if (before == nullptr || after == nullptr) return E_POINTER;
    *before = DWRITE_BREAK_CONDITION_NEUTRAL;
    *after = DWRITE_BREAK_CONDITION_CAN_BREAK;
    return S_OK;
  }

 private:
  ~TabGap() = default;
  float width_;
};

// One pass over the rows: every tab whose advance does not reach the next
// stop after where it starts gets a gap that does. True when any tab got one.
bool widen_tabs(IDWriteTextLayout* layout, std::wstring_view text, float stop, float row_x) {
  TextGeometry g;
  if (!g.load(layout)) return false;
  bool widened = false;
  for (const TextGeometry::Line& line : g.lines) {
    // From the row's start: alignment moves whole rows, not stops. Only the
    // first row can start inside a line; the stops repeat, so only where it
    // starts between two of them counts.
    float x = &line == &g.lines.front() ? std::fmod(row_x, stop) : 0.0f;
    for (UINT32 i = line.first_cluster; i < line.first_cluster + line.cluster_count; ++i) {
      const UINT32 position = g.cluster_starts[i];
      float advance = g.clusters[i].width;
      if (g.clusters[i].length == 1 && position < text.size() && text[position] == L'\t') {
        const float gap = (std::floor(x / stop) + 1.0f) * stop - x;
        if (std::fabs(gap - advance) > kTolerance) {
          TabGap* object = new TabGap(gap);
          if (SUCCEEDED(layout->SetInlineObject(object, DWRITE_TEXT_RANGE{position, 1}))) widened = true;
          object->Release();
        }
        advance = gap;
      }
      x += advance;
    }
  }
  return widened;
}

}  // namespace

void place_tabs_on_stops(IDWriteTextLayout* layout, std::wstring_view text, float row_x) {
  if (layout == nullptr || text.find(L'\t') == std::wstring_view::npos) return;
  const float stop = layout->GetIncrementalTabStop();
  if (!(stop > 0.0f) || !std::isfinite(stop)) return;
  // Without wrapping a tab stays on its row, so one pass places them all.
  const int passes = layout->GetWordWrapping() == DWRITE_WORD_WRAPPING_NO_WRAP ? 1 : kMaxWrappedPasses;
  for (int pass = 0; pass < passes && widen_tabs(layout, text, stop, std::isfinite(row_x) ? row_x : 0.0f); ++pass) {
  }
}

}  // namespace mui
