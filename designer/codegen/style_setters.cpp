// The setter lines written after a control's creation call and setup lines,
// in a fixed order; each only when its value differs from what the library
// does without the call. The importer maps the same calls back to the same
// fields, so names, argument orders and value forms are part of the format.

#include <charconv>
#include <cmath>

#include "designer/catalog/emit_support.h"
#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/codegen/window_emitter.h"

namespace kiv::designer {
namespace {

bool isEditType(const std::string& type) {
  return type == "Input" || type == "TextArea" || type == "PasswordInput" || type == "NumberInput" ||
         type == "AutoComplete";
}

std::string num(int64_t v) { return std::to_string(v); }

// Up to 17 significant digits in the shortest of plain and exponent form, as a
// stream with precision 17 writes it, whatever the process locale.
std::string realText(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  return std::string(buf, res.ptr);
}

std::string networkFlags(int64_t flags) {
  if (flags == 1) return "$KIV_NET_ALLOW_INVALID_CERT";
  if (flags == 2) return "$KIV_NET_ALLOW_INSECURE_REDIRECT";
  return "BitOR($KIV_NET_ALLOW_INVALID_CERT, $KIV_NET_ALLOW_INSECURE_REDIRECT)";
}

std::string colourWord(int32_t argb) { return emit::shortHex(static_cast<uint32_t>(argb)); }

void emitEditSetters(Emitter& e, const DesignNode& node, const std::string& v) {
  const PropertyMap& p = node.props;
  const int64_t undoLimit = p.getInt("undoLimit", 200);
  if (undoLimit != 200) e.addLine("_UI_EditSetUndoLimit($hWin, " + v + ", " + num(undoLimit) + ")");
  const int64_t padTB = node.type == "TextArea" ? 10 : 5;
  const int64_t l = p.getInt("editPadL", 10), t = p.getInt("editPadT", padTB), r = p.getInt("editPadR", 10),
                b = p.getInt("editPadB", padTB);
  if (l != 10 || t != padTB || r != 10 || b != padTB)
    e.addLine("_UI_EditSetPadding($hWin, " + v + ", " + num(l) + ", " + num(t) + ", " + num(r) + ", " + num(b) + ")");
  const int64_t filter = p.getInt("filter", 0);
  if (filter != 0) e.addLine("_UI_EditSetFilter($hWin, " + v + ", " + num(filter) + ")");
  const std::string allowed = p.getString("allowedChars", "");
  if (!allowed.empty()) e.addLine("_UI_EditSetAllowedChars($hWin, " + v + ", " + au3Quote(allowed) + ")");
  if (p.getBool("selectOnFocus", false)) e.addLine("_UI_EditSetSelectAllOnFocus($hWin, " + v + ", True)");
  if (p.getBool("readOnly", false)) e.addLine("_UI_EditSetReadOnly($hWin, " + v + ", True)");
  const int64_t maxLength = p.getInt("maxLength", 0);
  if (maxLength > 0) e.addLine("_UI_EditSetMaxLength($hWin, " + v + ", " + num(maxLength) + ")");
}

}  // namespace

void emitNodeStyle(Emitter& e, const DesignNode& node, const std::string& v) {
  const PropertyMap& p = node.props;
  // Padding, gap and alignment of a scroll view apply to its content column.
  const std::string target = node.type == "ScrollView" ? "_UI_ScrollGetContent($hWin, " + v + ")" : v;

  if (node.grow != 0) e.addLine("_UI_SetFlexGrow($hWin, " + v + ", " + num(node.grow) + ")");
  if (node.pad[0] || node.pad[1] || node.pad[2] || node.pad[3])
    e.addLine("_UI_SetPadding($hWin, " + target + ", " + num(node.pad[0]) + ", " + num(node.pad[1]) + ", " +
              num(node.pad[2]) + ", " + num(node.pad[3]) + ")");
  if (node.gap != 0) e.addLine("_UI_SetGap($hWin, " + target + ", " + num(node.gap) + ")");
  if (node.align != 0 || node.justify != 0)
    e.addLine("_UI_SetAlign($hWin, " + target + ", " + alignConst(node.align) + ", " + alignConst(node.justify) + ")");
  if (node.aspectW > 0 && node.aspectH > 0)
    e.addLine("_UI_SetAspectRatio($hWin, " + v + ", " + num(node.aspectW) + ", " + num(node.aspectH) + ")");
  if (node.dragHandle != 0) e.addLine("_UI_SetDragHandle($hWin, " + v + ")");
  if (node.fontSize > 0) e.addLine("_UI_SetFontSize($hWin, " + v + ", " + num(node.fontSize) + ")");
  if (const char* family = fontFamilyName(node.fontFamily))
    // The call also sets the size: it carries the node's own, so that it does
    // not undo the size line above (0 keeps the theme's size).
    e.addLine("_UI_SetFont($hWin, " + v + ", \"" + family + "\", " +
              num(node.fontSize > 0 ? node.fontSize : 0) + ")");
  if (node.fgColor != 0 || node.bgColor != 0)
    e.addLine("_UI_SetColor($hWin, " + v + ", " + colourWord(node.bgColor) + ", " + colourWord(node.fgColor) + ")");
  if (node.disabled != 0) e.addLine("_UI_SetEnabled($hWin, " + v + ", 0)");
  if (node.wrapText != 0) e.addLine("_UI_SetWrap($hWin, " + v + ", 1)");
  if (node.elevated != 0) e.addLine("_UI_PanelSetElevated($hWin, " + v + ", 1)");
  if (node.mar[0] || node.mar[1] || node.mar[2] || node.mar[3])
    e.addLine("_UI_SetMargin($hWin, " + v + ", " + num(node.mar[0]) + ", " + num(node.mar[1]) + ", " +
              num(node.mar[2]) + ", " + num(node.mar[3]) + ")");
  if (const PropValue* visible = p.find("visible"); visible && visible->tag == PropValue::kBool && !visible->boolValue)
    e.addLine("_UI_SetVisible($hWin, " + v + ", False)");
  const int64_t minW = p.getInt("minW", 0), minH = p.getInt("minH", 0), maxW = p.getInt("maxW", 0),
                maxH = p.getInt("maxH", 0);
  if (minW || minH || maxW || maxH)
    e.addLine("_UI_SetMinMaxSize($hWin, " + v + ", " + num(minW) + ", " + num(minH) + ", " + num(maxW) + ", " +
              num(maxH) + ")");
  if (node.type == "Panel" && p.getBool("bordered", false)) e.addLine("_UI_PanelSetBordered($hWin, " + v + ", True)");
  if (node.type == "Text" && p.getBool("autoSize", false))
    e.addLine("_UI_SetAutoSize($hWin, " + v + ", " + num(p.getInt("maxWidth", 0)) + ")");
  if (node.type == "Sidebar") {
    const int64_t selected = p.getInt("selected", 0);
    if (selected != 0) e.addLine("_UI_SidebarSetSelected($hWin, " + v + ", " + num(selected) + ")");
  }
  if (node.type == "WebView") {
    // A zoom that is no finite number cannot be written as one: the library's
    // own zoom stays.
    const double zoom = p.getDouble("zoom", 1.0);
    if (zoom != 1.0 && std::isfinite(zoom)) e.addLine("_UI_WebViewSetZoom($hWin, " + v + ", " + realText(zoom) + ")");
  }
  if (node.type == "Image" || node.type == "Avatar") {
    const int64_t flags = p.getInt("networkFlags", 0);
    if (flags != 0)
      e.addLine(std::string(node.type == "Image" ? "_UI_ImageSetNetworkFlags" : "_UI_AvatarSetNetworkFlags") +
                "($hWin, " + v + ", " + networkFlags(flags) + ")");
  }
  if (isEditType(node.type)) emitEditSetters(e, node, v);
  if (node.type == "ColorPicker") {
    std::string colours;
    int count = 0;
    for (const std::string& piece : splitPipe(p.getString("palette", ""))) {
      uint32_t argb = 0;
      if (!parseUInt32(piece, argb)) continue;
      colours += (count++ ? ", " : "") + formatHex8(argb);
    }
    if (count > 0) {
      e.addLine("Local " + v + "_palette[" + num(count) + "] = [" + colours + "]");
      e.addLine("_UI_ColorPickerSetPalette($hWin, " + v + ", " + v + "_palette)");
    }
  }
}

}  // namespace kiv::designer
