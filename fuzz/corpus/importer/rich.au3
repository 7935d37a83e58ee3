#include "KIV.au3"

Global $hWin_about = 0
Global $hWin_settings = 0
Global $settings_col = 0
Global $settings_inKey = 0
Global $settings_btnSave = 0
Global $settings_btnAbout = 0
Global $about_lblVersion = 0
Global $about_btnThanks = 0

;#region KIV-GUI  （此区由设计器整体重写）
Global $hWin = _UI_WindowCreateEx("演示 — 主窗口", 100, 100, 960, 720, BitOR($KIV_WIN_MICA, $KIV_WIN_CENTER, $KIV_WIN_DARK_FORCED, $KIV_WIN_FIXED))
_UI_OnBeforeClose($hWin, "OnBeforeClose")
_UI_OnClose($hWin, "OnMainClose")
_UI_OnResize($hWin, "OnMainResize")
_UI_BeginUpdate($hWin)
Global $colMain = _UI_Column($hWin, 0, 8, 4, 0, 0)
_UI_SetFlexGrow($hWin, $colMain, 1)
_UI_SetPadding($hWin, $colMain, 4, 8, 4, 8)
_UI_SetGap($hWin, $colMain, 6)
_UI_SetAlign($hWin, $colMain, $KIV_ALIGN_CENTER, $KIV_ALIGN_END)
_UI_SetMargin($hWin, $colMain, 1, 2, 3, 4)
_UI_SetMinMaxSize($hWin, $colMain, 100, 50, 900, 0)
Global $lblTitle = _UI_Text($hWin, $colMain, "标题 ""引号""" & @CRLF & "第二行" & @TAB & "制表 $hWin 与 $hWinX", 8, 4, 120, 24)
_UI_SetFontSize($hWin, $lblTitle, 18)
_UI_SetFont($hWin, $lblTitle, "Arial", 18)
_UI_SetColor($hWin, $lblTitle, 0x80FFFFFF, 0xFF112233)
_UI_SetWrap($hWin, $lblTitle, 1)
_UI_SetAutoSize($hWin, $lblTitle, 300)
_UI_TooltipSetText($hWin, $lblTitle, "提示" & @CRLF & "两行")
_UI_ContextMenu($hWin, $lblTitle, "复制|粘贴")
Global $hdr = _UI_Heading($hWin, $colMain, "第三级", 3, 12, 34, 220, 40)
_UI_SetFontSize($hWin, $hdr, 20)
_UI_SetColor($hWin, $hdr, 0x0, 0xFF3871E0)
Global $lnk = _UI_Link($hWin, $colMain, "帮助", "https://example.com/help?a=1&b=2", 16, 64, 120, 24)
_UI_SetFontSize($hWin, $lnk, 12)
; KIV-ACTION($lnk, 3, "", "提示", "", "确定", "已复制", "链接已""复制""到剪贴板", "")
_UI_OnClick($hWin, $lnk, "Notify_lnk")
Global $ico = _UI_Icon($hWin, $colMain, "★", 20, 94, 32, 32)
_UI_OnClick($hWin, $ico, "OnIconClick")
Global $btnOk = _UI_Button($hWin, $colMain, "确定", $KIV_VAR_PRIMARY, 24, 124, 120, 36)
_UI_ButtonSetLoading($hWin, $btnOk, True)
_UI_SetAspectRatio($hWin, $btnOk, 16, 9)
_UI_SetFontSize($hWin, $btnOk, 14)
_UI_SetFont($hWin, $btnOk, "Microsoft YaHei", 14)
; KIV-ACTION($btnOk, 2, "", "确认", "保存更改？" & @CRLF & "此操作不可撤销。", "保存|取消", "通知", "", "OnOk")
_UI_OnClick($hWin, $btnOk, "Msg_btnOk")
Global $btnSettings = _UI_Button($hWin, $colMain, "设置…", $KIV_VAR_DEFAULT, 28, 154, 120, 36)
; KIV-ACTION($btnSettings, 1, "settings", "提示", "", "确定", "通知", "", "")
_UI_OnClick($hWin, $btnSettings, "Opensettings")
Global $ibtnEdit = _UI_IconButton($hWin, $colMain, "✏", "编辑", 32, 184, 40, 36)
_UI_SetFont($hWin, $ibtnEdit, "Consolas", 0)
_UI_OnClick($hWin, $ibtnEdit, "OnAny")
Global $tglBold = _UI_ToggleButton($hWin, $colMain, "粗体", 1, 36, 214, 100, 36)
_UI_OnClick($hWin, $tglBold, "onany")
_UI_OnValue($hWin, $tglBold, "OnToggle")
Global $rowForm = _UI_Row($hWin, 0, 12, 34, 0, 40)
_UI_SetGap($hWin, $rowForm, 12)
Global $inName = _UI_Input($hWin, $rowForm, "姓名", "张三", 8, 4, 200, 36)
_UI_SetColor($hWin, $inName, 0x0, 0xFF000000)
_UI_EditSetUndoLimit($hWin, $inName, 50)
_UI_EditSetPadding($hWin, $inName, 6, 4, 6, 4)
_UI_EditSetFilter($hWin, $inName, 3)
_UI_EditSetAllowedChars($hWin, $inName, "abc""def")
_UI_EditSetSelectAllOnFocus($hWin, $inName, True)
_UI_EditSetReadOnly($hWin, $inName, True)
_UI_EditSetMaxLength($hWin, $inName, 20)
_UI_OnChange($hWin, $inName, "OnNameChange")
Global $inPwd = _UI_PasswordInput($hWin, $rowForm, "密码", "s3cr3t", 12, 34, 200, 36)
_UI_SetEnabled($hWin, $inPwd, 0)
Global $txtNotes = _UI_TextArea($hWin, $rowForm, "备注", "第一行" & @CRLF & "第二行" & @CRLF & "" & @TAB & "缩进", 16, 64, 240, 96)
_UI_TextAreaSetLineColor($hWin, $txtNotes, 0, 0xFF0067C0)
_UI_TextAreaSetLineColor($hWin, $txtNotes, 2, 0x80FF0000)
_UI_TextAreaSetWordWrap($hWin, $txtNotes, False)
_UI_TextAreaSetLineHeight($hWin, $txtNotes, 24)
_UI_TextAreaSetEnterSubmits($hWin, $txtNotes)
_UI_EditSetPadding($hWin, $txtNotes, 10, 12, 10, 10)
_UI_OnChange($hWin, $txtNotes, "OnNameChange")
Global $numAge = _UI_NumberInput($hWin, $rowForm, 42.5, -1000, 1e+06, 0.25, 20, 94, 160, 36)
_UI_OnNumberChange($hWin, $numAge, "OnAge")
Global $acCity = _UI_AutoComplete($hWin, $rowForm, "北京|上海", "城市", 24, 124, 240, 36)
_UI_EditSetMaxLength($hWin, $acCity, 8)
Global $chkMixed = _UI_Checkbox($hWin, $rowForm, "全选", 0, 28, 154, 160, 28)
_UI_CheckboxSetThreeState($hWin, $chkMixed, True)
_UI_CheckboxSetState($hWin, $chkMixed, $KIV_CHECK_MIXED)
_UI_OnValue($hWin, $chkMixed, "OnCheck")
Global $swDark = _UI_Switch($hWin, $rowForm, "深色", 1, 32, 184, 120, 28)
Global $sld = _UI_Slider($hWin, $rowForm, 30, 10, 90, 5, 36, 214, 200, 32)
Global $rad = _UI_Radio($hWin, $rowForm, "小|中|大", 1, 40, 244, 220, 32, 0)
Global $cmb = _UI_Combo($hWin, $rowForm, "甲|乙", 1, 44, 274, 180, 36)
Global $seg = _UI_Segmented($hWin, $rowForm, "日|周|月", 2, 48, 304, 240, 36)
Global $rate = _UI_Rate($hWin, $rowForm, 4, 10, 52, 334, 140, 28)
Global $dp = _UI_DatePicker($hWin, $rowForm, "2024-02-29", "2024-01-01", "2024-12-31", 56, 364, 160, 36)
Global $tp = _UI_TimePicker($hWin, $rowForm, "08:30", 15, 60, 394, 140, 36)
Global $cp = _UI_ColorPicker($hWin, $rowForm, 0x80ABCDEF, 64, 424, 120, 36)
Local $cp_palette[3] = [0xFF112233, 0x00000000, 0xFFFFFFFF]
_UI_ColorPickerSetPalette($hWin, $cp, $cp_palette)
_UI_OnValue($hWin, $cp, "OnColour")
Global $pnl = _UI_Panel($hWin, 0, 16, 64, 240, 160)
_UI_SetPadding($hWin, $pnl, 2, 2, 2, 2)
_UI_SetDragHandle($hWin, $pnl)
_UI_PanelSetElevated($hWin, $pnl, 1)
_UI_PanelSetBordered($hWin, $pnl, True)
Global $img = _UI_Image($hWin, $pnl, "C:\图片\a.png", 8, 4, 160, 100)
_UI_ImageSetFit($hWin, $img, $KIV_FIT_COVER)
_UI_ImageSetRadius($hWin, $img, 6)
_UI_ImageSetNetworkFlags($hWin, $img, BitOR($KIV_NET_ALLOW_INVALID_CERT, $KIV_NET_ALLOW_INSECURE_REDIRECT))
Global $svg = _UI_Image($hWin, $pnl, "", 12, 34, 120, 120)
_UI_SvgSetMarkup($hWin, $svg, "<svg xmlns=""http://www.w3.org/2000/svg"">" & @CRLF & "<rect width=""4"" height=""4""/>" & @CRLF & "</svg>")
Global $media = _UI_MediaView($hWin, $pnl, "https://example.com/v.mp4", 16, 64, 400, 225)
_UI_MediaViewSetFit($hWin, $media, $KIV_FIT_STRETCH)
_UI_MediaViewSetRadius($hWin, $media, 4)
_UI_MediaViewSetVolume($hWin, $media, 0.25)
_UI_MediaViewSetMuted($hWin, $media, True)
_UI_MediaViewPlay($hWin, $media)
_UI_MediaViewOnEvent($hWin, $media, "OnMedia")
Global $av = _UI_Avatar($hWin, $pnl, "K", "https://example.com/a.png", 20, 94, 40)
_UI_AvatarSetNetworkFlags($hWin, $av, $KIV_NET_ALLOW_INVALID_CERT)
Global $tag = _UI_Tag($hWin, $pnl, "新", $KIV_VAR_WARNING, 1, 24, 124, 72, 26)
Global $badge = _UI_Badge($hWin, $pnl, "99+", 1, 28, 154, 48, 22)
_UI_SetVisible($hWin, $badge, False)
Global $card = _UI_Card($hWin, 0, "统计", "正文" & @CRLF & "第二段", 20, 94, 260, 160)
Global $prog = _UI_Progress($hWin, $card, 0, 8, 4, 200, 20)
_UI_ProgressSetRange($hWin, $prog, 5, 10)
_UI_ProgressSetValue($hWin, $prog, 7)
_UI_ProgressSetIndeterminate($hWin, $prog)
_UI_ProgressSetShowText($hWin, $prog)
_UI_SetColor($hWin, $prog, 0xFFEEEEEE, 0x0)
Global $stat = _UI_Statistic($hWin, $card, "访问", "1,024", "次", 12, 34, 160, 72)
Global $spin = _UI_Spinner($hWin, $card, "加载中", 16, 64, 120, 72)
Global $div = _UI_Divider($hWin, $card, True, 20, 94, 160, 10)
_UI_DividerSetThickness($hWin, $div, 2)
_UI_DividerSetInset($hWin, $div, 3)
Global $sv = _UI_ScrollView($hWin, 0, 24, 124, 240, 200)
_UI_SetPadding($hWin, _UI_ScrollGetContent($hWin, $sv), 0, 0, 0, 4)
_UI_SetGap($hWin, _UI_ScrollGetContent($hWin, $sv), 4)
_UI_SetAlign($hWin, _UI_ScrollGetContent($hWin, $sv), $KIV_ALIGN_STRETCH, $KIV_ALIGN_START)
Global $chart = _UI_Chart($hWin, _UI_ScrollGetContent($hWin, $sv), $KIV_CHART_BAR, "1|2.5|3", "一|二|三", 8, 4, 400, 240)
Global $tl = _UI_Timeline($hWin, _UI_ScrollGetContent($hWin, $sv), "开始|进行|结束", 12, 34, 240, 180)
Global $desc = _UI_Descriptions($hWin, _UI_ScrollGetContent($hWin, $sv), "详情", "名称=示例|状态=正常", 16, 64, 280, 140)
Global $split = _UI_SplitPane($hWin, 0, True, 28, 154, 320, 200)
_UI_SplitSetRatio($hWin, $split, 0.3)
_UI_SplitSetMinSizes($hWin, $split, 0, 0)
_UI_SplitSetCollapseHandle($hWin, $split, 2)
Global $tree = _UI_Tree($hWin, _UI_SplitGetPane($hWin, $split, 0), 8, 4, 200, 200)
Local $tree_n0 = _UI_TreeAdd($hWin, $tree, -1, "根")
Local $tree_n1 = _UI_TreeAdd($hWin, $tree, $tree_n0, "枝 1")
Local $tree_n2 = _UI_TreeAdd($hWin, $tree, $tree_n1, "叶")
Local $tree_n3 = _UI_TreeAdd($hWin, $tree, $tree_n0, "枝 2")
Local $tree_n4 = _UI_TreeAdd($hWin, $tree, -1, "第二根")
_UI_TreeSetMultiSelect($hWin, $tree)
_UI_TreeSetZebra($hWin, $tree)
_UI_TreeSetReorderable($hWin, $tree)
_UI_TreeOnNodeDblClick($hWin, $tree, "OnTreeSelect")
_UI_TreeOnReorder($hWin, $tree, "OnTreeReorder")
_UI_TreeOnSelect($hWin, $tree, "OnTreeSelect")
Global $dv = _UI_DataView($hWin, _UI_SplitGetPane($hWin, $split, 1), "名|龄", "张三" & @TAB & "25" & @CRLF & "李四" & @TAB & "30", False, 12, 34, 320, 180)
_UI_DataViewSetColumnWeights($hWin, $dv, "1,60px")
_UI_DataViewSetColumnAlign($hWin, $dv, "0,2")
_UI_DataViewSetColumnCombo($hWin, $dv, 1, "20|30")
_UI_DataViewSetMultiSelect($hWin, $dv)
_UI_DataViewEnableColumnResize($hWin, $dv)
_UI_DataViewEnableSort($hWin, $dv)
_UI_DataViewSetZebra($hWin, $dv)
_UI_DataViewSetCheckable($hWin, $dv)
_UI_DataViewSetEditable($hWin, $dv)
_UI_DataViewSetReorderable($hWin, $dv)
_UI_DataViewEnableDeleteKey($hWin, $dv)
_UI_DataViewOnCellClick($hWin, $dv, "OnCell")
_UI_DataViewOnCheck($hWin, $dv, "OnRowCheck")
_UI_DataViewOnRowDblClick($hWin, $dv, "OnRowOpen")
_UI_DataViewOnReorder($hWin, $dv, "OnCell")
_UI_OnValue($hWin, $dv, "OnRow")
Global $tabs = _UI_Tabs($hWin, 0, "常规|高级|关于", 1, 32, 184, 320, 200)
_UI_TabsSetHeaderHeight($hWin, $tabs, 32)
_UI_OnValue($hWin, $tabs, "OnTab")
Global $grid = _UI_Grid($hWin, _UI_TabsGetPage($hWin, $tabs, 0), 3, 8, 4, 240, 160)
Global $crumb = _UI_Breadcrumb($hWin, $grid, "首页|设置", 8, 4, 280, 28)
Global $steps = _UI_Steps($hWin, $grid, "一|二|三", 1, 12, 34, 320, 60)
Global $acc = _UI_Accordion($hWin, _UI_TabsGetPage($hWin, $tabs, 2), "更多", 1, 12, 34, 280, 48)
Global $pager = _UI_Pagination($hWin, $acc, 95, 20, 5, 8, 4, 300, 36)
Global $menu = _UI_Menu($hWin, $acc, "文件", "新建|打开", 12, 34, 160, 36)
Global $pop = _UI_Popover($hWin, $acc, "?", "说明" & @CRLF & "两行", 16, 64, 120, 40)
Global $side = _UI_Sidebar($hWin, $acc, "首页|消息|设置", 20, 94, 200, 240)
_UI_SidebarSetSelected($hWin, $side, 2)
Global $web = _UI_WebView($hWin, 0, "https://example.com/", 36, 214, 400, 300)
_UI_WebViewSetZoom($hWin, $web, 1.1000000000000001)
Global $drawer = _UI_Drawer($hWin, "筛选", $KIV_DRAWER_LEFT, 300)
_UI_SetGap($hWin, $drawer, 10)
Global $drawerHint = _UI_Text($hWin, $drawer, "抽屉内容", 8, 4, 120, 24)
_UI_EndUpdate($hWin)
_UI_WindowShow($hWin)
;#endregion

