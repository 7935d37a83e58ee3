#include "src/services/shell/address_opener.h"

#include <windows.h>
#include <shellapi.h>

namespace mui {
namespace {

// The shell's "open" verb with no owner window, parameters or directory.
class ShellAddressOpener final : public AddressOpener {
 public:
  void open(const std::wstring& address) override {
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
};

ShellAddressOpener g_shell_opener;
AddressOpener* g_opener = &g_shell_opener;

}  // namespace

AddressOpener& address_opener() { return *g_opener; }

void set_address_opener(AddressOpener* opener) { g_opener = opener != nullptr ? opener : &g_shell_opener; }

}  // namespace mui
