#pragma once
// Line-level rules of generated AutoIt scripts, shared by the generator and the
// importer: what may stand in a comment, where a window's variable replaces
// "$hWin", how long statements are broken over " _" continued lines, and how
// the importer joins such lines back.

#include <cstddef>
#include <string>
#include <string_view>

namespace kiv::designer {

// AutoIt refuses a physical line of 4,095 characters or more. Generated lines
// stay below this many bytes (a byte count is never below the character count),
// leaving room for the few bytes that cannot be broken off.
inline constexpr std::size_t kMaxScriptLineBytes = 4000;

// Longest user text a comment line carries, in bytes.
inline constexpr std::size_t kMaxCommentTextBytes = 2048;

// The text as it may appear in a comment: every control character (C0 and DEL)
// dropped, so no line break can end the comment and start a statement, and at
// most kMaxCommentTextBytes bytes, cut at a character boundary with "…" after.
std::string commentText(std::string_view text);

// The line with every "$hWin" that is not followed by a letter, digit or "_"
// replaced by the window variable, in the code only: string literals and a
// trailing comment keep their text.
std::string replaceWindowVariable(std::string_view line, std::string_view windowVar);

// Appends the line and a line feed. A line of kMaxScriptLineBytes bytes or more
// is broken over several physical lines, each but the last ending in " _":
// inside a string literal by closing it and reopening it on the next line
// ("..." & _ / "..."), elsewhere after a "," or "&". Continuation lines start
// with `continuationPrefix`: "" for statements, "; " for a comment, whose
// continuation lines are comments again (AutoIt never continues a comment).
void appendScriptLine(std::string& out, std::string_view line, std::string_view continuationPrefix = "");

// The length of the code of a physical line: the bytes before a ";" that stands
// outside string literals (double or single quoted).
std::size_t codeLength(std::string_view line);

// Reads a region of a script as logical lines: each physical line trimmed,
// statements joined with the lines that their " _" continues (as AutoIt does),
// and a "; KIV-ACTION(" comment joined with the "; " comment lines its " _"
// continues. Continuation lines are joined as they are, so a literal split over
// several lines reads as literals joined by "&".
class ScriptLineReader {
 public:
  explicit ScriptLineReader(std::string_view text) : text_(text) {}
  // The next logical line (possibly empty); false at the end of the text.
  bool next(std::string& line);

 private:
  std::string_view physical();

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The function a script defines, once, when it hands a Tree's outline over as
// one literal: it adds a node per non-blank line, with the depth and the
// attachment the designer gives that line. Handlers may not take its name.
inline constexpr std::string_view kTreeOutlineHelper = "__KivDesigner_TreeAddOutline";
// Its definition, lines ending in line feeds.
std::string_view treeOutlineHelperText();

// A Tree's outline is written as one `_UI_TreeAdd` line per node only while
// those lines take at most this many times the bytes the outline takes in the
// design file, counted low: its property entry `"nodes":{"t":"s","v":""}` (24),
// two per level of indentation (two blanks or an escaped TAB), the text, and
// two per line feed (JSON escapes it). Such a line repeats the tree's variable
// up to three times (about 600 bytes for a one-letter node of 3 bytes in the
// file under the longest names), so a large outline goes over and is written as one literal handed to the
// script's outline helper instead: its text once, each line feed as the 13 of
// " & @CRLF & " (6.5 x its 2), a TAB as 11 (5.5 x 2), a control character as
// the 16 of ChrW (below 3 x its 6-byte escape), everything else 1:1, and a
// line break of 7 bytes per 4,000: under 6.6 x the outline, plus one call.
// Either form thus stays within the 13 x that a script carries of any other
// text of its design: a design of 16 MiB gives at most 13 x 16 = 208 MiB of
// such lines, and the importer's 256 MiB limit leaves the margin for the fixed
// lines of the script.
inline constexpr std::size_t kMaxTreeOutlineExpansion = 13;

// Position of the marker at the start of a line (after blanks) at or after
// `from`, or npos. A marker inside a line, such as one quoted in a string
// literal, is not found.
std::size_t findLineMarker(std::string_view text, std::string_view marker, std::size_t from);

}  // namespace kiv::designer
