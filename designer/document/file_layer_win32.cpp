// The file layer over the Win32 file functions.

#include <windows.h>

#include "designer/document/file_layer.h"

namespace kiv::designer {

namespace {

// Undoes the cast made when a file is opened. Handle is a plain integer so that the interface
// needs no Windows header.
HANDLE toHandle(FileLayer::Handle h) { return reinterpret_cast<HANDLE>(h); }

// Holds no state. wchar_t is 16 bits here, so paths pass through unconverted, and out parameters
// are written only on success.
class Win32FileLayer final : public FileLayer {
public:
    uint32_t currentProcessId() override { return GetCurrentProcessId(); }

    // The 64-bit counter does not wrap after about 49.7 days as the 32-bit one does.
    uint64_t tickCount() override { return GetTickCount64(); }

    CreateResult createNew(const std::wstring& path, Handle& handle) override {
        // CREATE_NEW checks and creates in one step. The share mode 0 keeps everyone else from
        // opening the file until this handle is closed.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_FLAG_WRITE_THROUGH | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return GetLastError() == ERROR_FILE_EXISTS ? CreateResult::NameTaken : CreateResult::Failed;
        }
        handle = reinterpret_cast<Handle>(h);
        return CreateResult::Created;
    }

    bool openForRead(const std::wstring& path, Handle& handle) override {
        // With all three share modes the open also succeeds while another program has the file
        // open for writing. The file can then change during reading, so an earlier fileSize is no
        // promise of how much will be read.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        handle = reinterpret_cast<Handle>(h);
        return true;
    }

    bool fileSize(Handle handle, uint64_t& size) override {
        LARGE_INTEGER li{};
        // A negative size would turn into a huge one in the unsigned cast.
        if (!GetFileSizeEx(toHandle(handle), &li) || li.QuadPart < 0) return false;
        size = static_cast<uint64_t>(li.QuadPart);
        return true;
    }

    bool read(Handle handle, char* buffer, uint32_t size, uint32_t& done) override {
        DWORD n = 0;
        // At the end of the file ReadFile succeeds with a count of 0, which is passed on as the
        // end mark.
        if (!ReadFile(toHandle(handle), buffer, size, &n, nullptr)) return false;
        done = n;
        return true;
    }

    bool write(Handle handle, const char* data, uint32_t size, uint32_t& done) override {
        DWORD n = 0;
        if (!WriteFile(toHandle(handle), data, size, &n, nullptr)) return false;
        done = n;
        return true;
    }

    // FlushFileBuffers needs write access, so the handle must come from createNew, not
    // openForRead.
    bool flush(Handle handle) override { return FlushFileBuffers(toHandle(handle)) != 0; }

    bool close(Handle handle) override { return CloseHandle(toHandle(handle)) != 0; }

    bool exists(const std::wstring& path) override {
        // Directories count as existing too.
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    bool moveNew(const std::wstring& from, const std::wstring& to) override {
        // Without MOVEFILE_REPLACE_EXISTING a taken name makes the call fail, and without
        // MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }

    ReplaceResult replace(const std::wstring& target, const std::wstring& replacement) override {
        // ReplaceFileW needs an existing target, whose attributes and access rights the new
        // content takes over. A name not yet in use is a case for moveNew.
        if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                         nullptr)) {
            return ReplaceResult::Replaced;
        }
        switch (GetLastError()) {
            // The target has already been moved out of its name (1177: it
            // lives on under another name; 1176: without a backup name it is
            // gone) while the replacement could not take its place: the new
            // content now exists only in the replacement file.
            case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
            case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
                return ReplaceResult::TargetDisplaced;
            default:
                // Here both files still have their names, so the caller loses nothing by dropping
                // the replacement.
                return ReplaceResult::Failed;
        }
    }

    bool remove(const std::wstring& path) override { return DeleteFileW(path.c_str()) != 0; }
};

}  // namespace

FileLayer& platformFileLayer() {
    static Win32FileLayer layer;
    return layer;
}

}  // namespace kiv::designer
