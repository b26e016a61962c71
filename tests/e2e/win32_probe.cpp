// What the Windows end-to-end tests ask of the program's window from inside
// Wine, where X tools cannot see: its caption as the system holds it, its
// styles, its client area, its density and whether it is in front; a
// WM_CLOSE, as the taskbar sends one; and a WM_DPICHANGED, as Windows sends
// one when the window moves to a monitor of another density (Wine never does).
//
//   win32_probe window     prints one "name value" line each
//   win32_probe close      posts WM_CLOSE to the window
//   win32_probe dpi N      sends WM_DPICHANGED for N dots an inch, suggesting
//                          the window's own top-left
//   win32_probe message N  prints FormatMessage's text for error N, in UTF-8
//   win32_probe box        prints the text of the program's message box, in
//                          UTF-8, and presses its OK

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int fail(const char* call) {
    std::fprintf(stderr, "win32_probe: %s failed (error %lu)\n", call, GetLastError());
    return 1;
}

HWND find_window() {
    // Its class, with whatever caption: the caption is what is checked.
    return FindWindowW(L"Quilmorant", nullptr);
}

void print_window(HWND window) {
    wchar_t caption[256] = {};
    const int length = GetWindowTextW(window, caption, 256);
    std::printf("caption_utf16");
    for (int i = 0; i < length; ++i) std::printf(" %04x", static_cast<unsigned>(caption[i]));
    std::printf("\n");
    std::printf("style 0x%08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)));
    std::printf("exstyle 0x%08lx\n", static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    std::printf("class_style 0x%08lx\n", static_cast<unsigned long>(GetClassLongW(window, GCL_STYLE)));
    RECT client{};
    GetClientRect(window, &client);
    std::printf("client %ldx%ld\n", client.right - client.left, client.bottom - client.top);
    std::printf("dpi %u\n", GetDpiForWindow(window));
    std::printf("dpi_awareness %d\n",
                static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window))));
    std::printf("foreground %d\n", GetForegroundWindow() == window ? 1 : 0);
    std::printf("system_menu %d\n", GetSystemMenu(window, FALSE) != nullptr ? 1 : 0);
}

// Wine hands this message's lParam to another process as the bare number,
// not a copy of the RECT it points at (tried: the window saw the sender's
// stack address, and whatever its own stack held there). So the RECT is put
// in the program's own memory, and freed once the program has answered.
int send_dpi_changed(HWND window, unsigned dpi) {
    RECT suggested{};
    if (!GetWindowRect(window, &suggested)) return fail("GetWindowRect");
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_id);
    if (process == nullptr) return fail("OpenProcess");
    void* there = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (there == nullptr) return fail("VirtualAllocEx");
    if (!WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr)) return fail("WriteProcessMemory");
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there),
                            SMTO_ABORTIFHUNG, 10000, &answer) == 0)
        // Left allocated: the program may still read it.
        return fail("SendMessageTimeoutW");
    VirtualFreeEx(process, there, 0, MEM_RELEASE);
    CloseHandle(process);
    return 0;
}

}  // namespace

int print_message(unsigned long code) {
    wchar_t text[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, 512, nullptr);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8, sizeof utf8 - 1, nullptr, nullptr);
    std::fputs(utf8, stdout);
    return length > 0 ? 0 : 1;
}

// The message box the program shows when it has no standard error: a
// dialog of its own class with the caption Quilmorant, its text in the
// static control that message boxes number 0xFFFF.
int print_message_box() {
    HWND box = FindWindowW(L"#32770", L"Quilmorant");
    if (box == nullptr) {
        std::fprintf(stderr, "win32_probe: no message box\n");
        return 1;
    }
    wchar_t text[1024] = {};
    const UINT length = GetDlgItemTextW(box, 0xFFFF, text, 1024);
    char utf8[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8, sizeof utf8 - 1, nullptr, nullptr);
    std::fputs(utf8, stdout);
    return PostMessageW(box, WM_COMMAND, IDOK, 0) ? 0 : 1;
}

int main(int argc, char** argv) {
    // Sizes as the window itself has them, not scaled for this probe.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (argc == 3 && std::strcmp(argv[1], "message") == 0) return print_message(std::strtoul(argv[2], nullptr, 10));
    if (argc == 2 && std::strcmp(argv[1], "box") == 0) return print_message_box();
    const bool dpi = argc == 3 && std::strcmp(argv[1], "dpi") == 0;
    if (argc != 2 && !dpi) {
        std::fprintf(stderr, "usage: win32_probe window|close|dpi N|message N|box\n");
        return 2;
    }
    HWND window = find_window();
    if (window == nullptr) {
        std::fprintf(stderr, "win32_probe: no window of the class Quilmorant\n");
        return 1;
    }
    if (std::strcmp(argv[1], "window") == 0) {
        print_window(window);
        return 0;
    }
    if (dpi) return send_dpi_changed(window, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    if (std::strcmp(argv[1], "close") == 0) return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    std::fprintf(stderr, "win32_probe: unknown command %s\n", argv[1]);
    return 2;
}
