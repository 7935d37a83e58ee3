/*
 * Draws a row of equal columns, each with a disc, a glyph and a title, and a line to the next
 * disc. Colours and glyphs follow effective_status, which merges the stored statuses with the
 * position of current. Titles and statuses are parallel lists: readers accept a shorter status
 * list, while the explicit accessors first resize it to match.
 */
#include "src/widgets/steps.h"

#include <algorithm>

#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/widgets/paint_units.h"

namespace mui {

namespace {

struct StepLook {
  uint32_t disc;
  uint32_t glyph;
  uint32_t title;
  uint32_t line;  // to the next step
};

StepLook look_of(int32_t status, const Theme& t) {
  switch (status) {
    case StepInProgress:
      return {t.accent, t.text_inverted, t.text_primary, t.border_strong};
    case StepFinished:
      return {t.accent, t.text_inverted, t.text_secondary, t.accent};
    case StepError:
      return {t.danger, t.text_inverted, t.danger, t.danger};
    // Waiting steps land here, as does any status without a case of its own.
    default:
      return {t.border_strong, t.text_secondary, t.text_secondary, t.border_strong};
  }
}

}  // namespace

Steps::Steps(std::vector<std::wstring> titles, int32_t current_step) : items(std::move(titles)) {
  statuses.assign(items.size(), StepAutomatic);
  // With no items the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; hence the separate case. With three titles, 9 becomes 2 and -4 becomes 0.
  current = items.empty() ? -1 : std::clamp(current_step, 0, static_cast<int32_t>(items.size()) - 1);
}

Steps::~Steps() {
  statuses.clear();
  items.clear();
}

std::wstring_view Steps::type_name() const { return L"Steps"; }

ItemEditContext Steps::item_edit_context() {
  ItemEditContext ctx;
  ctx.widget = this;
  ctx.items = &items;
  // The statuses are handed over beside the titles, so an edit of the items can reach both lists.
  ctx.column = &status_column_;
  ctx.selection = current;
  ctx.selection_rule = ItemSelectionRule::Clamped;
  return ctx;
}

void Steps::settle_items(int selection) {
  current = selection;
  invalidate();
}

int32_t Steps::effective_status(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return -1;
  const auto at = static_cast<std::size_t>(index);
  // A missing entry and a negative one both fall through to the position rule. When current is -1,
  // such steps are all waiting.
  if (at < statuses.size() && statuses[at] >= 0) return statuses[at];
  return index < current ? StepFinished : index == current ? StepInProgress : StepWaiting;
}

int32_t Steps::explicit_status(int index) {
  // Resizing fills new entries with StepAutomatic and makes each valid item index valid here too.
  // The index itself is not checked, so the caller must pass one within the items.
  statuses.resize(items.size(), StepAutomatic);
  return statuses[static_cast<std::size_t>(index)];
}

void Steps::set_status(int index, int32_t status) {
  statuses.resize(items.size(), StepAutomatic);
  statuses[static_cast<std::size_t>(index)] = status;
}

void Steps::paint(RenderContext& ctx, const Theme& theme) {
  if (items.empty()) return;
  const float s = ctx.scale();
  const float F = theme.font_size;
  const Rect& r = bounds;
  const int32_t n = static_cast<int32_t>(items.size());
  // Integer division leaves any remainder unused at the right: 100 pixels for three steps gives
  // columns of 33, with centres at 16, 49 and 82.
  const int32_t c = r.w / n;
  const int32_t radius = scaled(13.0f, s);
  const int32_t circle_top = r.y + scaled(2.0f, s);
  const int32_t cy = circle_top + radius;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x0 = r.x + i * c;
    const int32_t cx = x0 + c / 2;
    const int32_t status = effective_status(i);
    const StepLook look = look_of(status, theme);
    if (i + 1 < n) {
      // The line runs from edge to edge of the discs. With those centres and a radius of 13, the
      // first goes from 29 to 36.
      ctx.draw_line(static_cast<float>(cx + radius), static_cast<float>(cy),
                    static_cast<float>(r.x + (i + 1) * c + c / 2 - radius), static_cast<float>(cy), look.line, 2.0f);
    }
    ctx.fill_circle(static_cast<float>(cx), static_cast<float>(cy), 13.0f, look.disc);
    // Covering the middle with the panel colour leaves a ring 2 logical pixels wide, which sets a
    // waiting step apart from a filled one.
    if (status == StepWaiting) ctx.fill_circle(static_cast<float>(cx), static_cast<float>(cy), 11.0f, theme.panel_bg);
    const std::wstring glyph = status == StepFinished ? L"\u2713" : status == StepError ? L"!" : std::to_wstring(i + 1);
    ctx.draw_text(glyph, Rect{cx - radius, circle_top, 2 * radius, 2 * radius}, look.glyph, F - 1.0f, theme.font_family,
                  kAlignCentre, kAlignCentre, true, false);
    ctx.draw_text(items[static_cast<std::size_t>(i)], Rect{x0, cy + radius + scaled(4.0f, s), c, scaled(20.0f, s)},
                  look.title, F - 1.0f, theme.font_family, kAlignCentre, kAlignTop, false, false);
  }
}

}  // namespace mui
