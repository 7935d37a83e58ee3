#pragma once
// The signature of every export, as a script's DllCall sees it. One row per
// export; each family adds its rows. The harness calls the exports through
// these rows only, so a row that is wrong shows up as a stack that does not
// balance.
//
// Signature: "<result>:<parameters>", one letter per parameter, each letter
// optionally followed by a text limit (digits) and a harmless value in braces
// that the sweep passes while it varies the other parameters.
//
//   results     i int   h window handle   f float   d double   l 64-bit   v none
//   parameters  h window handle (looked up)      w any window handle, not looked up
//               i int      u unsigned (ARGB)     f float     d double    l 64-bit
//               e element id: a number in braces, or {grid}; the sweep
//                 otherwise passes a new panel of its window
//               c script callback (stdcall); digits = its argument slots
//               x pointer-sized value
//               s text, required (NULL gives code 4); digits = limit in UTF-16
//                 units (one more gives code 9)
//               o text, optional (NULL = empty); digits = limit as for s
//               b output buffer of UTF-16 units, always followed by
//               n its capacity
//               p output pointer, required (NULL gives code 4)
//               q output pointer, optional (NULL is skipped)
//
// Traits tell the sweep what it may not assume.
#include <cstdint>

namespace harness {

enum Trait : unsigned {
  kNone = 0,
  kNoLookup = 1u << 0,     // never looks a window up (no codes 1 and 3 from the lookup)
  kAnyThread = 1u << 1,    // works on any thread
  kSetsNothing = 1u << 2,  // leaves the last error as it was
  kNotSwept = 1u << 3,     // blocks, shows system UI or ends the library: called only by its own tests
  kDestroys = 1u << 4,     // destroys or closes its window: swept only with handles that are not windows
};

struct ExportSignature {
  const char* name;
  const char* signature;
  double failure;  // the result that means failure (as a number of the result type)
  unsigned traits;
};

// clang-format off
inline constexpr ExportSignature kSignatures[] = {
    // ---- application ----------------------------------------------------------
    {"_UI_IsAlive", "i:h", 0, kNoLookup | kSetsNothing | kAnyThread},
    {"_UI_BeginUpdate", "i:h", 0, kNone},
    {"_UI_EndUpdate", "i:h", 0, kNone},
    {"_UI_MessageBox", "i:wooii", 0, kNoLookup | kSetsNothing | kAnyThread | kNotSwept},

    // ---- message loop, posted tasks, idle callbacks and timers --------------------
    {"_UI_Run", "i:", -1, kNoLookup | kNotSwept},
    {"_UI_PumpOnce", "i:", -1, kNoLookup},
    {"_UI_Quit", "v:i", 0, kNoLookup | kAnyThread | kNotSwept},
    {"_UI_PostTask", "i:c1x", 0, kNoLookup | kAnyThread},
    {"_UI_Shutdown", "i:", 0, kNoLookup | kNotSwept},
    {"_UI_OnIdle", "i:hc1", 0, kNone},
    {"_UI_TimerStart", "i:hi{600000}c2i{1}", 0, kNone},
    {"_UI_TimerStop", "i:hi{1}", 0, kNone},

    // ---- windows ----------------------------------------------------------------
    {"_UI_WindowCreate", "h:oi{320}i{200}", 0, kNoLookup | kNotSwept},
    {"_UI_WindowCreateEx", "h:oi{-1}i{-1}i{320}i{200}i", 0, kNoLookup | kNotSwept},
    {"_UI_WindowShow", "i:h", 0, kNone},
    {"_UI_WindowHide", "i:h", 0, kNone},
    {"_UI_WindowClose", "i:h", 0, kDestroys},
    {"_UI_WindowShowModal", "i:hw", 0, kNone},
    {"_UI_WindowSetTitle", "i:hs", 0, kNone},
    {"_UI_WindowSetIcon", "i:hs", 0, kNone},
    {"_UI_WindowSetLocale", "i:ho", 0, kNone},
    {"_UI_WindowSetString", "i:hi{3}o", 0, kNone},
    {"_UI_WindowSetBounds", "i:hi{20}i{20}i{300}i{200}", 0, kNone},
    {"_UI_WindowGetBounds", "i:hqqqq", 0, kNone},
    {"_UI_WindowCenter", "i:h", 0, kNone},
    {"_UI_WindowMinimize", "i:h", 0, kNone},
    {"_UI_WindowMaximizeToggle", "i:h", 0, kNone},
    {"_UI_GetDpiScale", "f:h", 1.0, kNone},
    {"_UI_SetBusy", "i:hi", 0, kNone},

    // ---- theme -------------------------------------------------------------------
    {"_UI_ThemeSetMode", "i:hi", 0, kNone},
    {"_UI_ThemeGetMode", "i:h", 0, kNone},
    {"_UI_ThemeSetAccent", "i:hu", 0, kNone},
    {"_UI_ThemeSetColor", "i:hs{accent}u{4281893344}", 0, kNone},
    {"_UI_ThemeGetColor", "i:hs{accent}p", 0, kNone},

    // ---- log and diagnostics -----------------------------------------------------
    {"_UI_EnableLog", "i:o{}", 0, kNoLookup | kAnyThread},
    {"_UI_Log", "v:o", 0, kNoLookup | kAnyThread | kSetsNothing},
    {"_UI_SetLogLevel", "i:i{2}", 0, kNoLookup | kAnyThread},
    {"_UI_GetVersion", "i:bn", 0, kNoLookup | kAnyThread},
    {"_UI_GetLastError", "i:", 0, kNoLookup | kAnyThread | kSetsNothing},
    {"_UI_ShowPerfHud", "i:hi", 0, kNone},
    {"_UI_GetPaintMs", "d:h", 0, kNone},

    // ---- hotkeys -------------------------------------------------------------------
    {"_UI_RegisterHotkey", "i:hi{2}i{83}c3", 0, kNone},

    // ---- element and window events ---------------------------------------------------
    {"_UI_OnClick", "i:hec2", 0, kNone},
    {"_UI_OnChange", "i:hec3", 0, kNone},
    {"_UI_OnValue", "i:hec3", 0, kNone},
    {"_UI_OnNumberChange", "i:hec4", 0, kNone},
    {"_UI_OnKey", "i:hec4", 0, kNone},
    {"_UI_OnBeforeClose", "i:hc2", 0, kNone},
    {"_UI_OnClose", "i:hc1", 0, kNone},
    {"_UI_OnResize", "i:hc3", 0, kNone},
    {"_UI_SetLifecycleObservers", "i:hc1c2", 0, kNone},

    // ---- panels, rows, columns and grids -------------------------------------------------
    {"_UI_Panel", "i:heiii{100}i{60}", 0, kNone},
    {"_UI_Row", "i:heiii{100}i{60}", 0, kNone},
    {"_UI_Column", "i:heiii{100}i{60}", 0, kNone},
    {"_UI_Grid", "i:hei{2}iii{100}i{60}", 0, kNone},
    {"_UI_PanelSetElevated", "i:hei{1}", 0, kNone},
    {"_UI_PanelGetElevated", "i:he", 0, kNone},
    {"_UI_PanelSetBordered", "i:hei{1}", 0, kNone},
    {"_UI_PanelGetBordered", "i:he", 0, kNone},
    {"_UI_GridSetCols", "i:he{grid}i{3}", 0, kNone},
    {"_UI_GridGetCols", "i:he{grid}", 0, kNone},

    // ---- element layout fields, state, looks, fonts and measuring ------------------------
    {"_UI_SetPadding", "i:heiiii", 0, kNone},
    {"_UI_SetMargin", "i:heiiii", 0, kNone},
    {"_UI_SetGap", "i:hei{4}", 0, kNone},
    {"_UI_SetFlexGrow", "i:hei{1}", 0, kNone},
    {"_UI_SetAlign", "i:hei{1}i{1}", 0, kNone},
    {"_UI_SetMinMaxSize", "i:heiiii", 0, kNone},
    {"_UI_SetScrollable", "i:hei{1}", 0, kNone},
    {"_UI_SetAspectRatio", "i:hei{16}i{9}", 0, kNone},
    {"_UI_SetAutoSize", "i:hei{200}", 0, kNone},
    {"_UI_SetText", "i:hes16777216", 0, kNone},
    {"_UI_GetText", "i:hebn", 0, kNone},
    {"_UI_SetBounds", "i:heiii{100}i{60}", 0, kNone},
    {"_UI_GetBounds", "i:heqqqq", 0, kNone},
    {"_UI_SetVisible", "i:hei{1}", 0, kNone},
    {"_UI_IsVisible", "i:he", 0, kNone},
    {"_UI_SetEnabled", "i:hei{1}", 0, kNone},
    {"_UI_IsEnabled", "i:he", 0, kNone},
    {"_UI_SetFocus", "i:he", 0, kNone},
    {"_UI_Destroy", "i:he", 0, kNone},
    {"_UI_SetSelected", "i:hei{1}", 0, kNone},
    {"_UI_SetItemStyle", "i:heuu", 0, kNone},
    {"_UI_SetColor", "i:heuu", 0, kNone},
    {"_UI_SetGradient", "i:heuud{45}", 0, kNone},
    {"_UI_SetCircle", "i:he", 0, kNone},
    {"_UI_SetFrosted", "i:hei{1}ui{16}", 0, kNone},
    {"_UI_SetDragHandle", "i:he", 0, kNone},
    {"_UI_SetWrap", "i:hei{1}", 0, kNone},
    {"_UI_SetFontSize", "i:hed{14}", 0, kNone},
    {"_UI_SetFont", "i:heo32768f{14}", 0, kNone},
    {"_UI_MeasureText", "i:hod{14}iqq", 0, kNone},

    // ---- tooltips ------------------------------------------------------------------------
    {"_UI_TooltipSetText", "i:hes32768", 0, kNone},
    {"_UI_TooltipGetText", "i:hebn", 0, kNone},
    {"_UI_TooltipClear", "i:he", 0, kNone},
};
// clang-format on

}  // namespace harness
