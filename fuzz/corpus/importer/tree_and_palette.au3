;#region KIV-GUI
$hWin = _UI_WindowCreate("T", 400, 300)
$tr = _UI_Tree($hWin, 0, 1, 2, 3, 4)
Local $tr_n0 = _UI_TreeAdd($hWin, $tr, -1, "a")
Local $tr_n1 = _UI_TreeAdd($hWin, $tr, $tr_n0, "b")
$cp = _UI_ColorPicker($hWin, 0, 0xFF0067C0, 1, 2, 3, 4)
Local $cp_palette[2] = [0xFF000000, 0x00FFFFFF]
_UI_ColorPickerSetPalette($hWin, $cp, $cp_palette)
$sp = _UI_SplitPane($hWin, 0, True, 1, 2, 3, 4)
$l = _UI_Text($hWin, _UI_SplitGetPane($hWin, $sp, 1), "x", 1, 2, 3, 4)
$sv = _UI_ScrollView($hWin, 0, 1, 2, 3, 4)
_UI_SetPadding($hWin, _UI_ScrollGetContent($hWin, $sv), 1, 2, 3, 4)
;#endregion
