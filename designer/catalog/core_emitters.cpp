/*
 * Turns one design node into script text, in two stages. Creation emitters return a single call
 * expression. Setup emitters receive the variable name as `var` and return the statements to run
 * on it, or an empty list when the node needs none. Properties are read with a fallback given at
 * the call, and most settings equal to the fallback produce no text, which keeps generated scripts
 * short. Progress splits its value between both stages, so its two emitters must change together.
 */
#include <cmath>

#include "designer/catalog/emit_support.h"
#include "designer/catalog/emitters.h"
#include "designer/catalog/script_literals.h"
#include "designer/document/document.h"

namespace kiv::designer {

using namespace emit;

// Collects flag names first, because the number of flags decides both the function called and how
// the flag argument is spelled.
std::string emitWindowCreate(const DesignNode& node, CodeCtx&) {
  const std::string title = au3Quote(str(node, "title", "KIV 窗口"));
  const std::string w = std::to_string(num(node, "w", 800));
  const std::string h = std::to_string(num(node, "h", 600));
  std::vector<std::string> flags;
  // The flag names the negative, so it is written when the property is false; the fallback true
  // makes a node without the property rounded. The resizable property works the same way below.
  if (!flag(node, "rounded", true)) flags.push_back("$KIV_WIN_NO_ROUNDED");
  if (flag(node, "mica", false)) flags.push_back("$KIV_WIN_MICA");
  if (flag(node, "noTitlebar", false)) flags.push_back("$KIV_WIN_NO_TITLEBAR");
  if (flag(node, "centered", false)) flags.push_back("$KIV_WIN_CENTER");
  if (flag(node, "topmost", false)) flags.push_back("$KIV_WIN_TOPMOST");
  if (flag(node, "noMinMax", false)) flags.push_back("$KIV_WIN_NO_MINMAX");
  if (flag(node, "noThemeBtn", false)) flags.push_back("$KIV_WIN_NO_THEME_BTN");
  // Theme 1 and 2 exclude each other; 0 or another number adds no flag.
  const int32_t theme = static_cast<int32_t>(num(node, "theme", 0));
  if (theme == 1) flags.push_back("$KIV_WIN_DARK_FORCED");
  if (theme == 2) flags.push_back("$KIV_WIN_LIGHT_FORCED");
  if (!flag(node, "resizable", true)) flags.push_back("$KIV_WIN_FIXED");

  // With no flags the short call is enough, and it carries no position.
  if (flags.empty()) return "_UI_WindowCreate(" + title + ", " + w + ", " + h + ")";
  std::string flagText;
  if (flags.size() == 1) {
    flagText = flags[0];
  } else {
    // BitOR takes at least two operands, hence the separate branch for one flag. With mica and
    // topmost set the result is BitOR($KIV_WIN_MICA, $KIV_WIN_TOPMOST).
    flagText = "BitOR(";
    for (size_t i = 0; i < flags.size(); ++i) flagText += (i ? ", " : "") + flags[i];
    flagText += ")";
  }
  return "_UI_WindowCreateEx(" + title + ", 100, 100, " + w + ", " + h + ", " + flagText + ")";
}

namespace {
// Creation and setup both ask this function, so they agree on which of them writes the value. A
// node without min and max counts as default; 0 to 50 does not.
bool progressRangeIsDefault(const DesignNode& node) { return num(node, "min", 0) == 0 && num(node, "max", 100) == 100; }
}  // namespace

std::string emitProgressCreate(const DesignNode& node, CodeCtx& ctx) {
  // With a custom range the value is applied by the setup lines, after the range.
  const std::string value = progressRangeIsDefault(node) ? std::to_string(num(node, "value", 60)) : "0";
  // Value 30 in the range 0 to 100 is written here as 30. Value 250 in the range 0 to 500 is
  // written here as 0, and emitProgressSetup adds the real value.
  return Call("_UI_Progress").arg(ctx.parentExpr(node)).arg(value).arg(rectArgs(node)).text();
}

// The returned closure owns its copies of both strings, so it can be stored and called after the
// arguments are gone.
CreateEmitter emitItemListCreate(std::string fn, std::string key) {
  return [fn = std::move(fn), key = std::move(key)](const DesignNode& node, CodeCtx& ctx) {
    const std::string items = au3Quote(str(node, key.c_str()));
    return Call(fn).arg(ctx.parentExpr(node)).arg(items).arg(rectArgs(node)).text();
  };
}

// The options come before the selected index, matching positions 2 and 3 in the call layouts of
// the option lists.
CreateEmitter emitOptionListCreate(std::string fn) {
  return [fn = std::move(fn)](const DesignNode& node, CodeCtx& ctx) {
    const std::string selected = std::to_string(num(node, "selected", 0));
    const std::string options = au3Quote(str(node, "options"));
    return Call(fn).arg(ctx.parentExpr(node)).arg(options).arg(selected).arg(rectArgs(node)).text();
  };
}

std::vector<std::string> emitButtonSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  if (flag(node, "loading", false)) lines.push_back(setupLine("_UI_ButtonSetLoading", var, {"True"}));
  return lines;
}

