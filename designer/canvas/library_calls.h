/*
 * Declares the calls with which the designer makes windows and elements and then adjusts them. A
 * window handle comes first in the element calls, and an int id names the element within that
 * window. Work runs downwards: a window, then an element under a parent_id, then the setters that
 * take the element's own id, so each answer has to be tested for 0 before it is used further. The
 * declarations have C++ linkage, so a parameter type that differs from the definition shows up
 * only as an unresolved symbol at link time, and two swapped ints do not show up at all.
 */
#pragma once
// The library's implementation functions that the designer calls directly
// (the designer links the runtime instead of loading KIV.dll). Each is the
// body behind the export of the same name without "KivImpl": it sets the
// thread-local last error and answers 0 (or null) on failure.
#include <windows.h>

#include <cstdint>

// ---- windows and update batches -------------------------------------------------
HWND KivImpl_UI_WindowCreateEx(const wchar_t* title, int x, int y, int w, int h, int flags);
int KivImpl_UI_WindowShow(HWND window);
// Both arguments are HWND, the window to show first and its owner second, so the compiler accepts
// them in either order.
int KivImpl_UI_WindowShowModal(HWND window, HWND owner);
int KivImpl_UI_WindowClose(HWND window);
int KivImpl_UI_WindowSetTitle(HWND window, const wchar_t* title);
int KivImpl_UI_WindowSetLocale(HWND window, const wchar_t* locale);
// The batch is named by the window alone, with no token to match. The caller has to reach
// EndUpdate for the same window on each path, including an early return after a call in between
// has failed.
int KivImpl_UI_BeginUpdate(HWND window);
int KivImpl_UI_EndUpdate(HWND window);
// The buffer belongs to the caller, and capacity is the only thing that tells the function how
// large it is.
int KivImpl_UI_GetVersion(wchar_t* buffer, int capacity);
int KivImpl_UI_Run();

// ---- containers and element state ----------------------------------------------------
int KivImpl_UI_Panel(HWND window, int parent_id, int x, int y, int w, int h);
int KivImpl_UI_Row(HWND window, int parent_id, int x, int y, int w, int h);
int KivImpl_UI_Column(HWND window, int parent_id, int x, int y, int w, int h);
// The column count stands before the rectangle: three columns in a 300 by 200 box at the origin
// are 3, 0, 0, 300, 200.
int KivImpl_UI_Grid(HWND window, int parent_id, int columns, int x, int y, int w, int h);
int KivImpl_UI_PanelSetElevated(HWND window, int id, int on);
int KivImpl_UI_PanelSetBordered(HWND window, int id, int on);
int KivImpl_UI_Destroy(HWND window, int id);
int KivImpl_UI_SetVisible(HWND window, int id, int on);
int KivImpl_UI_SetEnabled(HWND window, int id, int on);
// Position and size, not two corners: an element reaching from 10 to 110 across has x 10 and w
// 100.
int KivImpl_UI_SetBounds(HWND window, int id, int x, int y, int w, int h);
int KivImpl_UI_SetFlexGrow(HWND window, int id, int grow);
int KivImpl_UI_SetGap(HWND window, int id, int gap);
// Four sides in the order left, top, right, bottom, which is neither the x, y, w, h of SetBounds
// nor the order CSS uses. Eight at the sides and four above and below is 8, 4, 8, 4.
int KivImpl_UI_SetPadding(HWND window, int id, int left, int top, int right, int bottom);
int KivImpl_UI_SetMargin(HWND window, int id, int left, int top, int right, int bottom);
int KivImpl_UI_SetAlign(HWND window, int id, int align, int justify);
// Both minimums come before both maximums: at least 100 by 50 and at most 300 by 200 is 100, 50,
// 300, 200.
int KivImpl_UI_SetMinMaxSize(HWND window, int id, int min_w, int min_h, int max_w, int max_h);
int KivImpl_UI_SetAspectRatio(HWND window, int id, int w, int h);
int KivImpl_UI_SetDragHandle(HWND window, int id);
int KivImpl_UI_SetFontSize(HWND window, int id, double size);
// Sets the family along with the size, and takes the size as a float where SetFontSize takes a
// double.
int KivImpl_UI_SetFont(HWND window, int id, const wchar_t* family, float size);
// Background first, then foreground; the two share one type, so a swap compiles.
int KivImpl_UI_SetColor(HWND window, int id, unsigned int background, unsigned int foreground);
int KivImpl_UI_SetWrap(HWND window, int id, int on);
// The last argument is a width, not an on/off switch like the one in SetWrap above: a 1 passed out
// of habit is a width of one.
int KivImpl_UI_SetAutoSize(HWND window, int id, int max_width);
int KivImpl_UI_SetCircle(HWND window, int id);
// Text is wide here while the design's nodes hold UTF-8, so it goes through fromUtf8 first. The
// c_str() of such a temporary is valid only until the end of the full expression that makes the
// call.
int KivImpl_UI_SetText(HWND window, int id, const wchar_t* text);
int KivImpl_UI_SetFocus(HWND window, int id);
int KivImpl_UI_TooltipSetText(HWND window, int id, const wchar_t* text);

