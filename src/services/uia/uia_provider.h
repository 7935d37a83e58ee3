#pragma once
// The UI Automation provider of library windows: the window is the root of a
// fragment tree and every element clients reach gets a provider of its own,
// made on demand on the UI thread and never cached. Every operation that reads
// or changes the window or an element runs on the UI thread through the
// bridge (uia_bridge.h).
#include <windows.h>

#include "src/services/uia/uia_api.h"

namespace mui {

class Element;
class Window;

// Providers for the window itself and for one of its elements (UI thread
// only). The creator's reference passes to the receiver; E_OUTOFMEMORY when
// the provider cannot be allocated.
HRESULT uia_make_root_fragment(Window& window, uia::IRawElementProviderFragment** out);
HRESULT uia_make_element_fragment(Window& window, Element* element, uia::IRawElementProviderFragment** out);

// Where the library's UI Automation events go. The default forwards them to
// the UI Automation core when clients listen; a test installs its own.
class UiaEventSink {
 public:
  virtual ~UiaEventSink() = default;
  virtual bool clients_listening() = 0;
  virtual void raise(uia::IRawElementProviderSimple* provider, int event_id) = 0;
};
// Null restores the core's sink.
void set_uia_event_sink(UiaEventSink* sink);

// Fills the window host's UI Automation slots (the call message, WM_GETOBJECT
// and the focus-changed event).
void install_ui_automation();

}  // namespace mui
