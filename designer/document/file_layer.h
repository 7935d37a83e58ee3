#pragma once
// The few file-system calls that loading and safe saving need, behind one
// small interface so the procedures above it stay platform-neutral and tests
// can make any single call fail. Paths are UTF-16 code units on every
// platform (std::wstring; on Windows exactly the platform's wide strings).

#include <cstdint>
#include <string>

namespace kiv::designer {

class FileLayer {
public:
    using Handle = std::intptr_t;

    enum class CreateResult {
        Created,    // handle is open for writing
        NameTaken,  // a file of that name exists already; nothing was opened
        Failed,     // any other error (missing directory, denied access ...)
    };

    enum class ReplaceResult {
        Replaced,
        // Failed with the target and the replacement both left as they were.
        Failed,
        // Failed after the target was moved away or removed: the new content
        // exists only in the replacement file, which must therefore be kept.
        TargetDisplaced,
    };

    virtual ~FileLayer() = default;

    virtual uint32_t currentProcessId() = 0;
    // Milliseconds since system start.
    virtual uint64_t tickCount() = 0;

    // Creates a new file for writing, with write-through; never opens an
    // existing file.
    virtual CreateResult createNew(const std::wstring& path, Handle& handle) = 0;
    // Opens an existing file for reading, sharing read, write and delete.
    virtual bool openForRead(const std::wstring& path, Handle& handle) = 0;
    virtual bool fileSize(Handle handle, uint64_t& size) = 0;
    // Reads at most `size` bytes; `done` receives the count (0 at the end).
    virtual bool read(Handle handle, char* buffer, uint32_t size, uint32_t& done) = 0;
    // Writes at most `size` bytes; `done` receives the count, possibly fewer.
    virtual bool write(Handle handle, const char* data, uint32_t size, uint32_t& done) = 0;
    // Returns once the written data has reached the disk.
    virtual bool flush(Handle handle) = 0;
    virtual bool close(Handle handle) = 0;

    // False also when the attributes cannot be read.
    virtual bool exists(const std::wstring& path) = 0;
    // Renames within one directory; fails when `to` exists.
    virtual bool moveNew(const std::wstring& from, const std::wstring& to) = 0;
    // Gives the target the replacement's content in one step; the
    // replacement's name disappears on success.
    virtual ReplaceResult replace(const std::wstring& target, const std::wstring& replacement) = 0;
    virtual bool remove(const std::wstring& path) = 0;
};

// The file layer of the platform the program runs on.
FileLayer& platformFileLayer();

}  // namespace kiv::designer
