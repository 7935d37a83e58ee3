;#region KIV-GUI
Global $hWin = _UI_WindowCreate("T", 400, 300)
Global $b = _UI_Button($hWin, 0, "OK", $KIV_VAR_PRIMARY, 1, 2, 3, 4)
_UI_OnClick($hWin, $b, "OnOk")
;#endregion
