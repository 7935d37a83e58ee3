// The system's toasts through the Windows Runtime: an XML document loaded
// with the toast's markup, a toast notification made from it, and a notifier
// for the application id that shows it. The interfaces below are declared
// from the runtime's published interface definitions (ids and method order);
// only the methods used are named, the others keep their slots.
#include <windows.h>
#include <inspectable.h>

#include <mutex>

#include "src/services/toasts/system_notify.h"
#include "src/services/winrt/windows_runtime.h"

namespace mui {

namespace {

using winrt::Ref;

constexpr GUID kIXmlDocument = {0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
constexpr GUID kIXmlDocumentIO = {0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
constexpr GUID kIToastNotificationFactory = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
constexpr GUID kIToastNotificationManagerStatics = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};

// Windows.Data.Xml.Dom.IXmlDocumentIO
struct IXmlDocumentIO : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};
// Windows.UI.Notifications.IToastNotificationFactory
struct IToastNotificationFactory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IInspectable* content, IInspectable** toast) = 0;
};
// Windows.UI.Notifications.IToastNotifier
struct IToastNotifier : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Show(IInspectable* toast) = 0;
};
// Windows.UI.Notifications.IToastNotificationManagerStatics
struct IToastNotificationManagerStatics : IInspectable {
  // Not called here, but it has to stay declared: it holds the slot before
  // CreateToastNotifierWithId, and without it that call would land on the wrong method.
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** notifier) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING app_id, IToastNotifier** notifier) = 0;
};

// What runtime initialisation answers on a thread that already runs in another apartment mode. The
// runtime is usable there, but this call added no reference to undo.
constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106);

// Windows 10 or later, as the kernel reports it (not the compatibility layer).
bool version_supports_toasts() {
  struct VersionRecord {
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    ULONG platform;
    WCHAR service_pack[128];
  };
  // Five 4-byte fields and 128 two-byte units make 20 + 256 = 276 bytes, the layout RtlGetVersion
  // fills in.
  static_assert(sizeof(VersionRecord) == 276);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return false;
  using RtlGetVersion = LONG(WINAPI*)(VersionRecord*);
  auto get_version =
      reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (get_version == nullptr) return false;
  VersionRecord record{};
  // RtlGetVersion reads the size to learn which record it was given, so it must be set before the
  // call.
  record.size = sizeof record;
  // Zero is the success status. Major version 10 passes, while 6 (Windows 8.1 reports 6.3) does
  // not.
  return get_version(&record) == 0 && record.major > 9;
}

// The toast manager's statics can be reached on this system.
bool toast_classes_present() {
  // Activation needs an initialised runtime on this thread, and the caller may be any thread, so
  // the probe initialises for itself and undoes it afterwards.
  const HRESULT init = winrt::initialize_single_threaded();
  if (FAILED(init) && init != kChangedMode) return false;
  Ref<IToastNotificationManagerStatics> statics;
  const HRESULT hr = winrt::activation_factory(L"Windows.UI.Notifications.ToastNotificationManager",
                                               kIToastNotificationManagerStatics, statics.put_void());
  // The factory has to be released while the runtime is still up; left to the destructor, its
  // Release would come after the uninitialize below.
  statics.reset();
  // Balances only an initialisation that succeeded, which includes the answer that the thread was
  // already initialised in the same mode. After a changed-mode answer an uninitialize would take
  // away a reference held by someone else.
  if (SUCCEEDED(init)) winrt::uninitialize();
  return SUCCEEDED(hr);
}

class WindowsToastPlatform final : public ToastPlatform {
 public:
  bool available() override {
    // The probe runs once per platform object and its answer is kept, a negative one included.
    // Threads arriving during the first probe wait for it. The version test comes first, so older
    // systems never reach the runtime classes.
    std::call_once(checked_, [this] { available_ = version_supports_toasts() && toast_classes_present(); });
    return available_;
  }

  // Goes through markup, document, toast and notifier in that order, each step needing the result
  // of the one before. The first failing HRESULT is returned at once, and the Ref and HString
  // locals clean up on each path. Success means that Show accepted the toast.
  HRESULT show(const std::wstring& app_id, const std::wstring& xml) override {
    Ref<IXmlDocumentIO> loader;
    HRESULT hr = winrt::activate_instance(L"Windows.Data.Xml.Dom.XmlDocument", kIXmlDocumentIO, loader.put_void());
    if (FAILED(hr)) return hr;
    winrt::HString markup(xml);
    if (FAILED(markup.status())) return markup.status();
    if (FAILED(hr = loader->LoadXml(markup.get()))) return hr;
    Ref<IInspectable> document;
    // The same document object under its other interface: loading goes through IXmlDocumentIO,
    // while the toast factory takes the document as IXmlDocument.
    if (FAILED(hr = loader.as(kIXmlDocument, document))) return hr;
    Ref<IToastNotificationFactory> factory;
    hr = winrt::activation_factory(L"Windows.UI.Notifications.ToastNotification", kIToastNotificationFactory,
                                   factory.put_void());
    if (FAILED(hr)) return hr;
    Ref<IInspectable> toast;
    if (FAILED(hr = factory->CreateToastNotification(document.get(), toast.put()))) return hr;
    Ref<IToastNotificationManagerStatics> manager;
    hr = winrt::activation_factory(L"Windows.UI.Notifications.ToastNotificationManager",
                                   kIToastNotificationManagerStatics, manager.put_void());
    if (FAILED(hr)) return hr;
    winrt::HString id(app_id);
    if (FAILED(id.status())) return id.status();
    Ref<IToastNotifier> notifier;
    if (FAILED(hr = manager->CreateToastNotifierWithId(id.get(), notifier.put()))) return hr;
    return notifier->Show(toast.get());
  }

 private:
  std::once_flag checked_;
  bool available_ = false;
};

}  // namespace

ToastPlatform& windows_toast_platform() {
  // Built on first use and kept for the life of the process, so the cached availability is shared
  // by callers on different threads.
  static WindowsToastPlatform platform;
  return platform;
}

}  // namespace mui
