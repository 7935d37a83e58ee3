// The file layer over POSIX calls, for the native build and its tests.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "designer/document/file_layer.h"
#include "designer/document/text_conversion.h"

namespace kiv::designer {

namespace {

// UTF-16 code units to a UTF-8 path; unpaired surrogates become U+FFFD.
std::string narrow(const std::wstring& path) {
    // Each loop pass takes one code unit or one surrogate pair, so a character outside the BMP
    // yields a single four-byte UTF-8 sequence.
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // wchar_t is usually 32 bits wide on POSIX systems; the mask keeps the 16 bits that make
        // up a code unit.
        uint32_t c = static_cast<uint32_t>(path[i]) & 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size()) {
            uint32_t low = static_cast<uint32_t>(path[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // increment skips the low half just used.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Joined pairs are 0x10000 or more by now, so what is still in this range is a half
        // without its partner.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

// Holds no state: a Handle is the file descriptor itself, and out parameters are written only on
// success.
class PosixFileLayer final : public FileLayer {
public:
    uint32_t currentProcessId() override { return static_cast<uint32_t>(::getpid()); }

    uint64_t tickCount() override {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        // Whole milliseconds, fractions cut off: 12 s and 345678901 ns give 12345.
        return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    }

    CreateResult createNew(const std::wstring& path, Handle& handle) override {
        // O_EXCL makes the existence check and the creation one step, so two processes cannot both
        // create the same name. The process umask reduces the 0666 mode.
        int fd = ::open(narrow(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return errno == EEXIST ? CreateResult::NameTaken : CreateResult::Failed;
        handle = fd;
        return CreateResult::Created;
    }

    bool openForRead(const std::wstring& path, Handle& handle) override {
        int fd = ::open(narrow(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        handle = fd;
        return true;
    }

    bool fileSize(Handle handle, uint64_t& size) override {
        struct stat st{};
        // POSIX lets a directory be opened for reading, so openForRead alone does not rule one
        // out. Only for a regular file is st_size taken as the content's length.
        if (::fstat(static_cast<int>(handle), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        size = static_cast<uint64_t>(st.st_size);
        return true;
    }

    bool read(Handle handle, char* buffer, uint32_t size, uint32_t& done) override {
        ssize_t n;
        // A signal that arrives before any byte is transferred ends the call with EINTR, which is
        // not an error of the file.
        do {
            n = ::read(static_cast<int>(handle), buffer, size);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return false;
        done = static_cast<uint32_t>(n);
        return true;
    }

    bool write(Handle handle, const char* data, uint32_t size, uint32_t& done) override {
        ssize_t n;
        do {
            n = ::write(static_cast<int>(handle), data, size);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return false;
        // A short count is still success; the caller has to pass the remaining bytes again.
        done = static_cast<uint32_t>(n);
        return true;
    }

    bool flush(Handle handle) override { return ::fsync(static_cast<int>(handle)) == 0; }

    // Not repeated after EINTR, unlike read and write: Linux has released the descriptor by then,
    // and a second close could hit one that another thread just opened.
    bool close(Handle handle) override { return ::close(static_cast<int>(handle)) == 0; }

    bool exists(const std::wstring& path) override {
        struct stat st{};
        return ::stat(narrow(path).c_str(), &st) == 0;
    }

    bool moveNew(const std::wstring& from, const std::wstring& to) override {
        // A plain rename would overwrite an existing target.
        const std::string source = narrow(from);
        const std::string target = narrow(to);
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
        // Only these two errors mean that the flag or the call is unsupported. Any other, such as
        // EEXIST for a taken name, is the final answer.
        if (errno != EINVAL && errno != ENOSYS) return false;
        // File systems without that flag: a hard link also fails on an
        // existing target; then drop the temporary name.
        if (::link(source.c_str(), target.c_str()) != 0) return false;
        ::unlink(source.c_str());
        return true;
    }

    ReplaceResult replace(const std::wstring& target, const std::wstring& replacement) override {
        const std::string targetPath = narrow(target);
        // Like a read-only file on Windows, a target without any write
        // permission bit is not replaced (checked on the bits, so that it
        // holds for the superuser too).
        struct stat st{};
        // Mode 0444 is refused, 0644 passes. If stat fails, for instance because the target is
        // missing, rename decides.
        if (::stat(targetPath.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return ReplaceResult::Failed;
        }
        // rename switches the name in one step, so a failure leaves both files in place and
        // TargetDisplaced does not occur here.
        return ::rename(narrow(replacement).c_str(), targetPath.c_str()) == 0 ? ReplaceResult::Replaced
                                                                                : ReplaceResult::Failed;
    }

    bool remove(const std::wstring& path) override { return ::unlink(narrow(path).c_str()) == 0; }
};

}  // namespace

// Created on the first call, which C++ makes thread-safe; each caller gets the same object.
FileLayer& platformFileLayer() {
    static PosixFileLayer layer;
    return layer;
}

}  // namespace kiv::designer