;#region KIV-SUBWINDOWS  （子窗口：在某按钮的 click 处理里调用 BuildXxx() 打开）
; KIV-SURFACE-ID: "settings"
Func Buildsettings($owner)   ; 子窗口: 设置第二行（模态）
	If $owner = 0 Or Not _UI_IsAlive($owner) Then Return 0
	If $hWin_settings <> 0 And _UI_IsAlive($hWin_settings) Then
		If _UI_WindowShowModal($hWin_settings, $owner) = 0 Then Return 0
		Return $hWin_settings
	EndIf
$hWin_settings = _UI_WindowCreateEx("设置" & @CRLF & "第二行", 100, 100, 480, 360, BitOR($KIV_WIN_NO_ROUNDED, $KIV_WIN_NO_MINMAX, $KIV_WIN_NO_THEME_BTN))
_UI_OnBeforeClose($hWin_settings, "OnSettingsClosing")
_UI_BeginUpdate($hWin_settings)
$settings_col = _UI_Column($hWin_settings, 0, 8, 4, 0, 0)
_UI_SetPadding($hWin_settings, $settings_col, 8, 8, 8, 8)
$settings_inKey = _UI_Input($hWin_settings, $settings_col, "$hWin 不是变量", "$hWin", 8, 4, 200, 36)
$settings_btnSave = _UI_Button($hWin_settings, $settings_col, "保存", $KIV_VAR_DEFAULT, 12, 34, 120, 36)
; KIV-ACTION($settings_btnSave, 2, "", "提示", "已保存", "", "通知", "", "OnOk")
_UI_OnClick($hWin_settings, $settings_btnSave, "Msg_settings_btnSave_hWin_settings")
$settings_btnAbout = _UI_Button($hWin_settings, $settings_col, "关于", $KIV_VAR_DEFAULT, 16, 64, 120, 36)
; KIV-ACTION($settings_btnAbout, 1, "about", "提示", "", "确定", "通知", "", "")
_UI_OnClick($hWin_settings, $settings_btnAbout, "Openabout_hWin_settings")
_UI_EndUpdate($hWin_settings)
	If _UI_WindowShowModal($hWin_settings, $owner) = 0 Then Return 0   ; 模态：锁定 $owner 直到本窗口关闭
	Return $hWin_settings
