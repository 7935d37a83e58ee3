#!/usr/bin/env python3
"""Builds the library's fallback icon font from an SVG icon package.

The widgets and the designer draw icons as private-use code points of the
system icon font. Where that font is missing, the library draws them from this
font instead, so each code point they use gets one glyph here, chosen by
meaning. The icon set's copyright notice and licence, read from the licence
file that lies beside the font, are written into the font's name table, so
that they travel with the font wherever it is embedded. Run through
build-icon-font.sh, which installs the pinned package.

    build-icon-font.py <icons directory> <licence file> <output .ttf>
"""
import re
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import SVGPath

FAMILY = "KIV Icons"
UNITS_PER_EM = 1000
# The icon square sits on the whole line box (ascent + descent = one em), so a
# glyph centred as a line of text is centred as an icon.
ASCENT = 900
DESCENT = 100
# The SVG icons are drawn on a 20 x 20 grid.
GRID = 20

# Code point -> icon name (without size; the regular style unless the name is
# followed by another style). Several code points share
# an icon where the widgets use them for the same meaning.
GLYPHS = {
    # Icon names of the icon table.
    0xE19F: "thumb_like",
    0xE700: "navigation",
    0xE707: "location",
    0xE70D: "chevron_down",
    0xE70E: "chevron_up",
    0xE70F: "edit",
    0xE710: "add",
    0xE711: "dismiss",
    0xE712: "more_horizontal",
    0xE713: "settings",
    0xE715: "mail",
    0xE717: "call",
    0xE71A: "stop filled",
    0xE71B: "link",
    0xE71C: "filter",
    0xE71F: "zoom_out",
    0xE721: "search",
    0xE722: "camera",
    0xE724: "send",
    0xE72A: "arrow_right",
    0xE72B: "arrow_left",
    0xE72C: "arrow_clockwise",
    0xE72D: "share",
    0xE72E: "lock_closed",
    0xE734: "star",
    0xE738: "subtract",
    0xE73E: "checkmark",
    0xE749: "print",
    0xE74D: "delete",
    0xE74E: "save",
    0xE767: "speaker_2",
    0xE768: "play",
    0xE769: "pause",
    0xE76B: "chevron_left",
    0xE76C: "chevron_right",
    0xE77B: "person",
    0xE77F: "clipboard_paste",
    0xE783: "error_circle",
    0xE785: "lock_open",
    0xE787: "calendar_ltr",
    0xE7BA: "warning",
    0xE80F: "home",
    0xE823: "clock",
    0xE895: "arrow_sync",
    0xE896: "arrow_download",
    0xE897: "question_circle",
    0xE898: "arrow_upload",
    0xE8A3: "zoom_in",
    0xE8A5: "document",
    0xE8B7: "folder",
    0xE8BB: "dismiss",
    0xE8C8: "copy",
    0xE90A: "comment",
    0xE946: "info",
    0xEB51: "heart",
    # Menu glyphs scripts commonly give their items.
    0xE8E5: "folder_open",
    # Widget kinds of the designer's palette.
    0xE714: "video",                 # media view
    0xE71D: "tab_desktop",           # segmented
    0xE737: "tabs",                  # tabs
    0xE739: "split_vertical",        # split pane
    0xE76F: "line_horizontal_1",     # divider
    0xE773: "text_expand",           # auto-complete
    0xE774: "globe",                 # web view
    0xE790: "color",                 # icon, colour picker
    0xE7C3: "document_one_page",     # text area, card, descriptions
    0xE7C8: "button",                # button
    0xE7E8: "toggle_right",          # toggle button, switch
    0xE80A: "square_shadow",         # panel
    0xE81C: "timeline",              # timeline
    0xE8A0: "panel_left",            # sidebar
    0xE8A1: "layout_row_two",        # column (children stacked)
    0xE8A9: "layout_column_two",     # row (children side by side)
    0xE8BD: "text_t",                # text
    0xE8CB: "arrow_bidirectional_up_down",  # scroll view
    0xE8EC: "tag",                   # tag
    0xE8EF: "number_symbol",         # number input
    0xE8FD: "steps",                 # steps
    0xE915: "record",                # radio
    0xE917: "timer",                 # time picker
    0xE948: "data_trending",         # statistic
    0xE972: "chevron_up_down",       # accordion
    0xE9D0: "table",                 # data view
    0xE9E9: "options",               # slider
    0xEA21: "badge",                 # badge
    0xEB05: "data_bar_vertical",     # chart
    0xEB9F: "image",                 # image
    0xEC48: "status",                # progress
    0xEC8A: "panel_right",           # drawer
    0xF0E2: "grid",                  # grid
    # Symbols of the built-in texts that the text faces of some systems lack
    # (section markers, warnings, default icon texts, the pickers' symbols).
    0x25B8: "caret_right filled",    # collapsed section
    0x25BE: "caret_down filled",     # expanded section
    0x26A0: "warning",
    0x270F: "edit",
    0x2B50: "star filled",
    0x1F4C5: "calendar_ltr",         # date picker's field
    0x1F551: "clock",                # time picker's field
}


