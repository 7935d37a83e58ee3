#pragma once
// A weak reference to a library element: the pointer together with a weak
// reference to the element's lifetime token, so that a reference to an
// element that has since been destroyed or retired reads as empty.

#include <memory>

#include "src/core/element/element.h"

namespace kiv::designer {

class ElementRef {
 public:
  ElementRef() = default;
  explicit ElementRef(mui::Element* element) { reset(element); }

  void reset(mui::Element* element = nullptr) {
    element_ = element;
    token_ = element ? element->weak_lifetime() : std::weak_ptr<mui::Element::LifetimeState>();
  }
  // The element while it lives, else null.
  mui::Element* get() const { return element_ != nullptr && !token_.expired() ? element_ : nullptr; }
  bool alive() const { return get() != nullptr; }

 private:
  mui::Element* element_ = nullptr;
  std::weak_ptr<mui::Element::LifetimeState> token_;
};

}  // namespace kiv::designer
