/*
 * Plain C prototypes through which scene code and ScriptWindow call the runtime directly, with no
 * lookup by name. A window comes first, from _UI_WindowCreateEx, and its handle leads the argument
 * list of the other calls. The creating calls take the id of a parent or of an earlier element as
 * an int, so a scene is built from the outside in. The compiler trusts these declarations: in a
 * 32-bit build the linker sees the argument bytes in the decorated __stdcall name, yet swapped
 * arguments of equal size link without a word, so each prototype must match its definition
 * exactly.
 */
#pragma once
// The exports of the runtime linked into this program (the code KIV.dll is
// made of), declared as a script's DllCall sees them, so that the gallery
// builds its scenes through the very calls a script makes.
#include <windows.h>

#include <cstdint>

extern "C" {
// The integers are x, y, width, height and flags. ScriptWindow passes the logical client size here
// and treats a null result as a window that is not ready; another DPI scale is applied afterwards
// with WM_DPICHANGED.
HWND __stdcall _UI_WindowCreateEx(const wchar_t*, int, int, int, int, int);
int __stdcall _UI_WindowClose(HWND);
int __stdcall _UI_SetText(HWND, int, const wchar_t*);
int __stdcall _UI_SetWrap(HWND, int, int);
// The last argument is a truth value: 0 hides, and any other number shows, so 5 reads back as 1
// from _UI_IsVisible.
int __stdcall _UI_SetVisible(HWND, int, int);
int __stdcall _UI_SetEnabled(HWND, int, int);

// Arguments after the window are parent id, x, y, width and height, with 0 for the root as parent.
// A 70 x 80 panel at (5, 6) is (window, 0, 5, 6, 70, 80). The result is the new id, or 0 when the
// call is refused, so check it before using it as a parent: 0 would place the children in the
// root.
int __stdcall _UI_Panel(HWND, int, int, int, int, int);
int __stdcall _UI_Row(HWND, int, int, int, int, int);
int __stdcall _UI_Column(HWND, int, int, int, int, int);
// The column count stands between parent and x; 0 and 65,536 are both refused, before the parent
// is even looked at.
int __stdcall _UI_Grid(HWND, int, int, int, int, int, int);
int __stdcall _UI_ScrollView(HWND, int, int, int, int, int);
int __stdcall _UI_ScrollGetContent(HWND, int);
int __stdcall _UI_ScrollSetPosition(HWND, int, int);
int __stdcall _UI_SplitPane(HWND, int, int, int, int, int, int);
int __stdcall _UI_SplitGetPane(HWND, int, int);
int __stdcall _UI_SplitSetRatio(HWND, int, double);
int __stdcall _UI_Tabs(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_TabsGetPage(HWND, int, int);
int __stdcall _UI_Accordion(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Card(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);

int __stdcall _UI_Button(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_IconButton(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_ToggleButton(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Link(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_Badge(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Tag(HWND, int, const wchar_t*, int, int, int, int, int, int);
int __stdcall _UI_Checkbox(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Switch(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Radio(HWND, int, const wchar_t*, int, int, int, int, int, int);
int __stdcall _UI_Segmented(HWND, int, const wchar_t*, int, int, int, int, int);

int __stdcall _UI_Heading(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Text(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_Divider(HWND, int, int, int, int, int, int);
int __stdcall _UI_Icon(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_Image(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_SvgSetMarkup(HWND, int, const wchar_t*);
int __stdcall _UI_Avatar(HWND, int, const wchar_t*, const wchar_t*, int, int, int);
int __stdcall _UI_Progress(HWND, int, int, int, int, int, int);
int __stdcall _UI_Rate(HWND, int, int, int, int, int, int, int);
int __stdcall _UI_Slider(HWND, int, int, int, int, int, int, int, int, int);
int __stdcall _UI_Spinner(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_Statistic(HWND, int, const wchar_t*, const wchar_t*, const wchar_t*, int, int, int, int);

int __stdcall _UI_Sidebar(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_Breadcrumb(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_Pagination(HWND, int, int, int, int, int, int, int, int);
int __stdcall _UI_Steps(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Timeline(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_Descriptions(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);

int __stdcall _UI_Input(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_PasswordInput(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_TextArea(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_TextAreaSetWordWrap(HWND, int, int);
// Four doubles stand ahead of the four rectangle ints. C++ converts silently between the two
// types, so arguments in the wrong order still compile. In a 32-bit build they take 4 + 4 + 32 +
// 16 = 56 bytes of stack.
int __stdcall _UI_NumberInput(HWND, int, double, double, double, double, int, int, int, int);
int __stdcall _UI_AutoComplete(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_Combo(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_DatePicker(HWND, int, const wchar_t*, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_TimePicker(HWND, int, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_ColorPicker(HWND, int, uint32_t, int, int, int, int);

int __stdcall _UI_DataView(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int, int);
int __stdcall _UI_Tree(HWND, int, int, int, int, int);
// Both the third argument and the result are 64 bits wide, the width _UI_TreeExpand and
// _UI_TreeSetSelected take. Keep such values in int64_t, as an int would drop the upper half.
int64_t __stdcall _UI_TreeAdd(HWND, int, int64_t, const wchar_t*);
int __stdcall _UI_TreeExpand(HWND, int, int64_t, int);
int __stdcall _UI_TreeSetSelected(HWND, int, int64_t);
int __stdcall _UI_Chart(HWND, int, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_MediaView(HWND, int, const wchar_t*, int, int, int, int);
int __stdcall _UI_WebView(HWND, int, const wchar_t*, int, int, int, int);

int __stdcall _UI_Popover(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_PopoverOpen(HWND, int);
int __stdcall _UI_Menu(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int);
int __stdcall _UI_MenuOpen(HWND, int);
int __stdcall _UI_ContextMenu(HWND, int, const wchar_t*);
int __stdcall _UI_ContextMenuShowAt(HWND, int, int, int);
int __stdcall _UI_Dialog(HWND, const wchar_t*, const wchar_t*, const wchar_t*);
int __stdcall _UI_Drawer(HWND, const wchar_t*, int, int);
int __stdcall _UI_DrawerOpen(HWND, int);
int64_t __stdcall _UI_Notify(HWND, const wchar_t*, const wchar_t*, int, int);
}
