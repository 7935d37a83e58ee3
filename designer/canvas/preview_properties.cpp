// What a freshly created preview element gets beyond its creation arguments:
// the node's layout and style fields and the extended properties that many
// widget types share.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "designer/canvas/library_calls.h"
#include "designer/canvas/preview_builder.h"
#include "designer/catalog/list_formats.h"
#include "designer/catalog/script_literals.h"
#include "designer/document/text_conversion.h"

namespace kiv::designer {
namespace {

// Negative values count as set. The setters take all four sides in one call, so a single side that
// is not zero sends the zeros along with it.
bool anyNonZero(const std::array<int32_t, 4>& values) {
  return values[0] != 0 || values[1] != 0 || values[2] != 0 || values[3] != 0;
}

// Keeps the low half and drops the rest, as Creation::integer does for the creation arguments:
// 4294967306 becomes 10.
int low32(int64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }

bool isEditorType(const std::string& type) {
  return type == "Input" || type == "TextArea" || type == "PasswordInput" || type == "NumberInput" ||
         type == "AutoComplete";
}

// Padding, gap and alignment: applied to a scroll view and to its content.
bool applyBoxFields(HWND window, int id, const DesignNode& node) {
  if (anyNonZero(node.pad) && !KivImpl_UI_SetPadding(window, id, node.pad[0], node.pad[1], node.pad[2], node.pad[3])) {
    return false;
  }
  if (node.gap != 0 && !KivImpl_UI_SetGap(window, id, node.gap)) return false;
  // Both values share one setter, so a node with only justify set also sends its align of 0.
  if ((node.align != 0 || node.justify != 0) && !KivImpl_UI_SetAlign(window, id, node.align, node.justify)) return false;
  return true;
}

// Each setter runs only when the stored value differs from the default assumed here, so an
// untouched editor makes no calls. The first failure ends the function, and the settings made
// before it stay in place.
bool applyEditorSettings(HWND window, int id, const DesignNode& node) {
  const PropertyMap& p = node.props;
  const int64_t undoLimit = p.getInt("undoLimit", 200);
  if (undoLimit != 200 && !KivImpl_UI_EditSetUndoLimit(window, id, low32(undoLimit))) return false;
  // The default above and below depends on the type, and it serves both as fallback and as
  // comparison. With only editPadL stored as 16, a TextArea sends 16, 10, 10, 10 and an Input
  // sends 16, 5, 10, 5.
  const int64_t vertical = node.type == "TextArea" ? 10 : 5;
  const int64_t left = p.getInt("editPadL", 10), top = p.getInt("editPadT", vertical), right = p.getInt("editPadR", 10),
                bottom = p.getInt("editPadB", vertical);
  if ((left != 10 || top != vertical || right != 10 || bottom != vertical) &&
      !KivImpl_UI_EditSetPadding(window, id, low32(left), low32(top), low32(right), low32(bottom))) {
    return false;
  }
  const PropValue* filter = p.find("filter");
  // The tag is checked before intValue is read, so a filter stored as another kind of value is
  // ignored and is not treated as an error.
  if (filter && filter->tag == PropValue::kInt && filter->intValue != 0 &&
      !KivImpl_UI_EditSetFilter(window, id, low32(filter->intValue))) {
    return false;
  }
  const std::string allowed = p.getString("allowedChars", "");
  if (!allowed.empty() && !KivImpl_UI_EditSetAllowedChars(window, id, fromUtf8(allowed).c_str())) return false;
  if (p.getBool("selectOnFocus", false) && !KivImpl_UI_EditSetSelectAllOnFocus(window, id, 1)) return false;
  if (p.getBool("readOnly", false) && !KivImpl_UI_EditSetReadOnly(window, id, 1)) return false;
  const int64_t maxLength = p.getInt("maxLength", 0);
  if (maxLength > 0 && !KivImpl_UI_EditSetMaxLength(window, id, low32(maxLength))) return false;
  return true;
}

}  // namespace

// False means that one setter failed. Unlike the creation steps, this does not destroy the
// element, so the caller still has it to deal with.
bool previewApplyPlacement(HWND window, int id, const DesignNode& node) {
  if (node.grow != 0 && !KivImpl_UI_SetFlexGrow(window, id, node.grow)) return false;
  // Both parts must be positive; a ratio with one part missing is ignored.
  if (node.aspectW > 0 && node.aspectH > 0 && !KivImpl_UI_SetAspectRatio(window, id, node.aspectW, node.aspectH)) {
    return false;
  }
  if (anyNonZero(node.mar) && !KivImpl_UI_SetMargin(window, id, node.mar[0], node.mar[1], node.mar[2], node.mar[3])) {
    return false;
  }
  const PropertyMap& p = node.props;
  // Only a stored boolean false hides the element. A missing value, or one of another kind, leaves
  // it as created.
  if (const PropValue* visible = p.find("visible");
      visible && visible->tag == PropValue::kBool && !visible->boolValue && !KivImpl_UI_SetVisible(window, id, 0)) {
    return false;
  }
  const int64_t minW = p.getInt("minW", 0), minH = p.getInt("minH", 0), maxW = p.getInt("maxW", 0),
                maxH = p.getInt("maxH", 0);
  // All zero means no limits and no call. Otherwise the four go out together: with only maxW at
  // 300, the call gets 0, 0, 300, 0.
  return (minW == 0 && minH == 0 && maxW == 0 && maxH == 0) ||
         KivImpl_UI_SetMinMaxSize(window, id, low32(minW), low32(minH), low32(maxW), low32(maxH));
}

// Runs on an element that already exists: first the fields that any node can have, then the
// properties tied to its type. It stops at the first failure and leaves the element in place.
bool previewApplyExtendedProps(HWND window, int id, const DesignNode& node) {
  if (!previewApplyPlacement(window, id, node)) return false;
  if (!applyBoxFields(window, id, node)) return false;
  if (node.dragHandle != 0 && !KivImpl_UI_SetDragHandle(window, id)) return false;
  if (node.fontSize > 0 && !KivImpl_UI_SetFontSize(window, id, static_cast<double>(node.fontSize))) return false;
  if (const char* family = fontFamilyName(node.fontFamily)) {
    // The generated script passes the node's own size with the family, so
    // that the family does not undo the size set just before.
    const float size = node.fontSize > 0 ? static_cast<float>(node.fontSize) : 0.0f;
    if (!KivImpl_UI_SetFont(window, id, fromUtf8(family).c_str(), size)) return false;
  }
  // The setter takes the background first and the foreground second. One colour that is not zero
  // is enough to send both, the other as 0.
  if ((node.fgColor != 0 || node.bgColor != 0) &&
      !KivImpl_UI_SetColor(window, id, static_cast<uint32_t>(node.bgColor), static_cast<uint32_t>(node.fgColor))) {
    return false;
  }
  if (node.disabled != 0 && !KivImpl_UI_SetEnabled(window, id, 0)) return false;
  if (node.wrapText != 0 && !KivImpl_UI_SetWrap(window, id, 1)) return false;
  if (node.elevated != 0 && !KivImpl_UI_PanelSetElevated(window, id, 1)) return false;
  if (node.type == "ScrollView") {
    const int content = KivImpl_UI_ScrollGetContent(window, id);
    // The scroll view itself has had these fields already; its children sit in the content
    // element, which needs the same padding, gap and alignment. A content id of 0 counts as a
    // failure.
    if (content == 0 || !applyBoxFields(window, content, node)) return false;
  }

  const PropertyMap& p = node.props;
  if (node.type == "Tabs") {
    const int64_t header = p.getInt("headerHeight", 40);
    if (header != 40 && !KivImpl_UI_TabsSetHeaderHeight(window, id, low32(header))) return false;
  }
  const auto boolSet = [&](const char* key) {
    const PropValue* value = p.find(key);
    return value && value->tag == PropValue::kBool && value->boolValue;
  };
  // Writes out only when it returns true. The calls below share one variable, which works because
  // each reads it only after its own intSet has succeeded.
  const auto intSet = [&](const char* key, int64_t& out) {
    const PropValue* value = p.find(key);
    if (!value || value->tag != PropValue::kInt || value->intValue == 0) return false;
    out = value->intValue;
    return true;
  };
  int64_t number = 0;
  if (node.type == "Panel" && boolSet("bordered") && !KivImpl_UI_PanelSetBordered(window, id, 1)) return false;
  if (node.type == "Text" && boolSet("autoSize") && !KivImpl_UI_SetAutoSize(window, id, low32(p.getInt("maxWidth", 0)))) {
    return false;
  }
  if (node.type == "Sidebar" && intSet("selected", number) && !KivImpl_UI_SidebarSetSelected(window, id, low32(number))) {
    return false;
  }
  if (node.type == "WebView") {
    // The web view takes a zoom only once its browser exists, which is later
    // than this build (and never where the web runtime is missing). The
    // preview shows no page, so a zoom it cannot apply yet is not a failure;
    // a zoom out of range still is.
    const PropValue* zoom = p.find("zoom");
    // The setter is tried first, and the range matters only if it fails: a failed zoom of 2.0 is
    // accepted, a failed 6.0 ends with false. A zoom of exactly 1.0 is not sent at all.
    if (zoom && zoom->tag == PropValue::kDouble && zoom->doubleValue != 1.0 &&
        !KivImpl_UI_WebViewSetZoom(window, id, zoom->doubleValue) &&
        !(zoom->doubleValue >= 0.25 && zoom->doubleValue <= 5.0)) {
      return false;
    }
  }
  if (node.type == "Image" && intSet("networkFlags", number) &&
      !KivImpl_UI_ImageSetNetworkFlags(window, id, low32(number))) {
    return false;
  }
  if (node.type == "Avatar" && intSet("networkFlags", number) &&
      !KivImpl_UI_AvatarSetNetworkFlags(window, id, low32(number))) {
    return false;
  }
  if (isEditorType(node.type) && !applyEditorSettings(window, id, node)) return false;
  if (node.type == "ColorPicker") {
    std::vector<uint32_t> colours;
    for (const std::string& piece : splitPipe(p.getString("palette", ""))) {
      uint32_t colour = 0;
      // Pieces that do not parse are left out and the rest are kept in order. A colour of 0 stays
      // in the palette, unlike in the line colours of a TextArea. If nothing parses, the picker
      // keeps the palette it was created with.
      if (parseUInt32(piece, colour)) colours.push_back(colour);
    }
    if (!colours.empty() &&
        !KivImpl_UI_ColorPickerSetPalette(window, id, colours.data(), static_cast<int>(colours.size()))) {
      return false;
    }
  }
  return true;
}

}  // namespace kiv::designer
