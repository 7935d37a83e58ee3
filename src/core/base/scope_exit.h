#pragma once
// Runs an action when the scope ends, however it ends: by return or by an
// exception. State raised for the length of a call (a flag, a drain begun)
// is lowered by one of these rather than by hand at each way out.
#include <utility>

namespace mui {

template <class Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_) action_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  // The action will not run: the scope ended the way that needs none.
  void dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

}  // namespace mui
