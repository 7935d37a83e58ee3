// The faces the system's own dialogs draw with under Wine: message boxes
// (the designer's unsaved-changes prompt) take the message font of the
// system's metrics, the common file dialogs "MS Shell Dlg". Wine's own face
// for them has no Chinese, so the designer's Chinese texts there showed as
// empty boxes; the prefix that the tests and the run command set up maps
// them to the CJK face the setup installs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(SystemDialogFont, TheDialogFacesHaveChineseGlyphs) {
  if (!under_wine()) GTEST_SKIP() << "the system's own fonts and their links apply";
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  LOGFONTW shell_dialog{};
  shell_dialog.lfHeight = -12;
  shell_dialog.lfCharSet = DEFAULT_CHARSET;
  LOGFONTW shell_dialog_2 = shell_dialog;
  wcscpy_s(shell_dialog.lfFaceName, LF_FACESIZE, L"MS Shell Dlg");
  wcscpy_s(shell_dialog_2.lfFaceName, LF_FACESIZE, L"MS Shell Dlg 2");
  const std::wstring text = L"\u672A\u4FDD\u5B58\u7684\u66F4\u6539";  // "unsaved changes"
  for (const LOGFONTW& face : {metrics.lfMessageFont, shell_dialog, shell_dialog_2}) {
    SCOPED_TRACE(testing::Message() << "asked for " << std::wstring(face.lfFaceName));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HFONT font = CreateFontIndirectW(&face);
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    WORD glyphs[16] = {};
    const DWORD count =
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    EXPECT_EQ(count, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for character " << i << " in " << std::wstring(chosen);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
}

}  // namespace
