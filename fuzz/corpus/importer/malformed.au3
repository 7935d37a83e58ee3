;#region KIV-GUI
$b = _UI_Button($hWin, 0)
$hWin = _UI_WindowCreateEx("T", x, 1, 2, 3, $KIV_WIN_NONE)
_UI_SetGap($hWin, $b
; KIV-ACTION($b, 9)
;#endregion
;#region KIV-SUBWINDOWS
Func Broken
Func Open(
