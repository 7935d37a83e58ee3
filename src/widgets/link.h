#pragma once
// A label in the accent colour that underlines itself under the pointer and,
// when activated, opens its address with the user's default program if the
// address passes a strict test (web addresses and plain mail addresses only).
#include <string>

#include "src/core/element/element.h"

namespace mui {

class Link final : public Element {
 public:
  Link(std::wstring label, std::wstring address);

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;
  bool can_focus() const override;
  // A left release inside fires the click callback (of the link or of its
  // nearest ancestor that has one), then opens the address.
  void on_mouse_up(int x, int y, MouseButton button) override;
  // Enter or Space fires the link's own click callback, then opens the address.
  void on_key_down(int key, int modifiers) override;

  // Whether an address may be handed to the shell.
  static bool is_openable(const std::wstring& address);

  std::wstring href;
};

}  // namespace mui
