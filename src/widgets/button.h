#pragma once
// The rounded push button in seven style variants, with a loading state that
// replaces its label by a turning spinner. A click is never delivered inside
// the mouse or key handler: it is queued as a deferred element event and
// reaches the script's click callback when the window dispatches it, after
// checking that the button still exists.
#include <cstdint>
#include <string>

#include "src/core/element/automation_patterns.h"
#include "src/core/element/element.h"

namespace mui {

// Style variants (the designer's script constants use the same numbers).
enum ButtonVariant : int32_t {
  kButtonDefault = 0,
  kButtonPrimary = 1,
  kButtonSuccess = 2,
  kButtonWarning = 3,
  kButtonDanger = 4,
  kButtonGhost = 5,
  kButtonText = 6,
};
inline constexpr int32_t kButtonVariantLast = kButtonText;

// The colours of a button face for one state.
struct ButtonLook {
  uint32_t fill = 0;
  uint32_t border = 0;
  bool has_border = false;
  uint32_t label = 0;
};

// The face of a variant at a hover progress; `pressed` takes the pressed
// column. A variant outside 0..6 looks like the default one.
ButtonLook button_variant_look(int32_t variant, const Theme& theme, float hover, bool pressed);

// Applies what every button face shares after its variant: the disabled
// colours, then the element's own background and foreground overrides.
ButtonLook finish_button_look(ButtonLook look, const Element& element, const Theme& theme);

// Corner radius of a button face (logical): a pill or circle when the element
// is circular, else the theme's large radius.
float button_radius(const Element& element, float scale, const Theme& theme);

// Fills the face (when the fill is not transparent) and strokes its border.
void paint_button_face(RenderContext& ctx, const Element& element, const ButtonLook& look, float radius);

class Button : public Element, public AutomationInvokable {
 public:
  Button(std::wstring label, int32_t variant);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override;
  void on_mouse_down(int x, int y, MouseButton button) override;
  void on_mouse_up(int x, int y, MouseButton button) override;
  void on_key_down(int key, int modifiers) override;

  // Loading: no press, no click, no focus (a focused button loses it).
  void set_loading(bool on);

  int32_t variant = kButtonDefault;
  bool loading = false;

 private:
  // Queues the click for after the current handler (when a callback is set).
  void queue_click();
};

}  // namespace mui
