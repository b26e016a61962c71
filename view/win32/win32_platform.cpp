#include "view/win32/win32_platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/main_loop.h"
#include "view/drawing_area.h"
#include "view/win32/win32_input.h"
#include "view/win32/win32_text.h"
#include "view/window_identity.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // Windows 10 1803 on; older headers lack it
#endif

namespace da = drawing_area;

static_assert(win32_message::close == WM_CLOSE && win32_message::query_end_session == WM_QUERYENDSESSION &&
              win32_message::end_session == WM_ENDSESSION && win32_message::character == WM_CHAR &&
              win32_message::mouse_move == WM_MOUSEMOVE && win32_message::left_down == WM_LBUTTONDOWN &&
              win32_message::left_up == WM_LBUTTONUP && win32_message::left_double == WM_LBUTTONDBLCLK &&
              win32_message::right_down == WM_RBUTTONDOWN && win32_message::right_up == WM_RBUTTONUP &&
              win32_message::right_double == WM_RBUTTONDBLCLK && win32_message::middle_down == WM_MBUTTONDOWN &&
              win32_message::middle_up == WM_MBUTTONUP && win32_message::middle_double == WM_MBUTTONDBLCLK &&
              win32_message::capture_changed == WM_CAPTURECHANGED);

namespace {

constexpr const wchar_t* class_name = L"Quilmorant";

// A caption bar and a fixed border, and nothing else: no system menu, so no
// minimise, maximise or close button, and no sizing border.
constexpr DWORD style = WS_CAPTION;
constexpr DWORD extended_style = 0;

// The system's finest timer resolution, where a high-resolution waitable
// timer is not offered (Windows 10 before 1803): through winmm, loaded only
// then, so that the program imports nothing beyond the usual DLLs.
void ask_for_finest_timer_resolution() {
    struct TimerCaps {
        UINT period_min;
        UINT period_max;
    };
    const HMODULE winmm = LoadLibraryW(L"winmm.dll");
    if (winmm == nullptr) return;  // the system's default resolution, then
    using GetCaps = UINT(WINAPI*)(TimerCaps*, UINT);
    using BeginPeriod = UINT(WINAPI*)(UINT);
    const auto get_caps = reinterpret_cast<GetCaps>(reinterpret_cast<void*>(GetProcAddress(winmm, "timeGetDevCaps")));
    const auto begin = reinterpret_cast<BeginPeriod>(reinterpret_cast<void*>(GetProcAddress(winmm, "timeBeginPeriod")));
    TimerCaps caps{};
    if (get_caps != nullptr && begin != nullptr && get_caps(&caps, sizeof caps) == 0) begin(caps.period_min);
}

HANDLE create_pause_timer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_MODIFY_STATE | SYNCHRONIZE);
    if (timer != nullptr) return timer;
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE | SYNCHRONIZE);
    if (timer == nullptr) throw win32_call_failed("CreateWaitableTimerExW");
    ask_for_finest_timer_resolution();
    return timer;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace

struct Win32Platform::State {
    State(int fixed, EventQueue& events) : fixed_scale(fixed), queue(events), input(1, events) {}

    int fixed_scale;  // --scale N, or 0 to follow the monitor's density
    EventQueue& queue;
    Win32Input input;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND window = nullptr;
    HDC dc = nullptr;  // the class's own: kept for the window's life
    HANDLE timer = nullptr;
    LONGLONG counts_per_second = 1;
    unsigned dpi = USER_DEFAULT_SCREEN_DPI;
    int scale = 1;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // the client area, rows top first
    da::ShownPicture shown;             // what the drawing area in `pixels` shows
    bool visible = false;
    bool capturing = false;
    HMONITOR monitor = nullptr;
    Micros refresh = window_identity::sixty_hertz;
    // A failure inside the window procedure, thrown once the dispatch that
    // ran it has returned: exceptions do not cross the system's frames.
    std::string failure;

    void register_class();
    void create_window();
    bool client_area_fits() const;
    void take_scale(int new_scale);
    SIZE window_size() const;
    void show();
    void put(HDC target, int first, int end);
    void measure_refresh();
    void follow_dpi(unsigned new_dpi, const RECT& suggested);
    void follow_capture();
    void throw_failure();
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
};

void Win32Platform::State::register_class() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // Double-clicks by the system's own time and distance.
    window_class.style = CS_DBLCLKS | CS_OWNDC;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // The icon resource, drawn for each size, in the sizes the system asks.
    window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    window_class.lpszClassName = class_name;
    if (RegisterClassExW(&window_class) == 0) throw win32_call_failed("RegisterClassExW");
}