// ---- standard widgets -------------------------------------------------------------------
int KivImpl_UI_Text(HWND window, int parent_id, const wchar_t* text, int x, int y, int w, int h);
int KivImpl_UI_Heading(HWND window, int parent_id, const wchar_t* text, int level, int x, int y, int w, int h);
int KivImpl_UI_Link(HWND window, int parent_id, const wchar_t* text, const wchar_t* href, int x, int y, int w, int h);
int KivImpl_UI_Icon(HWND window, int parent_id, const wchar_t* name, int x, int y, int w, int h);
int KivImpl_UI_Button(HWND window, int parent_id, const wchar_t* text, int variant, int x, int y, int w, int h);
int KivImpl_UI_ButtonSetLoading(HWND window, int id, int loading);
int KivImpl_UI_IconButton(HWND window, int parent_id, const wchar_t* icon, const wchar_t* tooltip, int x, int y, int w,
                          int h);
int KivImpl_UI_ToggleButton(HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h);
int KivImpl_UI_Card(HWND window, int parent_id, const wchar_t* title, const wchar_t* body, int x, int y, int w, int h);
// Variant and closable are neighbouring ints ahead of the rectangle: variant 0 with a close mark
// is 0, 1.
int KivImpl_UI_Tag(HWND window, int parent_id, const wchar_t* text, int variant, int closable, int x, int y, int w,
                   int h);
int KivImpl_UI_Badge(HWND window, int parent_id, const wchar_t* text, int dot, int x, int y, int w, int h);
int KivImpl_UI_Statistic(HWND window, int parent_id, const wchar_t* title, const wchar_t* value, const wchar_t* suffix,
                         int x, int y, int w, int h);
// Takes a value but no range; the range has a call of its own, ProgressSetRange.
int KivImpl_UI_Progress(HWND window, int parent_id, int value, int x, int y, int w, int h);
int KivImpl_UI_ProgressSetRange(HWND window, int id, int min, int max);
int KivImpl_UI_ProgressSetValue(HWND window, int id, int value);
int KivImpl_UI_ProgressSetIndeterminate(HWND window, int id, int on);
int KivImpl_UI_ProgressSetShowText(HWND window, int id, int on);
int KivImpl_UI_Checkbox(HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h);
int KivImpl_UI_CheckboxSetThreeState(HWND window, int id, int on);
// Takes a state number where SwitchSetChecked takes a plain checked flag.
int KivImpl_UI_CheckboxSetState(HWND window, int id, int state);
int KivImpl_UI_Switch(HWND window, int parent_id, const wchar_t* text, int checked, int x, int y, int w, int h);
int KivImpl_UI_SwitchSetChecked(HWND window, int id, int checked);
// The direction flag comes after the rectangle and is set for horizontal. In SplitPane and Divider
// it comes before the rectangle and is set for vertical, so a call copied from one to the other
// needs both changed.
int KivImpl_UI_Radio(HWND window, int parent_id, const wchar_t* items, int selected, int x, int y, int w, int h,
                     int horizontal);
// The value comes before its limits: 50 in a range of 0 to 100 by steps of 5 is 50, 0, 100, 5.
int KivImpl_UI_Slider(HWND window, int parent_id, int value, int min, int max, int step, int x, int y, int w, int h);
int KivImpl_UI_Rate(HWND window, int parent_id, int value, int max, int x, int y, int w, int h);
int KivImpl_UI_Segmented(HWND window, int parent_id, const wchar_t* items, int selected, int x, int y, int w, int h);
int KivImpl_UI_Combo(HWND window, int parent_id, const wchar_t* items, int selected, int x, int y, int w, int h);
int KivImpl_UI_ComboAddItem(HWND window, int id, const wchar_t* text);
int KivImpl_UI_ComboSetSelected(HWND window, int id, int index);
int KivImpl_UI_Tabs(HWND window, int parent_id, const wchar_t* titles, int selected, int x, int y, int w, int h);
// Answers an int that serves as the parent_id for what goes on that page. Test it for 0 first, or
// the children are created under a failed lookup.
int KivImpl_UI_TabsGetPage(HWND window, int id, int index);
int KivImpl_UI_TabsSetHeaderHeight(HWND window, int id, int height);
int KivImpl_UI_Steps(HWND window, int parent_id, const wchar_t* items, int current, int x, int y, int w, int h);
int KivImpl_UI_DatePicker(HWND window, int parent_id, const wchar_t* date, const wchar_t* min, const wchar_t* max, int x,
                          int y, int w, int h);
