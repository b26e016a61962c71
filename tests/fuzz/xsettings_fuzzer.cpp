// libFuzzer target for the desktop scale's readers of what other clients
// leave on the X server: the XSETTINGS blob that whichever client owns the
// settings selection hands over, and the RESOURCE_MANAGER text. Each input is
// read both ways. The sanitizers catch any read outside the input; the checks
// below catch settings that could not have come from it.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "view/x11/desktop_scale.h"

namespace {

using desktop_scale::Colour;
using desktop_scale::Setting;

std::size_t padded(std::size_t length) { return length + (4 - length % 4) % 4; }

// The fewest bytes a blob holding `settings` can have.
std::size_t least_size_of(const std::vector<Setting>& settings) {
    if (settings.empty()) return 0;
    std::size_t size = 12;  // byte order, padding, serial, count
    for (const Setting& s : settings) {
        size += 8 + padded(s.name.size());  // type, padding, name length, name, serial
        if (std::holds_alternative<std::int32_t>(s.value)) size += 4;
        if (const auto* text = std::get_if<std::string>(&s.value)) size += 4 + padded(text->size());
        if (std::holds_alternative<Colour>(s.value)) size += 8;
    }
    return size;
}

// The blob a settings manager would write for `settings`, in the byte order
// `first` names.
std::vector<std::uint8_t> encoded(const std::vector<Setting>& settings, std::uint8_t first) {
    const bool msb = first == 1;
    std::vector<std::uint8_t> out;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> 8 * (msb ? size - 1 - i : i)));
    };
    const auto text = [&](const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        out.resize(out.size() + padded(s.size()) - s.size(), 0);
    };
    put(first, 1);
    put(0, 3);
    put(0, 4);
    put(static_cast<std::uint32_t>(settings.size()), 4);
    for (const Setting& s : settings) {
        put(static_cast<std::uint32_t>(s.value.index()), 1);  // the variant's order is the types' numbers
        put(0, 1);
        put(static_cast<std::uint32_t>(s.name.size()), 2);
        text(s.name);
        put(0, 4);
        if (const auto* number = std::get_if<std::int32_t>(&s.value)) put(static_cast<std::uint32_t>(*number), 4);
        if (const auto* string = std::get_if<std::string>(&s.value)) {
            put(static_cast<std::uint32_t>(string->size()), 4);
            text(*string);
        }
        if (const auto* c = std::get_if<Colour>(&s.value))
            for (const std::uint16_t channel : {c->red, c->green, c->blue, c->alpha}) put(channel, 2);
    }
    return out;
}

bool same(const std::vector<Setting>& a, const std::vector<Setting>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> blob(data, size);
    const std::vector<Setting> settings = desktop_scale::read_xsettings(blob);
    if (least_size_of(settings) > size) std::abort();  // read more than the blob holds
    if (!settings.empty() && !same(desktop_scale::read_xsettings(encoded(settings, data[0])), settings))
        std::abort();  // what it read does not read back the same

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string gdk_scale_text(text);  // the environment's text ends at its first NUL
    const int scale = desktop_scale::choose_scale(text, blob, gdk_scale_text.c_str());
    if (scale < desktop_scale::smallest || scale > desktop_scale::largest) std::abort();
    return 0;
}
