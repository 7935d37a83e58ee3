#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/core/element/rect.h"
#include "src/core/element/text_layout_cache.h"
#include "src/core/element/text_measurer.h"
#include "src/core/element/tween.h"

namespace mui {

class Window;
class RenderContext;
struct Theme;

// Mouse button of a mouse event.
enum class MouseButton : int32_t { Left = 0, Right = 2 };

// Modifier mask of key events and hotkeys.
enum ModifierMask : int32_t { ModifierShift = 1, ModifierCtrl = 2, ModifierAlt = 4 };

// Cursor an element asks for at a point; Default leaves the choice to the
// system's default handling, any value past IBeam shows the arrow.
enum class CursorKind : int32_t {
  Default = 0,
  SizeNwse = 1,
  SizeNesw = 2,
  SizeWe = 3,
  SizeNs = 4,
  SizeAll = 5,
  Hand = 6,
  IBeam = 7,
  Arrow = 8,
};

// Layout kinds of an element's children.
enum LayoutKind : int32_t { LayoutFree = 0, LayoutRow = 1, LayoutColumn = 2, LayoutGrid = 3 };

// Cross-axis placement (align) and main-axis placement (justify) in rows and columns.
enum Align : int32_t { AlignStart = 0, AlignCenter = 1, AlignEnd = 2, AlignStretch = 3 };
enum Justify : int32_t { JustifyStart = 0, JustifyCenter = 1, JustifyEnd = 2, JustifySpaceBetween = 3 };

// Indices into the padding and margin arrays.
enum Edge : int { EdgeLeft = 0, EdgeTop = 1, EdgeRight = 2, EdgeBottom = 3 };

// The last text measurement of an element and the inputs it was made from;
// reused while every input is unchanged.
struct MeasureCache {
  bool valid = false;
  std::wstring text;
  std::wstring font_family;
  float font_size = 0.0f;
  float max_width = -1.0f;
  float scale = 0.0f;
  int32_t pad_h = -1;
  int32_t pad_v = -1;
  int32_t width = 0;
  int32_t height = 0;
};

// Geometry of the generic vertical scroll bar, physical pixels.
struct ScrollbarGeometry {
  int32_t track_x = 0;
  int32_t bar_width = 0;
  int32_t thumb_y = 0;
  int32_t thumb_height = 0;
  int32_t max_offset = 0;
};

// Base of every element the library draws. Trees are touched on the UI thread
// only. Logical fields (requested, padding, margin, gap, sizes) are
// device-independent pixels; bounds, scroll_offset and content_height are
// physical pixels of the window's client area.
class Element {
 public:
  // Liveness token: owned by the element alone, observed through weak
  // references by deferred work; dropped when the element leaves its tree.
  struct LifetimeState {
    uint64_t serial = 0;
  };

  Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // ---- virtual operations (slot order) ------------------------------------
  virtual ~Element();                                                        // 0
  virtual std::wstring_view type_name() const;                               // 1
  virtual void layout(float scale);                                          // 2
  virtual void measure(ITextMeasurer& measurer, const Theme& theme, float scale);  // 3
  virtual void prepare_paint(RenderContext& ctx);                            // 4
  virtual void on_visibility_changed(bool shown);                            // 5
  virtual void paint(RenderContext& ctx, const Theme& theme);                // 6
  virtual void paint_overlay(RenderContext& ctx, const Theme& theme);        // 7
  virtual Rect popup_rect() const;                                           // 8
  virtual Rect overlay_rect() const;                                         // 9
  virtual Element* overlay_hit_test(int x, int y);                           // 10
  virtual void close_overlay();                                              // 11
  virtual void dismiss_overlay();                                            // 12
  virtual bool consumes_outside_click() const;                               // 13
  virtual bool captures_keyboard() const;                                    // 14
  virtual void show_at(int x, int y);                                        // 15
  virtual void prepare_context_menu(int x, int y);                           // 16
  virtual bool focus_on_press(int x, int y);                                 // 17
  virtual bool can_focus() const;                                            // 18
  virtual bool draws_own_focus() const;                                      // 19
  virtual bool tick_animation();                                             // 20
  virtual void paint_tree(RenderContext& ctx, const Theme& theme, const Rect* dirty);  // 21
  virtual Element* hit_test(int x, int y);                                   // 22
  virtual CursorKind cursor_at(int x, int y);                                // 23
  virtual void on_mouse_enter();                                             // 24
  virtual void on_mouse_leave();                                             // 25
  virtual void on_mouse_down(int x, int y, MouseButton button);              // 26
  virtual void on_double_click(int x, int y, MouseButton button);            // 27
  virtual void on_mouse_up(int x, int y, MouseButton button);                // 28
  virtual void on_mouse_move(int x, int y);                                  // 29
  virtual void on_mouse_wheel(int delta);                                    // 30
  virtual bool has_own_scrollbar() const;                                    // 31
  virtual void on_key_down(int key, int modifiers);                          // 32
  virtual void on_char(wchar_t ch);                                          // 33
  virtual void on_focus();                                                   // 34
  virtual void on_blur();                                                    // 35
  virtual void for_each_owned(const std::function<void(Element*)>& visit);   // 36
  virtual void for_each_owned_raw(void (*visit)(Element*, void*), void* context);  // 37
  virtual bool wants_ime() const;                                            // 38
  virtual void complete_request(int request_id);                             // 39
  virtual void flush_deferred_events();                                      // 40
  virtual void on_posted_request();                                          // 41
  virtual void on_media_event(int kind, uint64_t session, int a, int b);     // 42
  virtual void prepare_unpainted(RenderContext& ctx);                        // 43

