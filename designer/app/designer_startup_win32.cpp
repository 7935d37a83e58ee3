#include "designer/app/designer_startup.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwctype>
#include <exception>
#include <functional>
#include <string>

#include "designer/app/edit_actions.h"
#include "designer/app/language_manager.h"
#include "designer/app/main_window.h"
#include "designer/app/property_panel_editing.h"
#include "designer/app/shell_actions.h"
#include "designer/app/starter_documents.h"
#include "designer/canvas/library_calls.h"
#include "designer/canvas/window_locale.h"
#include "designer/catalog/widget_catalog.h"
#include "designer/document/text_conversion.h"
#include "designer/document/validation/document_validation.h"
#include "designer/language/translation.h"
#include "src/api/frame.h"
#include "src/core/loop/message_loop.h"
#include "src/core/platform/system_library.h"
#include "src/core/window/window.h"
#include "src/wiring/runtime_wiring.h"

namespace kiv::designer {
namespace {

constexpr int kMainWidth = 1280;
constexpr int kMainHeight = 760;
constexpr int kMainFlags = 0x84;  // centred on the monitor, Mica backdrop

// A window procedure has no context pointer: these are what the main
// window's subclass reaches. They are emptied when the main window goes.
std::function<void(const std::wstring& path)> openPathHandler;
std::function<void()> deferredAction;
std::function<void()> debouncedRebuild;
std::function<void()> scheduledPreviewRefresh;
std::function<bool()> closeQuery;
WNDPROC previousWindowProc = nullptr;

void unhookMainWindow(HWND window) {
  KillTimer(window, kRebuildTimerId);
  KillTimer(window, kPreviewRefreshTimerId);
  DragAcceptFiles(window, FALSE);
  openPathHandler = nullptr;
  deferredAction = nullptr;
  debouncedRebuild = nullptr;
  scheduledPreviewRefresh = nullptr;
  closeQuery = nullptr;
}

LRESULT passOn(WNDPROC previous, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return previous ? CallWindowProcW(previous, window, message, wparam, lparam)
                  : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT mainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      if (closeQuery) {
        if (!closeQuery()) return 0;
        closeQuery = nullptr;  // a second close is not asked again
      }
      break;
    case WM_NCDESTROY: {
      const WNDPROC previous = previousWindowProc;
      previousWindowProc = nullptr;
      unhookMainWindow(window);
      if (previous) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      return passOn(previous, window, message, wparam, lparam);
    }
    case WM_TIMER:
      if (wparam == kRebuildTimerId) {
        KillTimer(window, kRebuildTimerId);
        if (debouncedRebuild) {
          auto run = debouncedRebuild;
          run();
        }
        return 0;
      }
      if (wparam == kPreviewRefreshTimerId) {
        if (scheduledPreviewRefresh) {
          auto run = scheduledPreviewRefresh;
          run();
        } else {
          KillTimer(window, kPreviewRefreshTimerId);
        }
        return 0;
      }
      break;
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wparam);
      const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
      if (length != 0 && openPathHandler) {
        std::wstring path(length + 1, L'\0');
        if (DragQueryFileW(drop, 0, path.data(), length + 1) != 0) {
          path.resize(length);
          auto open = openPathHandler;
          DragFinish(drop);
          open(path);
          return 0;
        }
      }
      DragFinish(drop);
      return 0;
    }
    case WM_DESIGNER_DEFERRED_ACTION:
      if (deferredAction) {
        auto run = deferredAction;
        run();
      }
      return 0;
    default:
      break;
  }
  return passOn(previousWindowProc, window, message, wparam, lparam);
}

LRESULT CALLBACK mainWndProcThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return mainWndProc(window, message, wparam, lparam);
  } catch (const std::exception& error) {
    OutputDebugStringW((L"KivDesigner WndProc exception: " + fromUtf8(error.what()) + L"\n").c_str());
  } catch (...) {
    OutputDebugStringW(L"KivDesigner WndProc unknown exception\n");
  }
  WNDPROC previous = previousWindowProc;
  if (message == WM_NCDESTROY) {
    previousWindowProc = nullptr;
    unhookMainWindow(window);
    if (previous) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return passOn(previous, window, message, wparam, lparam);
}

