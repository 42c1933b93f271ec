#pragma once

#include <string>

#include "common/Handles.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32::testing {

// A process of this session with an image name of the test's choosing: a copy of the
// test program under that name in the temporary folder, started suspended, so that it
// never runs; ended and removed again by End() or when the object goes.
class ChildProgram {
public:
    explicit ChildProgram(const std::wstring& fileName) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        wchar_t folder[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        folder_ = folder;
        path_ = folder_ + fileName;
        ::CopyFileW(self, path_.c_str(), FALSE);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        std::wstring commandLine = L"\"" + path_ + L"\"";
        if (::CreateProcessW(path_.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup, &info)) {
            process_ = UniqueKernelHandle(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
    ~ChildProgram() { End(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Running() const { return static_cast<bool>(process_); }
    const std::wstring& Path() const { return path_; }
    const std::wstring& Folder() const { return folder_; }

    void End() {
        if (process_) {
            ::TerminateProcess(process_.Get(), 0);
            ::WaitForSingleObject(process_.Get(), 5000);
            process_.Reset();
        }
        ::DeleteFileW(path_.c_str());
    }

private:
    std::wstring folder_;
    std::wstring path_;
    UniqueKernelHandle process_;
};

}  // namespace dozewarden::win32::testing
