// System toasts: the platform's real answer under this system, and through a
// recording stand-in for the runtime's toast classes the application id
// rules, the registry values written for real, and the documents shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/services/toasts/system_notify.h"
#include "tests/win/loop/script_calls.h"

extern "C" {
int __stdcall _UI_SystemNotifyIsSupported();
int __stdcall _UI_SystemNotifyRegister(const wchar_t*, const wchar_t*, const wchar_t*);
int __stdcall _UI_SystemNotifyShow(const wchar_t*, const wchar_t*, int);
int __stdcall _UI_GetLastError();
}

namespace {

class RecordingToasts final : public mui::ToastPlatform {
 public:
  bool available() override { return true; }
  // Both texts are copied, so a record outlives the caller's strings. A call is recorded before
  // the result is returned, so a failing show leaves a record too.
  HRESULT show(const std::wstring& app_id, const std::wstring& xml) override {
    shown.push_back({app_id, xml});
    return result;
  }
  struct Shown {
    std::wstring app_id;
    std::wstring xml;
  };
  std::vector<Shown> shown;
  HRESULT result = S_OK;
};

// The platform is installed by address. The destructor puts null back before the member is
// destroyed, so no call after the test can reach a dead object.
struct ScopedToasts {
  RecordingToasts platform;
  ScopedToasts() { mui::set_toast_platform(&platform); }
  ~ScopedToasts() { mui::set_toast_platform(nullptr); }
};

// Any failure gives "<missing>": no key, no value, another type than a string, or a text that does
// not fit in 1,024 units with its terminator.
std::wstring registry_text(const std::wstring& app_id, const wchar_t* name) {
  const std::wstring key = L"Software\\Classes\\AppUserModelId\\" + app_id;
  wchar_t value[1024] = {};
  // RegGetValueW counts in bytes, not characters, so the size of the whole array is passed.
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return value;
}

TEST(SystemNotify, TheSystemIsAskedWhetherToastsCanBeShown) {
  // Wine has no toast classes: the library does not claim toasts it cannot show.
  EXPECT_EQ(script::call<int>("_UI_SystemNotifyIsSupported"), 0);
  EXPECT_EQ(script::last_error(), 0);
  EXPECT_EQ(script::call<int>("_UI_SystemNotifyRegister", L"Kiv.Test", L"Kiv", static_cast<const wchar_t*>(nullptr)), 0);
  // The arguments are valid here, so code 8 can only come from the missing toast platform.
  EXPECT_EQ(script::last_error(), 8);
  EXPECT_EQ(script::call<int>("_UI_SystemNotifyShow", L"t", L"b", 0), 0);
  EXPECT_EQ(script::last_error(), 8);
  // A NULL title gives 4 rather than 8: the arguments are checked before the platform.
  EXPECT_EQ(script::call<int>("_UI_SystemNotifyShow", static_cast<const wchar_t*>(nullptr), L"b", 0), 0);
  EXPECT_EQ(script::last_error(), 4);
}

// The order of steps matters, because a registered id stays for the process. The calls that expect
// no id must come before the first successful row of the table.
TEST(SystemNotify, RegistrationShowingAndTheirRules) {
  ScopedToasts toasts;
  EXPECT_EQ(_UI_SystemNotifyIsSupported(), 1);
  // Before any registration: arguments first, then the missing id.
  EXPECT_EQ(_UI_SystemNotifyShow(L"t", L"b", 2), 0);
  // The duration flag 2 is refused with 7 although no id is registered either; with a valid flag
  // the next call gets as far as the missing id and gives 8.
  EXPECT_EQ(_UI_GetLastError(), 7);
  EXPECT_EQ(_UI_SystemNotifyShow(L"t", L"b", 0), 0);
  EXPECT_EQ(_UI_GetLastError(), 8);

  struct Case {
    std::wstring app_id;
    const wchar_t* name;
    const wchar_t* icon;
    int code;
  };
  wchar_t temp[MAX_PATH];
  // The path ends in a backslash, so file names are appended directly, and the folder itself can
  // serve as the directory row.
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = temp;
  const std::wstring icon = folder + L"kiv_toast_icon.ico";
  // An empty file is enough for the icon. CREATE_ALWAYS also accepts one left by an earlier run.
  HANDLE file = CreateFileW(icon.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  const std::wstring missing = folder + L"kiv_no_such_icon.ico";
  const std::wstring id = std::wstring(120, L'k') + L"._-Ab09";  // 127 units
  const std::wstring long_name(129, L'n');
  // The names and icons are borrowed pointers, so the strings above must live as long as the
  // table. The row with id + L"x" fails only because the row before it registered id.
  const Case cases[] = {
      {std::wstring(129, L'a'), L"Kiv", nullptr, 4},
      {L"has space", L"Kiv", nullptr, 4},
      {L"caf\u00e9", L"Kiv", nullptr, 4},
      {L"", L"Kiv", nullptr, 4},
      {id, L"", nullptr, 4},
      {id, long_name.c_str(), nullptr, 4},
      {id, L"Kiv", folder.c_str(), 10},   // a directory
      {id, L"Kiv", missing.c_str(), 10},  // no such file
      {id, L"Kiv \u6f14\u793a", nullptr, 0},
      {id + L"x", L"Other", nullptr, 4},  // another id in the same process (128 units, valid)
      {id, L"Kiv again", icon.c_str(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_UI_SystemNotifyRegister(c.app_id.c_str(), c.name, c.icon), c.code == 0 ? 1 : 0) << c.app_id.size();
    EXPECT_EQ(_UI_GetLastError(), c.code) << c.app_id.size();
  }
  // NULL cannot be a row: app_id is a std::wstring, which must not be built from a null pointer.
  EXPECT_EQ(_UI_SystemNotifyRegister(nullptr, L"Kiv", nullptr), 0);
  EXPECT_EQ(_UI_GetLastError(), 4);
  EXPECT_EQ(mui::registered_app_id(), id);
  // The last accepted row wins: registering the same id again replaced the earlier display name
  // and added the icon.
  EXPECT_EQ(registry_text(id, L"DisplayName"), L"Kiv again");
  EXPECT_EQ(registry_text(id, L"IconUri"), icon);

  // Showing: the document as built and escaped, under the registered id.
  ASSERT_EQ(_UI_SystemNotifyShow(L"a<b&", L"", 1), 1);
  ASSERT_EQ(toasts.platform.shown.size(), 1u);
  EXPECT_EQ(toasts.platform.shown[0].app_id, id);
  // An empty body adds no second text element, and flag 1 selects the long duration.
  EXPECT_EQ(toasts.platform.shown[0].xml,
            L"<toast duration=\"long\"><visual><binding template=\"ToastGeneric\"><text>a&lt;b&amp;</text>"
            L"</binding></visual></toast>");
  ASSERT_EQ(_UI_SystemNotifyShow(L"", L"body", 0), 1);
  EXPECT_EQ(toasts.platform.shown[1].xml,
            L"<toast duration=\"short\"><visual><binding template=\"ToastGeneric\"><text>body</text>"
            L"</binding></visual></toast>");
  struct ShowCase {
    std::wstring title;
    std::wstring body;
    int code;
  };
  // 4,096 units pass and 4,097 do not. Tab, line feed and carriage return are accepted; the
  // control character 1 and a lone surrogate are refused with 4.
  const ShowCase shows[] = {
      {std::wstring(4096, L't'), L"b", 0},  {std::wstring(4097, L't'), L"b", 4},
      {L"tab\tline\ncr\r", L"b", 0},        {std::wstring(L"x") + wchar_t(1), L"b", 4},
      {std::wstring(1, wchar_t(0xD800)), L"b", 4}, {L"", L"", 4},
      {L"t", std::wstring(4097, L'b'), 4},
  };
  for (const ShowCase& c : shows) {
    EXPECT_EQ(_UI_SystemNotifyShow(c.title.c_str(), c.body.c_str(), 0), c.code == 0 ? 1 : 0) << c.title.size();
    EXPECT_EQ(_UI_GetLastError(), c.code) << c.title.size();
  }
  EXPECT_EQ(_UI_SystemNotifyShow(L"t", nullptr, 0), 0);
  EXPECT_EQ(_UI_GetLastError(), 4);
  // The top bit makes this a failing HRESULT, which the export reports as 0 with code 10.
  toasts.platform.result = static_cast<HRESULT>(0x80070490);
  EXPECT_EQ(_UI_SystemNotifyShow(L"t", L"b", 0), 0);
  EXPECT_EQ(_UI_GetLastError(), 10);
  DeleteFileW(icon.c_str());
}

}  // namespace