void Win32Platform::State::create_window() {
    // Made at its size for the system's density, where the system places
    // it: the first picture then waits for no resize. WM_GETMINMAXINFO
    // answers with that size while it is made, or the system's smallest
    // window with a caption would widen it at 1x on a dense desktop.
    dpi = GetDpiForSystem();
    take_scale(fixed_scale > 0 ? fixed_scale : scale_for_dpi(dpi));
    const SIZE made = window_size();
    window = CreateWindowExW(extended_style, class_name, utf16(window_identity::caption).c_str(), style, CW_USEDEFAULT,
                             CW_USEDEFAULT, made.cx, made.cy, nullptr, nullptr, instance, this);
    if (window == nullptr) throw win32_call_failed("CreateWindowExW");
    throw_failure();
    dc = GetDC(window);
    if (dc == nullptr) throw win32_call_failed("GetDC");
    // Placed on a monitor of another density, or given another size than
    // asked: sized again for the monitor it is on.
    const unsigned window_dpi = GetDpiForWindow(window);
    if (window_dpi != dpi || !client_area_fits()) {
        dpi = window_dpi;
        const int new_scale = fixed_scale > 0 ? fixed_scale : scale_for_dpi(dpi);
        if (new_scale != scale) take_scale(new_scale);
        const SIZE size = window_size();
        if (!SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
            throw win32_call_failed("SetWindowPos");
        throw_failure();
    }
}

bool Win32Platform::State::client_area_fits() const {
    RECT client{};
    if (!GetClientRect(window, &client)) throw win32_call_failed("GetClientRect");
    return client.right - client.left == width && client.bottom - client.top == height;
}

void Win32Platform::State::take_scale(int new_scale) {
    scale = new_scale;
    width = da::client_width * scale;
    height = da::client_height * scale;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // The picture shown, painted anew at the new scale (its grey levels live
    // in the old record until the new one has copied them).
    const std::optional<ScreenPicture> current = shown.picture();
    da::ShownPicture repainted;
    da::paint_client_area(pixels, width, nullptr, scale);
    if (current) repainted.paint(pixels, width, *current, scale);
    shown = std::move(repainted);
    input.rescale(scale);
}

// The window whose client area is the drawing's size, with the caption bar
// and border the system draws at the density it holds for the window. That
// need not be the density the last WM_DPICHANGED named, which the scale
// follows: Wine keeps every window at the desktop's, and a frame reckoned
// for another would leave the client area taller or shorter than drawn.
SIZE Win32Platform::State::window_size() const {
    const unsigned held = window != nullptr ? GetDpiForWindow(window) : 0;
    RECT frame{0, 0, width, height};
    if (!AdjustWindowRectExForDpi(&frame, style, FALSE, extended_style, held != 0 ? held : dpi))
        throw win32_call_failed("AdjustWindowRectExForDpi");
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void Win32Platform::State::show() {
    // Shown with its first picture already painted, so that it appears with
    // it and not blank a moment before; active, so that it has the focus.
    ShowWindow(window, SW_SHOWNORMAL);
    if (!UpdateWindow(window)) throw win32_call_failed("UpdateWindow");
    SetForegroundWindow(window);
    visible = true;
    throw_failure();
}

// Rows [first, end) of the client area from the bitmap to `target`, as a
// bitmap of their own: a top-down band needs no reckoning from the bottom.
void Win32Platform::State::put(HDC target, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, height);
    if (first >= end) return;
    const int rows = end - first;
    BITMAPINFO band{};
    band.bmiHeader.biSize = sizeof band.bmiHeader;
    band.bmiHeader.biWidth = width;
    band.bmiHeader.biHeight = -rows;  // top-down
    band.bmiHeader.biPlanes = 1;
    band.bmiHeader.biBitCount = 32;  // 0xXXRRGGBB, as drawing_area paints
    band.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t* bits = pixels.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
    // No lines set is no failure when the window shows none of them
    // (minimised, say): only a 0 that comes with an error is one.
    SetLastError(0);
    if (SetDIBitsToDevice(target, 0, first, static_cast<DWORD>(width), static_cast<DWORD>(rows), 0, 0, 0,
                          static_cast<UINT>(rows), bits, &band, DIB_RGB_COLORS) == 0 &&
        GetLastError() != 0)
        throw win32_call_failed("SetDIBitsToDevice");
}

void Win32Platform::State::measure_refresh() {
    monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    Micros period = 0;
    if (GetMonitorInfoW(monitor, &info) && EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        period = refresh_period_for(mode.dmDisplayFrequency);
    refresh = period > 0 ? period : window_identity::sixty_hertz;
}

// Moved to a monitor of another density: the size and scale it asks for
// there, at the place the system suggests.
void Win32Platform::State::follow_dpi(unsigned new_dpi, const RECT& suggested) {
    dpi = new_dpi;
    const int new_scale = fixed_scale > 0 ? fixed_scale : scale_for_dpi(dpi);
    if (new_scale != scale) take_scale(new_scale);
    const SIZE size = window_size();
    if (!SetWindowPos(window, nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE))
        throw win32_call_failed("SetWindowPos");
    InvalidateRect(window, nullptr, FALSE);
}

// The pointer stays the window's while a button pressed over the area is
// held, so that its moves beyond the window still come.
void Win32Platform::State::follow_capture() {
    if (input.holding() == capturing) return;
    capturing = input.holding();
    if (capturing)
        SetCapture(window);
    else
        ReleaseCapture();
}

void Win32Platform::State::throw_failure() {
    if (failure.empty()) return;
    throw FatalError(failure);
}

LRESULT Win32Platform::State::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC target = BeginPaint(window, &paint);
            if (target == nullptr) throw win32_call_failed("BeginPaint");
            put(target, paint.rcPaint.top, paint.rcPaint.bottom);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return 1;  // every pixel is painted from the bitmap
        case WM_GETMINMAXINFO:
            // Not even the system's smallest size for a window with a
            // caption: the client area is the drawing's, at every density.
            if (width > 0) {
                const SIZE size = window_size();
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
                limits->ptMinTrackSize = limits->ptMaxTrackSize = {size.cx, size.cy};
                return 0;
            }
            break;
        case WM_DPICHANGED: follow_dpi(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam)); return 0;
        case WM_DISPLAYCHANGE: measure_refresh(); break;
        case WM_WINDOWPOSCHANGED:
            if (monitor != nullptr && MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) != monitor) measure_refresh();
            break;
        default: break;
    }
    const Win32Input::Answer answer = input.translate({message, wparam, static_cast<std::int64_t>(lparam)});
    follow_capture();
    if (answer.handled) return static_cast<LRESULT>(answer.result);
    return DefWindowProcW(window, message, wparam, lparam);
}

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* s = reinterpret_cast<Win32Platform::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (s == nullptr || !s->failure.empty()) return DefWindowProcW(window, message, wparam, lparam);
    try {
        if (s->window == nullptr) s->window = window;  // messages of CreateWindowExW, before it returns
        return s->handle(message, wparam, lparam);
    } catch (const std::exception& e) {
        s->failure = e.what();
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

Win32Platform::Win32Platform(int scale, EventQueue& queue) : s_(std::make_unique<State>(scale, queue)) {
    State& s = *s_;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    s.counts_per_second = frequency.QuadPart;
    s.timer = create_pause_timer();
    s.register_class();
    s.create_window();
}

Win32Platform::~Win32Platform() {
    if (s_->window != nullptr) DestroyWindow(s_->window);
    if (s_->timer != nullptr) CloseHandle(s_->timer);
}

Micros Win32Platform::now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const LONGLONG per_second = s_->counts_per_second;
    return counter.QuadPart / per_second * 1'000'000 + counter.QuadPart % per_second * 1'000'000 / per_second;
}

