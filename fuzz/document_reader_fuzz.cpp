// Feeds arbitrary bytes to the design document reader. Besides crashes,
// leaks and undefined behaviour it checks the promise that every text the
// writer produces reads back and is written again byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "designer/document/document_json.h"

using kiv::designer::Document;

namespace {

void require(bool condition, const char* what, const std::string& message) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s (%s)\n", what, message.c_str());
        std::abort();
    }
}

// An event bound to an empty name is read as text (validation refuses it
// later) but never written.
bool bindsAnEmptyHandler(const kiv::designer::DesignNode* node) {
    if (node == nullptr) return false;
    for (const auto& [event, handler] : node->events)
        if (handler.empty()) return true;
    for (const auto& child : node->children)
        if (bindsAnEmptyHandler(child.get())) return true;
    return false;
}

bool bindsAnEmptyHandler(const Document& doc) {
    for (const auto& surface : doc.surfaces)
        if (bindsAnEmptyHandler(surface.tree.get())) return true;
    return false;
}

// The written text with its last top-level member ("activeSurfaceId") moved
// to the front: the same content in an order the writer never produces.
std::string lastMemberFirst(const std::string& text) {
    const std::size_t at = text.rfind("\"activeSurfaceId\"");
    const std::size_t comma = text.rfind(',', at);
    const std::size_t close = text.rfind('}');
    return "{" + text.substr(at, close - at) + "," + text.substr(1, comma - 1) + text.substr(close);
}

template <typename Read, typename Write>
void checkRoundTrip(std::string_view text, Read read, Write write) {
    Document doc;
    std::string message;
    if (!read(text, doc, &message)) {
        require(!message.empty(), "a refused text names its reason", message);
        return;
    }
    const std::string written = write(doc, &message);
    // A compact text may grow past the size limit once pretty-printed.
    if (written.empty() && message == "The serialized design document exceeds the maximum file size.") return;
    if (written.empty() && bindsAnEmptyHandler(doc)) return;
    require(!written.empty(), "a document that was read can be written", message);
    Document again;
    require(read(written, again, &message), "a written text reads back", message);
    require(write(again, &message) == written, "writing is stable", message);
    // Texts in the written key order are read by a shortcut; any other order
    // takes the general way, which must build the same document.
    Document reordered;
    require(read(lastMemberFirst(written), reordered, &message), "a reordered text reads back", message);
    require(write(reordered, &message) == written, "key order does not change what is read", message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The text form alone, which most inputs get deepest into ...
    checkRoundTrip(text, kiv::designer::decodeDocumentJson, kiv::designer::encodeDocumentJson);
    // ... and the full reader with the document validation.
    const auto readChecked = [](std::string_view in, Document& doc, std::string* message) {
        return kiv::designer::readDocumentJson(in, doc, message);
    };
    checkRoundTrip(text, readChecked, kiv::designer::writeDocumentJson);
    return 0;
}