EndFunc

; KIV-SURFACE-ID: "about"
Func Buildabout($owner = 0)   ; 子窗口: 关于
	If $hWin_about <> 0 And _UI_IsAlive($hWin_about) Then
		If _UI_WindowShow($hWin_about) = 0 Then Return 0
		Return $hWin_about
	EndIf
$hWin_about = _UI_WindowCreate("关于", 320, 200)
_UI_OnClose($hWin_about, "OnAboutClose")
_UI_BeginUpdate($hWin_about)
$about_lblVersion = _UI_Text($hWin_about, 0, "版本 1.0", 8, 4, 120, 24)
$about_btnThanks = _UI_Button($hWin_about, 0, "致谢", $KIV_VAR_DEFAULT, 12, 34, 120, 36)
; KIV-ACTION($about_btnThanks, 3, "", "提示", "", "确定", "通知", "谢谢", "")
_UI_OnClick($hWin_about, $about_btnThanks, "Notify_about_btnThanks_hWin_about")
_UI_EndUpdate($hWin_about)
	If _UI_WindowShow($hWin_about) = 0 Then Return 0
	Return $hWin_about
EndFunc

;#endregion

;#region KIV-HANDLERS
Func OnBeforeClose($hWnd, $iAction)
	; TODO: 你的逻辑
	Return 1   ; 返回 1 允许关闭，返回 0 阻止关闭
