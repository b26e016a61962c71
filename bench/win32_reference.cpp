// The benchmark's reference for start-up on Windows: the least a Win32
// program does to show a picture in a window like Quilmorant's. One window
// of the same style and client size, painted on WM_PAINT from a bitmap of
// black and white rows, and a message loop; Esc ends it. Built as the
// program is, statically; bench/wine_bench.py times from exec to its
// picture on screen, beside the program's frame 0.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int width = 153, height = 352;
std::vector<std::uint32_t> pixels;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            BITMAPINFO info{};
            info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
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
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
