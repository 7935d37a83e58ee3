#include "src/core/element/element_painter.h"
#include "src/core/element/window_services.h"

namespace mui {

namespace {
// Set once on the UI thread before any element needs them; read on the UI thread.
WindowServices* g_window_services = nullptr;
ElementPainter* g_element_painter = nullptr;
}  // namespace

void set_window_services(WindowServices* services) { g_window_services = services; }
WindowServices* window_services() { return g_window_services; }

void set_element_painter(ElementPainter* painter) { g_element_painter = painter; }
ElementPainter* element_painter() { return g_element_painter; }

}  // namespace mui
