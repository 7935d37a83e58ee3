#pragma once
// What the list-widget tests share: the six list widgets as a script reaches
// them through KIV.dll (creator, export prefix, which operations they have),
// and reading a widget's items back.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/list_text.h"
#include "tests/win/loop/script_calls.h"

namespace lists {

struct ListKind {
  const char* prefix;       // of the exports: "Radio" -> _UI_RadioAddItem
  const char* add;          // "AddItem", or "Push" for the breadcrumb
  bool has_selection;       // SetSelected / GetSelected
  bool has_enabled;         // SetItemEnabled / GetItemEnabled
  // The creator with the list text and, where the creator takes one, the selection.
  int (*create)(HWND window, const wchar_t* items, int selected);
};

inline int create_radio(HWND w, const wchar_t* items, int selected) {
  return script::call<int>("_UI_Radio", w, 0, items, selected, 10, 10, 200, 0, 0);
}
inline int create_segmented(HWND w, const wchar_t* items, int selected) {
  return script::call<int>("_UI_Segmented", w, 0, items, selected, 10, 10, 300, 0);
}
inline int create_tabs(HWND w, const wchar_t* items, int selected) {
  return script::call<int>("_UI_Tabs", w, 0, items, selected, 10, 10, 300, 200);
}
inline int create_sidebar(HWND w, const wchar_t* items, int) {
  return script::call<int>("_UI_Sidebar", w, 0, items, 10, 10, 0, 0);
}
inline int create_breadcrumb(HWND w, const wchar_t* items, int) {
  return script::call<int>("_UI_Breadcrumb", w, 0, items, 10, 10, 300, 0);
}
inline int create_combo(HWND w, const wchar_t* items, int selected) {
  return script::call<int>("_UI_Combo", w, 0, items, selected, 10, 10, 160, 0);
}

inline const ListKind kListKinds[] = {
    {"Radio", "AddItem", true, true, create_radio},
    {"Segmented", "AddItem", true, true, create_segmented},
    {"Tabs", "AddItem", true, true, create_tabs},
    {"Sidebar", "AddItem", true, true, create_sidebar},
    {"Breadcrumb", "Push", false, true, create_breadcrumb},
    {"Combo", "AddItem", true, true, create_combo},
};

// Calls _UI_<prefix><operation>.
template <class... Args>
int op(const ListKind& kind, const char* operation, Args... args) {
  const std::string name = std::string("_UI_") + kind.prefix + operation;
  return script::call<int>(name.c_str(), args...);
}

inline std::vector<std::wstring> items_of(const ListKind& kind, HWND window, int id) {
  std::vector<std::wstring> items;
  const int count = op(kind, "GetItemCount", window, id);
  for (int i = 0; i < count; ++i) {
    const int length = op(kind, "GetItemText", window, id, i, static_cast<wchar_t*>(nullptr), 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    op(kind, "GetItemText", window, id, i, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    items.push_back(text);
  }
  return items;
}

using test_support::repeated_list;

// A script window for one test, closed at its end.
struct ScriptWindow {
  HWND handle = script::create_window(script::kPlainWindow, 480, 360);
  ~ScriptWindow() {
    if (IsWindow(handle)) script::call<int>("_UI_WindowClose", handle);
    script::settle();
  }
};

}  // namespace lists
