#include "view/x11/desktop_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "view/x11/x11_errors.h"

namespace desktop_scale {

namespace {

constexpr double dots_per_inch_at_scale_1 = 96;
constexpr double xsettings_dpi_unit = 1024;  // Xft/DPI is in 1024ths

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// A finite number written in full ("192", "1.5", "2e0"); nothing for "",
// "192dpi", "nan", "inf" or a number beyond a double's range.
std::optional<double> plain_number(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The resource lines of a resource file's text, comments and directives
// left out. A backslash right before a newline joins the next line to a
// resource line; a comment ends at its newline all the same.
std::vector<std::string> resource_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i < text.size() && (text[i] == '!' || text[i] == '#')) {
            const std::size_t newline = text.find('\n', i);
            i = newline == std::string_view::npos ? text.size() : newline + 1;
            continue;
        }
        std::string line;
        for (; i < text.size() && text[i] != '\n'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;  // joined: the next line goes on this one
            } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
                line += "\\\\";  // an escaped backslash, which joins nothing
                ++i;
            } else {
                line += text[i];
            }
        }
        ++i;  // the newline
        lines.push_back(std::move(line));
    }
    return lines;
}

// The XSETTINGS blob, read in its own byte order; any read past the end
// means the blob is malformed.
struct Malformed {};

class BlobReader {
public:
    explicit BlobReader(std::span<const std::uint8_t> blob) : blob_(blob) {}

    void set_byte_order(std::uint8_t order) {
        if (order != LSBFirst && order != MSBFirst) throw Malformed{};
        most_significant_first_ = order == MSBFirst;
    }
    std::span<const std::uint8_t> take(std::size_t count) {
        if (count > blob_.size() - at_) throw Malformed{};
        const auto bytes = blob_.subspan(at_, count);
        at_ += count;
        return bytes;
    }
    void skip_padding_of(std::size_t length) { take((4 - length % 4) % 4); }
    std::uint8_t card8() { return take(1)[0]; }
    std::uint16_t card16() { return static_cast<std::uint16_t>(unsigned_of(take(2))); }
    std::uint32_t card32() { return static_cast<std::uint32_t>(unsigned_of(take(4))); }
    std::string string8(std::size_t length) {
        const auto bytes = take(length);
        return {bytes.begin(), bytes.end()};
    }

private:
    std::uint64_t unsigned_of(std::span<const std::uint8_t> bytes) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t significance = most_significant_first_ ? i : bytes.size() - 1 - i;
            value = value << 8 | bytes[significance];
        }
        return value;
    }

    std::span<const std::uint8_t> blob_;
    std::size_t at_ = 0;
    bool most_significant_first_ = false;
};

Setting read_setting(BlobReader& in) {
    enum : std::uint8_t { integer = 0, string = 1, colour = 2 };
    const std::uint8_t type = in.card8();
    in.take(1);
    const std::uint16_t name_length = in.card16();
    Setting setting{in.string8(name_length), 0};
    in.skip_padding_of(name_length);
    in.card32();  // the serial of its last change
    switch (type) {
        case integer: setting.value = static_cast<std::int32_t>(in.card32()); break;
        case string: {
            const std::uint32_t length = in.card32();
            setting.value = in.string8(length);
            in.skip_padding_of(length);
            break;
        }
        // A braced list reads its members in order.
        case colour: setting.value = Colour{in.card16(), in.card16(), in.card16(), in.card16()}; break;
        default: throw Malformed{};  // its length is unknown, so nothing after it can be read
    }
    return setting;
}

std::optional<double> integer_setting(const std::vector<Setting>& settings, std::string_view name) {
    for (const Setting& s : settings)
        if (s.name == name) {
            if (const auto* value = std::get_if<std::int32_t>(&s.value)) return *value;
            return std::nullopt;
        }
    return std::nullopt;
}

bool usable(const std::optional<double>& scale) { return scale && *scale > 0; }

// A window property's bytes, when it is there with 8-bit items; empty
// otherwise, also when the window has gone.
std::vector<std::uint8_t> bytes_of_property(Display* display, Window window, Atom property) {
    constexpr long at_most_longs = 1L << 22;  // 16 MiB: far beyond any real settings
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, at_most_longs, False, AnyPropertyType, &type,
                                          &format, &count, &left, &data);
    std::vector<std::uint8_t> bytes;
    if (status == Success && data != nullptr && format == 8) bytes.assign(data, data + count);
    if (data != nullptr) XFree(data);
    return bytes;
}

}  // namespace

std::optional<double> xft_dpi_resource(std::string_view resource_manager) {
    std::optional<std::string> last_value;
    for (const std::string& line : resource_lines(resource_manager)) {
        const std::string_view text = line;
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos || trimmed(text.substr(0, colon)) != "Xft.dpi") continue;
        last_value = std::string(text.substr(colon + 1));
    }
    if (!last_value) return std::nullopt;
    return plain_number(*last_value);
}

std::vector<Setting> read_xsettings(std::span<const std::uint8_t> blob) {
    BlobReader in(blob);
    std::vector<Setting> settings;
    try {
        in.set_byte_order(in.card8());
        in.take(3);
        in.card32();  // the manager's serial
        const std::uint32_t count = in.card32();
        // Each setting takes at least 12 bytes, so a false count ends at the blob's end.
        for (std::uint32_t i = 0; i < count; ++i) settings.push_back(read_setting(in));
    } catch (const Malformed&) {
        return {};
    }
    return settings;
}

std::optional<double> gdk_scale(const char* text) {
    if (text == nullptr) return std::nullopt;
    return plain_number(text);
}

int whole_scale(double scale) {
    if (!(scale >= smallest)) return smallest;  // NaN too
    if (scale >= largest) return largest;
    return static_cast<int>(std::floor(scale + 0.5));
}

int choose_scale(std::string_view resource_manager, std::span<const std::uint8_t> xsettings,
                 const char* gdk_scale_text) {
    const std::vector<Setting> settings = read_xsettings(xsettings);
    std::optional<double> scale = xft_dpi_resource(resource_manager);
    if (scale) *scale /= dots_per_inch_at_scale_1;
    if (!usable(scale)) scale = integer_setting(settings, "Gdk/WindowScalingFactor");
    if (!usable(scale)) {
        scale = integer_setting(settings, "Xft/DPI");
        if (scale) *scale /= xsettings_dpi_unit * dots_per_inch_at_scale_1;
    }
    if (!usable(scale)) scale = gdk_scale(gdk_scale_text);
    return usable(scale) ? whole_scale(*scale) : smallest;
}

int desktop_scale(Display* display) {
    std::vector<std::uint8_t> resources, xsettings;
    // The settings manager's window may be destroyed between asking who
    // owns the selection and reading its property: no settings then.
    x_error_of(display, [&] {
        resources = bytes_of_property(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
        char selection[32];
        std::snprintf(selection, sizeof selection, "_XSETTINGS_S%d", DefaultScreen(display));
        const Window manager = XGetSelectionOwner(display, XInternAtom(display, selection, False));
        if (manager != None)
            xsettings = bytes_of_property(display, manager, XInternAtom(display, "_XSETTINGS_SETTINGS", False));
    });
    const std::string_view resource_text(reinterpret_cast<const char*>(resources.data()), resources.size());
    return choose_scale(resource_text, xsettings, std::getenv("GDK_SCALE"));
}

}  // namespace desktop_scale
