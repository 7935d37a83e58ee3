#pragma once
// A filled outline that an element keeps from frame to frame, because
// building a long path costs far more than filling it. Path geometries belong
// to the drawing factory, not to a device, so a kept shape outlives a lost
// device; the render context builds one again when it was made by another
// factory (see RenderContext::holds_shape).
struct ID2D1PathGeometry;

namespace mui {

class KeptShape {
 public:
  KeptShape() = default;
  ~KeptShape() { reset(); }
  KeptShape(const KeptShape&) = delete;
  KeptShape& operator=(const KeptShape&) = delete;

  // Releases the outline; the next paint builds it again.
  void reset();
  bool empty() const { return path_ == nullptr; }

 private:
  friend class RenderContext;
  ID2D1PathGeometry* path_ = nullptr;
};

}  // namespace mui
