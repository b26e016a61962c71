// The benchmark's reference on Windows: the least a Win32 program does to
// show a picture in a window like Quilmorant's. One window of the same style
// and client size, painted on WM_PAINT from a bitmap of black and white rows,
// and a message loop; Esc ends it. Built as the program is, statically;
// bench/wine_bench.py times from exec to its picture on screen, beside the
// program's frame 0.
//
// With --tick it also changes its picture once a second the way the program
// does at its slowest pace: a pause on a high-resolution waitable timer
// waited for with the messages, then the changed rows sent to the window.
// The benchmark sets what that costs beside the program's own cost.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // older headers lack it
#endif

namespace {

constexpr int width = 153, height = 352;
std::vector<std::uint32_t> pixels;

BITMAPINFO bitmap_info() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

// A band of rows about as large as what one phase changes in the program's
// picture, inverted.
constexpr int band_first = 100, band_end = 160;

void change_picture(HDC dc) {
    constexpr int rows = band_end - band_first;
    for (int y = band_first; y < band_end; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] ^= 0x00FFFFFF;
    BITMAPINFO band = bitmap_info();
    band.bmiHeader.biHeight = -rows;  // the band alone, top-down
    SetDIBitsToDevice(dc, 0, band_first, width, rows, 0, 0, 0, rows, pixels.data() + band_first * width, &band,
                      DIB_RGB_COLORS);
    GdiFlush();
}

bool read_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// One change a second on the program's own schedule: deadlines a fixed
// pause apart, each waited for on a relative high-resolution timer.
void tick_once_a_second(HWND window) {
    constexpr LONGLONG pause_us = 1'000'001;
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_MODIFY_STATE | SYNCHRONIZE);
    if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE | SYNCHRONIZE);
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    const auto now_us = [&] {
        QueryPerformanceCounter(&counter);
        return counter.QuadPart / frequency.QuadPart * 1'000'000 +
               counter.QuadPart % frequency.QuadPart * 1'000'000 / frequency.QuadPart;
    };
    HDC dc = GetDC(window);
    LONGLONG deadline = now_us() + pause_us;
    for (;;) {
        const LONGLONG left = deadline - now_us();
        if (left <= 0) {
            change_picture(dc);
            deadline += pause_us;
            continue;
        }
        LARGE_INTEGER due;
        due.QuadPart = -left * 10;
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        if (MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1 &&
            !read_messages())
            return;
    }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            const BITMAPINFO info = bitmap_info();
            SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_CHAR:
            if (wparam == 27) PostQuitMessage(0);
            return 0;
        case WM_CLOSE: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    pixels.resize(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = y % 2 == 0 ? 0xFFFFFFFF : 0xFF000000;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.lpszClassName = L"Reference";
    RegisterClassExW(&window_class);
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, WS_CAPTION, FALSE, 0);
    HWND window = CreateWindowExW(0, L"Reference", L"Reference window", WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                  nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    if (std::strstr(command_line, "--tick") != nullptr) {
        tick_once_a_second(window);
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
