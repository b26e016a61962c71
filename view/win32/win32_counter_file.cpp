// The counter file on Windows, by the rules of view/counter_file.h: made
// new, or reused only when it already is a counter file.

#include <windows.h>

#include <array>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "core/main_loop.h"
#include "view/counter_file.h"
#include "view/win32/win32_text.h"

static_assert(sizeof(LoopCounters) == counter_file::size - counter_file::header_size);
static_assert(offsetof(LoopCounters, presents) == counter_file::presents_at - counter_file::header_size);

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

FatalError failed_on(const std::string& call, const std::string& path) {
    return win32_call_failed(call + " on the counter file " + quoted(path));
}

FatalError refused(const std::string& path, const std::string& what) {
    return FatalError("QUILMORANT_COUNTERS names " + quoted(path) + ", which is " + what +
                      ": only a new file or a counter file from an earlier run is used");
}

// Closes the handle when the scope ends.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

HANDLE open_file(const std::wstring& path, DWORD disposition) {
    // A link is opened as itself, not followed, so that it can be refused.
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The file's first contents: the header, then counts of zero.
void write_new(HANDLE file, const std::wstring& wide, const std::string& path) {
    std::array<char, counter_file::size> contents{};
    counter_file::header.copy(contents.data(), counter_file::header_size);
    DWORD written = 0;
    if (WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
        written == contents.size())
        return;
    const FatalError error = failed_on("WriteFile", path);
    CloseHandle(file);
    DeleteFileW(wide.c_str());  // it is the program's own, and of no use half written
    throw error;
}

// Refuses the existing file unless it is a counter file, reading only.
void check_existing(HANDLE file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION seen{};
    if (!GetFileInformationByHandle(file, &seen)) throw failed_on("GetFileInformationByHandle", path);
    if (seen.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) throw refused(path, "a link");
    const ULONGLONG size = static_cast<ULONGLONG>(seen.nFileSizeHigh) << 32 | seen.nFileSizeLow;
    if (size != counter_file::size)
        throw refused(path, "a file of " + std::to_string(size) + " bytes (a counter file has " +
                                std::to_string(counter_file::size) + ")");
    std::array<char, counter_file::header_size> header{};
    DWORD got = 0;
    if (!ReadFile(file, header.data(), static_cast<DWORD>(header.size()), &got, nullptr))
        throw failed_on("ReadFile", path);
    if (std::string_view(header.data(), got) != counter_file::header)
        throw refused(path, "a file of " + std::to_string(counter_file::size) +
                                " bytes that does not start as a counter file does");
}

}  // namespace

LoopCounters* open_counter_file(const std::string& path) {
    const std::wstring wide = utf16(path);
    HANDLE made = open_file(wide, CREATE_NEW);
    if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
        const FatalError failed = failed_on("CreateFileW", path);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw refused(path, "a folder");
        throw failed;
    }
    if (made != INVALID_HANDLE_VALUE) write_new(made, wide, path);
    const Handle file(made != INVALID_HANDLE_VALUE ? made : open_file(wide, OPEN_EXISTING));
    if (file.get() == INVALID_HANDLE_VALUE) throw failed_on("CreateFileW", path);
    if (made == INVALID_HANDLE_VALUE) check_existing(file.get(), path);
    const Handle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READWRITE, 0, counter_file::size, nullptr));
    if (mapping.get() == nullptr) throw failed_on("CreateFileMappingW", path);
    // The view keeps the file and the mapping open for the process's life.
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, counter_file::size);
    if (view == nullptr) throw failed_on("MapViewOfFile", path);
    return new (static_cast<char*>(view) + counter_file::header_size) LoopCounters{};
}

LoopCounters* shared_loop_counters() {
    // From the environment as the system holds it, in UTF-16: a path in any
    // language reaches the file.
    const DWORD length = GetEnvironmentVariableW(L"QUILMORANT_COUNTERS", nullptr, 0);
    if (length == 0) return nullptr;
    std::wstring wide(length, L'\0');
    wide.resize(GetEnvironmentVariableW(L"QUILMORANT_COUNTERS", wide.data(), length));
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), path.data(), bytes, nullptr, nullptr);
    return open_counter_file(path);
}