def icon_file(icons: Path, name: str) -> Path:
    name, _, style = name.partition(" ")
    for size in (20, 24, 16):
        path = icons / f"{name}_{size}_{style or 'regular'}.svg"
        if path.is_file():
            return path
    raise SystemExit(f"no SVG for icon {name!r} in {icons}")


def reopen_after_close(svg: str) -> str:
    """Where a path draws on after closing a contour without a move, SVG
    continues from the closed contour's start point; the path reader needs
    that move spelled out (a relative move by nothing)."""
    def fix(match):
        d = re.sub(r"[zZ](\s*[zZ])+", "z", match.group(2))
        d = re.sub(r"([zZ])\s*(?=[A-Za-y])", r"\1m0 0", d)
        d = re.sub(r"m0 0(?=[mM])", "", d)
        return match.group(1) + d + match.group(3)
    return re.sub(r'(\sd=")([^"]*)(")', fix, svg)


def draw_glyph(path: Path):
    text = path.read_text(encoding="utf-8")
    grid = GRID
    match = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', text)
    if match:
        grid = float(match.group(1))
    scale = UNITS_PER_EM / grid
    pen = TTGlyphPen(None)
    # SVG y grows downwards; the font's upwards from the baseline.
    flipped = TransformPen(Cu2QuPen(pen, max_err=0.5, reverse_direction=True),
                           (scale, 0, 0, -scale, 0, ASCENT))
    SVGPath.fromstring(reopen_after_close(text).encode("utf-8")).draw(flipped)
    return pen.glyph()


def notice(licence: Path):
    """The copyright line(s) and the whole licence text of the licence file."""
    text = licence.read_text(encoding="utf-8").strip()
    copyright_lines = [line.strip() for line in text.splitlines() if line.strip().startswith("Copyright")]
    if not copyright_lines:
        raise SystemExit(f"no copyright line in {licence}")
    return " ".join(copyright_lines), text


def main() -> None:
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    icons = Path(sys.argv[1])
    copyright_notice, licence_text = notice(Path(sys.argv[2]))
    output = Path(sys.argv[3])

    order = [".notdef"] + [f"uni{cp:04X}" for cp in sorted(GLYPHS)]
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    cmap = {}
    for cp in sorted(GLYPHS):
        name = f"uni{cp:04X}"
        glyphs[name] = draw_glyph(icon_file(icons, GLYPHS[cp]))
        cmap[cp] = name

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    metrics = {}
    for name in order:
        glyph = glyphs[name]
        glyph.recalcBounds(builder.font["glyf"])
        metrics[name] = (UNITS_PER_EM, getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({
        "copyright": copyright_notice,
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{FAMILY} Regular",
        "fullName": f"{FAMILY} Regular",
        "psName": FAMILY.replace(" ", "") + "-Regular",
        "version": "Version 1.0",
        "licenseDescription": licence_text,
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                     usWinAscent=ASCENT, usWinDescent=DESCENT, fsType=0,
                     achVendID="KIV ", fsSelection=0x40)
    builder.setupPost()
    builder.save(str(output))
    print(f"{output}: {len(cmap)} code points, {len(glyphs) - 1} glyphs")


if __name__ == "__main__":
    main()
