#include "src/widgets/picker_hooks.h"

#include "src/core/loop/service_hooks.h"
#include "src/widgets/date_picker.h"
#include "src/widgets/time_picker.h"

namespace mui {

namespace {

// The handler that was in the slot before ours: the slot serves several
// classes (text editors, number inputs), each family chaining to the last.
bool (*g_next_set_text)(Element&, const std::wstring&, LastErrorCode*) = nullptr;

bool set_picker_text(Element& element, const std::wstring& text, LastErrorCode* code) {
  bool accepted = false;
  if (auto* date = dynamic_cast<DatePicker*>(&element)) {
    accepted = date->set_date_text(text);
  } else if (auto* time = dynamic_cast<TimePicker*>(&element)) {
    accepted = time->set_time_text(text);
  } else {
    return g_next_set_text != nullptr && g_next_set_text(element, text, code);
  }
  *code = accepted ? LastErrorCode::Success : LastErrorCode::InvalidArgument;
  return true;
}

}  // namespace

void install_picker_hooks() {
  ServiceHooks& hooks = service_hooks();
  if (hooks.set_text_by_class == &set_picker_text) return;
  g_next_set_text = hooks.set_text_by_class;
  hooks.set_text_by_class = &set_picker_text;
}

}  // namespace mui