EndFunc

Func OnMainClose($hWnd)
	; TODO: 你的逻辑
EndFunc

Func OnMainResize($hWnd, $iW, $iH)
	; TODO: 你的逻辑
EndFunc

Func OnIconClick($id)
	; TODO: 你的逻辑
EndFunc

Func OnOk($id)
	; TODO: 你的逻辑
EndFunc

Func OnAny($id)
	; TODO: 你的逻辑
EndFunc

Func OnToggle($id, $iValue)
	; TODO: 你的逻辑
EndFunc

Func OnNameChange($id, $sText)
	; TODO: 你的逻辑
EndFunc

Func OnAge($id, $nValue)
	; TODO: 你的逻辑
EndFunc

Func OnCheck($id, $iValue)
	; TODO: 你的逻辑
EndFunc

Func OnColour($id, $iValue)
	; TODO: 你的逻辑
EndFunc

Func OnMedia($iEvent)
	; TODO: 你的逻辑
EndFunc

Func OnTreeSelect($iNode)
	; TODO: 你的逻辑
EndFunc

Func OnTreeReorder($iNode, $iParent, $iPosition)
	; TODO: 你的逻辑
EndFunc

Func OnCell($iRow, $iCol)
	; TODO: 你的逻辑
EndFunc

Func OnRowCheck($iRow, $bChecked)
	; TODO: 你的逻辑