void makeDpiAware() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return;
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto setContext = reinterpret_cast<SetContext>(
          reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
    if (!setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) {
      setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)));
    }
    return;
  }
  if (HMODULE shcore = mui::load_system_library(L"shcore.dll")) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (auto setAwareness =
            reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))) {
      setAwareness(2);
    }
    FreeLibrary(shcore);
  }
}

void showMaximized(ShellState& shell) {
  // Maximised first, then shown: the first frame is laid out and drawn at
  // the maximised size rather than at the size the window was created with.
  ShowWindow(shell.hwnd, SW_MAXIMIZE);
  if (shell.window != nullptr) shell.window->show();
  if (shell.window != nullptr) shell.window->maximized = 1;
}

}  // namespace

std::wstring parseCommandLine(const wchar_t* commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine ? commandLine : L"", &count);
  if (arguments == nullptr) return {};
  std::wstring path;
  if (count == 2) {
    std::wstring lowered = arguments[1];
    for (wchar_t& c : lowered) c = static_cast<wchar_t>(std::towlower(c));
    if (lowered.size() >= 6 && lowered.compare(lowered.size() - 5, 5, L".kivd") == 0) path = arguments[1];
  }
  LocalFree(arguments);
  return path;
}

bool startDesigner(ShellState& shell, const std::wstring& designPath) {
  if (shell.dialogs == nullptr) shell.dialogs = &systemDialogs();
  shell.catalog = &WidgetCatalog::instance();
  // Every edit keeps a design that saves: a step that would make the design
  // fail the validation of saving is refused and leaves no trace. Values the
  // library cannot take, which a file of an earlier version may hold, stand
  // until the user fixes them, but no edit adds one.
  shell.commands.setDesignCheck(validateDocumentKeepingFlags);
  shell.commands.setFlagFinder(findLibraryLimitFlags);
  shell.document = buildStarterDocument();
  shell.starterSample = true;
  shell.document.ensureMainSurface();

  shell.hwnd = KivImpl_UI_WindowCreateEx(appTitle().c_str(), 100, 100, kMainWidth, kMainHeight, kMainFlags);
  if (shell.hwnd == nullptr) return false;
  applyWindowLocale(shell.hwnd);
  shell.window = mui::find_window(shell.hwnd);

  if (shell.window == nullptr || !buildMainWindow(shell)) {
    showMaximized(shell);
    return true;
  }
  bindMainWindow(shell);
  bindSelectionHandlers(shell);
  openPathHandler = [&shell](const std::wstring& path) { openDocument(shell, path); };
  // What the question offers to save is what the design holds, which every
  // field shows while it is asked.
  closeQuery = [&shell] {
    const StoredValuesShown storedValues(shell);
    return confirmDiscardChanges(shell);
  };
  deferredAction = [&shell] { runDeferredAction(shell); };
  debouncedRebuild = [&shell] { runDebouncedRebuild(shell); };
  scheduledPreviewRefresh = [&shell] { runScheduledPreviewRefresh(shell.previewWindows, shell.hwnd); };
  shell.window->relayout();

  // The first preview is built like every later one, into a container of its
  // own under the canvas, so that adding a node before the first rebuild
  // finds the window root's element where it always is.
  if (rebuildCanvas(shell.rebuild) && !shell.languageErrors.empty()) {
    setStatus(shell, trW(L"语言文件加载失败") + labelColon() + fromUtf8(shell.languageErrors));
  }
  updateCanvasDesignSize(shell);
  if (shell.outline != nullptr) shell.outline->updateContentHeight();
  fitOutlineHeight(shell);
  shell.window->relayout();
  applyCanvasZoom(shell, true);
  refreshInspector(shell, nullptr);

  DragAcceptFiles(shell.hwnd, TRUE);
  previousWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(shell.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&mainWndProcThunk)));
  if (!designPath.empty()) openDocument(shell, designPath);
  KivImpl_UI_EndUpdate(shell.hwnd);
  showMaximized(shell);
  return true;
}

void teardownDesigner(ShellState& shell) { shell.paletteDrag.reset(); }

int runDesigner() {
  mui::wire_runtime();
  const std::wstring designPath = parseCommandLine(GetCommandLineW());
  const std::string languageErrors = LanguageManager::init();
  makeDpiAware();
  ShellState shell;
  shell.languageErrors = languageErrors;
  if (!startDesigner(shell, designPath)) return 1;
  const int code = mui::run_loop();
  teardownDesigner(shell);
  return code;
}

}  // namespace kiv::designer
