#include "designer/document/document_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>

#include "designer/document/validation/document_validation.h"
#include "designer/document/text_scan.h"

namespace kiv::designer {

namespace {

constexpr int32_t kSchemaVersion = 6;
constexpr std::size_t kMaxSurfaces = 128;
constexpr int32_t kMaxDepth = 128;
constexpr uint32_t kMaxNodes = 32768;
constexpr uint64_t kUidMax = std::numeric_limits<uint64_t>::max();

constexpr const char* kMsgNoSurface = "The document has no design surface.";
constexpr const char* kMsgTooManySurfaces = "The document contains too many design surfaces.";
constexpr const char* kMsgActiveInvalid = "The active design surface is invalid.";
constexpr const char* kMsgEmptySurface = "The document contains an empty design surface.";
constexpr const char* kMsgTooDeep = "The design tree exceeds the maximum nesting depth.";
constexpr const char* kMsgTooManyNodes = "The document contains too many design nodes.";
constexpr const char* kMsgNullNode = "The document contains a null design node.";
constexpr const char* kMsgSerialize = "Unable to serialize the design document.";
constexpr const char* kMsgSerializedTooLarge = "The serialized design document exceeds the maximum file size.";
constexpr const char* kMsgEmptyText = "The design document is empty.";
constexpr const char* kMsgTextTooLarge = "The design document exceeds the maximum file size.";
constexpr const char* kMsgInvalidJson = "The design document contains invalid JSON.";
constexpr const char* kMsgRootNotObject = "The design document root must be an object.";
constexpr const char* kMsgUnknownField = "The design document contains an unknown or duplicate JSON field.";
constexpr const char* kMsgSchema = "Unsupported design document schema version.";
constexpr const char* kMsgMainMissing = "The main design surface is missing.";
constexpr const char* kMsgMainInvalid = "The main design surface is invalid.";
constexpr const char* kMsgSurfaceList = "The design surface list is invalid or too large.";
constexpr const char* kMsgActiveIdInvalid = "The active design surface id is missing or invalid.";
constexpr const char* kMsgOneMain = "The design surface list must contain exactly one main surface.";
constexpr const char* kMsgMetadata = "Surface metadata must exactly match its Window root.";
constexpr const char* kMsgActiveNoTree = "The active design surface is invalid or has no design tree.";
constexpr const char* kMsgNextUid = "The next design node id is invalid.";

void setMessage(std::string* message, const char* text) {
    if (message) *message = text;
}

void setMessageIfEmpty(std::string* message, const char* text) {
    if (message && message->empty()) *message = text;
}

// ---------------------------------------------------------------------------
// Shared helpers

// RapidJSON reports exhausted memory by handing back null; turn that into the
// program's out-of-memory path instead of a crash or a half-built value.
class ThrowingAllocator {
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size) {
        if (!size) return nullptr;
        void* p = std::malloc(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* Realloc(void* original, size_t, size_t newSize) {
        if (newSize == 0) {
            std::free(original);
            return nullptr;
        }
        void* p = std::realloc(original, newSize);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void Free(void* p) { std::free(p); }
};

using JsonDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<ThrowingAllocator>, ThrowingAllocator>;
using JsonValue = JsonDocument::ValueType;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// The zero byte is allowed: JSON writes it as an escape.
bool isUtf8(std::string_view text) {
    uint32_t scalar;
    for (std::size_t pos = 0; pos < text.size();) {
        // Runs of ASCII eight bytes at a time.
        uint64_t eight;
        if (text.size() - pos >= 8 && (std::memcpy(&eight, text.data() + pos, 8), (eight & 0x8080808080808080ull) == 0)) {
            pos += 8;
            continue;
        }
        const std::size_t length = decodeUtf8(text, pos, scalar);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

bool isValidEventKey(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Empty, or an ASCII letter or underscore followed by letters, digits and underscores.
bool isHandlerText(std::string_view text) {
    if (text.empty()) return true;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(text[0])) return false;
    for (char c : text) {
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

// Set of node uids seen in one text: open addressing, uid 0 marks a free slot
// (no node may carry it).
class UidSet {
public:
    UidSet() : slots_(64, 0) {}
    // False when the uid was already present.
    bool insert(uint64_t uid) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        return place(slots_, uid);
    }

private:
    static std::size_t hash(uint64_t v, std::size_t mask) {
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdull;
        v ^= v >> 33;
        return static_cast<std::size_t>(v) & mask;
    }
    bool place(std::vector<uint64_t>& table, uint64_t uid) {
        std::size_t mask = table.size() - 1;
        for (std::size_t i = hash(uid, mask);; i = (i + 1) & mask) {
            if (table[i] == uid) return false;
            if (table[i] == 0) {
                table[i] = uid;
                ++count_;
                return true;
            }
        }
    }
    void grow() {
        std::vector<uint64_t> bigger(slots_.size() * 2, 0);
        count_ = 0;
        for (uint64_t uid : slots_) {
            if (uid) place(bigger, uid);
        }
        slots_.swap(bigger);
    }
    std::vector<uint64_t> slots_;
    std::size_t count_ = 0;
};

// The 22 layout keys in the order they are written.
constexpr std::string_view kLayoutKeys[] = {
    "x",          "y",        "w",        "h",       "dir",     "pad",      "mar",      "gap",
    "grow",       "align",    "justify",  "aspectW", "aspectH", "dragHandle", "fontSize", "fontFamily",
    "fgColor",    "bgColor",  "disabled", "wrapText", "elevated", "slot",
};
enum LayoutKey { kX, kY, kW, kH, kDir, kPad, kMar, kGap, kGrow, kAlign, kJustify, kAspectW, kAspectH,
                 kDragHandle, kFontSize, kFontFamily, kFgColor, kBgColor, kDisabled, kWrapText, kElevated,
                 kSlot };

// The single (non-array) layout keys with the field each one names.
int32_t DesignNode::*const kScalarLayoutFields[] = {
    &DesignNode::x,          &DesignNode::y,        &DesignNode::w,        &DesignNode::h,
    &DesignNode::dir,        nullptr,               nullptr,               &DesignNode::gap,
    &DesignNode::grow,       &DesignNode::align,    &DesignNode::justify,  &DesignNode::aspectW,
    &DesignNode::aspectH,    &DesignNode::dragHandle, &DesignNode::fontSize, &DesignNode::fontFamily,
    &DesignNode::fgColor,    &DesignNode::bgColor,  &DesignNode::disabled, &DesignNode::wrapText,
    &DesignNode::elevated,   &DesignNode::slot,
};
static_assert(std::size(kLayoutKeys) == 22 && std::size(kScalarLayoutFields) == 22);

// ---------------------------------------------------------------------------
// Writing

// RapidJSON's output stream straight into a std::string: the string is
// grown ahead (its length is the room) and written through a pointer, so a
// byte costs no capacity check of the string and no second copy; finish()
// cuts it to what was written. PutReserve/PutUnsafe let the writer copy runs
// of characters with one check per run. The writer asks overflowed() before
// each node and stops once the text is past the largest one a document may
// have, so an oversized document costs at most one node beyond the limit.
class StringOutput {
public:
    typedef char Ch;
    StringOutput(std::string& out, std::size_t limit) : out_(out), limit_(limit) {
        out_.clear();
        out_.resize(std::max<std::size_t>(out_.capacity(), 64 * 1024));
        data_ = out_.data();
    }
    void Put(char c) {
        if (used_ == out_.size()) grow(1);
        data_[used_++] = c;
    }
    void Reserve(std::size_t count) {
        if (out_.size() - used_ < count) grow(count);
    }
    void PutUnchecked(char c) { data_[used_++] = c; }
    // Indentation is short and on every line: eight bytes per store instead
    // of a library call; the last store may reach up to seven bytes past the
    // run, into room that is reserved and later written over or cut off.
    void PutRun(char c, std::size_t count) {
        Reserve(count + 8);
        uint64_t eight;
        std::memset(&eight, c, sizeof eight);
        char* at = data_ + used_;
        for (std::size_t i = 0; i < count; i += 8) std::memcpy(at + i, &eight, sizeof eight);
        used_ += count;
    }
    void Flush() {}
    void finish() { out_.resize(used_); }
    bool overflowed() const { return used_ > limit_; }

private:
    void grow(std::size_t count) {
        out_.resize(std::max(used_ + count, std::min(out_.size() * 2, limit_ + 1)));
        data_ = out_.data();
    }
    std::string& out_;
    char* data_ = nullptr;
    std::size_t used_ = 0;
    std::size_t limit_;
};

inline void PutReserve(StringOutput& stream, std::size_t count) { stream.Reserve(count); }
inline void PutUnsafe(StringOutput& stream, char c) { stream.PutUnchecked(c); }
// The pretty writer's indentation: one run instead of a call per space.
inline void PutN(StringOutput& stream, char c, std::size_t count) { stream.PutRun(c, count); }

// Shortest round-trip digits of a finite double, written plainly for
// magnitudes from 1e-6 up to below 1e21 (integral values keep ".0") and in
// exponent form otherwise ("1e21", "5e-324", no "+").
void formatDouble(double value, std::string& out) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t pos = 0;
    if (sci[0] == '-') {
        out.push_back('-');
        pos = 1;
    }
    std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = pos; i < ePos; ++i) {
        if (sci[i] != '.') digits.push_back(sci[i]);
    }
    int exponent = 0;
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    if (digits == "0") {
        out += "0.0";
        return;
    }
    const int n = static_cast<int>(digits.size());
    if (exponent >= -6 && exponent <= 20) {
        if (exponent >= 0) {
            if (n <= exponent + 1) {
                out += digits;
                out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
                out += ".0";
            } else {
                out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
                out.push_back('.');
                out.append(digits, static_cast<std::size_t>(exponent + 1), std::string::npos);
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return;
    }
    out.push_back(digits[0]);
    if (n > 1) {
        out.push_back('.');
        out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out += std::to_string(exponent);
}

// Where a defect of a tree is reported: the reader names the main tree and
// the child surfaces' trees differently.
enum class WriteSection { Main, Surfaces };

class DocumentWriter {
public:
    DocumentWriter(std::string& out) : stream_(out, kMaxDocumentBytes), json_(stream_) {}

    // Serializes the checked document; false with the message on a defect.
    bool write(const Document& doc, const DesignSurface& mainSurface, std::string* message) {
        json_.StartObject();
        key("schemaVersion");
        json_.Int(doc.schemaVersion);
        key("nextUid");
        json_.Uint64(doc.nextUid);
        key("root");
        section_ = WriteSection::Main;
        if (!writeNode(*mainSurface.tree)) return fail(message);
        key("surfaces");
        section_ = WriteSection::Surfaces;
        json_.StartArray();
        for (const auto& surface : doc.surfaces) {
            if (!writeSurface(surface)) return fail(message);
        }
        json_.EndArray();
        key("activeSurfaceId");
        if (!string(doc.activeSurfaceId)) return fail(message);
        json_.EndObject();
        stream_.finish();
        if (stream_.overflowed()) return fail(message);
        if (doc.nextUid <= largestUid_ || largestUid_ == kUidMax) {
            setMessage(message, kMsgNextUid);
            return false;
        }
        return true;
    }

private:
    bool fail(std::string* message) {
        if (stream_.overflowed()) {
            setMessage(message, kMsgSerializedTooLarge);
        } else if (serializeFailed_) {
            setMessage(message, kMsgSerialize);
        } else {
            setMessage(message, section_ == WriteSection::Main ? kMsgMainInvalid : kMsgOneMain);
        }
        return false;
    }

    void key(std::string_view k) { json_.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); }

    bool string(std::string_view s) {
        if (!isUtf8(s)) {
            serializeFailed_ = true;
            return false;
        }
        json_.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        return true;
    }

    bool stringKey(std::string_view s) {
        if (!isUtf8(s)) {
            serializeFailed_ = true;
            return false;
        }
        key(s);
        return true;
    }

    bool writeSurface(const DesignSurface& surface) {
        const DesignNode* root = surface.tree.get();
        if (!surface.isMain && !root) return false;
        std::string_view title = surface.title;
        int32_t w = surface.w;
        int32_t h = surface.h;
        if (root) {
            if (const PropValue* v = root->props.find("title"); v && v->tag == PropValue::kString) title = v->stringValue;
            if (const PropValue* v = root->props.find("w"); v && v->tag == PropValue::kInt) {
                w = static_cast<int32_t>(static_cast<uint32_t>(v->intValue));
            }
            if (const PropValue* v = root->props.find("h"); v && v->tag == PropValue::kInt) {
                h = static_cast<int32_t>(static_cast<uint32_t>(v->intValue));
            }
        }
        json_.StartObject();
        key("id");
        if (!string(surface.id)) return false;
        key("title");
        if (!string(title)) return false;
        key("w");
        json_.Int(w);
        key("h");
        json_.Int(h);
        key("isMain");
        json_.Bool(surface.isMain);
        if (!surface.isMain) {
            key("tree");
            if (!writeNode(*root)) return false;
        }
        json_.EndObject();
        return true;
    }

    bool writePropValue(const PropValue& value) {
        json_.StartObject();
        key("t");
        switch (value.tag) {
            case PropValue::kString:
                json_.String("s", 1);
                key("v");
                if (!string(value.stringValue)) return false;
                break;
            case PropValue::kInt:
                json_.String("i", 1);
                key("v");
                json_.Int64(value.intValue);
                break;
            case PropValue::kDouble: {
                if (!std::isfinite(value.doubleValue)) {
                    serializeFailed_ = true;
                    return false;
                }
                json_.String("d", 1);
                key("v");
                number_.clear();
                formatDouble(value.doubleValue, number_);
                json_.RawValue(number_.data(), number_.size(), rapidjson::kNumberType);
                break;
            }
            case PropValue::kBool:
                json_.String("b", 1);
                key("v");
                json_.Bool(value.boolValue);
                break;
            case PropValue::kColor:
                json_.String("c", 1);
                key("v");
                json_.Uint(value.colorValue);
                break;
            default:
                return false;  // no kind the reader knows
        }
        json_.EndObject();
        return true;
    }

    bool writeNode(const DesignNode& node) {
        if (stream_.overflowed()) return false;
        // The checks the reader applies to every node, so that no written
        // text is refused on reading.
        if (node.type.empty() || node.uid == 0 || !uids_.insert(node.uid)) return false;
        if (node.dir < 0 || node.dir > 3) return false;
        if (node.uid > largestUid_) largestUid_ = node.uid;
        json_.StartObject();
        key("type");
        if (!string(node.type)) return false;
        key("name");
        if (!string(node.name)) return false;
        key("uid");
        json_.Uint64(node.uid);
        key("props");
        json_.StartObject();
        for (const auto& [k, value] : node.props) {
            if (!stringKey(k) || !writePropValue(value)) return false;
        }
        json_.EndObject();
        key("layout");
        json_.StartObject();
        for (std::size_t i = 0; i < std::size(kLayoutKeys); ++i) {
            key(kLayoutKeys[i]);
            if (i == kPad || i == kMar) {
                const auto& four = i == kPad ? node.pad : node.mar;
                json_.StartArray();
                for (int32_t v : four) json_.Int(v);
                json_.EndArray();
            } else {
                json_.Int(node.*kScalarLayoutFields[i]);
            }
        }
        json_.EndObject();
        key("events");
        json_.StartObject();
        for (const auto& [event, handler] : node.events) {
            // The reader takes an empty handler (validation then refuses it);
            // the writer never produces one.
            if (!isValidEventKey(event) || handler.empty() || !isHandlerText(handler)) return false;
            key(event);
            json_.String(handler.data(), static_cast<rapidjson::SizeType>(handler.size()));
        }
        json_.EndObject();
        key("children");
        json_.StartArray();
        for (const auto& child : node.children) {
            if (!writeNode(*child)) return false;
        }
        json_.EndArray();
        json_.EndObject();
        return true;
    }

    StringOutput stream_;
    rapidjson::PrettyWriter<StringOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> json_;
    UidSet uids_;
    uint64_t largestUid_ = 0;
    WriteSection section_ = WriteSection::Main;
    bool serializeFailed_ = false;
    std::string number_;
};

// Structural limits of one surface tree, walked with an explicit stack.
bool checkTreeForSave(const DesignNode* tree, uint32_t& nodeCount, std::string* message) {
    if (!tree) {
        setMessage(message, kMsgEmptySurface);
        return false;
    }
    std::vector<std::pair<const DesignNode*, int32_t>> stack{{tree, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxDepth) {
            setMessage(message, kMsgTooDeep);
            return false;
        }
        if (++nodeCount > kMaxNodes) {
            setMessage(message, kMsgTooManyNodes);
            return false;
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (!*it) {
                setMessage(message, kMsgNullNode);
                return false;
            }
            stack.push_back({it->get(), depth + 1});
        }
    }
    return true;
}

// Surface-level rules of the reader, checked before anything is written.
bool checkSurfacesForSave(const Document& doc, const DesignSurface*& mainSurface, std::string* message) {
    if (doc.schemaVersion != kSchemaVersion) {
        setMessage(message, kMsgSchema);
        return false;
    }
    mainSurface = nullptr;
    int mainCount = 0;
    for (const auto& s : doc.surfaces) {
        if (s.isMain) {
            ++mainCount;
            if (!mainSurface) mainSurface = &s;
        }
    }
    if (mainCount != 1) {
        setMessage(message, kMsgOneMain);
        return false;
    }
    if (mainSurface->tree->type != "Window") {
        setMessage(message, kMsgMainInvalid);
        return false;
    }
    for (std::size_t i = 0; i < doc.surfaces.size(); ++i) {
        const DesignSurface& s = doc.surfaces[i];
        bool duplicate = false;
        for (std::size_t j = 0; j < i && !duplicate; ++j) duplicate = doc.surfaces[j].id == s.id;
        if (s.id.empty() || duplicate || s.tree->type != "Window") {
            setMessage(message, kMsgOneMain);
            return false;
        }
    }
    // The title and size written for a surface come from its Window root when
    // the root holds them, else from the surface record; the reader demands
    // the root's values (empty or 0 when absent), so a record that differs
    // from an absent property cannot be written.
    for (const auto& s : doc.surfaces) {
        const PropertyMap& props = s.tree->props;
        const PropValue* title = props.find("title");
        const PropValue* w = props.find("w");
        const PropValue* h = props.find("h");
        if ((!(title && title->tag == PropValue::kString) && !s.title.empty()) ||
            (!(w && w->tag == PropValue::kInt) && s.w != 0) || (!(h && h->tag == PropValue::kInt) && s.h != 0)) {
            setMessage(message, kMsgMetadata);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

// RapidJSON turns a lone low-surrogate escape ("\uDC00") into an encoded
// surrogate instead of rejecting it. Called on text that parsed, so every
// backslash starts a well-formed escape inside a string and every high
// surrogate escape is followed by a low one.
bool hasLoneSurrogateEscape(std::string_view text) {
    auto hex4 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            char c = text[i];
            v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return v;
    };
    std::size_t i = 0;
    while (true) {
        const void* hit = std::memchr(text.data() + i, '\\', text.size() - i);
        if (!hit) return false;
        std::size_t p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (text[p + 1] != 'u') {
            i = p + 2;
            continue;
        }
        unsigned cp = hex4(p + 2);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            i = p + 12;  // the pair
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return true;
        } else {
            i = p + 6;
        }
    }
}

// checkKnownFields: the value is an object whose keys all come from the list,
// none repeated. slots[i] receives the value of keys[i] (null when absent).
template <std::size_t N>
bool checkKnownFields(const JsonValue& object, std::string* message, const std::string_view (&keys)[N],
                      const JsonValue* (&slots)[N]) {
    for (auto& s : slots) s = nullptr;
    if (!object.IsObject()) return false;
    std::size_t expected = 0;  // written texts list the keys in table order
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        std::string_view name(m->name.GetString(), m->name.GetStringLength());
        std::size_t i = expected;
        if (i >= N || keys[i] != name) {
            i = 0;
            while (i < N && keys[i] != name) ++i;
        }
        expected = i + 1;
        if (i == N || slots[i]) {
            setMessage(message, kMsgUnknownField);
            return false;
        }
        slots[i] = &m->value;
    }
    return true;
}

constexpr std::string_view kTopKeys[] = {"schemaVersion", "nextUid", "root", "surfaces", "activeSurfaceId"};
constexpr std::string_view kSurfaceKeys[] = {"id", "title", "w", "h", "isMain", "tree"};
constexpr std::string_view kNodeKeys[] = {"type", "name", "uid", "props", "layout", "events", "children"};
constexpr std::string_view kValueKeys[] = {"t", "v"};

std::string_view view(const JsonValue& v) { return {v.GetString(), v.GetStringLength()}; }

struct ReadState {
    UidSet uids;
    uint64_t largestUid = 0;
    uint32_t nodeCount = 0;
};

bool readPropValue(const JsonValue& object, PropValue& value, std::string* message) {
    const JsonValue* f[2];
    if (!checkKnownFields(object, message, kValueKeys, f)) return false;
    const JsonValue* t = f[0];
    const JsonValue* v = f[1];
    if (!t || !t->IsString() || t->GetStringLength() != 1 || !v) return false;
    switch (t->GetString()[0]) {
        case 's':
            if (!v->IsString()) return false;
            value = PropValue(std::string(view(*v)));
            return true;
        case 'i':
            if (!v->IsInt64()) return false;
            value = PropValue(static_cast<int64_t>(v->GetInt64()));
            return true;
        case 'd': {
            if (!v->IsNumber()) return false;
            double d = v->GetDouble();
            if (!std::isfinite(d)) return false;
            value = PropValue(d);
            return true;
        }
        case 'b':
            if (!v->IsBool()) return false;
            value = PropValue(v->GetBool());
            return true;
        case 'c':
            if (!v->IsUint()) return false;
            value = PropValue(static_cast<uint32_t>(v->GetUint()));
            return true;
        default:
            return false;
    }
}

bool readLayout(const JsonValue& object, DesignNode& node, std::string* message) {
    const JsonValue* f[22];
    if (!checkKnownFields(object, message, kLayoutKeys, f)) return false;
    for (std::size_t i = 0; i < 22; ++i) {
        const JsonValue* v = f[i];
        if (!v) return false;
        if (i == kPad || i == kMar) {
            if (!v->IsArray() || v->Size() != 4) return false;
            auto& four = i == kPad ? node.pad : node.mar;
            for (rapidjson::SizeType k = 0; k < 4; ++k) {
                if (!(*v)[k].IsInt()) return false;
                four[k] = (*v)[k].GetInt();
            }
        } else {
            if (!v->IsInt()) return false;
            node.*kScalarLayoutFields[i] = v->GetInt();
        }
    }
    return node.dir >= 0 && node.dir <= 3;
}

DesignNodePtr readNode(const JsonValue& object, int32_t depth, ReadState& state, bool& ok, std::string* message) {
    if (!ok) return nullptr;
    auto failed = [&]() -> DesignNodePtr {
        ok = false;
        return nullptr;
    };
    const JsonValue* f[7];
    if (!checkKnownFields(object, message, kNodeKeys, f)) return failed();
    if (depth > kMaxDepth) {
        setMessage(message, kMsgTooDeep);
        return failed();
    }
    if (++state.nodeCount > kMaxNodes) {
        setMessage(message, kMsgTooManyNodes);
        return failed();
    }
    const JsonValue *type = f[0], *name = f[1], *uid = f[2], *props = f[3], *layout = f[4], *events = f[5],
                    *children = f[6];
    if (!type || !type->IsString() || !name || !name->IsString() || !uid || !uid->IsUint64()) return failed();
    const uint64_t uidValue = uid->GetUint64();
    if (type->GetStringLength() == 0 || uidValue == 0 || !state.uids.insert(uidValue)) return failed();
    if (uidValue > state.largestUid) state.largestUid = uidValue;

    DesignNodePtr node = makeDesignNode();
    node->type.assign(type->GetString(), type->GetStringLength());
    node->name.assign(name->GetString(), name->GetStringLength());
    node->uid = uidValue;

    if (!props || !props->IsObject()) return failed();
    auto& propStorage = node->props.storage();
    for (auto m = props->MemberBegin(); m != props->MemberEnd(); ++m) {
        const std::size_t before = propStorage.size();
        auto it = propStorage.emplace_hint(propStorage.end(), std::string(view(m->name)), PropValue());
        if (propStorage.size() == before) return failed();  // repeated key
        if (!readPropValue(m->value, it->second, message)) return failed();
    }

    if (!layout || !readLayout(*layout, *node, message)) return failed();

    if (!events || !events->IsObject()) return failed();
    for (auto m = events->MemberBegin(); m != events->MemberEnd(); ++m) {
        std::string_view event = view(m->name);
        if (!isValidEventKey(event) || !m->value.IsString() || !isHandlerText(view(m->value))) return failed();
        const std::size_t before = node->events.size();
        node->events.emplace_hint(node->events.end(), std::string(event), std::string(view(m->value)));
        if (node->events.size() == before) return failed();  // repeated key
    }

    if (!children || !children->IsArray()) return failed();
    node->children.reserve(children->Size());
    for (const JsonValue& c : children->GetArray()) {
        DesignNodePtr child = readNode(c, depth + 1, state, ok, message);
        if (!child) return failed();
        child->parent = node.get();
        node->children.push_back(std::move(child));
    }
    return node;
}

// Converts RapidJSON's number tokens itself: integers to the widest kind that
// holds them (a token with a fraction or an exponent is never an integer, so
// 6.0 is not 6), everything else to the correctly rounded double. Numbers
// beyond the range of a double make the text invalid; ones too small for it
// read as zero. Every other event goes straight to the next handler.
template <typename Out>
class NumberConvertingHandler {
public:
    explicit NumberConvertingHandler(Out& out) : out_(out) {}

    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const char* end = text + length;
        // The token is grammatical JSON, so the integer conversion stops at
        // its end exactly when it has no fraction and no exponent (also when
        // the integer is out of range).
        if (text[0] == '-') {
            int64_t v = 0;
            const auto r = std::from_chars(text, end, v);
            if (r.ec == std::errc() && r.ptr == end) return out_.Int64(v);
        } else {
            uint64_t v = 0;
            const auto r = std::from_chars(text, end, v);
            if (r.ec == std::errc() && r.ptr == end) return out_.Uint64(v);
        }
        double d = 0;
        const auto result = std::from_chars(text, end, d);
        if (result.ec == std::errc::result_out_of_range) {
            if (!isUnderflow(text, end)) return false;
            d = text[0] == '-' ? -0.0 : 0.0;
        } else if (result.ec != std::errc() || result.ptr != end) {
            return false;
        }
        return out_.Double(d);
    }

    bool Null() { return out_.Null(); }
    bool Bool(bool b) { return out_.Bool(b); }
    bool Int(int i) { return out_.Int(i); }
    bool Uint(unsigned u) { return out_.Uint(u); }
    bool Int64(int64_t i) { return out_.Int64(i); }
    bool Uint64(uint64_t u) { return out_.Uint64(u); }
    bool Double(double d) { return out_.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return out_.String(s, n, copy); }
    bool StartObject() { return out_.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return out_.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) { return out_.EndObject(n); }
    bool StartArray() { return out_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return out_.EndArray(n); }

private:
    // An out-of-range number is too small rather than too large when, written
    // as 0.ddd times ten to the power P, P is not positive. JSON grammar: an
    // integer part without leading zeros, an optional fraction and exponent.
    static bool isUnderflow(const char* p, const char* end) {
        if (*p == '-') ++p;
        const char* intEnd = std::find_if(p, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; });
        int64_t power = 0;
        if (*p != '0') {
            power = intEnd - p;
        } else {
            const char* q = intEnd < end && *intEnd == '.' ? intEnd + 1 : intEnd;
            const char* digitsEnd = std::find_if(q, end, [](char c) { return c == 'e' || c == 'E'; });
            const char* first = std::find_if(q, digitsEnd, [](char c) { return c != '0'; });
            if (first == digitsEnd) return true;  // zero
            power = -(first - q);
        }
        const char* e = std::find_if(intEnd, end, [](char c) { return c == 'e' || c == 'E'; });
        int64_t exponent = 0;
        if (e < end) {
            ++e;
            bool negative = false;
            if (*e == '+' || *e == '-') negative = *e++ == '-';
            for (; e < end; ++e) exponent = std::min<int64_t>(exponent * 10 + (*e - '0'), 1000000);
            if (negative) exponent = -exponent;
        }
        return power + exponent <= 0;
    }

    Out& out_;
};

// RapidJSON skips a leading byte order mark and takes a zero byte for the end
// of the text; strict JSON allows neither.
bool hasBomOrZeroByte(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        return true;
    }
    return std::memchr(text.data(), 0, text.size()) != nullptr;
}

bool parseJson(std::string_view text, JsonDocument& json) {
    if (hasBomOrZeroByte(text)) return false;
    // Iterative parsing keeps deep nesting off the call stack. Numbers arrive
    // as text and are converted above, exactly.
    // The bounded memory stream matters: the encoding check reads the
    // continuation bytes of a sequence without looking for the end, which a
    // stream over a zero-terminated buffer (in-place parsing) would let run
    // past the buffer on a sequence cut off at the end of the text.
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    bool parsed = false;
    auto generate = [&](JsonDocument& handler) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> reader;
        NumberConvertingHandler<JsonDocument> converter(handler);
        parsed = !reader.Parse<kFlags>(in, converter).IsError();
        return parsed;
    };
    json.Populate(generate);
    return parsed && !hasLoneSurrogateEscape(text);
}

bool metadataMatches(const DesignSurface& s) {
    const PropertyMap& props = s.tree->props;
    const PropValue* title = props.find("title");
    const PropValue* w = props.find("w");
    const PropValue* h = props.find("h");
    const std::string_view expectedTitle =
        title && title->tag == PropValue::kString ? std::string_view(title->stringValue) : std::string_view();
    const int32_t expectedW = w && w->tag == PropValue::kInt ? static_cast<int32_t>(static_cast<uint32_t>(w->intValue)) : 0;
    const int32_t expectedH = h && h->tag == PropValue::kInt ? static_cast<int32_t>(static_cast<uint32_t>(h->intValue)) : 0;
    return s.title == expectedTitle && s.w == expectedW && s.h == expectedH;
}

// ---------------------------------------------------------------------------
// Direct reading: the common case without a JSON document object.
//
// Builds the document straight from the parser's events for a text whose
// objects list their keys as the writer writes them. It accepts only texts
// the general reader above accepts, and builds the same document from them;
// anything else (another key order, any defect) makes it give up, and the
// general reader then reads the text and names the reason. Skipping the
// intermediate JSON values and their second walk saves about a third of the
// loading time of a large design.
class DirectReader {
public:
    explicit DirectReader(Document& doc) : doc_(doc) {}

    // True when the whole text was read into the document; false leaves a
    // partly built document behind, which the caller discards.
    bool read(std::string_view text) {
        // Recursive parsing (faster than the iterative kind) is safe here:
        // every object or array opens only where the format has one, and a
        // node only within the nesting limit, so the parser never nests more
        // than kMaxOpen values deep (two per level of nodes). Outside strings
        // only ASCII is valid JSON, so one strict check of the whole text
        // stands for the parser's check of every string, at a fraction of
        // its cost.
        if (!isUtf8(text)) return false;
        // In-place parsing of a zero-terminated copy (the text holds no zero
        // byte): strings are unescaped where they stand and numbers are
        // handed over where they stand, without a copy on the parser's stack.
        std::string buffer(text);
        constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
        rapidjson::InsituStringStream in(buffer.data());
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> reader;
        NumberConvertingHandler<DirectReader> converter(*this);
        if (reader.Parse<kFlags>(in, converter).IsError() || !finished_) return false;
        return finish();
    }

    // Parser events.
    bool Null() { return false; }
    bool Bool(bool b) { return scalar(Scalar{Scalar::kBool, 0, 0, 0.0, b}); }
    bool Int(int i) { return Int64(i); }
    bool Uint(unsigned u) { return Uint64(u); }
    bool Int64(int64_t i) { return scalar(Scalar{Scalar::kSigned, i, 0, 0.0, false}); }
    bool Uint64(uint64_t u) { return scalar(Scalar{Scalar::kUnsigned, 0, u, 0.0, false}); }
    bool Double(double d) { return scalar(Scalar{Scalar::kDouble, 0, 0, d, false}); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* s, rapidjson::SizeType n, bool) { return string(std::string_view(s, n)); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return key(std::string_view(s, n)); }
    bool StartObject() { return startObject(); }
    bool EndObject(rapidjson::SizeType) { return endObject(); }
    bool StartArray() { return startArray(); }
    bool EndArray(rapidjson::SizeType) { return endArray(); }

private:
    // A number or bool with the kind checks of a JSON value built from it.
    struct Scalar {
        enum Kind { kSigned, kUnsigned, kDouble, kBool } kind;
        int64_t i;
        uint64_t u;
        double d;
        bool b;

        bool isInt() const {
            return (kind == kSigned && i >= std::numeric_limits<int32_t>::min()) ||
                   (kind == kUnsigned && u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
        }
        bool isUint() const {
            return (kind == kSigned && i >= 0 && i <= std::numeric_limits<uint32_t>::max()) ||
                   (kind == kUnsigned && u <= std::numeric_limits<uint32_t>::max());
        }
        bool isInt64() const {
            return kind == kSigned || (kind == kUnsigned && u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
        }
        bool isUint64() const { return (kind == kSigned && i >= 0) || kind == kUnsigned; }
        int64_t asInt64() const { return kind == kSigned ? i : static_cast<int64_t>(u); }
        uint64_t asUint64() const { return kind == kSigned ? static_cast<uint64_t>(i) : u; }
        double asDouble() const {
            return kind == kSigned ? static_cast<double>(i) : kind == kUnsigned ? static_cast<double>(u) : d;
        }
    };

    // What the innermost open object or array is.
    enum class Frame { Top, Node, Props, Value, Layout, Four, Events, Children, Surfaces, Surface };
    struct Open {
        Frame frame;
        int32_t keys;  // keys read so far (objects) or items read (arrays)
        DesignNode* node;
    };

    Open& top() { return stack_[depthOfStack_ - 1]; }
    bool push(Open o) {
        if (depthOfStack_ == kMaxOpen) return false;
        stack_[depthOfStack_++] = o;
        return true;
    }
    Open pop() { return stack_[--depthOfStack_]; }
    // Index of the key whose value comes next.
    int32_t pendingKey() { return top().keys - 1; }

    template <std::size_t N>
    bool nextKey(std::string_view k, const std::string_view (&keys)[N]) {
        Open& o = top();
        if (o.keys >= static_cast<int32_t>(N)) return false;
        // Keys are a few letters: compared inline rather than by a call.
        const std::string_view want = keys[o.keys];
        if (want.size() != k.size()) return false;
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (want[i] != k[i]) return false;
        }
        ++o.keys;
        return true;
    }

    bool key(std::string_view k) {
        if (depthOfStack_ == 0) return false;
        switch (top().frame) {
            case Frame::Top: return nextKey(k, kTopKeys);
            case Frame::Node: return nextKey(k, kNodeKeys);
            case Frame::Layout: return nextKey(k, kLayoutKeys);
            case Frame::Surface: return nextKey(k, kSurfaceKeys);
            case Frame::Value: {
                if (!nextKey(k, kValueKeys)) return false;
                return true;
            }
            case Frame::Props: {
                auto& storage = top().node->props.storage();
                const std::size_t before = storage.size();
                auto it = storage.emplace_hint(storage.end(), std::string(k), PropValue());
                if (storage.size() == before) return false;  // repeated key
                value_ = &it->second;
                ++top().keys;
                return true;
            }
            case Frame::Events: {
                if (!isValidEventKey(k)) return false;
                eventKey_.assign(k);
                ++top().keys;
                return true;
            }
            default: return false;
        }
    }

    // The node the innermost open object belongs to, for a new child node.
    DesignNode* newNode(int32_t depth) {
        if (depth > kMaxDepth || ++nodeCount_ > kMaxNodes) return nullptr;
        DesignNodePtr node = makeDesignNode();
        DesignNode* raw = node.get();
        if (depth == 1) {
            roots_.push_back(std::move(node));
        } else {
            DesignNode* parent = top().node;
            raw->parent = parent;
            parent->children.push_back(std::move(node));
        }
        depth_ = depth;
        return raw;
    }

    bool startObject() {
        if (depthOfStack_ == 0) {
            if (finished_) return false;
            return push({Frame::Top, 0, nullptr});
        }
        Open& o = top();
        switch (o.frame) {
            case Frame::Top:
                if (pendingKey() != 2) return false;  // root
                return openNode(1);
            case Frame::Surface:
                if (pendingKey() != 5 || surface_.isMain) return false;  // tree of a child surface
                return openNode(1);
            case Frame::Children: return openNode(depth_ + 1);
            case Frame::Node:
                if (pendingKey() == 3) return push({Frame::Props, 0, o.node});
                if (pendingKey() == 4) return push({Frame::Layout, 0, o.node});
                if (pendingKey() == 5) return push({Frame::Events, 0, o.node});
                return false;
            case Frame::Props: return push({Frame::Value, 0, o.node});
            case Frame::Surfaces:
                if (++o.keys > static_cast<int32_t>(kMaxSurfaces)) return false;
                surface_ = DesignSurface();
                return push({Frame::Surface, 0, nullptr});
            default: return false;
        }
    }

    bool openNode(int32_t depth) {
        DesignNode* node = newNode(depth);
        if (!node) return false;
        return push({Frame::Node, 0, node});
    }

    bool endObject() {
        const Open o = pop();
        switch (o.frame) {
            case Frame::Top:
                if (o.keys != 5) return false;
                finished_ = true;
                return true;
            case Frame::Node:
                if (o.keys != 7) return false;
                depth_ -= 1;
                if (top().frame == Frame::Top || top().frame == Frame::Surface) {
                    // A tree is complete: the main one or a child surface's.
                    return o.node->type == "Window";
                }
                return true;
            case Frame::Layout: return o.keys == 22 && o.node->dir >= 0 && o.node->dir <= 3;
            case Frame::Value: return o.keys == 2;
            case Frame::Props:
            case Frame::Events: return true;
            case Frame::Surface: {
                if (o.keys < 5) return false;
                if (surface_.isMain) {
                    ++mainCount_;
                    mainIndex_ = doc_.surfaces.size();
                } else {
                    if (o.keys != 6) return false;
                    surface_.tree = std::move(roots_.back());
                    roots_.pop_back();
                }
                doc_.surfaces.push_back(std::move(surface_));
                return true;
            }
            default: return false;
        }
    }

    bool startArray() {
        if (depthOfStack_ == 0) return false;
        Open& o = top();
        if (o.frame == Frame::Node && pendingKey() == 6) {
            return push({Frame::Children, 0, o.node});
        }
        if (o.frame == Frame::Layout && (pendingKey() == kPad || pendingKey() == kMar)) {
            return push({Frame::Four, 0, o.node});
        }
        if (o.frame == Frame::Top && pendingKey() == 3) {
            return push({Frame::Surfaces, 0, nullptr});
        }
        return false;
    }

    bool endArray() {
        const Open o = pop();
        switch (o.frame) {
            case Frame::Children: return true;
            case Frame::Four: return o.keys == 4;
            case Frame::Surfaces: return o.keys > 0;
            default: return false;
        }
    }

    bool string(std::string_view s) {
        if (depthOfStack_ == 0) return false;
        Open& o = top();
        switch (o.frame) {
            case Frame::Node:
                if (pendingKey() == 0) {
                    if (s.empty()) return false;
                    o.node->type.assign(s);
                    return true;
                }
                if (pendingKey() == 1) {
                    o.node->name.assign(s);
                    return true;
                }
                return false;
            case Frame::Value:
                if (pendingKey() == 0) {
                    if (s.size() != 1) return false;
                    valueKind_ = s[0];
                    return valueKind_ == 's' || valueKind_ == 'i' || valueKind_ == 'd' || valueKind_ == 'b' ||
                           valueKind_ == 'c';
                }
                if (valueKind_ != 's') return false;
                *value_ = PropValue(std::string(s));
                return true;
            case Frame::Events: {
                if (!isHandlerText(s)) return false;
                const std::size_t before = o.node->events.size();
                o.node->events.emplace_hint(o.node->events.end(), std::move(eventKey_), std::string(s));
                return o.node->events.size() != before;  // else a repeated key
            }
            case Frame::Surface:
                if (pendingKey() == 0) {
                    if (s.empty() || doc_.findSurfaceIndex(s) >= 0) return false;
                    surface_.id.assign(s);
                    return true;
                }
                if (pendingKey() == 1) {
                    surface_.title.assign(s);
                    return true;
                }
                return false;
            case Frame::Top:
                if (pendingKey() != 4) return false;
                doc_.activeSurfaceId.assign(s);
                return true;
            default: return false;
        }
    }

    bool scalar(const Scalar& v) {
        if (depthOfStack_ == 0) return false;
        Open& o = top();
        switch (o.frame) {
            case Frame::Layout: {
                const int32_t k = pendingKey();
                if (!v.isInt() || k == kPad || k == kMar) return false;
                o.node->*kScalarLayoutFields[k] = static_cast<int32_t>(v.asInt64());
                return true;
            }
            case Frame::Four:
                if (!v.isInt() || o.keys >= 4) return false;
                (pendingKeyOfLayout() == kPad ? o.node->pad : o.node->mar)[o.keys++] = static_cast<int32_t>(v.asInt64());
                return true;
            case Frame::Node:
                if (pendingKey() != 2 || !v.isUint64()) return false;
                return setUid(*o.node, v.asUint64());
            case Frame::Value:
                return pendingKey() == 1 && propValue(v);
            case Frame::Surface:
                switch (pendingKey()) {
                    case 2:
                    case 3:
                        if (!v.isInt()) return false;
                        (pendingKey() == 2 ? surface_.w : surface_.h) = static_cast<int32_t>(v.asInt64());
                        return true;
                    case 4:
                        if (v.kind != Scalar::kBool) return false;
                        surface_.isMain = v.b;
                        return !v.b || mainCount_ == 0;
                    default: return false;
                }
            case Frame::Top:
                if (pendingKey() == 0) return v.isInt() && v.asInt64() == kSchemaVersion;
                if (pendingKey() == 1) {
                    if (!v.isUint64()) return false;
                    nextUid_ = v.asUint64();
                    return true;
                }
                return false;
            default: return false;
        }
    }

    // The layout key an open pad or margin array belongs to.
    int32_t pendingKeyOfLayout() { return stack_[depthOfStack_ - 2].keys - 1; }

    // Uids are collected in reading order; as long as each is above all
    // before it none repeats, and only otherwise are they sorted and
    // compared at the end. A table of the uids seen would cost a cache miss
    // per node.
    bool setUid(DesignNode& node, uint64_t uid) {
        if (uid == 0) return false;
        if (uid > largestUid_) {
            largestUid_ = uid;
        } else {
            uidsAscending_ = false;
        }
        uids_.push_back(uid);
        node.uid = uid;
        return true;
    }

    bool uidsUnique() {
        if (uidsAscending_) return true;
        std::sort(uids_.begin(), uids_.end());
        return std::adjacent_find(uids_.begin(), uids_.end()) == uids_.end();
    }

    bool propValue(const Scalar& v) {
        switch (valueKind_) {
            case 'i':
                if (v.kind == Scalar::kBool || v.kind == Scalar::kDouble || !v.isInt64()) return false;
                *value_ = PropValue(v.asInt64());
                return true;
            case 'd':
                if (v.kind == Scalar::kBool || !std::isfinite(v.asDouble())) return false;
                *value_ = PropValue(v.asDouble());
                return true;
            case 'b':
                if (v.kind != Scalar::kBool) return false;
                *value_ = PropValue(v.b);
                return true;
            case 'c':
                if (v.kind == Scalar::kBool || v.kind == Scalar::kDouble || !v.isUint()) return false;
                *value_ = PropValue(static_cast<uint32_t>(v.asUint64()));
                return true;
            default: return false;
        }
    }

    // The rules that span the whole text, once it has been read.
    bool finish() {
        if (mainCount_ != 1 || roots_.size() != 1 || !uidsUnique()) return false;
        doc_.surfaces[mainIndex_].tree = std::move(roots_.front());
        for (const auto& s : doc_.surfaces) {
            if (!s.tree || !metadataMatches(s)) return false;
        }
        if (!doc_.activeTree()) return false;
        if (largestUid_ == kUidMax || nextUid_ <= largestUid_) return false;
        doc_.schemaVersion = kSchemaVersion;
        doc_.nextUid = nextUid_;
        return true;
    }

    // Open objects and arrays: the top object, then two per level of nodes
    // (the node and its child list) and two below the deepest node.
    static constexpr int32_t kMaxOpen = 4 + 2 * kMaxDepth + 2;

    Document& doc_;
    std::array<Open, kMaxOpen> stack_;
    int32_t depthOfStack_ = 0;
    // Trees not yet given to a surface: the main tree, then the tree of the
    // child surface being read.
    std::vector<DesignNodePtr> roots_;
    DesignSurface surface_;
    PropValue* value_ = nullptr;
    char valueKind_ = 0;
    std::string eventKey_;
    std::vector<uint64_t> uids_;
    bool uidsAscending_ = true;
    uint64_t largestUid_ = 0;
    uint64_t nextUid_ = 0;
    uint32_t nodeCount_ = 0;
    int32_t depth_ = 0;
    int mainCount_ = 0;
    std::size_t mainIndex_ = 0;
    bool finished_ = false;
};

// Reads the text into doc; message holds the reason on failure.
bool readInto(std::string_view text, Document& doc, std::string* message) {
    if (text.empty()) {
        setMessage(message, kMsgEmptyText);
        return false;
    }
    if (text.size() > kMaxDocumentBytes) {
        setMessage(message, kMsgTextTooLarge);
        return false;
    }
    if (!hasBomOrZeroByte(text)) {
        if (DirectReader(doc).read(text) && !hasLoneSurrogateEscape(text)) return true;
        doc = Document();
    }
    JsonDocument json;
    if (!parseJson(text, json)) {
        setMessage(message, kMsgInvalidJson);
        return false;
    }
    if (!json.IsObject()) {
        setMessage(message, kMsgRootNotObject);
        return false;
    }
    const JsonValue* top[5];
    if (!checkKnownFields(json, message, kTopKeys, top)) return false;
    const JsonValue *schema = top[0], *nextUid = top[1], *root = top[2], *surfaces = top[3], *active = top[4];

    if (!schema || !schema->IsInt() || schema->GetInt() != kSchemaVersion) {
        setMessage(message, kMsgSchema);
        return false;
    }
    doc.schemaVersion = kSchemaVersion;

    if (!root || !root->IsObject()) {
        setMessage(message, kMsgMainMissing);
        return false;
    }
    ReadState state;
    bool ok = true;
    DesignNodePtr mainTree = readNode(*root, 1, state, ok, message);
    if (!mainTree || mainTree->type != "Window") {
        setMessageIfEmpty(message, kMsgMainInvalid);
        return false;
    }

    if (!surfaces || !surfaces->IsArray() || surfaces->Empty() || surfaces->Size() > kMaxSurfaces) {
        setMessage(message, kMsgSurfaceList);
        return false;
    }
    if (!active || !active->IsString()) {
        setMessage(message, kMsgActiveIdInvalid);
        return false;
    }
    doc.activeSurfaceId.assign(active->GetString(), active->GetStringLength());

    int mainCount = 0;
    std::size_t mainIndex = 0;
    doc.surfaces.reserve(surfaces->Size());
    for (const JsonValue& entry : surfaces->GetArray()) {
        auto surfaceFailed = [&] {
            setMessageIfEmpty(message, kMsgOneMain);
            return false;
        };
        const JsonValue* f[6];
        if (!checkKnownFields(entry, message, kSurfaceKeys, f)) return surfaceFailed();
        const JsonValue *id = f[0], *title = f[1], *w = f[2], *h = f[3], *isMain = f[4], *tree = f[5];
        if (!id || !id->IsString() || !title || !title->IsString() || !w || !w->IsInt() || !h || !h->IsInt() ||
            !isMain || !isMain->IsBool()) {
            return surfaceFailed();
        }
        DesignSurface surface;
        surface.id.assign(id->GetString(), id->GetStringLength());
        surface.title.assign(title->GetString(), title->GetStringLength());
        surface.w = w->GetInt();
        surface.h = h->GetInt();
        surface.isMain = isMain->GetBool();
        if (surface.id.empty() || doc.findSurfaceIndex(surface.id) >= 0) return surfaceFailed();
        if (surface.isMain) {
            ++mainCount;
            if (tree) return surfaceFailed();
            mainIndex = doc.surfaces.size();
        } else {
            if (!tree || !tree->IsObject()) return surfaceFailed();
            surface.tree = readNode(*tree, 1, state, ok, message);
            if (!surface.tree || surface.tree->type != "Window") return surfaceFailed();
        }
        doc.surfaces.push_back(std::move(surface));
    }
    if (mainCount != 1) {
        setMessage(message, kMsgOneMain);
        return false;
    }
    doc.surfaces[mainIndex].tree = std::move(mainTree);

    for (const auto& s : doc.surfaces) {
        if (!s.tree || !metadataMatches(s)) {
            setMessage(message, kMsgMetadata);
            return false;
        }
    }
    if (!doc.activeTree()) {
        setMessage(message, kMsgActiveNoTree);
        return false;
    }
    if (!nextUid || !nextUid->IsUint64() || state.largestUid == kUidMax || nextUid->GetUint64() <= state.largestUid) {
        setMessage(message, kMsgNextUid);
        return false;
    }
    doc.nextUid = nextUid->GetUint64();
    return true;
}

std::string encode(const Document& doc, std::string* message) {
    if (doc.surfaces.empty()) {
        setMessage(message, kMsgNoSurface);
        return {};
    }
    if (doc.surfaces.size() > kMaxSurfaces) {
        setMessage(message, kMsgTooManySurfaces);
        return {};
    }
    if (doc.activeSurfaceIndex() < 0) {
        setMessage(message, kMsgActiveInvalid);
        return {};
    }
    uint32_t nodeCount = 0;
    for (const auto& s : doc.surfaces) {
        if (!checkTreeForSave(s.tree.get(), nodeCount, message)) return {};
    }
    const DesignSurface* mainSurface = nullptr;
    if (!checkSurfacesForSave(doc, mainSurface, message)) return {};

    std::string text;
    // About 2 KiB of text per node with typical property counts; the writer
    // never lets the text grow past what a document may hold.
    text.reserve(std::min<std::size_t>(static_cast<std::size_t>(nodeCount) * 2048 + 4096, kMaxDocumentBytes));
    DocumentWriter writer(text);
    if (!writer.write(doc, *mainSurface, message)) return {};
    return text;
}

}  // namespace

std::string encodeDocumentJson(const Document& document, std::string* message) {
    if (message) message->clear();
    return encode(document, message);
}

bool decodeDocumentJson(std::string_view text, Document& target, std::string* message) {
    if (message) message->clear();
    Document fresh;
    if (!readInto(text, fresh, message)) return false;
    target = std::move(fresh);
    if (message) message->clear();
    return true;
}

std::string writeDocumentJson(const Document& document, std::string* message) {
    if (message) message->clear();
    if (!visit_document<kReadOnlyValidation>(document, message, WindowReferences::Checked, nullptr,
                                              LibraryLimits::Flagged))
        return {};
    return encode(document, message);
}

bool readDocumentJson(std::string_view text, Document& target, std::string* message, DesignFault* fault) {
    if (message) message->clear();
    Document fresh;
    if (!readInto(text, fresh, message)) return false;
    if (message) message->clear();
    if (!visit_document<kReadOnlyValidation>(static_cast<const Document&>(fresh), message, WindowReferences::Checked,
                                              fault, LibraryLimits::Flagged)) {
        return false;
    }
    target = std::move(fresh);
    if (message) message->clear();
    return true;
}

}  // namespace kiv::designer
