#pragma once
// A horizontal integer slider: a track filled in the accent colour up to the
// value and a round knob that grows while hovered. The value always lies in
// [min, max] and on the grid min, min + step, ... (or max itself) whenever it
// comes from the creator, a setter, a drag or a key. A drag reports each change
// through the value callback and its end through the commit callback; a key
// reports through both at once.
#include <cstdint>
#include <functional>

#include "src/core/element/automation_patterns.h"
#include "src/core/element/element.h"
#include "src/widgets/model/slider_values.h"

namespace mui {

class Slider : public Element, public AutomationRange {
 public:
  // The value is snapped to the range and step given.
  Slider(int32_t value, int32_t min, int32_t max, int32_t step);
  ~Slider() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override { return enabled; }
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_mouse_move(int x, int y) override;
  void on_key_down(int key, int modifiers) override;

  AutomationRangeState automation_range() override { return AutomationRangeState{&value, min, max}; }

  SliderScale slider_scale() const { return SliderScale{min, max, step}; }
  // Snaps the stored value to the current range and step (after a setter).
  void snap_value() { value = slider_snap(slider_scale(), value); }

  int32_t value = 0;
  int32_t min = 0;
  int32_t max = 0;
  int32_t step = 1;
  bool dragging = false;
  bool moved = false;  // the value changed during the current drag
  std::function<void(int id, int value)> on_commit;

 private:
  // Moves the value to the pointer; false when the element did not survive
  // its value callback.
  bool set_from_x(int x);
  // Fires the commit callback; false when the element did not survive it.
  bool fire_commit();
};

}  // namespace mui
