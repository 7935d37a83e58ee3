/*
 * Moves a design document between memory and disk, always as one complete JSON text. Saving
 * validates and serializes the document before the file layer is touched, then leaves temporary
 * file and replacement to replaceFileSafely. Loading runs the other way: it collects the whole
 * file in a buffer, closes it, and only then parses. The overloads without a FileLayer forward to
 * the platform's one.
 */
#include "designer/document/document_file.h"

#include <algorithm>

#include "designer/document/document_json.h"
#include "designer/document/safe_file.h"
#include "designer/document/text_conversion.h"

namespace kiv::designer {

namespace {

// Keeps each read request within uint32_t, so the narrowing cast in the read loop loses nothing.
constexpr std::size_t kMaxReadChunk = 1u << 30;

void setMessage(std::string* message, const char* text) {
    if (message) *message = text;
}

}  // namespace

bool saveDocumentFile(FileLayer& files, const Document& document, std::string_view path, std::string* message) {
    if (message) message->clear();
    const std::string text = writeDocumentJson(document, message);
    // A serialized document holds at least its outer braces, so empty text can only mean refusal,
    // and the message already holds the reason.
    if (text.empty()) return false;
    std::wstring widePath;
    if (!utf8ToWide(path, widePath)) {
        setMessage(message, "The design document path is not valid UTF-8.");
        return false;
    }
    switch (replaceFileSafely(files, widePath, {}, text)) {
        case SafeWriteResult::Written:
            if (message) message->clear();
            return true;
        case SafeWriteResult::CreateFailed:
            setMessage(message, "Unable to create a temporary design document beside the target file.");
            return false;
        case SafeWriteResult::WriteFailed:
            setMessage(message, "Unable to durably write the temporary design document.");
            return false;
        case SafeWriteResult::PlaceFailed:
            break;
    }
    setMessage(message, "Unable to atomically replace the design document.");
    return false;
}

bool saveDocumentFile(const Document& document, std::string_view path, std::string* message) {
    return saveDocumentFile(platformFileLayer(), document, path, message);
}

bool loadDocumentFile(FileLayer& files, std::string_view path, Document& target, std::string* message,
                      DesignFault* fault) {
    if (message) message->clear();
    std::wstring widePath;
    if (!utf8ToWide(path, widePath)) {
        setMessage(message, "The design document path is not valid UTF-8.");
        return false;
    }
    FileLayer::Handle handle = 0;
    if (!files.openForRead(widePath, handle)) {
        setMessage(message, "Unable to open the design document.");
        return false;
    }
    uint64_t size = 0;
    // Checked before the buffer is allocated, so the reported size cannot demand more than the
    // limit.
    if (!files.fileSize(handle, size) || size > kMaxDocumentBytes) {
        files.close(handle);
        setMessage(message, "The design document exceeds the maximum file size.");
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto chunk = static_cast<uint32_t>(std::min(bytes.size() - filled, kMaxReadChunk));
        uint32_t done = 0;
        // Short reads are fine: with 10 bytes expected and 4 delivered, the next pass asks for 6.
        // Zero bytes means the file ended before its reported size, and accepting that would loop
        // forever.
        if (!files.read(handle, bytes.data() + filled, chunk, done) || done == 0 || done > chunk) {
            files.close(handle);
            setMessage(message, "Unable to read the design document.");
            return false;
        }
        filled += done;
    }
    // Any return added between opening and this point must close the handle itself.
    files.close(handle);
    // An empty file skips the loop and is refused here as empty text.
    if (!readDocumentJson(bytes, target, message, fault)) return false;
    // Must follow the parse: its move assignment replaces every field of target, so a path set
    // earlier would be lost.
    target.filePath.assign(path.data(), path.size());
    return true;
}

bool loadDocumentFile(std::string_view path, Document& target, std::string* message, DesignFault* fault) {
    return loadDocumentFile(platformFileLayer(), path, target, message, fault);
}

}  // namespace kiv::designer