int KivImpl_UI_TimePicker(HWND window, int parent_id, const wchar_t* time, int step, int x, int y, int w, int h);
int KivImpl_UI_ColorPicker(HWND window, int parent_id, uint32_t color, int x, int y, int w, int h);
// The array's length is known only from count, which must not exceed the number of colours that
// the pointer leads to.
int KivImpl_UI_ColorPickerSetPalette(HWND window, int id, const uint32_t* colors, int count);
int KivImpl_UI_ColorPickerSetColor(HWND window, int id, uint32_t color);
int KivImpl_UI_Accordion(HWND window, int parent_id, const wchar_t* title, int expanded, int x, int y, int w, int h);
int KivImpl_UI_ScrollView(HWND window, int parent_id, int x, int y, int w, int h);
// The content has an id apart from the scroll view's own, and that id is the parent for what is to
// scroll.
int KivImpl_UI_ScrollGetContent(HWND window, int id);
int KivImpl_UI_ScrollSetPosition(HWND window, int id, int position);
int KivImpl_UI_SplitPane(HWND window, int parent_id, int vertical, int x, int y, int w, int h);
int KivImpl_UI_SplitGetPane(HWND window, int id, int index);
int KivImpl_UI_SplitSetRatio(HWND window, int id, double ratio);
int KivImpl_UI_SplitSetMinSizes(HWND window, int id, int first, int second);
int KivImpl_UI_SplitSetCollapseHandle(HWND window, int id, int pane);
int KivImpl_UI_Sidebar(HWND window, int parent_id, const wchar_t* entries, int x, int y, int w, int h);
int KivImpl_UI_SidebarSetSelected(HWND window, int id, int index);
int KivImpl_UI_Breadcrumb(HWND window, int parent_id, const wchar_t* crumbs, int x, int y, int w, int h);
// The order is total, page size, page: a total of 95 at 10 to a page, showing page 2, is 95, 10,
// 2.
int KivImpl_UI_Pagination(HWND window, int parent_id, int total, int page_size, int page, int x, int y, int w, int h);
int KivImpl_UI_Menu(HWND window, int parent_id, const wchar_t* label, const wchar_t* items, int x, int y, int w, int h);
int KivImpl_UI_Popover(HWND window, int parent_id, const wchar_t* label, const wchar_t* content, int x, int y, int w,
                       int h);
int KivImpl_UI_Spinner(HWND window, int parent_id, const wchar_t* caption, int x, int y, int w, int h);
int KivImpl_UI_Divider(HWND window, int parent_id, int vertical, int x, int y, int w, int h);
int KivImpl_UI_DividerSetThickness(HWND window, int id, int thickness);
int KivImpl_UI_DividerSetInset(HWND window, int id, int inset);
int KivImpl_UI_Timeline(HWND window, int parent_id, const wchar_t* items, int x, int y, int w, int h);
int KivImpl_UI_Descriptions(HWND window, int parent_id, const wchar_t* title, const wchar_t* items, int x, int y, int w,
                            int h);
int KivImpl_UI_Chart(HWND window, int parent_id, int kind, const wchar_t* values, const wchar_t* labels, int x, int y,
                     int w, int h);

// ---- overlays ---------------------------------------------------------------------------
int KivImpl_UI_ContextMenu(HWND window, int owner_id, const wchar_t* items);
// The id is the menu's, as ContextMenu answered it, not the owner_id that the menu was made for.
int KivImpl_UI_ContextMenuAddItem(HWND window, int id, const wchar_t* text);
int KivImpl_UI_ContextMenuClear(HWND window, int id);
// Index first, then the flag: 2, 0 disables the item at index 2, while 0, 2 would address the item
// at index 0.
int KivImpl_UI_ContextMenuSetItemEnabled(HWND window, int id, int index, int enabled);
int KivImpl_UI_Dialog(HWND window, const wchar_t* title, const wchar_t* body, const wchar_t* buttons);
// The answer has 64 bits, so an int variable would cut it. The duration is in milliseconds: 3000
// is three seconds.
int64_t KivImpl_UI_Notify(HWND window, const wchar_t* title, const wchar_t* body, int variant, int duration_ms);

// ---- text editing, data grid and tree ---------------------------------------------------
int KivImpl_UI_Input(HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y, int w,
                     int h);
// The placeholder precedes the text, as in Input and TextArea; swapped, the initial text would
// become the hint.
int KivImpl_UI_PasswordInput(HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y,
                             int w, int h);
