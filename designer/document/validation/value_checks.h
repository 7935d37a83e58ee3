#pragma once
// Small pure checks on names, texts and property values that document
// validation, the script generator and the inspector share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "designer/catalog/widget_def.h"
#include "designer/document/design_node.h"

namespace kiv::designer {

// A letter or underscore followed by ASCII letters, digits and underscores.
bool isValidIdentifier(std::string_view text, bool allowEmpty);
// One of the script language's reserved words, compared without regard to ASCII case.
bool isReservedWord(std::string_view text);
// The design file's rule for a handler name: an identifier that, when not
// empty, is no reserved word. Whether a generated script can define a
// function of that name is the script generator's question
// (designer/codegen/handler_names.h).
bool isValidHandlerName(std::string_view text, bool allowEmpty);
// "string", "integer", "double", "boolean" or "color" for the value tags 0 to 4.
const char* valueKindName(int tag);
// Strict UTF-8 (no NUL, overlong forms, surrogates or scalars above U+10FFFF).
// On success writes the UTF-16 length when units is given.
bool validateUtf8(std::string_view text, std::size_t* units = nullptr);
// 1 to 64 ASCII letters, digits, '_' or '-'.
bool isValidSurfaceId(std::string_view text);
// A web address, a local path or a local file address; never a network share,
// a device path or a native object path.
bool isAllowedMediaSource(std::string_view text);
// "YYYY-MM-DD", with each part clamped into the calendar; outs written on success only.
bool parseDateYmd(std::string_view text, int32_t& year, int32_t& month, int32_t& day);
// "HH:MM" with hours below 24 and minutes below 60.
bool isValidHourMinute(std::string_view text);
// Number of arguments the script handler of the event receives, -1 for unknown events.
int32_t eventArity(std::string_view event);
// 0 for the empty text, else the number of '|' plus one.
std::size_t countPipeFields(std::string_view text);
// The value tag that properties of the kind carry.
int32_t valueTagForKind(PropKind kind);
// Why a property value does not fit its PropSpec, or None when it does. A
// text is too large past the design file's byte limit (maxStringBytes), not
// UTF-8 when it is no strict UTF-8, and too long past maxTextUnits. The
// item problems are those of a list held in a text, by the PropSpec's
// textItems: an item longer than maxItemUnits, more items than maxItems, an
// empty item where the list takes none.
enum class PropValueProblem {
  None,
  TextTooLarge,
  NotUtf8,
  TextTooLong,
  NotFinite,
  IntegerRange,
  OutOfRange,
  InvalidChoice,
  ItemTooLong,
  TooManyItems,
  EmptyItem,
};
PropValueProblem propValueProblem(const PropSpec& propSpec, const PropValue& value);
// Whether the problem is a limit of the library's exports (a text or a list
// longer than they take) rather than one of the design file: a file may hold
// such a value from a version that did not know the limit.
bool isLibraryLimit(PropValueProblem problem);
// What a text value holds against the library limit its problem names: for
// a text too long, its UTF-16 units; for an item too long, the item (from 1;
// a table's row) and its units; for too many items, their count; for an
// empty item, the item. `limit` is the most the library takes, 0 where the
// problem has no number.
struct ValueAtLimit {
  int64_t found = 0;
  int64_t item = 0;
  int64_t limit = 0;
};
ValueAtLimit measureValueAtLimit(const PropSpec& propSpec, std::string_view text, PropValueProblem problem);
// The most bytes a string value of the property may hold.
int64_t maxStringBytes(const PropSpec& propSpec);
// Checks one property value against its PropSpec; on failure replaces
// *message (when given) with the reason.
bool checkPropValue(const DesignNode& node, const PropSpec& propSpec, const PropValue& value,
                    std::string* message);

}  // namespace kiv::designer
