#pragma once
// Files are never written in place: new content goes to a fresh temporary
// file beside the target, is flushed to the disk, and only then takes the
// target's place in one call.

#include <string>
#include <string_view>

#include "designer/document/file_layer.h"

namespace kiv::designer {

// How the safe replacement procedure ended.
enum class SafeWriteResult {
    Written,
    CreateFailed,  // no temporary file could be created (nothing left behind)
    WriteFailed,   // writing, flushing or closing failed (temporary file deleted)
    PlaceFailed,   // the temporary file could not take the target's place
};

// Writes `prefix` then `content` to a temporary file beside the target and
// puts it in the target's place. After any failure the target is unchanged or,
// when the platform had already moved it away, the new content is kept in the
// temporary file rather than lost.
SafeWriteResult replaceFileSafely(FileLayer& files, const std::wstring& target, std::string_view prefix,
                                  std::string_view content);

// The UTF-8 byte order mark that writeFileAtomic puts before the content.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// True when the target holds exactly the UTF-8 byte order mark followed by
// the content: kUtf8ByteOrderMark.size() + content.size() bytes.
bool writeFileAtomic(const std::wstring& target, std::string_view content);
bool writeFileAtomic(FileLayer& files, const std::wstring& target, std::string_view content);

}  // namespace kiv::designer