int KivImpl_UI_TextArea(HWND window, int parent_id, const wchar_t* placeholder, const wchar_t* text, int x, int y,
                        int w, int h);
int KivImpl_UI_TextAreaSetLineColor(HWND window, int id, int line, uint32_t argb);
int KivImpl_UI_TextAreaSetWordWrap(HWND window, int id, int wrap);
int KivImpl_UI_TextAreaSetLineHeight(HWND window, int id, int line_height);
int KivImpl_UI_TextAreaSetEnterSubmits(HWND window, int id, int enable);
// The value, limits and step are doubles, in the same order as in Slider, and the rectangle's ints
// follow them.
int KivImpl_UI_NumberInput(HWND window, int parent_id, double value, double min, double max, double step, int x, int y,
                           int w, int h);
// The items come first and the placeholder second, unlike the edit controls above, where the
// placeholder leads.
int KivImpl_UI_AutoComplete(HWND window, int parent_id, const wchar_t* items, const wchar_t* placeholder, int x, int y,
                            int w, int h);
int KivImpl_UI_EditSetUndoLimit(HWND window, int id, int limit);
int KivImpl_UI_EditSetPadding(HWND window, int id, int left, int top, int right, int bottom);
int KivImpl_UI_EditSetFilter(HWND window, int id, int mode);
int KivImpl_UI_EditSetAllowedChars(HWND window, int id, const wchar_t* chars);
int KivImpl_UI_EditSetSelectAllOnFocus(HWND window, int id, int enable);
int KivImpl_UI_EditSetReadOnly(HWND window, int id, int read_only);
int KivImpl_UI_EditSetMaxLength(HWND window, int id, int max_length);
int KivImpl_UI_EditSetPlaceholder(HWND window, int id, const wchar_t* text);
int KivImpl_UI_DataView(HWND window, int parent_id, const wchar_t* columns, const wchar_t* rows, int header_visible,
                        int x, int y, int w, int h);
int KivImpl_UI_Tree(HWND window, int parent_id, int x, int y, int w, int h);
// A batch for one tree, named by window and id, apart from the window's own BeginUpdate and
// EndUpdate; it needs its own matching end.
int KivImpl_UI_TreeBeginUpdate(HWND window, int id);
// The parent is a tree row, not an element id, and has 64 bits like the answer. Rows are added
// from the top down, each answer serving as the parent of the rows below it; an unchecked failure
// would pass its 0 on to them.
int64_t KivImpl_UI_TreeAdd(HWND window, int id, int64_t parent, const wchar_t* text);
int KivImpl_UI_TreeEndUpdate(HWND window, int id);
int KivImpl_UI_TreeSetMultiSelect(HWND window, int id, int on);
int KivImpl_UI_TreeSetZebra(HWND window, int id, int on);
int KivImpl_UI_TreeSetReorderable(HWND window, int id, int on);

// ---- media, images and web content --------------------------------------------------------
int KivImpl_UI_Image(HWND window, int parent_id, const wchar_t* source, int x, int y, int w, int h);
int KivImpl_UI_ImageSetFit(HWND window, int id, int fit);
int KivImpl_UI_ImageSetRadius(HWND window, int id, int radius);
int KivImpl_UI_ImageSetNetworkFlags(HWND window, int id, int flags);
int KivImpl_UI_SvgSetFile(HWND window, int id, const wchar_t* path);
// Takes the SVG source itself, where SvgSetFile takes a path. Both are wide strings, so the
// compiler cannot tell one from the other.
int KivImpl_UI_SvgSetMarkup(HWND window, int id, const wchar_t* markup);
// One size takes the place of a width and a height, so this call has one argument fewer after the
// position.
int KivImpl_UI_Avatar(HWND window, int parent_id, const wchar_t* name, const wchar_t* source, int x, int y, int size);
int KivImpl_UI_AvatarSetNetworkFlags(HWND window, int id, int flags);
int KivImpl_UI_MediaView(HWND window, int parent_id, const wchar_t* source, int x, int y, int w, int h);
int KivImpl_UI_MediaViewSetFit(HWND window, int id, int fit);
int KivImpl_UI_MediaViewSetRadius(HWND window, int id, int radius);
int KivImpl_UI_MediaViewSetVolume(HWND window, int id, double volume);
int KivImpl_UI_MediaViewSetMuted(HWND window, int id, int muted);
int KivImpl_UI_MediaViewPlay(HWND window, int id);
int KivImpl_UI_WebView(HWND window, int parent_id, const wchar_t* url, int x, int y, int w, int h);
int KivImpl_UI_WebViewSetZoom(HWND window, int id, double zoom);
