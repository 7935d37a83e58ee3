#pragma once
// A row of numbered circles with titles, joined by lines. Each step's look
// follows its status: set by the script, or derived from the current step
// (finished before it, in progress at it, waiting after it). The titles are an
// item list; the step takes no input.
#include <cstdint>
#include <string>
#include <vector>

#include "src/core/element/element.h"
#include "src/core/element/item_list.h"

namespace mui {

enum StepStatus : int32_t {
  StepAutomatic = -1,
  StepWaiting = 0,
  StepInProgress = 1,
  StepFinished = 2,
  StepError = 3,
};

class Steps : public Element, public ItemListWidget {
 public:
  Steps(std::vector<std::wstring> titles, int32_t current_step);
  ~Steps() override;

  std::wstring_view type_name() const override;
  void paint(RenderContext& ctx, const Theme& theme) override;

  ItemEditContext item_edit_context() override;
  void settle_items(int selection) override;
  void item_enabled_changed(int, bool, int) override {}

  // -1 outside the steps; the explicit status when set; else from the current step.
  int32_t effective_status(int index) const;
  // The explicit status of a step, -1 automatic (statuses brought to the count first).
  int32_t explicit_status(int index);
  void set_status(int index, int32_t status);

  std::vector<std::wstring> items;
  std::vector<int32_t> statuses;  // may be shorter than the items: missing entries are automatic
  int32_t current = -1;

 private:
  ItemColumnOf<int32_t> status_column_{statuses, StepAutomatic};
};

}  // namespace mui
