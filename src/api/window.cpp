// Window exports: creation, showing and hiding, modal showing, title, icon,
// locale and text overrides, bounds, centring, minimising and maximising, the
// DPI scale and the busy state.
#include <cwctype>
#include <memory>
#include <new>
#include <string>

#include "src/api/export.h"
#include "src/api/frame.h"
#include "src/core/layout/units.h"
#include "src/core/window/registry.h"

namespace {

// The limit applies to the size as the script passes it. _UI_WindowSetBounds scales afterwards,
// and the limit leaves ample room in an int: 1000000 at a scale of 5 is 5000000.
constexpr int kMaxWindowSize = 1000000;
// One below the largest value, so that adding one to the limit still fits instead of wrapping
// round to 0.
constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1) - 1;

// Both ends are included: 1 and 1000000 pass, 0 and 1000001 do not. The callers choose the code:
// InvalidArgument on creation, OutOfRange when setting bounds.
bool size_in_range(int w, int h) { return w >= 1 && w <= kMaxWindowSize && h >= 1 && h <= kMaxWindowSize; }

// NULL, empty or "auto" in any letter case: follow the user's default locale.
bool follows_default_locale(const wchar_t* name, std::size_t length) {
  if (name == nullptr || length == 0) return true;
  // The exact length keeps the loop inside the text and rejects longer words such as "automatic".
  if (length != 4) return false;
  const wchar_t* word = L"auto";
  for (std::size_t i = 0; i < 4; ++i) {
    // Only the given name is folded, because the word is already lower case: "AUTO" and "Auto"
    // match, "aut0" fails at its last character.
    if (std::towlower(static_cast<wint_t>(name[i])) != static_cast<wint_t>(word[i])) return false;
  }
  return true;
}

void tear_down_failed(mui::Window* window) {
  // An exception from destroy() must not leave this function: it would skip the delete below and
  // escape from the handlers that call it.
  try {
    window->destroy();
  } catch (...) {
    // The creation has already failed; its code stands.
  }
  // The pointer is dead after this, so callers must return without using it. This is only for a
  // creation that failed; a finished window is freed by its final teardown.
  delete window;
}

}  // namespace

