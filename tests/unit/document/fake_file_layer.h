/*
 * Keeps file contents as strings keyed by path, so code that saves and loads through FileLayer can
 * be tested without a disk. A test fills files, sets switches, runs the code and then looks at
 * files and the call counters. An open handle is a number that leads to a path, and reads and
 * writes look the contents up through that path. Switches and counters belong to the object, not
 * to a handle, so they carry over from one operation to the next.
 */
#pragma once
// An in-memory file system behind the FileLayer seam, in which any single
// call can be made to fail.

#include <map>
#include <set>
#include <string>

#include "designer/document/file_layer.h"

namespace kiv::designer::fixtures {

class FakeFileLayer : public FileLayer {
public:
    std::map<std::wstring, std::string> files;
    // Only replace consults this set; write, moveNew and remove ignore it.
    std::set<std::wstring> readOnly;

    // Failure switches.
    bool failCreate = false;
    bool failWriteAfterFirst = false;  // the first write succeeds, later ones fail
    bool writeReturnsZero = false;
    uint32_t maxWriteChunk = 0;        // 0: no limit; else short writes
    bool failFlush = false;
    bool failClose = false;
    bool failMoveNew = false;
    bool failReplace = false;
    bool displaceOnReplace = false;    // the platform moved the target away, then failed
    bool failOpen = false;
    bool failSize = false;
    uint64_t reportedSize = UINT64_MAX;  // != UINT64_MAX: reported instead of the true size
    bool failRead = false;

    int writeCalls = 0;
    int closeCalls = 0;
    int readCalls = 0;
    std::wstring lastCreated;

    uint32_t currentProcessId() override { return 4242; }
    uint64_t tickCount() override { return 777; }

    CreateResult createNew(const std::wstring& path, Handle& handle) override {
        // Recorded before the checks, so it also holds a name whose creation failed or was already
        // taken.
        lastCreated = path;
        if (failCreate) return CreateResult::Failed;
        if (files.count(path)) return CreateResult::NameTaken;
        files[path];
        open_[++nextHandle_] = path;
        handle = nextHandle_;
        return CreateResult::Created;
    }

    bool openForRead(const std::wstring& path, Handle& handle) override {
        if (failOpen || !files.count(path)) return false;
        open_[++nextHandle_] = path;
        readPos_[nextHandle_] = 0;
        handle = nextHandle_;
        return true;
    }

    bool fileSize(Handle handle, uint64_t& size) override {
        if (failSize) return false;
        size = reportedSize != UINT64_MAX ? reportedSize : files[open_.at(handle)].size();
        return true;
    }

    bool read(Handle handle, char* buffer, uint32_t size, uint32_t& done) override {
        ++readCalls;
        if (failRead) return false;
        const std::string& data = files[open_.at(handle)];
        std::size_t& pos = readPos_[handle];
        // Bytes left after pos, capped at size: with 10 bytes stored, pos 8 and size 4, done is 2.
        // The next read succeeds with done 0, which marks the end.
        done = static_cast<uint32_t>(std::min<std::size_t>(size, data.size() - std::min(pos, data.size())));
        data.copy(buffer, done, pos);
        pos += done;
        return true;
    }

    bool write(Handle handle, const char* data, uint32_t size, uint32_t& done) override {
        ++writeCalls;
        // writeCalls is not reset between files, so a second save on the same object fails at its
        // first write.
        if (failWriteAfterFirst && writeCalls > 1) return false;
        if (writeReturnsZero) {
            done = 0;
            return true;
        }
        // With maxWriteChunk 4 and size 10, done is 4 and the call still succeeds; the caller has
        // to send the other 6 bytes.
        done = maxWriteChunk ? std::min(size, maxWriteChunk) : size;
        files[open_.at(handle)].append(data, done);
        return true;
    }

    bool flush(Handle) override { return !failFlush; }

    bool close(Handle handle) override {
        ++closeCalls;
        // The handle is gone even when failure is reported; using it afterwards makes open_.at
        // throw.
        open_.erase(handle);
        return !failClose;
    }

    bool exists(const std::wstring& path) override { return files.count(path) != 0; }

    bool moveNew(const std::wstring& from, const std::wstring& to) override {
        if (failMoveNew || files.count(to) || !files.count(from)) return false;
        files[to] = std::move(files[from]);
        files.erase(from);
        return true;
    }

    ReplaceResult replace(const std::wstring& target, const std::wstring& replacement) override {
        // Takes precedence over failReplace. The replacement stays under its own name, so the
        // caller can still move it into place.
        if (displaceOnReplace) {
            files.erase(target);
            return ReplaceResult::TargetDisplaced;
        }
        if (failReplace || readOnly.count(target) || !files.count(replacement)) return ReplaceResult::Failed;
        files[target] = std::move(files[replacement]);
        files.erase(replacement);
        return ReplaceResult::Replaced;
    }

    bool remove(const std::wstring& path) override { return files.erase(path) != 0; }

private:
    std::map<Handle, std::wstring> open_;
    std::map<Handle, std::size_t> readPos_;
    Handle nextHandle_ = 100;
};

}  // namespace kiv::designer::fixtures
