/*
 * Carries text across the Windows boundary: UTF-8 becomes the UTF-16 the system calls take, a
 * failed call's GetLastError code becomes a UTF-8 FatalError message, and user-facing text goes to
 * a console, file or pipe, or else to a message box.
 */
#include "view/win32/win32_text.h"

#include <windows.h>

#include "view/tell_user.h"

std::wstring utf16(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // With a null buffer this call only measures; MB_ERR_INVALID_CHARS makes invalid UTF-8 return
    // 0, which throws.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) throw win32_call_failed("MultiByteToWideChar");
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), length);
    return text;
}

std::string system_message(unsigned long code) {
    wchar_t* text = nullptr;
    // ALLOCATE_BUFFER has the system allocate the text and store its pointer through `&text`,
    // hence the cast and the LocalFree below.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), bytes, nullptr, nullptr);
    }
    LocalFree(text);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) utf8.pop_back();
    return utf8.empty() ? "the system has no text for it" : utf8;
}

FatalError win32_call_failed(const std::string& call) {
    // Read first, before system_message's own system calls can change it.
    const DWORD code = GetLastError();
    return FatalError(call + " failed: " + system_message(code) + " (error " + std::to_string(code) + ")");
}

void tell_user(UserStream stream, const std::string& text) {
    HANDLE handle = GetStdHandle(stream == UserStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    const DWORD type = handle != nullptr && handle != INVALID_HANDLE_VALUE ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
    DWORD written = 0;
    if (type == FILE_TYPE_CHAR) {
        // A console, which shows UTF-16 whatever its code page.
        const std::wstring wide = utf16(text);
        // When the console write fails, the next test still matches FILE_TYPE_CHAR and retries
        // with the raw bytes.
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return;
    }
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
        // Files and pipes get the UTF-8 bytes unchanged.
        if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
    }
    // Started from its icon or the Start menu, the program has no console.
    const UINT icon = stream == UserStream::error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(nullptr, utf16(text).c_str(), L"Quilmorant", MB_OK | icon);
}