// The two tests are independent: state 2 gives the mixed line even when threeState is off, and the
// three-state line comes first when both apply.
std::vector<std::string> emitCheckboxSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  if (flag(node, "threeState", false)) lines.push_back(setupLine("_UI_CheckboxSetThreeState", var, {"True"}));
  // States 0 and 1 travel in the creation call; only the mixed state needs a line.
  if (num(node, "state", 0) == 2) lines.push_back(setupLine("_UI_CheckboxSetState", var, {"$KIV_CHECK_MIXED"}));
  return lines;
}

std::vector<std::string> emitProgressSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  if (!progressRangeIsDefault(node)) {
    lines.push_back(setupLine("_UI_ProgressSetRange", var,
                              {std::to_string(num(node, "min", 0)), std::to_string(num(node, "max", 100))}));
    // The fallback 60 must equal the one in emitProgressCreate, or a node without a value would
    // start differently depending on its range.
    lines.push_back(setupLine("_UI_ProgressSetValue", var, {std::to_string(num(node, "value", 60))}));
  }
  if (flag(node, "indeterminate", false)) lines.push_back(setupLine("_UI_ProgressSetIndeterminate", var));
  if (flag(node, "showText", false)) lines.push_back(setupLine("_UI_ProgressSetShowText", var));
  return lines;
}

namespace {

// Fit 0 is the library's own contain mode and needs no line.
std::string fitConst(int32_t fit) { return fit == 1 ? "$KIV_FIT_COVER" : "$KIV_FIT_STRETCH"; }

}  // namespace

std::vector<std::string> emitImageSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const int32_t fit = static_cast<int32_t>(num(node, "fit", 0));
  const int32_t radius = static_cast<int32_t>(num(node, "radius", 0));
  const bool circle = flag(node, "circle", false);
  // Value 1 means cover; every other nonzero value ends up as stretch.
  if (fit != 0) lines.push_back(setupLine("_UI_ImageSetFit", var, {fitConst(fit)}));
  if (circle) lines.push_back(setupLine("_UI_SetCircle", var));
  // A circle takes precedence over a radius: with circle set and radius 8, only the circle line is
  // written.
  if (!circle && radius > 0) lines.push_back(setupLine("_UI_ImageSetRadius", var, {std::to_string(radius)}));
  return lines;
}

// A file path wins over inline markup; with both empty the list stays empty.
std::vector<std::string> emitSvgSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const std::string path = str(node, "path");
  const std::string markup = str(node, "markup");
  if (!path.empty())
    lines.push_back(setupLine("_UI_SvgSetFile", var, {au3Quote(path)}));
  else if (!markup.empty())
    lines.push_back(setupLine("_UI_SvgSetMarkup", var, {au3Quote(markup)}));
  return lines;
}

std::vector<std::string> emitMediaViewSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const int32_t fit = static_cast<int32_t>(num(node, "fit", 0));
  const int32_t radius = static_cast<int32_t>(num(node, "radius", 0));
  const double volume = real(node, "volume", 1.0);
  if (fit != 0) lines.push_back(setupLine("_UI_MediaViewSetFit", var, {fitConst(fit)}));
  if (radius > 0) lines.push_back(setupLine("_UI_MediaViewSetRadius", var, {std::to_string(radius)}));
  // A volume that is no finite number cannot be written as one: the
  // library's full volume stays.
  if (volume != 1.0 && std::isfinite(volume)) lines.push_back(setupLine("_UI_MediaViewSetVolume", var, {formatNumber(volume)}));
  if (flag(node, "muted", false)) lines.push_back(setupLine("_UI_MediaViewSetMuted", var, {"True"}));
  // Playback is requested last, after the lines for fit, radius, volume and mute.
  if (flag(node, "autoPlay", false)) lines.push_back(setupLine("_UI_MediaViewPlay", var));
  return lines;
}

std::vector<std::string> emitTextAreaSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  for (const auto& [index, text] : parseIndexedLines(str(node, "lineColors"))) {
    uint32_t argb = 0;
    // A colour of 0 cannot be told from "no colour" and is skipped with the
    // unparsable entries.
    if (!parseUInt32(text, argb) || argb == 0) continue;
    lines.push_back(setupLine("_UI_TextAreaSetLineColor", var, {std::to_string(index), formatHex8(argb)}));
  }
  if (!flag(node, "wordWrap", true)) lines.push_back(setupLine("_UI_TextAreaSetWordWrap", var, {"False"}));
  const int64_t lineHeight = num(node, "lineHeight", 22);
  // The 22 here and the fallback in the read above must stay equal, so that a missing property and
  // an explicit 22 both give no line.
  if (lineHeight != 22) lines.push_back(setupLine("_UI_TextAreaSetLineHeight", var, {std::to_string(lineHeight)}));
  if (flag(node, "enterSubmits", false)) lines.push_back(setupLine("_UI_TextAreaSetEnterSubmits", var));
  return lines;
}

std::vector<std::string> emitDividerSetup(const DesignNode& node, const std::string& var) {
  std::vector<std::string> lines;
  const int64_t thickness = num(node, "thickness", 0);
  const int64_t inset = num(node, "inset", 0);
  // Zero and negative numbers write no line, for the inset as well.
  if (thickness > 0) lines.push_back(setupLine("_UI_DividerSetThickness", var, {std::to_string(thickness)}));
  if (inset > 0) lines.push_back(setupLine("_UI_DividerSetInset", var, {std::to_string(inset)}));
  return lines;
}

}  // namespace kiv::designer
