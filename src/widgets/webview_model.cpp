/*
 * Converts and checks the texts that pass between a web view and its pages, and names its profile
 * folders. JSON to be inspected goes from UTF-16 to UTF-8, through read_json into an event
 * handler, and back to UTF-16. Picker messages use the strict conversions and fail on malformed
 * text, while unwrapped script results use the lenient ones and replace it. Outgoing locator calls
 * are built from a table indexed by operation number, with their texts quoted by
 * js_string_literal. Nothing is remembered between calls: the event queue and the retained byte
 * count belong to the caller.
 */
#include "src/widgets/webview_model.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "src/core/base/frame_rules.h"
#include "src/core/base/log_format.h"
#include "src/core/text/grapheme.h"

namespace mui {
namespace {

// RapidJSON reports exhausted memory by handing back null; the library's
// export frame expects std::bad_alloc instead.
class ThrowingAllocator {
 public:
  // Tells RapidJSON that each block must be handed back through Free.
  static const bool kNeedFree = true;
  void* Malloc(size_t size) {
    // A request for zero bytes answers null without being a failure, so it must return before the
    // null check that throws.
    if (size == 0) return nullptr;
    void* p = std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* Realloc(void* original, size_t, size_t new_size) {
    if (new_size == 0) {
      std::free(original);
      return nullptr;
    }
    // When realloc fails, the original block is left intact and still belongs to the caller, so
    // throwing here does not lose it.
    void* p = std::realloc(original, new_size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  static void Free(void* p) { std::free(p); }
};

using JsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>;
using JsonBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, ThrowingAllocator>;
using JsonWriter = rapidjson::Writer<JsonBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>;

// Iterative: a page may answer with deeply nested values, which must not
// exhaust the thread's stack.
constexpr unsigned kStrictJson = rapidjson::kParseIterativeFlag;

// The mask keeps one UTF-16 unit whatever the width or signedness of wchar_t on the platform.
uint32_t unit_at(const wchar_t* text, std::size_t i) { return static_cast<uint32_t>(text[i]) & 0xFFFF; }

// UTF-16 to UTF-8; false on an unpaired surrogate.
bool utf8_strict(const wchar_t* text, std::size_t length, std::string* out) {
  out->clear();
  // Only a starting size: a unit outside ASCII takes two or three bytes, and the string grows as
  // needed.
  out->reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const uint32_t unit = unit_at(text, i);
    if (is_high_surrogate(unit)) {
      if (i + 1 >= length) return false;
      const uint32_t next = unit_at(text, i + 1);
      if (!is_low_surrogate(next)) return false;
      // Each half of the pair carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      append_utf8(*out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      // The low half is already used; without this extra step the next round would refuse it as
      // unpaired.
      ++i;
    } else if (is_low_surrogate(unit)) {
      return false;
    } else {
      append_utf8(*out, unit);
    }
  }
  return true;
}

// One UTF-8 sequence at `pos`: its scalar and length, or 0 for an invalid
// sequence (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decode_utf8(std::string_view text, std::size_t pos, uint32_t* scalar) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  std::size_t length = 0;
  uint32_t value = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    *scalar = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // `minimum` is the smallest value that needs this many bytes. C0 80 decodes to 0, which is
    // below 0x80, and is refused below as overlong.
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    // The mask also lets leads F5 to F7 through; their values exceed 0x10FFFF and fall at the
    // final range check.
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the continuation bytes without looking at the end of
  // the text.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *scalar = value;
  return length;
}

// Expects a scalar that decode_utf8 accepted. Above the 16-bit range it splits into a pair:
// 0x1F600 less 0x10000 is 0xF600, giving D83D and DE00.
void append_utf16(std::wstring& out, uint32_t scalar) {
  if (scalar >= 0x10000) {
    scalar -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (scalar >> 10));
    out += static_cast<wchar_t>(0xDC00 + (scalar & 0x3FF));
  } else {
    out += static_cast<wchar_t>(scalar);
  }
}

// UTF-8 to UTF-16; an invalid sequence fails (strict) or becomes U+FFFD.
bool utf16_from_utf8(std::string_view text, bool strict, std::wstring* out) {
  out->clear();
  // Enough for the whole result, since no UTF-8 sequence yields more UTF-16 units than it has
  // bytes.
  out->reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    uint32_t scalar = 0;
    const std::size_t length = decode_utf8(text, pos, &scalar);
    if (length == 0) {
      if (strict) return false;
      out->push_back(static_cast<wchar_t>(0xFFFD));
      // Advances a single byte, so decoding resumes at the earliest possible valid sequence. A
      // cut-off E2 82 therefore becomes two U+FFFD, one for each byte.
      ++pos;
      continue;
    }
    append_utf16(*out, scalar);
    pos += length;
  }
  return true;
}

// Compares by length, so a NUL that the reader decoded from an escape inside the text counts as a
// character and does not end it.
bool equals(const char* text, rapidjson::SizeType length, std::string_view expected) {
  return std::string_view(text, length) == expected;
}

// A number's text written as an integer: an optional minus (when allowed),
// then digits only. Reads it into `value` (with its sign); false for any other
// form or a value outside 64 bits.
bool read_integer(const char* text, rapidjson::SizeType length, bool sign_allowed, int64_t* as_signed,
                  uint64_t* as_unsigned, bool* negative) {
  std::size_t i = 0;
  *negative = length > 0 && text[0] == '-';
  if (*negative) {
    if (!sign_allowed) return false;
    i = 1;
  }
  // Refuses an empty text and a lone minus.
  if (i >= length) return false;
  uint64_t value = 0;
  for (; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tests before multiplying, so `value` never wraps. With 1844674407370955161 read so far, a
    // digit 5 still fits and gives UINT64_MAX, while a digit 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *as_unsigned = value;
  if (*negative) {
    // The negative range reaches one further than the positive one, so a magnitude of 2^63 is
    // accepted and becomes INT64_MIN without negating a value that int64_t cannot hold.
    if (value > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    *as_signed = value == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(value);
  } else {
    *as_signed = value > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(value);
  }
  return true;
}

// Reads one picker message with the reader's events, refusing at the first
// thing that cannot belong to a valid message: an array, a nested object
// outside "payload", a member that is not one of the six (so a seventh member
// or a repeated one), a value of the wrong kind.
class PickMessageReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PickMessageReader> {
 public:
  using SizeType = rapidjson::SizeType;

  // The nonce is held as a view, so the caller's string must outlive the reader.
  PickMessageReader(std::string_view nonce, int64_t tab_id, uint64_t navigation)
      : nonce_(nonce), tab_id_(tab_id), navigation_(navigation) {}

  bool Default() { return false; }  // booleans and anything not named below

  // Null is taken for the payload alone. The type may arrive after the payload, so whether null
  // suits it is left to complete().
  bool Null() {
    if (depth_ != 1 || key_ != Member::Payload) return false;
    payload_null_ = true;
    return true;
  }

  // Numbers arrive as their source text because read_json asks for that. This is what lets forms
  // such as 1.0 or 1e0 be refused, although their value would match.
  bool RawNumber(const char* text, SizeType length, bool) {
    if (depth_ != 1) return false;
    int64_t as_signed = 0;
    uint64_t as_unsigned = 0;
    bool negative = false;
    switch (key_) {
      case Member::Version:
        version_ok_ = read_integer(text, length, false, &as_signed, &as_unsigned, &negative) && as_unsigned == 1;
        return version_ok_;
      case Member::TabId:
        // read_integer reports -1 as the signed value of a positive number above INT64_MAX. The
        // unsigned bound keeps such a number from matching a tab id of -1.
        tab_ok_ = read_integer(text, length, true, &as_signed, &as_unsigned, &negative) &&
                  (negative || as_unsigned <= static_cast<uint64_t>(INT64_MAX)) && as_signed == tab_id_;
        return tab_ok_;
      case Member::Navigation:
        navigation_ok_ =
            read_integer(text, length, false, &as_signed, &as_unsigned, &negative) && as_unsigned == navigation_;
        return navigation_ok_;
      default:
        return false;
    }
  }

  bool String(const char* text, SizeType length, bool) {
    if (depth_ == 2) {
      // Counts the UTF-8 bytes after the reader has decoded the escapes, not the length as written
      // in the message.
      if (length > kMaxPickFieldBytes) return false;
      // There is an entry to fill because the reader reports a member's key before its value, and
      // Key appends the entry.
      fields_.back().second.assign(text, length);
      return true;
    }
    if (depth_ != 1) return false;
    if (key_ == Member::Type) {
      if (equals(text, length, "pick")) {
        type_ = Type::Pick;
      } else if (equals(text, length, "cancel")) {
        type_ = Type::Cancel;
      } else {
        return false;
      }
      return true;
    }
    if (key_ == Member::Nonce) {
      nonce_ok_ = equals(text, length, nonce_);
      return nonce_ok_;
    }
    return false;
  }

  // Accepts the root and the payload only, so the depth never passes 2.
  bool StartObject() {
    if (depth_ == 0 || (depth_ == 1 && key_ == Member::Payload)) {
      ++depth_;
      return true;
    }
    return false;
  }

  bool Key(const char* text, SizeType length, bool) {
    if (depth_ == 1) {
      static constexpr std::pair<std::string_view, Member> kRoot[] = {
          {"v", Member::Version},   {"type", Member::Type},             {"nonce", Member::Nonce},
          {"tabId", Member::TabId}, {"navigation", Member::Navigation}, {"payload", Member::Payload}};
      for (const auto& [name, key] : kRoot) {
        if (equals(text, length, name)) {
          const unsigned bit = 1u << static_cast<unsigned>(key);
          // A repeated member is refused at its key, so a second value can never replace one that
          // was already checked.
          if (root_seen_ & bit) return false;
          root_seen_ |= bit;
          key_ = key;
          return true;
        }
      }
      return false;
    }
    if (depth_ == 2) {
      static constexpr std::string_view kFields[] = {"css", "xpath", "tag", "id", "cls", "txt"};
      for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (equals(text, length, kFields[i])) {
          if (fields_seen_ & (1u << i)) return false;
          fields_seen_ |= 1u << i;
          // Appended in order of arrival, which is the order payload_json writes; String fills in
          // the empty text next.
          fields_.emplace_back(std::string(kFields[i]), std::string());
          return true;
        }
      }
    }
    return false;
  }

  bool EndObject(SizeType) {
    // The depth still counts the object being closed, so 2 here means the payload has ended.
    if (depth_ == 2) payload_object_ = true;
    --depth_;
    return true;
  }

  // After a complete parse: every point of the message holds.
  bool complete(bool* is_cancel) const {
    // 0x3F is six set bits, one for each root member. The flags start false, so the checks hold
    // only for values that were really read.
    if (root_seen_ != 0x3F || !version_ok_ || !nonce_ok_ || !tab_ok_ || !navigation_ok_) return false;
    if (type_ == Type::Cancel) {
      *is_cancel = true;
      return payload_null_;
    }
    // A payload of {} sets payload_object_ but leaves fields_seen_ at 0, so the field mask is
    // needed as well.
    return type_ == Type::Pick && payload_object_ && fields_seen_ == 0x3F;
  }

  // The payload's members in their order, as compact JSON.
  std::string payload_json() const {
    // Writing the members anew drops the message's own spacing and escape choices; escaping can
    // make the result longer than the fields themselves.
    JsonBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : fields_) {
      writer.Key(name.data(), static_cast<SizeType>(name.size()));
      writer.String(value.data(), static_cast<SizeType>(value.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
  }

 private:
  // The values double as bit numbers in root_seen_: Version is bit 0 and Payload bit 5. None must
  // stay outside those six, because complete() expects exactly 0x3F.
  enum class Member { Version, Type, Nonce, TabId, Navigation, Payload, None };
  enum class Type { Unknown, Pick, Cancel };

  std::string_view nonce_;
  int64_t tab_id_;
  uint64_t navigation_;
  // 0 outside the root object, 1 among its members, 2 inside the payload.
  int depth_ = 0;
  // The latest root member. It stays Payload while the payload's own keys are read, since those do
  // not touch it.
  Member key_ = Member::None;
  unsigned root_seen_ = 0;
  // Bit i stands for entry i of kFields in Key.
  unsigned fields_seen_ = 0;
  Type type_ = Type::Unknown;
  bool version_ok_ = false;
  bool nonce_ok_ = false;
  bool tab_ok_ = false;
  bool navigation_ok_ = false;
  bool payload_null_ = false;
  bool payload_object_ = false;
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Records whether the whole text is one JSON string, and its text.
class RootStringReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RootStringReader> {
 public:
  // Reached by every value without its own method. It accepts the value, since the parse must run
  // to the end to prove the text is JSON, but marks that the root was not a string.
  bool Default() {
    started_ = true;
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    // Only the first event can be the root. Strings inside an array or object come later and are
    // ignored, as are object keys, which the base class passes on to String.
    if (!started_) {
      is_string_ = true;
      text_.assign(text, length);
    }
    started_ = true;
    return true;
  }
  // The base class would forward a number's text to String, and a root of 12 would then count as a
  // string.
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return Default(); }
  bool StartObject() { return Default(); }
  bool StartArray() { return Default(); }

  bool is_string() const { return is_string_; }
  const std::string& text() const { return text_; }

 private:
  bool started_ = false;
  bool is_string_ = false;
  std::string text_;
};

// A JSON text is never allowed a raw NUL byte; the reader would take one as
// the end of its input and accept whatever came before it.
template <class Handler>
bool read_json(std::string_view utf8, Handler& handler) {
  if (utf8.find('\0') != std::string_view::npos) return false;
  rapidjson::MemoryStream stream(utf8.data(), utf8.size());
  JsonReader reader;
  // Anything but white space after the root value is an error, and so is a handler method that
  // returns false.
  return !reader.Parse<kStrictJson | rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError();
}

// ---- locator operations ----------------------------------------------------------

enum LocatorArgs : uint8_t {
  // Each form adds one argument to the form before it, and build_locator_call compares with >=, so
  // the values must keep growing with the argument count.
  kNoArgs = 0,
  kModeSelector = 1,            // M, S
  kModeSelectorIndex = 2,       // M, S, I
  kModeSelectorIndexValue = 3,  // M, S, I, V
};

// A library function's name and the form of its argument list.
struct LocatorOp {
  const wchar_t* function;
  LocatorArgs args;
};

// The row number is the operation number that callers pass, so moving a row changes what existing
// numbers call. A missing row would still compile and leave a null function name at the end.
constexpr LocatorOp kLocatorOps[kLocatorOpCount] = {
    {L"count", kModeSelector},
    {L"exists", kModeSelector},
    {L"isVisible", kModeSelectorIndex},
    {L"focus", kModeSelectorIndex},
    {L"clear", kModeSelectorIndex},
    {L"setValue", kModeSelectorIndexValue},
    {L"scrollTo", kModeSelectorIndex},
    {L"hover", kModeSelectorIndex},
    {L"submit", kModeSelectorIndex},
    {L"highlight", kModeSelector},
    {L"highlightOne", kModeSelectorIndex},
    {L"clearHighlight", kNoArgs},
    {L"getInfo", kModeSelectorIndex},
    {L"getText", kModeSelectorIndex},
    {L"getAttr", kModeSelectorIndexValue},
    {L"getValue", kModeSelectorIndex},
    {L"genCss", kModeSelectorIndex},
    {L"genXpath", kModeSelectorIndex},
    {L"click", kModeSelectorIndex},
    {L"pageInfo", kNoArgs},
    {L"getAllInfo", kModeSelector},
    {L"getAllText", kModeSelector},
};

// Row numbers in kLocatorOps; they must follow their rows if the table is rearranged.
constexpr unsigned kSetValueOp = 5;
constexpr unsigned kGetAttrOp = 14;

bool is_hex_digit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

}  // namespace

// ---- texts in page scripts --------------------------------------------------------------------

std::wstring js_string_literal(std::wstring_view text) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring out;
  out.reserve(text.size() + 2);
  out += L'"';
  for (wchar_t c : text) {
    const uint32_t unit = static_cast<uint32_t>(c) & 0xFFFF;
    switch (unit) {
      case 0x08: out += L"\\b"; break;
      case 0x09: out += L"\\t"; break;
      case 0x0A: out += L"\\n"; break;
      case 0x0C: out += L"\\f"; break;
      case 0x0D: out += L"\\r"; break;
      case 0x22: out += L"\\\""; break;
      case 0x5C: out += L"\\\\"; break;
      default:
        // U+2028 and U+2029 lie far above the control range and have to be named one by one.
        if (unit < 0x20 || unit == 0x2028 || unit == 0x2029) {
          out += L"\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += L'"';
  return out;
}

// ---- element picker messages ----------------------------------------------------------------------

bool parse_pick_message(std::wstring_view nonce, int tab_id, const wchar_t* message, std::size_t length,
                        uint64_t navigation, bool* is_cancel, std::wstring* pick_json) {
  *is_cancel = false;
  // Clearing both outputs first means every later refusal can simply return.
  pick_json->clear();
  if (message == nullptr || length == 0 || length > kMaxPickMessageLength) return false;
  std::string utf8;
  std::string expected_nonce;
  if (!utf8_strict(message, length, &utf8) || !utf8_strict(nonce.data(), nonce.size(), &expected_nonce)) {
    return false;
  }
  // The reader compares the nonce as UTF-8 bytes, which is why it was converted in the same way as
  // the message.
  PickMessageReader reader(expected_nonce, tab_id, navigation);
  bool cancel = false;
  // The parse refuses wrong members and values as they come; complete() then finds what is absent
  // and whether the payload fits the type.
  if (!read_json(utf8, reader) || !reader.complete(&cancel)) return false;
  if (cancel) {
    *is_cancel = true;
    return true;
  }
  const std::string json = reader.payload_json();
  // Needed besides the limit on each field, because six fields and their escapes add up.
  if (json.empty() || json.size() > kMaxPickJsonBytes) return false;
  std::wstring text;
  if (!utf16_from_utf8(json, true, &text) || text.empty()) return false;
  *pick_json = std::move(text);
  return true;
}

// ---- script results ------------------------------------------------------------------------------

std::wstring unwrap_json_string(std::wstring_view text) {
  if (text.empty()) return {};
  const std::string utf8 = utf16_to_utf8(text);
  RootStringReader reader;
  std::wstring out;
  // The text "a\"b" in its quotes gives a"b, while [1] parses but is not a string and takes the
  // other branch.
  if (read_json(utf8, reader) && reader.is_string()) {
    utf16_from_utf8(reader.text(), false, &out);
  } else {
    // Converts the UTF-8 copy back instead of returning the input, which is how unpaired
    // surrogates get replaced.
    utf16_from_utf8(utf8, false, &out);
  }
  return out;
}

ScriptResult convert_script_result(const wchar_t* result, EvalResultFormat format, std::size_t retained_bytes) {
  ScriptResult out;
  // A null result counts as an empty text and is not an error.
  const std::size_t length = result != nullptr ? bounded_length(result, kMaxResultLength) : 0;
  if (length > kMaxResultLength) {
    out.error = web_result::kResultTooLong;
    return out;
  }
  const std::wstring_view raw(result != nullptr ? result : L"", length);
  std::wstring text;
  if (format == EvalResultFormat::UnwrapString) {
    // In this format a JSON null leaves an empty text, while RawJson keeps the four letters. A
    // quoted "null" differs from the bare word and is unwrapped like any string.
    if (raw != L"null") text = unwrap_json_string(raw);
  } else {
    text.assign(raw);
  }
  const std::size_t bytes = text.size() * 2;
  // The inner minimum keeps the unsigned subtraction from wrapping once the retained bytes pass
  // the limit: with 70000000 retained the room left is 0, and only an empty text fits. With
  // 60000000 retained, 7108864 bytes remain.
  if (bytes > kMaxStoredResultBytes || bytes > kMaxRetainedResultBytes - std::min(retained_bytes, kMaxRetainedResultBytes)) {
    out.error = web_result::kNotEnoughMemory;
    return out;
  }
  // The caller must add `bytes` to its own retained total; nothing is counted here.
  out.text = std::move(text);
  out.bytes = bytes;
  return out;
}

// ---- tab events ------------------------------------------------------------------------------------

TabEventQueued queue_tab_event(std::deque<TabEvent>& queue, uint8_t kind, int tab_id) {
  // Looks for a waiting duplicate before testing for room, so a full queue still answers
  // AlreadyWaiting for an event it already holds.
  if (kind != TabAdded) {
    for (const TabEvent& waiting : queue) {
      if (waiting.kind == kind && waiting.tab_id == tab_id) return TabEventQueued::AlreadyWaiting;
    }
  }
  if (queue.size() >= kMaxTabEvents) return TabEventQueued::QueueFull;
  queue.push_back(TabEvent{kind, tab_id});
  return TabEventQueued::Appended;
}

// ---- locator calls ------------------------------------------------------------------------------------

const wchar_t* locator_function(unsigned op) { return op < kLocatorOpCount ? kLocatorOps[op].function : nullptr; }

// Operation 14 with css, a.b, index 0 and href gives window.__kivwl.getAttr("css","a.b",0,"href").
// Arguments that the operation's form does not use are ignored, whatever they hold.
bool build_locator_call(unsigned op, const wchar_t* mode, const wchar_t* selector, int index, const wchar_t* value,
                        std::wstring* call) {
  call->clear();
  if (op >= kLocatorOpCount) return false;
  const LocatorOp& entry = kLocatorOps[op];
  // Built in a local string and moved out at the end, so a refusal halfway leaves `call` empty.
  std::wstring text = L"window.__kivwl.";
  text += entry.function;
  text += L'(';
  if (entry.args != kNoArgs) {
    if (mode == nullptr || (std::wstring_view(mode) != L"css" && std::wstring_view(mode) != L"xpath")) return false;
    if (selector == nullptr || selector[0] == L'\0') return false;
    text += js_string_literal(mode);
    text += L',';
    text += js_string_literal(selector);
    if (entry.args >= kModeSelectorIndex) {
      if (index < 0) return false;
      text += L',';
      text += std::to_wstring(index);
    }
    if (entry.args == kModeSelectorIndexValue) {
      // An empty value is meaningful for setValue, which may empty a field, but an attribute needs
      // a name.
      if (value == nullptr || (op == kGetAttrOp && value[0] == L'\0')) return false;
      text += L',';
      text += js_string_literal(value);
    }
  }
  // Fails the build if the row at kSetValueOp stops taking a value.
  static_assert(kLocatorOps[kSetValueOp].args == kModeSelectorIndexValue, "setValue takes a value");
  text += L')';
  *call = std::move(text);
  return true;
}

std::wstring guard_locator_call(const std::wstring& call) {
  // A missing library, a call that throws and a call that itself answers null look the same to the
  // caller.
  return L"(function(){try{return window.__kivwl?(" + call + L"):null;}catch(e){return null;}})()";
}

// ---- browser profile folders -----------------------------------------------------------------------------

uint64_t program_path_hash(std::wstring_view path) {
  uint64_t state = 0x14650FB0739D0383ull;
  for (wchar_t c : path) {
    // Hashes whole 16-bit units, not single bytes, and the mask gives the same hash for any width
    // of wchar_t.
    uint64_t unit = static_cast<uint64_t>(static_cast<uint32_t>(c) & 0xFFFF);
    // Letters outside A to Z keep their case, so paths differing only in those hash differently.
    if (unit >= L'A' && unit <= L'Z') unit += L'a' - L'A';
    state ^= unit;
    // Wraps modulo 2^64 by design of the hash. Changing a constant, or the order of this step and
    // the one before, would give every program a different folder name.
    state *= 0x100000001B3ull;
  }
  return state;
}

std::wstring hash_text(uint64_t hash) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring out(16, L'0');
  // Fills from the last digit backwards, so small values keep their leading zeros: 0x1F becomes
  // fourteen zeros followed by 1f.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}

std::wstring guid_digits(std::wstring_view guid_text) {
  std::wstring out;
  for (wchar_t c : guid_text) {
    // Removes the punctuation without checking the rest; a braced GUID of 38 characters becomes
    // the 32 that profile_folder_owner expects.
    if (c != L'-' && c != L'{' && c != L'}') out += c;
  }
  return out;
}

uint32_t profile_folder_owner(std::wstring_view name) {
  const std::size_t underscore = name.find(L'_');
  // Ten digits are enough for the largest 32-bit id, 4294967295, and also keep the sum below far
  // from overflowing 64 bits.
  if (underscore == 0 || underscore == std::wstring_view::npos || underscore > 10) return 0;
  uint64_t pid = 0;
  for (std::size_t i = 0; i < underscore; ++i) {
    if (name[i] < L'0' || name[i] > L'9') return 0;
    pid = pid * 10 + static_cast<uint64_t>(name[i] - L'0');
  }
  // Ten digits can still exceed 32 bits, as 4294967296 does, and 0 is reserved for a name that
  // does not match.
  if (pid == 0 || pid > UINT32_MAX) return 0;
  const std::wstring_view guid = name.substr(underscore + 1);
  // The length is tested first, so the digits after the underscore must be exactly 32; a further
  // underscore fails the digit test.
  if (guid.size() != 32) return 0;
  for (wchar_t c : guid) {
    if (!is_hex_digit(c)) return 0;
  }
  return static_cast<uint32_t>(pid);
}

}  // namespace mui