  // ---- tree ---------------------------------------------------------------
  // Creates a child of type T (a plain Element by default), links it to this
  // element and its window and appends it to `children`, which owns it. The
  // caller registers it with the window afterwards.
  template <class T = Element, class... Args>
  T* add_child(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    raw->parent = this;
    raw->window = window;
    children.push_back(std::move(child));
    return raw;
  }

  // Takes `child` out of `children` and hands over its ownership (parent link
  // cleared); null when it is not a child of this element.
  std::unique_ptr<Element> release_child(Element* child);

  // ---- window -------------------------------------------------------------
  // Repaint of the whole owning window; nothing without a window.
  void invalidate();
  // Repaint of this element's bounds; nothing without a window.
  void invalidate_self();
  // The owning window's DPI scale, 1.0 without a window or for a bad scale.
  float window_scale() const;
  // `bounds` less the padding converted with the window's scale; never negative.
  Rect content_rect() const;

  // ---- lifetime -----------------------------------------------------------
  std::weak_ptr<LifetimeState> weak_lifetime() const { return lifetime; }
  // The token's serial, 0 once the element has been detached.
  uint64_t lifetime_serial() const { return lifetime ? lifetime->serial : 0; }

  // ---- callbacks ----------------------------------------------------------
  // Fire a slot on a copy of it (the script may replace the slot or destroy
  // the element while it runs). True when the slot is empty or the element
  // still lives afterwards; false means the caller must not touch it again.
  bool fire_callback();
  bool fire_int_callback(int value);

  // ---- walks before painting ---------------------------------------------
  // Tells every element of the subtree whether it is shown (every frame).
  static void propagate_visibility(Element& element, bool parent_shown);
  // Calls prepare_paint on the shown elements that a frame over the dirty
  // rectangle paints (all when null): those near it and, below an element
  // that clips its children, near the part of it over that element. For a
  // whole frame (`whole_frame`), the shown elements it leaves out because
  // they cannot show get prepare_unpainted instead, after every prepare_paint
  // of the frame: the work every shown element is owed whether or not it is
  // painted (a picture starts loading), behind that of what can show.
  static void prepare_tree(Element& element, RenderContext& ctx, const Rect* dirty, bool whole_frame = false);