KIV_EXPORT(HWND, nullptr, _UI_WindowCreateEx, (const wchar_t* title, int x, int y, int w, int h, int flags),
           (title, x, y, w, h, flags)) {
  // Unknown flag bits are refused, and Mica with Acrylic or dark with light exclude each other.
  // For the position, -1 must be given for both coordinates or for neither: (-1, -1) and (100, 50)
  // pass, (-1, 50) is refused.
  if (!size_in_range(w, h) || (flags & ~mui::kWindowFlagsAccepted) != 0 ||
      ((flags & mui::kWindowMica) && (flags & mui::kWindowAcrylic)) ||
      ((flags & mui::kWindowDark) && (flags & mui::kWindowLight)) || ((x == -1) != (y == -1))) {
    mui::set_last_error(mui::LastErrorCode::InvalidArgument);
    return nullptr;
  }
  // Declared outside the try block so that the handlers can see whether there is an object to tear
  // down. It is still null if the services or the allocation threw.
  mui::Window* window = nullptr;
  try {
    // Runs on every creation, so it has to tolerate being called again. It sits inside the try
    // block so that its exceptions also become an error code.
    mui::install_window_services();
    window = new mui::Window();
    // When create answers false, no code is set here, so the script gets the one left by create
    // and the teardown.
    if (!window->create(title, x, y, w, h, flags)) {
      tear_down_failed(window);
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    // The teardown comes before the code is set, so nothing it does to the error code can replace
    // OutOfMemory. The general handler below keeps the same order.
    if (window != nullptr) tear_down_failed(window);
    mui::set_last_error(mui::LastErrorCode::OutOfMemory);
    return nullptr;
  } catch (...) {
    if (window != nullptr) tear_down_failed(window);
    mui::set_last_error(mui::LastErrorCode::Failed);
    return nullptr;
  }
  // The registry holds the record from here on; its final teardown frees it.
  if (mui::window_hooks().ensure_task_window != nullptr) mui::window_hooks().ensure_task_window();
  // Set last, so that a code left by the hook does not reach the script after a successful
  // creation.
  mui::set_last_error(mui::LastErrorCode::Success);
  return window->handle;
}

KIV_EXPORT(HWND, nullptr, _UI_WindowCreate, (const wchar_t* title, int w, int h), (title, w, h)) {
  // Calls the implementation behind the other export with no flags and with -1 for both
  // coordinates, the only use of -1 its position check lets through. Size checks and error codes
  // are therefore the same.
  return KivImpl_UI_WindowCreateEx(title, -1, -1, w, h, 0);
}

KIV_EXPORT(int, 0, _UI_WindowShow, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  target->show();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowHide, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  target->hide();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowClose, (HWND window), (window)) {
  // Only the existence of the window is tested and no pointer is kept, because the record may be
  // gone once the message below has been handled.
  if (mui::find_window(window) == nullptr) return 0;
  // SendMessageW returns after the window has handled WM_CLOSE. The 1 that follows says the
  // request was delivered, not that the window closed.
  SendMessageW(window, WM_CLOSE, 0, 0);
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowShowModal, (HWND window, HWND owner), (window, owner)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  return target->begin_modal(owner) ? 1 : 0;
}

KIV_EXPORT(int, 0, _UI_WindowSetTitle, (HWND window, const wchar_t* title), (window, title)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Read into a local first, so that a text that cannot be read leaves the old title untouched.
  std::wstring text;
  if (!mui::read_text_arg(title, kUnlimited, text)) return 0;
  // The title lives in three places that must stay in step: the window record, the native caption
  // and, if the window has one, its title bar element.
  target->title = text;
  SetWindowTextW(window, target->title.c_str());
  if (target->title_bar != nullptr) target->title_bar->text = target->title;
  target->invalidate();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowSetIcon, (HWND window, const wchar_t* path), (window, path)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (path == nullptr || path[0] == L'\0') {
    mui::set_last_error(mui::LastErrorCode::InvalidArgument);
    return 0;
  }
  // The parameters are system metric indices, not pixels; GetSystemMetrics turns them into the
  // size the system wants for each icon.
  auto load = [path](int size_x, int size_y) {
    return static_cast<HICON>(LoadImageW(nullptr, path, IMAGE_ICON, GetSystemMetrics(size_x), GetSystemMetrics(size_y),
                                         LR_LOADFROMFILE));
  };
  HICON small_icon = load(SM_CXSMICON, SM_CYSMICON);
  HICON big_icon = load(SM_CXICON, SM_CYICON);
  // Both icons or neither: if one fails to load, the other is destroyed and the window keeps its
  // previous pair.
  if (small_icon == nullptr || big_icon == nullptr) {
    if (small_icon != nullptr) DestroyIcon(small_icon);
    if (big_icon != nullptr) DestroyIcon(big_icon);
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
  // The old icons go only after WM_SETICON has put the new ones in place; destroyed earlier, the
  // window would still refer to dead handles. The record owns its pair, since icons loaded from a
  // file without LR_SHARED must be destroyed by their owner.
  if (target->small_icon != nullptr) DestroyIcon(target->small_icon);
  if (target->big_icon != nullptr) DestroyIcon(target->big_icon);
  target->small_icon = small_icon;
  target->big_icon = big_icon;
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowSetLocale, (HWND window, const wchar_t* locale), (window, locale)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Locale names are short; a longer text is no locale name and is not read to its end.
  const std::size_t length = locale != nullptr ? mui::bounded_length(locale, LOCALE_NAME_MAX_LENGTH) : 0;
  if (follows_default_locale(locale, length)) {
    // An empty name stands for the user's default locale.
    target->locale.locale_name.clear();
  } else {
    // The length is tested first, because IsValidLocaleName reads up to the terminator and must
    // not be given an overlong text. A refused name leaves the current locale in place.
    if (length > LOCALE_NAME_MAX_LENGTH || !IsValidLocaleName(locale)) {
      mui::set_last_error(mui::LastErrorCode::InvalidArgument);
      return 0;
    }
    target->locale.locale_name.assign(locale, length);
  }
  target->request_repaint();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowSetString, (HWND window, int id, const wchar_t* text), (window, id, text)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (id < 0 || id >= mui::kBuiltinStringCount) {
    mui::set_last_error(mui::LastErrorCode::InvalidArgument);
    return 0;
  }
  // Null or empty removes the override, so a built-in text cannot be replaced by an empty one.
  // Erasing an id that has no override does nothing.
  if (text == nullptr || text[0] == L'\0') {
    target->locale.overrides.erase(id);
  } else {
    target->locale.overrides[id] = text;
  }
  target->request_repaint();
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowSetBounds, (HWND window, int x, int y, int w, int h), (window, x, y, w, h)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (!size_in_range(w, h)) {
    mui::set_last_error(mui::LastErrorCode::OutOfRange);
    return 0;
  }
  // Only the size is scaled; the position is passed as physical screen pixels. At a scale of 1.5,
  // a size of 800 by 600 becomes 1200 by 900. The flags leave stacking order and activation alone.
  if (!SetWindowPos(window, nullptr, x, y, mui::to_physical(w, target->dpi_scale), mui::to_physical(h, target->dpi_scale),
                    SWP_NOZORDER | SWP_NOACTIVATE)) {
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowGetBounds, (HWND window, int* x, int* y, int* w, int* h), (window, x, y, w, h)) {
  // A null handle gets its code here, before the general lookup is asked.
  if (window == nullptr) {
    mui::set_last_error(mui::LastErrorCode::NoWindow);
    return 0;
  }
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  RECT outer{};
  if (!GetWindowRect(window, &outer)) {
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  // Each output pointer is optional. The units mirror _UI_WindowSetBounds: the position is in
  // physical pixels and the size is scaled back, so 1200 pixels at 1.5 read as 800.
  if (x != nullptr) *x = outer.left;
  if (y != nullptr) *y = outer.top;
  if (w != nullptr) *w = mui::to_logical(outer.right - outer.left, target->dpi_scale);
  if (h != nullptr) *h = mui::to_logical(outer.bottom - outer.top, target->dpi_scale);
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowCenter, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  if (!target->center_on_work_area()) {
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  mui::set_last_error(mui::LastErrorCode::Success);
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowMinimize, (HWND window), (window)) {
  if (mui::find_window(window) == nullptr) return 0;
  // The message is only queued, so a return of 1 does not mean the window is minimised yet.
  if (!PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0)) {
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  return 1;
}

KIV_EXPORT(int, 0, _UI_WindowMaximizeToggle, (HWND window), (window)) {
  if (mui::find_window(window) == nullptr) return 0;
  // The direction is chosen when the message is posted. Two calls made before the first message is
  // handled therefore choose the same command and do not cancel out.
  if (!PostMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0)) {
    mui::set_last_error(mui::LastErrorCode::Failed);
    return 0;
  }
  return 1;
}

KIV_EXPORT(float, 1.0f, _UI_GetDpiScale, (HWND window), (window)) {
  mui::Window* target = mui::find_window(window);
  // An unknown window answers 1.0, the unscaled factor, so a script can still multiply by it.
  if (target == nullptr) return 1.0f;
  return target->dpi_scale;
}

KIV_EXPORT(int, 0, _UI_SetBusy, (HWND window, int busy), (window, busy)) {
  mui::Window* target = mui::find_window(window);
  if (target == nullptr) return 0;
  // Reduced to 0 or 1 so that the comparison works: busy values 1 and 5 are the same state, and
  // the second call changes nothing.
  const uint8_t state = busy != 0 ? 1 : 0;
  if (state != target->busy) {
    target->busy = state;
    // Entering the busy state drops the hovered and pressed elements, so neither stays marked as
    // such. Leaving it does not bring them back.
    if (state) {
      target->hovered = nullptr;
      target->pressed = nullptr;
    }
    // Called after busy has changed, so the hook sees the new state in the window it is given. The
    // pointer is null when no hook is installed.
    if (mui::window_hooks().update_animation_timer != nullptr) mui::window_hooks().update_animation_timer(*target);
    target->invalidate();
  }
  return 1;
}
