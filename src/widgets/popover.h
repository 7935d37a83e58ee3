#pragma once
// A trigger button that toggles a small floating panel of plain text, centred
// under it (above when there is no room) with an arrow pointing at it. Every
// open and close the user makes reaches the value callback (1 open, 0 closed).
#include <string>
#include <vector>

#include "src/core/element/element.h"

namespace mui {

class Popover : public Element {
 public:
  Popover(std::wstring label, std::wstring content);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  void paint_overlay(RenderContext& ctx, const Theme& theme) override;
  Rect popup_rect() const override;
  Element* overlay_hit_test(int x, int y) override;
  void close_overlay() override;
  void dismiss_overlay() override;
  bool can_focus() const override { return enabled; }
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_key_down(int key, int modifiers) override;

  // The panel placed next to the trigger, at the last measured height.
  Rect panel_rect() const;
  // The content broken into lines of at most `width` physical pixels;
  // rebuilt only when the width, font or content changed.
  const std::vector<std::wstring>& wrap_lines(RenderContext& ctx, const Theme& theme, int width);
  void set_content(std::wstring text);

  std::wstring label;
  std::wstring content;
  bool open = false;
  int content_height = 0;  // physical pixels from the last paint; 0 = not measured

 private:
  // Opens (through the overlay stack) or closes; true when the state changed.
  bool toggle();
  void report(bool is_open);

  std::vector<std::wstring> lines_;
  std::wstring cached_content_;
  std::wstring cached_family_;
  int cached_width_ = -1;
  int cached_font_key_ = -2;
};

}  // namespace mui
