#pragma once
// The web view's rules that need no platform: texts placed into page scripts,
// the element picker's page messages, script results and their limits, the
// tab-event queue, the locator calls, and the naming of browser profile
// folders. Everything here is pure and tested natively.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace mui {

// Results of the runtime and of requests, as 32-bit HRESULT values.
namespace web_result {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kAborted = static_cast<int32_t>(0x800703E3u);        // tab gone or navigated since
inline constexpr int32_t kNotReady = static_cast<int32_t>(0x80070015u);       // no browser in the tab
inline constexpr int32_t kLocatorMissing = static_cast<int32_t>(0x8007045Au); // locator library not registered
inline constexpr int32_t kResultTooLong = static_cast<int32_t>(0x800700DFu);
inline constexpr int32_t kNotEnoughMemory = static_cast<int32_t>(0x80070008u);
inline constexpr int32_t kNoProfileFolder = static_cast<int32_t>(0x80070052u);
inline constexpr bool failed(int32_t hr) { return hr < 0; }
}  // namespace web_result

// ---- texts in page scripts --------------------------------------------------------------------

// A double-quoted JavaScript string literal of the text: the backspace, tab,
// line feed, form feed, carriage return, double quote and backslash as their
// short escapes, \u00XX for the other controls, \u2028 and \u2029 for the
// line and paragraph separators (which end a line in older script engines);
// every other UTF-16 unit as it is.
std::wstring js_string_literal(std::wstring_view text);

// ---- element picker messages ----------------------------------------------------------------------

inline constexpr std::size_t kMaxPickMessageLength = 65536;  // UTF-16 units
inline constexpr std::size_t kMaxPickFieldBytes = 16384;     // each payload string, UTF-8
inline constexpr std::size_t kMaxPickJsonBytes = 196608;     // the written pick JSON

// Checks one page message of the picker against the pick that is running: an
// object of exactly the members v (1), type ("pick" or "cancel"), nonce,
// tabId, navigation and payload, with integers written as integers, the
// nonce, tab and navigation of the pick, and for "pick" a payload of exactly
// the six strings css, xpath, tag, id, cls and txt within their size (for
// "cancel" null). A pick gives the payload written back as compact JSON in
// `pick_json`; a cancel sets `is_cancel`. False for anything else, with both
// outputs cleared.
bool parse_pick_message(std::wstring_view nonce, int tab_id, const wchar_t* message, std::size_t length,
                        uint64_t navigation, bool* is_cancel, std::wstring* pick_json);

// ---- script results ------------------------------------------------------------------------------

// How a request's result is kept: the runtime's JSON text as it came, or, when
// that is a JSON string, the string's own text.
enum class EvalResultFormat : uint8_t { RawJson = 0, UnwrapString = 1 };

inline constexpr std::size_t kMaxResultLength = 8388608;          // UTF-16 units from the runtime
inline constexpr std::size_t kMaxStoredResultBytes = 16777216;    // one result
inline constexpr std::size_t kMaxRetainedResultBytes = 67108864;  // all results of a web view

// The string's text when the whole text is one JSON string; any other JSON
// value, or text that is not JSON, comes back as it was (unpaired surrogates
// become U+FFFD on the way). An empty text stays empty.
std::wstring unwrap_json_string(std::wstring_view text);

// What one successful answer of the runtime leaves in a request: the text to
// keep and its bytes (2 per unit), or an error when it is too long or would
// pass the memory limits given what the web view already retains.
struct ScriptResult {
  int32_t error = web_result::kOk;
  std::wstring text;
  std::size_t bytes = 0;
};
ScriptResult convert_script_result(const wchar_t* result, EvalResultFormat format, std::size_t retained_bytes);

// ---- tab events ------------------------------------------------------------------------------------

enum WebViewEvent : uint8_t { TabAdded = 0, TabTitle = 1, TabClosed = 2, TabLoading = 3, PickReady = 4 };

struct TabEvent {
  uint8_t kind = TabAdded;
  int tab_id = 0;
};

inline constexpr std::size_t kMaxTabEvents = 256;

enum class TabEventQueued { Appended, AlreadyWaiting, QueueFull };

// Appends the event unless the same kind for the same tab already waits
// (added tabs are never merged) or the queue holds kMaxTabEvents.
TabEventQueued queue_tab_event(std::deque<TabEvent>& queue, uint8_t kind, int tab_id);

// ---- locator calls ------------------------------------------------------------------------------------

inline constexpr unsigned kLocatorOpCount = 22;

// The library function an operation calls, null above the last operation.
const wchar_t* locator_function(unsigned op);

// Checks a locator call's arguments and builds its call text,
// "window.__kivwl.<function>(<arguments>)" with the texts quoted; false for
// an unknown operation, a mode other than "css" or "xpath", an empty
// selector, a negative index where one is used, a NULL value for setValue or
// an empty attribute name for getAttr.
bool build_locator_call(unsigned op, const wchar_t* mode, const wchar_t* selector, int index, const wchar_t* value,
                        std::wstring* call);

// The call wrapped so that a page without the library, or a call that
// throws, answers null.
std::wstring guard_locator_call(const std::wstring& call);

// ---- browser profile folders -----------------------------------------------------------------------------

// The hash naming a program's folder: FNV-1a over the executable's path with
// A to Z lower-cased, from the library's own offset basis.
uint64_t program_path_hash(std::wstring_view path);
// 16 lower-case hexadecimal digits.
std::wstring hash_text(uint64_t hash);
// A GUID's text without its braces and dashes.
std::wstring guid_digits(std::wstring_view guid_text);
// The process id a profile folder name carries: the name must be the decimal
// id (no sign, no spaces, not 0, at most 32 bits), "_" and 32 hexadecimal
// digits, as the library names its folders; 0 for any other name.
uint32_t profile_folder_owner(std::wstring_view name);

}  // namespace mui
