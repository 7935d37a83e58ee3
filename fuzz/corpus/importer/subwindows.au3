;#region KIV-GUI
Global $hWin = _UI_WindowCreate("T", 400, 300)
Global $o = _UI_Button($hWin, 0, "o", 0, 1, 2, 3, 4)
; KIV-ACTION($o, 1, "dlg", "", "", "", "", "", "")
;#endregion
;#region KIV-SUBWINDOWS
; KIV-SURFACE-ID: "dlg"
Func Builddlg($owner)   ; 子窗口: D（模态）
$hWin_dlg = _UI_WindowCreate("D", 300, 200)
$dlg_b = _UI_Button($hWin_dlg, 0, "b", 0, 1, 2, 3, 4)
_UI_OnBeforeClose($hWin_dlg, "OnClosing")
	If _UI_WindowShowModal($hWin_dlg, $owner) = 0 Then Return 0
EndFunc
;#endregion
