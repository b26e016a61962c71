// A stand-in for a desktop's XSETTINGS manager: owns _XSETTINGS_S0 and
// publishes integer settings in _XSETTINGS_SETTINGS on its own window, in
// the byte order asked for. Prints "ready" once it owns the selection and
// stays until it is killed.
//
//   xsettings_manager lsb|msb NAME=INTEGER...

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the _XSETTINGS_SETTINGS value: a byte-order byte and three zero bytes, a serial, a count
// of settings, then each setting. Every multi-byte number is written in the byte order chosen at
// construction.
class Blob {
public:
    explicit Blob(bool msb_first) : msb_(msb_first) {
        bytes_ = {static_cast<std::uint8_t>(msb_ ? MSBFirst : LSBFirst), 0, 0, 0};
        card(0, 4);  // serial
        card(0, 4);  // count, set at the end
    }
    void integer(const std::string& name, std::int32_t value) {
        bytes_.push_back(0);  // integer
        // The pad byte after the type byte.
        bytes_.push_back(0);
        card(static_cast<std::uint32_t>(name.size()), 2);
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        // Pads the name to a multiple of four bytes: a 7-byte name gets one zero, an 8-byte name
        // none.
        bytes_.resize(bytes_.size() + (4 - name.size() % 4) % 4, 0);
        card(0, 4);  // last-change serial
        card(static_cast<std::uint32_t>(value), 4);
        ++count_;
    }
    // Overwrites bytes 8 to 11, where the constructor left a zero count. With msb, a count of 2
    // becomes 0, 0, 0, 2; with lsb, 2, 0, 0, 0.
    std::vector<std::uint8_t> finished() {
        for (int i = 0; i < 4; ++i)
            bytes_[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(count_ >> 8 * (msb_ ? 3 - i : i));
        return bytes_;
    }

private:
    // Appends value in size bytes, high byte first when msb_ is set: 0x0102 in two bytes is 01 02
    // for msb and 02 01 for lsb.
    void card(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(value >> 8 * (msb_ ? size - 1 - i : i)));
    }
    bool msb_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "lsb") != 0 && std::strcmp(argv[1], "msb") != 0)) {
        std::fprintf(stderr, "usage: xsettings_manager lsb|msb NAME=INTEGER...\n");
        return 2;
    }
    Blob blob(std::strcmp(argv[1], "msb") == 0);
    for (int i = 2; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (equals == nullptr) {
            std::fprintf(stderr, "xsettings_manager: '%s' is not NAME=INTEGER\n", argv[i]);
            return 2;
        }
        // The name is everything before the first '='; the rest is read as a base-10 integer.
        blob.integer(std::string(argv[i], static_cast<std::size_t>(equals - argv[i])),
                     static_cast<std::int32_t>(std::strtol(equals + 1, nullptr, 10)));
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xsettings_manager: cannot open the display\n");
        return 1;
    }
    // A 1 x 1 window that is never mapped, there only to hold the property and own the selection.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const std::vector<std::uint8_t> bytes = blob.finished();
    // The settings are in place before the selection is taken, so a client that finds the owner
    // can read them at once.
    XChangeProperty(display, window, settings, settings, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window) {
        std::fprintf(stderr, "xsettings_manager: could not own _XSETTINGS_S0\n");
        return 1;
    }
    std::printf("ready\n");
    // Flushed so a reader on a pipe sees ready straight away.
    std::fflush(stdout);
    // The process stays so its display connection, and with it the selection, stays open.
    for (;;) pause();
}