Micros Win32Platform::refresh_period() {
    // First asked once frame 0 is out: the system's display settings are
    // not read before the first picture.
    if (s_->monitor == nullptr) s_->measure_refresh();
    return s_->refresh;
}

void Win32Platform::present(const ScreenPicture& picture) {
    State& s = *s_;
    if (picture.frame() != nullptr && s.shown.shows(picture)) return;  // nothing on screen would change
    const da::Rows rows = s.shown.paint(s.pixels, s.width, picture, s.scale);
    if (!s.visible) {
        s.show();
        return;
    }
    if (rows.end <= rows.first) return;
    s.put(s.dc, rows.first, rows.end);
    GdiFlush();
}

void Win32Platform::read_input() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);  // a key's WM_CHAR
        DispatchMessageW(&message);
        s_->throw_failure();
    }
}

void Win32Platform::wait_for_input(Micros deadline) {
    State& s = *s_;
    for (;;) {
        if (!s.queue.empty()) return;
        const Micros left = deadline - now();
        if (left <= 0) return;
        const DWORD timers = deadline != never ? 1 : 0;
        if (timers > 0) {
            // Relative, in 100 ns units: the system's clock may be set meanwhile.
            LARGE_INTEGER due;
            due.QuadPart = -left * 10;
            if (!SetWaitableTimer(s.timer, &due, 0, nullptr, nullptr, FALSE))
                throw win32_call_failed("SetWaitableTimer");
        }
        // Wakes on the timer, or on any message, also one that came before
        // the wait and has not been read: messages are read only when there
        // are some, not at every wake (at full speed sixty a second).
        const DWORD woke = MsgWaitForMultipleObjectsEx(timers, &s.timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_FAILED) throw win32_call_failed("MsgWaitForMultipleObjectsEx");
        if (woke == WAIT_OBJECT_0 + timers) read_input();
    }
}

void Win32Platform::clear_window() {
    // The window's own surface shows only below the drawing area, which is
    // taller than the client area: there is nothing to clear, and the
    // clearing stays should that ever change.
    State& s = *s_;
    const int first = da::first_uncovered_row * s.scale;
    std::fill(s.pixels.begin() + static_cast<std::ptrdiff_t>(first) * s.width, s.pixels.end(), da::face);
    s.put(s.dc, first, s.height);
    GdiFlush();
}

void Win32Platform::end_process() { ExitProcess(0); }
