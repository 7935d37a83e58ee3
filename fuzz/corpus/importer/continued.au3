;#region KIV-GUI
Global $hWin = _UI_WindowCreateEx("T", 100, 100, 400, 300, BitOR($KIV_WIN_MICA, $KIV_WIN_FIXED))
Global $t = _UI_Text($hWin, 0, "aaaa" & _
"bbbb" & @CRLF & _
"cc""d", 1, 2, 3, 4)
; KIV-ACTION($t, 2, "", "T" & _
; "U", "body", "OK", "n", "", "OnT")
;#endregion