  // ---- fields (declaration order is the record's) --------------------------
  int32_t id = 0;
  std::wstring text;
  std::wstring placeholder;
  Rect requested;
  Rect bounds;
  int32_t layout_kind = LayoutFree;
  std::array<int32_t, 4> padding{};  // left, top, right, bottom (logical)
  std::array<int32_t, 4> margin{};   // left, top, right, bottom (logical)
  int32_t align = AlignStart;
  int32_t justify = JustifyStart;
  int32_t grid_columns = 0;
  int32_t grow = 0;
  int32_t gap = 0;
  int32_t min_w = 0;
  int32_t min_h = 0;
  int32_t max_w = 0;
  int32_t max_h = 0;
  bool visible = true;
  bool enabled = true;
  bool hidden_by_container = false;
  bool focused = false;
  bool hovered = false;
  bool is_item = false;
  bool selected = false;
  uint32_t item_hover_color = 0;
  uint32_t item_selected_color = 0;
  float hover_progress = 0.0f;
  float press_progress = 0.0f;
  bool press_scale = false;
  float opacity = 1.0f;
  bool fading_in = false;
  float fade_rate = 0.12f;
  Tween hover_tween;
  Tween press_tween;
  Tween fade_tween;
  const Theme* theme_override = nullptr;
  bool pressed = false;
  bool scrollable = false;
  bool clips_children = false;
  int32_t scroll_offset = 0;
  int32_t content_height = 0;
  bool fills_window = false;
  bool scrollbar_dragging = false;
  int32_t drag_start_y = 0;
  int32_t drag_start_offset = 0;
  uint32_t background = 0;
  uint32_t foreground = 0;
  float font_size = 0.0f;
  bool gradient = false;
  uint32_t gradient_from = 0;
  uint32_t gradient_to = 0;
  float gradient_angle = 90.0f;
  bool drag_handle = false;
  bool circle = false;
  bool frosted = false;
  uint32_t frosted_tint = 0;
  float frosted_blur = 16.0f;
  bool wrap = false;
  bool auto_size = false;
  int32_t auto_size_max_width = 0;
  int32_t measured_w = 0;
  int32_t measured_h = 0;
  MeasureCache measure_cache;
  std::unique_ptr<TextLayoutCache> text_layout_cache;
  float aspect_ratio = 0.0f;
  std::wstring font_family;
  Element* parent = nullptr;
  std::vector<std::unique_ptr<Element>> children;
  Window* window = nullptr;
  bool accepts_children = true;
  bool internal_part = false;
  Element* context_menu = nullptr;
  std::wstring tooltip;
  std::function<void(int id)> on_click;
  std::function<void(int id, const std::wstring& text)> on_change;
  std::function<void(int id, int value)> on_value;
  std::function<void(int id, double value)> on_number_change;
  std::function<void(int id, int key, int modifiers)> on_key;
  std::shared_ptr<LifetimeState> lifetime;

  // ---- hover look -----------------------------------------------------------
  // Set by the kinds whose own paint blends by `hover_progress`.
  bool paints_hover = false;
  // Whether the drawn look follows `hover_progress`: a kind that paints its
  // hover, or an item whose hover colour is not covered by its selected one
  // (the base background and Text blend toward `item_hover_color`). Others
  // look the same hovered or not, so their hover fade repaints nothing.
  bool shows_hover() const {
    return paints_hover || (item_hover_color != 0 && !(selected && item_selected_color != 0));
  }
};

// True while the token behind the weak reference still has its owner.
template <class State>
bool lifetime_alive(const std::weak_ptr<State>& token) {
  return !token.expired();
}

// The generic scroll bar of a scrollable element at `scale`, or none when the
// element does not scroll, draws its own bar, or its content fits.
std::optional<ScrollbarGeometry> scrollbar_geometry(const Element& element, float scale);

// The part of `element`'s box left in `part` once every scrolling or clipping
// ancestor and the root (which holds the window's client area) have cut it;
// false, with `part` left alone, when none of it is left.
bool shown_part(const Element& element, Rect& part);

// True when `element`'s bounds, widened by 28 logical pixels (room for
// shadows and focus rings) at the window's scale, overlap `dirty`; always
// true for a null dirty rectangle.
bool near_dirty_rect(const Element& element, const Rect* dirty);

}  // namespace mui
