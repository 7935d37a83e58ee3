/*
 * Keeps, draws and expires the timed cards held in window.notifications. Adding, updating and
 * closing a card change the records, then call update_animation_timer and invalidate what has to
 * be drawn again. paint_notifications stores the covered area in last_stack and sets stack_drawn;
 * the removal functions read both to know what to repaint, so they must do so before clearing the
 * flag. Painting and notification_bounds share stack_metrics and card_layout, which keeps the
 * measured area equal to the drawn one. The core reaches painting, bounds and expiry through the
 * pointers set by install_notifications.
 */
#include "src/widgets/notifications.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "src/core/base/ui_clock.h"
#include "src/core/loop/service_hooks.h"
#include "src/core/render/frame_renderer.h"
#include "src/core/render/render_context.h"
#include "src/core/theme/theme.h"
#include "src/core/window/timers.h"
#include "src/core/window/window.h"
#include "src/widgets/overlay_support.h"

namespace mui {

namespace {

constexpr uint32_t kCardShadowColor = 0x33000000;

// Ids stay positive: after INT64_MAX the count restarts at 1, which also avoids signed overflow.
int64_t advance_id(int64_t id) { return id == INT64_MAX ? 1 : id + 1; }

// Zero, negative and NaN scales all fail the comparison and count as 1.
float usable_scale(float scale) { return scale > 0.0f ? scale : 1.0f; }

// The fixed measures of the stack at a scale, physical pixels.
struct StackMetrics {
  int margin = 0;
  int card_w = 0;
  int gap = 0;
  int top = 0;  // below the title bar
  int pad = 0;
  int min_h = 0;
  int text_x = 0;
  int text_w = 0;
  int client_right = 0;
  int client_bottom = 0;
};

StackMetrics stack_metrics(const Window& window, float s) {
  StackMetrics m;
  m.margin = scaled(16, s);
  m.card_w = scaled(320, s);
  m.gap = scaled(10, s);
  // The title bar height is stored in logical pixels and so is scaled here; without a title bar
  // the stack starts at the client's top edge plus the margin.
  m.top = window.has_title_bar ? static_cast<int>(static_cast<float>(window.title_bar_height) * s) : 0;
  m.pad = scaled(13, s);
  m.min_h = scaled(48, s);
  m.text_x = scaled(18, s);
  // At scale 1 this is 320 - 14 - 18 = 288. The texts are measured and drawn with this same width,
  // so their line breaks agree.
  m.text_w = m.card_w - scaled(14, s) - scaled(18, s);
  const RECT client = window.client_rect();
  m.client_right = client.right;
  m.client_bottom = client.bottom;
  return m;
}

// One card's text heights and its own height. The texts are measured in the
// font they are drawn with (the title bold and one point larger), so nothing
// is clipped and the stack's area is right.
struct CardLayout {
  int title_h = 0;
  int body_h = 0;
  int spacing = 0;
  int height = 0;
};

CardLayout card_layout(RenderContext& ctx, const Theme& theme, const NotificationRecord& record,
                       const StackMetrics& m) {
  CardLayout c;
  const float width = static_cast<float>(m.text_w);
  if (!record.title.empty()) {
    // Adding 0.5 before the cast rounds to the nearest pixel: 20.6 becomes 21. The size and the
    // bold flag must match the title's draw_text call in paint_notifications.
    c.title_h = static_cast<int>(
        ctx.measure_wrapped_text(theme.font_size + 1.0f, width, record.title, theme.font_family, true) + 0.5f);
  }
  if (!record.body.empty()) {
    c.body_h = static_cast<int>(ctx.measure_wrapped_text(theme.font_size, width, record.body, theme.font_family) + 0.5f);
  }
  c.spacing = !record.title.empty() && !record.body.empty() ? scaled(6, ctx.scale()) : 0;
  // At scale 1 a title of 20 and a body of 40 want 2 * 13 + 20 + 6 + 40 = 92 pixels.
  const int wanted = std::max(m.min_h, 2 * m.pad + c.title_h + c.spacing + c.body_h);
  // A long card is cut to the room between the title bar and the bottom margin, but not below
  // min_h. With a client bottom of 100, a top of 30 and margins of 16 the room is 38, so the card
  // gets 48.
  c.height = std::min(wanted, std::max(m.min_h, m.client_bottom - m.top - 2 * m.margin));
  return c;
}

uint32_t variant_color(const Theme& theme, int variant) {
  switch (variant) {
    case 1: return theme.success;
    case 2: return theme.warning;
    case 3: return theme.danger;
    // Variant 0 and any unknown number use the info colour.
    default: return theme.info;
  }
}

// After a removal: the area the cards covered is drawn again (the whole
// window when the last frame drew none), and the tick follows the list.
void repaint_after_removal(Window& window) {
  WindowNotifications& n = window.notifications;
  // Cards below a removed one move up, so the whole stack area is invalidated and not just the
  // removed card's box.
  if (n.stack_drawn) {
    window.invalidate_rect(n.last_stack);
  } else {
    window.invalidate();
  }
  // The next frame draws no card: nothing of the stack is on screen any more.
  if (n.records.empty()) n.stack_drawn = false;
  update_animation_timer(window);
}

bool notifications_showing(const Window& window) { return !window.notifications.records.empty(); }

}  // namespace

int64_t add_notification(Window& window, std::wstring title, std::wstring body, int variant, int duration_ms) {
  WindowNotifications& n = window.notifications;
  // A counter that is unset or used up restarts at 1. The loop then steps past ids still on
  // screen; it ends because the list is short.
  int64_t id = n.next_id <= 0 || n.next_id == INT64_MAX ? 1 : n.next_id;
  while (find_notification(window, id) != nullptr) id = advance_id(id);
  NotificationRecord record{id, std::move(title), std::move(body), variant, ui_time_ms(), duration_ms};
  // Room for the new card first, so that a failed append leaves the list whole.
  n.records.reserve(static_cast<std::size_t>(kMaxNotifications));
  if (n.records.size() >= static_cast<std::size_t>(kMaxNotifications)) {
    // Erases from the front, where the oldest cards are, until one place is free: with a limit of
    // 8 and 8 cards shown, exactly one goes.
    n.records.erase(n.records.begin(), n.records.end() - (kMaxNotifications - 1));
  }
  n.records.push_back(std::move(record));
  n.next_id = advance_id(id);
  update_animation_timer(window);
  window.invalidate();
  return id;
}

// The pointer leads into the records vector, so it holds only until a card is added or removed.
NotificationRecord* find_notification(Window& window, int64_t id) {
  if (id <= 0) return nullptr;
  for (NotificationRecord& record : window.notifications.records) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

// The record keeps its id and its place in the stack. The whole window is invalidated because new
// texts can change the card's height and move the cards below it.
void update_notification(Window& window, NotificationRecord& record, std::wstring title, std::wstring body,
                         int variant, int duration_ms) {
  record.title = std::move(title);
  record.body = std::move(body);
  record.variant = variant;
  record.duration_ms = duration_ms;
  record.shown_at = ui_time_ms();
  update_animation_timer(window);
  window.invalidate();
}

bool close_notification(Window& window, int64_t id) {
  auto& records = window.notifications.records;
  const auto found = std::find_if(records.begin(), records.end(), [id](const NotificationRecord& r) { return r.id == id; });
  if (id <= 0 || found == records.end()) return false;
  records.erase(found);
  repaint_after_removal(window);
  return true;
}

int close_all_notifications(Window& window) {
  WindowNotifications& n = window.notifications;
  const int removed = static_cast<int>(n.records.size());
  n.records.clear();
  // The flag is read here before the next line clears it; when no stack was drawn, nothing is
  // invalidated.
  if (n.stack_drawn) window.invalidate_rect(n.last_stack);
  n.stack_drawn = false;
  update_animation_timer(window);
  return removed;
}

// Unlike the close functions, this neither invalidates nor adjusts the timer: the caller gets the
// area and acts on it. last_stack is written only when the answer is true, and is an empty
// rectangle if no stack had been drawn.
bool expire_notifications(Window& window, uint64_t now_ms, Rect* last_stack) {
  WindowNotifications& n = window.notifications;
  const auto expired = [now_ms](const NotificationRecord& r) {
    // A card shown at 1000 for 3000 ms stays at 3999 and goes at 4000.
    return now_ms - r.shown_at >= static_cast<uint64_t>(r.duration_ms);
  };
  // remove_if keeps the order of the remaining cards, so the oldest stays on top.
  const auto first = std::remove_if(n.records.begin(), n.records.end(), expired);
  if (first == n.records.end()) return false;
  n.records.erase(first, n.records.end());
  Rect area;
  if (n.stack_drawn) {
    const int grow = scaled(12, usable_scale(window.dpi_scale));
    area = Rect{n.last_stack.x - grow, n.last_stack.y - grow, n.last_stack.w + 2 * grow, n.last_stack.h + 2 * grow};
  }
  if (n.records.empty()) n.stack_drawn = false;
  if (last_stack != nullptr) *last_stack = area;
  return true;
}

void paint_notifications(Window& window, RenderContext& ctx, const Theme& theme) {
  WindowNotifications& n = window.notifications;
  if (n.records.empty()) {
    n.stack_drawn = false;
    return;
  }
  const float s = ctx.scale();
  const StackMetrics m = stack_metrics(window, s);
  int y = m.top + m.margin;
  for (const NotificationRecord& record : n.records) {
    const CardLayout c = card_layout(ctx, theme, record, m);
    const Rect box{m.client_right - m.margin - m.card_w, y, m.card_w, c.height};
    // The shadow is the card's own shape moved right and down; it must be drawn first so that the
    // card covers the rest of it.
    ctx.fill_rounded_rect(Rect{box.x + scaled(2, s), box.y + scaled(3, s), box.w, box.h}, kCardShadowColor, 8.0f);
    ctx.fill_rounded_rect(box, theme.elevated_bg, 8.0f);
    ctx.stroke_rounded_rect(box, theme.border, 1.0f, 8.0f);
    ctx.fill_rounded_rect(Rect{box.x, box.y + scaled(8, s), scaled(4, s), c.height - scaled(16, s)},
                          variant_color(theme, record.variant), 2.0f);

    const int used = c.title_h + c.spacing + c.body_h;
    const int inner = c.height - 2 * m.pad;
    // Texts shorter than the inner height are centred: in a 48 pixel card with padding 13 the
    // inner height is 22, so 16 pixels of text start 3 lower. Longer texts start at the padding
    // and are cut at the bottom.
    int ty = used < inner ? box.y + m.pad + (inner - used) / 2 : box.y + m.pad;
    const int bottom = box.y + c.height - m.pad;
    if (!record.title.empty()) {
      const int h = std::min(c.title_h, bottom - ty);
      if (h > 0) {
        ctx.draw_text(record.title, Rect{box.x + m.text_x, ty, m.text_w, h}, theme.text_primary,
                      theme.font_size + 1.0f, theme.font_family, kAlignLeading, kAlignTop, true, true);
      }
      // Moves on by the full title height even if the title was cut, so a body left without room
      // is skipped.
      ty += c.title_h + c.spacing;
    }
    if (!record.body.empty() && bottom - ty > 0) {
      ctx.draw_text(record.body, Rect{box.x + m.text_x, ty, m.text_w, bottom - ty}, theme.text_secondary,
                    theme.font_size, theme.font_family, kAlignLeading, kAlignTop, false, true);
    }
    y += c.height + m.gap;
  }
  // The extra edge takes in the shadow, which reaches 2 pixels right of the card at scale 1. Below
  // the last card its gap does that too, as y already includes it.
  const int edge = scaled(4, s);
  const int left = m.client_right - m.margin - m.card_w - edge;
  const int top = m.top + m.margin - edge;
  n.last_stack = Rect{left, top, m.client_right - m.margin + edge - left, y + edge - top};
  n.stack_drawn = true;
}

bool notification_bounds(const Window& window, Rect* out) {
  if (window.notifications.records.empty() || window.handle == nullptr) {
    if (out != nullptr) *out = Rect{};
    return false;
  }
  // Measuring borrows the window's text-format cache, which is not part of
  // what the window shows.
  Window& measured = const_cast<Window&>(window);
  std::unique_ptr<RenderContext> ctx = make_measuring_context(measured);
  const float s = ctx->scale();
  const StackMetrics m = stack_metrics(window, s);
  const int edge = scaled(4, s);
  // Must agree with last_stack in paint_notifications: at scale 1 a single 48 pixel card gives 8 +
  // 48 + 10 = 66 in both. The sum is 64-bit and limited to INT32_MAX when it is stored.
  int64_t height = 2 * edge;
  const auto& records = window.notifications.records;
  // As drawn: every card is followed by its gap, the last one included.
  for (const NotificationRecord& record : records) height += card_layout(*ctx, window.theme, record, m).height + m.gap;
  if (out != nullptr) {
    *out = Rect{m.client_right - edge - m.card_w - m.margin, m.top + m.margin - edge, m.card_w + 2 * edge,
                static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX))};
  }
  return true;
}

// Stores plain function pointers that take the window as an argument, so one call serves all
// windows and a repeated call changes nothing.
void install_notifications() {
  service_hooks().notifications_showing = &notifications_showing;
  service_hooks().expire_notifications = &expire_notifications;
  notification_layer().paint = &paint_notifications;
  notification_layer().bounds = &notification_bounds;
}

}  // namespace mui
