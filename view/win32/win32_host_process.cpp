/*
 * Gives the loop counters a home in a file that other processes can map, and tells the user things
 * wherever the program's standard streams lead. QUILMORANT_COUNTERS names the file, which is made
 * or opened, checked to hold exactly one LoopCounters, then mapped, and the counters are built in
 * the view. Text goes to a console as UTF-16, to a file or pipe as its UTF-8 bytes, and otherwise
 * to a message box.
 */
#include <windows.h>

#include <cstddef>
#include <new>
#include <string>

#include "core/fatal_error.h"
#include "view/host_process.h"
#include "view/win32/win32_text.h"

// The file's bytes are the struct's bytes, so its size and the offset of presents are pinned here.
static_assert(sizeof(LoopCounters) == 16 && offsetof(LoopCounters, presents) == 8);

namespace {

std::string utf8(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    // The first pass, with no buffer, returns the UTF-8 length, and the second fills a string of
    // that length.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The file is made new, or reused only when it already holds exactly a
// set of counts: a mistyped name must not cost the user a file.
HANDLE open_counter_file(const std::wstring& path, const std::string& name) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw win32_call_failed("CreateFileW on the counter file \"" + name + "\"");
    LARGE_INTEGER size{};
    // With OPEN_ALWAYS, a success that leaves ERROR_ALREADY_EXISTS means the file was there
    // before. A file just made is empty and skips the size check.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (existed && (!GetFileSizeEx(file, &size) || size.QuadPart != sizeof(LoopCounters))) {
        CloseHandle(file);
        throw FatalError("the counter file \"" + name + "\" is not one: it holds " + std::to_string(size.QuadPart) +
                         " bytes, not " + std::to_string(sizeof(LoopCounters)) + "; nothing was written to it");
    }
    return file;
}

}  // namespace

LoopCounters* shared_loop_counters() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"QUILMORANT_COUNTERS", buffer, MAX_PATH);
    if (length == 0) return nullptr;
    // A result at or above the buffer's size is the size needed, so the value did not fit.
    if (length >= MAX_PATH) throw FatalError("QUILMORANT_COUNTERS is longer than a path may be");
    const std::wstring path(buffer, length);
    const std::string name = utf8(path);
    HANDLE file = open_counter_file(path, name);
    // The mapping makes a new file its size; the view keeps both open.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, sizeof(LoopCounters), nullptr);
    if (mapping == nullptr) throw win32_call_failed("CreateFileMappingW on the counter file \"" + name + "\"");
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LoopCounters));
    if (view == nullptr) throw win32_call_failed("MapViewOfFile on the counter file \"" + name + "\"");
    CloseHandle(mapping);
    CloseHandle(file);
    // Value-initialised in place, so each run starts from counts of zero, also in a reused file.
    return new (view) LoopCounters{};
}

void tell_user(UserStream stream, const std::string& text) {
    HANDLE handle = GetStdHandle(stream == UserStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A missing or invalid handle is taken as unknown, and the text falls through to the message
    // box.
    const DWORD type = handle != nullptr && handle != INVALID_HANDLE_VALUE ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
    DWORD written = 0;
    if (type == FILE_TYPE_CHAR) {
        // A console, which shows UTF-16 whatever its code page.
        const std::wstring wide = utf16(text);
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return;
    }
    // A character device is tried again here when WriteConsoleW fails.
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
        if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
    }
    // Started from its icon or the Start menu, the program has no console.
    const UINT icon = stream == UserStream::error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(nullptr, utf16(text).c_str(), L"Quilmorant", MB_OK | icon);
}
