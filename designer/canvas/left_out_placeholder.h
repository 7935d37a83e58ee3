#pragma once
// What the preview shows in place of a control it leaves out because the
// design holds a value the library cannot take for it (a design file of an
// earlier version may): a hatched box in the warning colour with the
// control's type and name and why it is missing, at the place and size the
// control would have. It stands for the node in the preview map, so that it
// is selected, moved and resized like the control.
#include <cstdint>
#include <string>

#include "src/core/element/element.h"

namespace kiv::designer {

class LeftOutPlaceholder : public mui::Element {
 public:
  // The control's children are left out with it: the placeholder takes none
  // (an append to it fails, and the caller builds the whole preview again).
  LeftOutPlaceholder() { accepts_children = false; }

  std::wstring_view type_name() const override;
  void paint(mui::RenderContext& ctx, const mui::Theme& theme) override;

  // The note it shows, in the current language: the control, then why it is
  // left out. Worded when drawn, so that a language switch rewords it.
  std::wstring note() const;

  std::string nodeType;
  std::string nodeName;
  uint64_t nodeUid = 0;
};

}  // namespace kiv::designer
