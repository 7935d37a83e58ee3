#pragma once
// Wraps the real file layer and makes one kind of call fail, so the safe
// replacement procedure can be checked against the real file system with
// each step failing in turn. Shared by the native and the Windows tests.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/document/document_file.h"
#include "designer/document/file_layer.h"

namespace kiv::designer::fixtures {

enum class FailingCall {
    None,
    Create,
    Write,         // the first write stores a few bytes, every later one fails
    Flush,
    Close,         // the handle is closed, the call still reports failure
    MoveNew,
    Replace,
    Displace,      // the target is moved away, then the replacement fails
    DisplaceStuck, // as Displace, and the first placement fails as well
};

class FailingFileLayer : public FileLayer {
public:
    FailingFileLayer(FileLayer& real, FailingCall failing) : real_(real), failing_(failing) {}

    uint32_t currentProcessId() override { return real_.currentProcessId(); }
    uint64_t tickCount() override { return real_.tickCount(); }
    CreateResult createNew(const std::wstring& path, Handle& handle) override {
        if (failing_ == FailingCall::Create) return CreateResult::Failed;
        return real_.createNew(path, handle);
    }
    bool openForRead(const std::wstring& path, Handle& handle) override { return real_.openForRead(path, handle); }
    bool fileSize(Handle handle, uint64_t& size) override { return real_.fileSize(handle, size); }
    bool read(Handle handle, char* buffer, uint32_t size, uint32_t& done) override {
        return real_.read(handle, buffer, size, done);
    }
    bool write(Handle handle, const char* data, uint32_t size, uint32_t& done) override {
        if (failing_ == FailingCall::Write) {
            if (writes_++ > 0) return false;
            return real_.write(handle, data, size < 16 ? size : 16, done);
        }
        return real_.write(handle, data, size, done);
    }
    bool flush(Handle handle) override { return failing_ != FailingCall::Flush && real_.flush(handle); }
    bool close(Handle handle) override { return real_.close(handle) && failing_ != FailingCall::Close; }
    bool exists(const std::wstring& path) override { return real_.exists(path); }
    bool moveNew(const std::wstring& from, const std::wstring& to) override {
        if (failing_ == FailingCall::MoveNew || failing_ == FailingCall::DisplaceStuck) return false;
        return real_.moveNew(from, to);
    }
    ReplaceResult replace(const std::wstring& target, const std::wstring& replacement) override {
        if (failing_ == FailingCall::Replace) return ReplaceResult::Failed;
        if (failing_ == FailingCall::Displace || failing_ == FailingCall::DisplaceStuck) {
            real_.remove(target);
            return ReplaceResult::TargetDisplaced;
        }
        return real_.replace(target, replacement);
    }
    bool remove(const std::wstring& path) override { return real_.remove(path); }

private:
    FileLayer& real_;
    FailingCall failing_;
    int writes_ = 0;
};

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Saves `document` over an existing file in `dir` with each call failing in
// turn, and checks that the file afterwards holds the old or the new text
// whole and that no temporary file is left, except where it holds the only
// copy of the new text.
inline void checkEachFailingCallLeavesAWholeFile(const std::filesystem::path& dir, const Document& document,
                                                 const std::string& newText) {
    struct Case {
        FailingCall call;
        bool saved;
        bool targetExists;  // before the save
        bool keepsTemporary;
    };
    const std::vector<Case> cases = {
        {FailingCall::None, true, true, false},          {FailingCall::None, true, false, false},
        {FailingCall::Create, false, true, false},       {FailingCall::Write, false, true, false},
        {FailingCall::Flush, false, true, false},        {FailingCall::Close, false, true, false},
        {FailingCall::MoveNew, false, false, false},     {FailingCall::Replace, false, true, false},
        {FailingCall::Displace, true, true, false},      {FailingCall::DisplaceStuck, false, true, true},
    };
    const std::filesystem::path target = dir / "design.kivd";
    for (const auto& c : cases) {
        const int row = static_cast<int>(c.call);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (c.targetExists) std::ofstream(target, std::ios::binary) << "old";
        FailingFileLayer files(platformFileLayer(), c.call);
        std::string message;
        const std::u8string u8 = target.u8string();
        const bool saved = saveDocumentFile(files, document, std::string(u8.begin(), u8.end()), &message);
        EXPECT_EQ(saved, c.saved) << row << " " << message;

        std::size_t others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path() == target) continue;
            ++others;
            EXPECT_EQ(fileBytes(entry.path()), newText) << row;  // a kept temporary holds the new text whole
        }
        EXPECT_EQ(others, c.keepsTemporary ? 1u : 0u) << row;
        if (c.saved) {
            EXPECT_EQ(fileBytes(target), newText) << row;
        } else if (c.targetExists && !c.keepsTemporary) {
            EXPECT_EQ(fileBytes(target), "old") << row;
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << row;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace kiv::designer::fixtures
