#pragma once
// The small readers the script importer applies to call arguments: the
// argument splitter, the string-expression reader, booleans, the script
// constants the generator writes, window flags, one creation-call argument
// stored as a property, and the map from creation calls to widget types.
// They work on UTF-8 bytes; letters and digits are ASCII. None of them
// reports anything: they return false and the caller reports.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "designer/document/design_node.h"

namespace kiv::designer {

// The arguments of a call, each trimmed. Commas inside double-quoted strings
// and parentheses do not split; brackets and single quotes are not known.
// An empty or blank text gives no arguments; a trailing comma gives a last,
// empty argument.
std::vector<std::string> splitCallArgs(std::string_view text);

// The string value of an expression: the text of its double-quoted literals
// (a doubled quote reads as one), @TAB as a tab and @CRLF, @LF and @CR as a
// line feed, ChrW(n) for n from 1 to 31 as that control character; everything
// else (operators, numbers, variables, other calls, ChrW(0)) adds nothing.
// Never fails.
std::string parseAu3StringExpr(std::string_view text);

// "true" or "1", "false" or "0", in any case and surrounded by blanks.
bool parseBoolLiteral(std::string_view text, bool& value);

// $KIV_VAR_* names (exact case), else any decimal integer.
bool parseVariantConst(std::string_view text, int64_t& value);
// $KIV_ALIGN_* names (exact case), else any 32-bit decimal integer.
bool parseAlignConst(std::string_view text, int32_t& value);
// $KIV_FIT_* names in any case, else a decimal integer from 0 to 2.
bool parseFitConst(std::string_view text, int64_t& value);
// $KIV_NET_* names in any case (both permissions named anywhere: 3), else a
// decimal integer from 0 to 3.
bool parseNetConst(std::string_view text, int64_t& value);
// The $KIV_WIN_* flags named in the text ORed together; without any flag name,
// the whole text as one integer (decimal, 0x hexadecimal or 0-octal, signed).
// An unknown KIV_WIN_ name fails, keeping the bits read before it.
bool parseWindowFlags(std::string_view text, uint32_t& flags);

// Reads the argument by the kind of its creation-call position and stores it
// under the key; false (nothing stored) when it does not read.
bool setPropFromArg(DesignNode& node, const std::string& key, int32_t kind, const std::string& argument);

// Creation-call function name -> widget type, from the catalog's emitters; the
// first type in catalog order keeps a name several types share. Built once.
const std::map<std::string, std::string, std::less<>>& funcToKey();

}  // namespace kiv::designer
