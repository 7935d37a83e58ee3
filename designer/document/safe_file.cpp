#include "designer/document/safe_file.h"

#include <algorithm>
#include <cstdint>

namespace kiv::designer {

namespace {

constexpr int kNameAttempts = 32;
// Largest amount handed to one write or read call.
constexpr std::size_t kMaxChunk = 1u << 30;

std::wstring decimal(uint64_t value) {
    std::string digits = std::to_string(value);
    return std::wstring(digits.begin(), digits.end());
}

bool writeAll(FileLayer& files, FileLayer::Handle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<uint32_t>(std::min(bytes.size(), kMaxChunk));
        uint32_t done = 0;
        if (!files.write(handle, bytes.data(), chunk, done) || done == 0 || done > chunk) return false;
        bytes.remove_prefix(done);
    }
    return true;
}

}  // namespace

SafeWriteResult replaceFileSafely(FileLayer& files, const std::wstring& target, std::string_view prefix,
                                  std::string_view content) {
    std::wstring temp;
    FileLayer::Handle handle = 0;
    bool created = false;
    // The name holds the process id, the tick count and the attempt number,
    // so concurrent writers pick different names; create-new makes a clash
    // fail the attempt instead of overwriting another writer's file.
    for (int attempt = 0; attempt < kNameAttempts && !created; ++attempt) {
        temp = target + L".tmp." + decimal(files.currentProcessId()) + L"." + decimal(files.tickCount()) + L"." +
               decimal(static_cast<uint64_t>(attempt));
        switch (files.createNew(temp, handle)) {
            case FileLayer::CreateResult::Created:
                created = true;
                break;
            case FileLayer::CreateResult::NameTaken:
                break;
            case FileLayer::CreateResult::Failed:
                return SafeWriteResult::CreateFailed;
        }
    }
    if (!created) return SafeWriteResult::CreateFailed;

    bool ok = writeAll(files, handle, prefix) && writeAll(files, handle, content);
    ok = ok && files.flush(handle);
    ok = files.close(handle) && ok;  // closed in every case
    if (!ok) {
        files.remove(temp);
        return SafeWriteResult::WriteFailed;
    }

    if (!files.exists(target)) {
        if (files.moveNew(temp, target)) return SafeWriteResult::Written;
        files.remove(temp);
        return SafeWriteResult::PlaceFailed;
    }
    switch (files.replace(target, temp)) {
        case FileLayer::ReplaceResult::Replaced:
            return SafeWriteResult::Written;
        case FileLayer::ReplaceResult::Failed:
            files.remove(temp);
            return SafeWriteResult::PlaceFailed;
        case FileLayer::ReplaceResult::TargetDisplaced:
            // The old file has left the target's name and the new content
            // lives only in the temporary file: put it in place when the name
            // is free, and never delete it.
            if (!files.exists(target) && files.moveNew(temp, target)) return SafeWriteResult::Written;
            return SafeWriteResult::PlaceFailed;
    }
    return SafeWriteResult::PlaceFailed;
}

bool writeFileAtomic(FileLayer& files, const std::wstring& target, std::string_view content) {
    return replaceFileSafely(files, target, kUtf8ByteOrderMark, content) == SafeWriteResult::Written;
}

bool writeFileAtomic(const std::wstring& target, std::string_view content) {
    return writeFileAtomic(platformFileLayer(), target, content);
}

}  // namespace kiv::designer
