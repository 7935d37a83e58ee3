// Stand-ins for library families that are not part of the runtime yet: each
// answers failure with last error 10, so the designer builds and the live
// preview reports such a widget as a failed build. A family's stand-ins go
// away once its widget header exists: the build then defines KIV_HAS_<family>
// (on the command line, so a compiler cache never hands back a stale object).
#include <windows.h>

#include <cstdint>

#include "designer/canvas/library_calls.h"
#include "src/core/base/last_error.h"

namespace {

// The value-initialised Result is 0 for int. previewBuildNode reads that as "no element" from a
// create, menu, page, pane or content call and as "not done" from a setter, so one body serves
// every signature below. The error has to be set on each call: previewReportFailure reads it
// afterwards to say why the step failed, and a code left by an earlier call would give the wrong
// reason.
template <class Result>
Result notBuilt() {
  mui::set_last_error(mui::LastErrorCode::Failed);
  return Result{};
}

}  // namespace


#if !defined(KIV_HAS_BUTTONS)
// The guard covers the whole block, so defining KIV_HAS_BUTTONS takes all of these away together;
// the real family must then supply each one, or the link fails on those still called. Leaving the
// guard undefined beside the real functions would define them twice. The parameters are unnamed
// because nothing reads them, but their types must stay those of the declarations callers compile
// against.
int KivImpl_UI_Accordion(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Badge(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Button(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
// Setters answer 0 like the creators, though here it means "not applied" and not "no id".
int KivImpl_UI_ButtonSetLoading(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Card(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Checkbox(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_CheckboxSetState(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_CheckboxSetThreeState(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Divider(HWND, int, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_DividerSetInset(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_DividerSetThickness(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Heading(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Icon(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_IconButton(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Link(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Progress(HWND, int, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ProgressSetIndeterminate(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ProgressSetRange(HWND, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ProgressSetShowText(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ProgressSetValue(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Rate(HWND, int, int, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Spinner(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Statistic(HWND, int, const wchar_t*, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Switch(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Tag(HWND, int, const wchar_t*, int, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Text(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ToggleButton(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_CHOICES)
// While this block is compiled in, a node whose creation ends in one of these calls gets id 0.
// previewBuildNode then stops at that node, before its children, and buildTopLevel takes down the
// top-level siblings already built.
int KivImpl_UI_Breadcrumb(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Combo(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Radio(HWND, int, const wchar_t*, int, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Segmented(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Sidebar(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_SidebarSetSelected(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Tabs(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
// Answers 0, which is no page id. previewBuildNode would report it against the child that asked
// for the page, but a Tabs whose own creation has failed never gets that far.
int KivImpl_UI_TabsGetPage(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_TabsSetHeaderHeight(HWND, int, int) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_SPLIT_PANE)
// The guard is named after the split pane, yet the block also holds the chart, the pickers, the
// slider, the scroll view and more. KIV_HAS_SPLIT_PANE may therefore be defined only once all of
// them exist.
int KivImpl_UI_Chart(HWND, int, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ColorPicker(HWND, int, uint32_t, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ColorPickerSetPalette(HWND, int, const uint32_t*, int) { return notBuilt<int>(); }
int KivImpl_UI_DatePicker(HWND, int, const wchar_t*, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Descriptions(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Pagination(HWND, int, int, int, int, int, int, int, int) { return notBuilt<int>(); }
// For a ScrollView, 0 here means there is no content element to build children under, and
// previewBuildNode fails the node even when it has no children.
int KivImpl_UI_ScrollGetContent(HWND, int) { return notBuilt<int>(); }
int KivImpl_UI_ScrollView(HWND, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Slider(HWND, int, int, int, int, int, int, int, int, int) { return notBuilt<int>(); }
// The id of a pane is asked for once per child of a SplitPane, with the child's slot 0 or 1; 0 is
// read as failure, so a real pane can never have id 0.
int KivImpl_UI_SplitGetPane(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_SplitPane(HWND, int, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_SplitSetCollapseHandle(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_SplitSetMinSizes(HWND, int, int, int) { return notBuilt<int>(); }
// The ratio is a double, unlike the int values of the neighbouring setters; the type is part of
// the signature and has to match the declaration.
int KivImpl_UI_SplitSetRatio(HWND, int, double) { return notBuilt<int>(); }
int KivImpl_UI_Steps(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_TimePicker(HWND, int, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Timeline(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_TEXT_EDITORS)
// The edit setters share this guard with the inputs they configure, so a build has either both or
// neither from here.
int KivImpl_UI_AutoComplete(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_EditSetAllowedChars(HWND, int, const wchar_t*) { return notBuilt<int>(); }
int KivImpl_UI_EditSetFilter(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_EditSetMaxLength(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_EditSetPadding(HWND, int, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_EditSetPlaceholder(HWND, int, const wchar_t*) { return notBuilt<int>(); }
int KivImpl_UI_EditSetReadOnly(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_EditSetSelectAllOnFocus(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_EditSetUndoLimit(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Input(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
// The four doubles come before the four ints. Changing their order or type here alone would define
// a different function from the one callers use.
int KivImpl_UI_NumberInput(HWND, int, double, double, double, double, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_PasswordInput(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_TextArea(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_TextAreaSetEnterSubmits(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_TextAreaSetLineColor(HWND, int, int, uint32_t) { return notBuilt<int>(); }
int KivImpl_UI_TextAreaSetLineHeight(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_TextAreaSetWordWrap(HWND, int, int) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_MEDIA_VIEW)
int KivImpl_UI_MediaView(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
// Its failure has words of its own in the preview's report, under the operation name
// "_UI_MediaViewPlay"; a setter without such an entry is reported by its export name.
int KivImpl_UI_MediaViewPlay(HWND, int) { return notBuilt<int>(); }
int KivImpl_UI_MediaViewSetFit(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_MediaViewSetMuted(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_MediaViewSetRadius(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_MediaViewSetVolume(HWND, int, double) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_IMAGES)
// Three ints follow the two texts where most creators here take four, so a neighbouring line
// cannot be copied unchanged.
int KivImpl_UI_Avatar(HWND, int, const wchar_t*, const wchar_t*, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_AvatarSetNetworkFlags(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_Image(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ImageSetFit(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ImageSetNetworkFlags(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_ImageSetRadius(HWND, int, int) { return notBuilt<int>(); }
int KivImpl_UI_SvgSetFile(HWND, int, const wchar_t*) { return notBuilt<int>(); }
int KivImpl_UI_SvgSetMarkup(HWND, int, const wchar_t*) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_WEB_VIEW)
// The view and its zoom setter go together: with this guard undefined neither has any effect
// beyond setting the last error.
int KivImpl_UI_WebView(HWND, int, const wchar_t*, int, int, int, int) { return notBuilt<int>(); }
int KivImpl_UI_WebViewSetZoom(HWND, int, double) { return notBuilt<int>(); }
#endif

#if !defined(KIV_HAS_DATA_VIEW)
// A family of one function still has its own guard, so it can be replaced without touching the
// others.
int KivImpl_UI_DataView(HWND, int, const wchar_t*, const wchar_t*, int, int, int, int, int) { return notBuilt<int>(); }
#endif
