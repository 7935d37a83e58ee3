#pragma once
// Opening an address with the user's default program. Links open what the
// user activates through this one seam over the shell, so that tests can see
// what would be opened without starting a browser.
#include <string>

namespace mui {

class AddressOpener {
 public:
  virtual ~AddressOpener() = default;
  // Hands the address to its program; failures are not reported.
  virtual void open(const std::wstring& address) = 0;
};

// The opener in use: the shell's unless another was put in place.
AddressOpener& address_opener();

// Puts `opener` in place; null brings the shell's back. The caller keeps the
// opener alive while it is in place.
void set_address_opener(AddressOpener* opener);

}  // namespace mui