EndFunc

Func OnRowOpen($iRow)
	; TODO: 你的逻辑
EndFunc

Func OnRow($id, $iValue)
	; TODO: 你的逻辑
EndFunc

Func OnTab($id, $iValue)
	; TODO: 你的逻辑
EndFunc

Func OnSettingsClosing($hWnd, $iAction)
	; TODO: 你的逻辑
	Return 1   ; 返回 1 允许关闭，返回 0 阻止关闭
EndFunc

Func OnAboutClose($hWnd)
	; TODO: 你的逻辑
EndFunc

Func Openabout_hWin_settings($id)   ; 点击打开子窗口
	Buildabout($hWin_settings)
EndFunc

Func Opensettings($id)   ; 点击打开子窗口
	Buildsettings($hWin)
EndFunc

Func Msg_btnOk($id)   ; 点击弹消息框
	OnOk($id)
	Local $d = _UI_Dialog($hWin, "确认", "保存更改？" & @CRLF & "此操作不可撤销。", "保存|取消")
	; 需处理点了哪个按钮时：_UI_OnValue($hWin, $d, "你的回调")，回调收到 $iValue = 按钮下标(0 起)
EndFunc

Func Msg_settings_btnSave_hWin_settings($id)   ; 点击弹消息框
	OnOk($id)
	Local $d = _UI_Dialog($hWin_settings, "提示", "已保存", "")
	; 需处理点了哪个按钮时：_UI_OnValue($hWin_settings, $d, "你的回调")，回调收到 $iValue = 按钮下标(0 起)
EndFunc

Func Notify_about_btnThanks_hWin_about($id)   ; 点击弹通知
	_UI_Notify($hWin_about, "通知", "谢谢", $KIV_VAR_DEFAULT, 5000)
EndFunc

Func Notify_lnk($id)   ; 点击弹通知
	_UI_Notify($hWin, "已复制", "链接已""复制""到剪贴板", $KIV_VAR_DEFAULT, 5000)
EndFunc

;#endregion

_UI_Run()
