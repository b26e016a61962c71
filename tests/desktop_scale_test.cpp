// The desktop's scale from made-up property contents: the resource text,
// the XSETTINGS blob in both byte orders and cut at every byte, and the
// choice among the sources. (Reading them from a server is the e2e tests'.)

#include "view/x11/desktop_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace desktop_scale;

// The blob's first byte, as X names byte orders.
constexpr std::uint8_t least_significant_first = 0, most_significant_first = 1;

// An _XSETTINGS_SETTINGS blob written as a settings manager writes it.
class Blob {
public:
    // The 12-byte header: the byte-order byte, three zero bytes, the serial and the setting count
    // at offset 8.
    explicit Blob(bool msb_first = false) : msb_(msb_first) {
        bytes_ = {msb_ ? most_significant_first : least_significant_first, 0, 0, 0};
        card32(7);  // serial
        card32(0);  // count, set as settings are added
    }
    // Each add writes one whole setting and then bumps the count in the header, so the blob stays
    // well formed after every call.
    Blob& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        card32(static_cast<std::uint32_t>(value));
        return counted();
    }
    Blob& string(const std::string& name, const std::string& value) {
        header(1, name);
        // A string value is its 32-bit length followed by its bytes, padded to a multiple of four.
        card32(static_cast<std::uint32_t>(value.size()));
        text(value);
        return counted();
    }
    Blob& colour(const std::string& name, Colour c) {
        header(2, name);
        // Four 16-bit channels, 8 bytes, which need no padding.
        for (const std::uint16_t channel : {c.red, c.green, c.blue, c.alpha}) put(channel, 2);
        return counted();
    }
    // Overwrites the count in the header.
    Blob& claim(std::uint32_t count) {
        // Later adds count up from the claimed value, so a claim can be set to more or fewer
        // settings than are present.
        count_ = count;
        write_count();
        return *this;
    }
    Blob& raw(std::vector<std::uint8_t> more) {
        // Appended bytes are not counted, so raw can build settings by hand or add trailing bytes.
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    // A setting header is a type byte, an unused byte, a 16-bit name length, the name padded to
    // four, then a 32-bit serial. For "Xft/DPI" that is 1 + 1 + 2 + 8 + 4 = 16 bytes.
    void header(std::uint8_t type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        put(static_cast<std::uint32_t>(name.size()), 2);
        text(name);
        card32(3);  // last-change serial
    }
    void text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        // (4 - n % 4) % 4 pads to the next multiple of four: 7 bytes gain 1, 8 gain 0, and an
        // empty string gains 0.
        bytes_.resize(bytes_.size() + (4 - s.size() % 4) % 4, 0);
    }
    void card32(std::uint32_t v) { put(v, 4); }
    void put(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            // In MSB order the first byte written takes the highest shift, so 0x0102 at size 2 is
            // written 01 02, and 02 01 in LSB order.
            const int shift = 8 * (msb_ ? size - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    Blob& counted() {
        ++count_;
        write_count();
        return *this;
    }
    void write_count() {
        // Rewrites bytes 8 to 11, the count field, in the blob's own byte order.
        for (int i = 0; i < 4; ++i)
            bytes_[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(count_ >> 8 * (msb_ ? 3 - i : i));
    }

    bool msb_;
    // Settings added so far, or the claimed count plus any added since.
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// One of each type, names and values of lengths that do and do not need padding.
Blob every_type(bool msb_first) {
    Blob blob(msb_first);
    blob.integer("Gdk/WindowScalingFactor", 2)
        .string("Net/ThemeName", "Adwaita")
        .colour("Gtk/Colour", {0x1234, 0x5678, 0x9abc, 0xffff})
        .integer("Xft/DPI", -1)
        .string("Abcd", "");
    return blob;
}

// ---- XSETTINGS ---------------------------------------------------------------

class XSettingsByteOrder : public testing::TestWithParam<bool> {};

// true is MSB first; each value must come back in order and with its type, and -1 must come back
// signed.
TEST_P(XSettingsByteOrder, ReadsEveryTypeInOrder) {
    const std::vector<Setting> settings = read_xsettings(every_type(GetParam()).bytes());
    ASSERT_EQ(settings.size(), 5u);
    EXPECT_EQ(settings[0].name, "Gdk/WindowScalingFactor");
    EXPECT_EQ(std::get<std::int32_t>(settings[0].value), 2);
    EXPECT_EQ(settings[1].name, "Net/ThemeName");
    EXPECT_EQ(std::get<std::string>(settings[1].value), "Adwaita");
    EXPECT_EQ(settings[2].name, "Gtk/Colour");
    EXPECT_EQ(std::get<Colour>(settings[2].value), (Colour{0x1234, 0x5678, 0x9abc, 0xffff}));
    EXPECT_EQ(settings[3].name, "Xft/DPI");
    EXPECT_EQ(std::get<std::int32_t>(settings[3].value), -1);
    EXPECT_EQ(settings[4].name, "Abcd");
    EXPECT_EQ(std::get<std::string>(settings[4].value), "");
}

// Every proper prefix, from empty to one byte short, must give no settings at all, not the
// settings already complete before the cut.
TEST_P(XSettingsByteOrder, EveryCutGivesNoSettings) {
    const std::vector<std::uint8_t> whole = every_type(GetParam()).bytes();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // A copy of exactly `length` bytes, so a read past it is the sanitizers' to see.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(read_xsettings(cut).empty()) << "cut to " << length << " of " << whole.size() << " bytes";
    }
}

// Names the two instances after the byte order instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Both, XSettingsByteOrder, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MSBFirst" : "LSBFirst"; });

TEST(XSettings, MalformedBlobsGiveNoSettings) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> blob;
    };
    // Copies the blob with one byte replaced; at() throws if the offset is past its end.
    const auto with_byte = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes.at(at) = value;
        return bytes;
    };
    // One integer setting after the 12-byte header, so its type byte is at 12 and its name length
    // at 14 and 15. 196608 is 2 × 96 × 1024, the Xft/DPI value for scale 2.
    const std::vector<std::uint8_t> one = Blob().integer("Xft/DPI", 196608).bytes();
    // A string setting named "a", up to its value's length.
    const auto string_header = [](std::uint32_t length) {
        // Type 1 (string), an unused byte, name length 1 as 16 bits, "a" padded to four, a zero
        // serial, then the value length least significant byte first, as Blob() writes.
        std::vector<std::uint8_t> bytes{1, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0};
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(length >> shift));
        return bytes;
    };
    // Each blob is otherwise well formed, so only the flaw in its name can make the reader return
    // nothing. A string of length 6 with only four bytes after it runs past the blob's end.
    const Case cases[] = {
        {"byte order neither LSBFirst nor MSBFirst", with_byte(one, 0, 2)},
        {"a setting of unknown type", with_byte(one, 12, 3)},
        {"more settings counted than there are", Blob().integer("Xft/DPI", 196608).claim(2).bytes()},
        {"a count of 2^32 - 1 and no settings", Blob().claim(0xffffffff).bytes()},
        {"a name longer than the blob", with_byte(with_byte(one, 14, 0xff), 15, 0xff)},
        {"a string longer than the blob", Blob().integer("Xft/DPI", 1).raw(string_header(0xffffffff)).claim(2).bytes()},
        {"a string that runs into its padding", Blob().raw(string_header(6)).raw({'x', 'y', 'z', 0}).claim(1).bytes()},
    };
    // Any flaw discards the whole blob, including settings read before it.
    for (const Case& c : cases) EXPECT_TRUE(read_xsettings(c.blob).empty()) << c.what;
}

TEST(XSettings, BytesAfterTheCountedSettingsAreLeftUnread) {
    // The claim of 1 leaves the second setting and the three extra bytes as trailing data, which
    // the reader does not look at.
    const std::vector<std::uint8_t> blob = Blob().integer("A", 1).integer("B", 2).claim(1).raw({9, 9, 9}).bytes();
    const std::vector<Setting> settings = read_xsettings(blob);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].name, "A");
}

// ---- RESOURCE_MANAGER ----------------------------------------------------------

TEST(XftDpiResource, ReadsTheResourceFileSyntax) {
    // nullopt means no usable Xft.dpi. The last matching line decides, even when its value cannot
    // be read.
    struct Case {
        const char* text;
        std::optional<double> dpi;
    };
    // Only the exact, case-sensitive name counts, with no wildcard or prefix. A line starting with
    // ! is a comment that ends at its newline even after a backslash. On any other line a
    // backslash before the newline joins the next line, unless that backslash is itself escaped.
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.dpi: 192", 192},  // no newline at the end
        {"  Xft.dpi \t:  144.5  \n", 144.5},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},              // the later line overrides
        {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},  // ... even with a bad value
        {"*dpi:\t192\n", std::nullopt},
        {"Xft*dpi:\t192\n", std::nullopt},
        {"*.dpi:\t192\n", std::nullopt},
        {"XTerm*Xft.dpi:\t192\n", std::nullopt},
        {"Xft.dpix:\t192\n", std::nullopt},
        {"xft.dpi:\t192\n", std::nullopt},  // names are case-sensitive
        {"! Xft.dpi:\t192\n", std::nullopt},
        {"!Xft.dpi:\t192\n", std::nullopt},
        {"! a comment ends at its newline\\\nXft.dpi:\t192\n", 192},
        {"#define DPI 192\nXft.dpi:\t192\n", 192},
        {"Xft.dpi\t192\n", std::nullopt},  // no colon
        {"Xft.dpi:\n", std::nullopt},
        {"Xft.dpi:\t192 dpi\n", std::nullopt},
        {"Xft.dpi:\tnan\n", std::nullopt},
        {"Xft.dpi:\t1e999\n", std::nullopt},
        {"Xterm*font:\tfixed\\\nXft.dpi:\t192\n", std::nullopt},  // joined to the line above
        {"Xft.dpi:\t1\\\n92\n", 192},
        {"Xterm*font:\tfixed\\\\\nXft.dpi:\t192\n", 192},  // an escaped backslash joins nothing
        {"Xft.dpi:\t192\\", std::nullopt},                 // a lone backslash at the very end is part of the value
        {"", std::nullopt},
    };
    // The text is printed in quotes so blanks and newlines show in a failure.
    for (const Case& c : cases) EXPECT_EQ(xft_dpi_resource(c.text), c.dpi) << '"' << c.text << '"';
}

// ---- The choice ------------------------------------------------------------------

TEST(ChooseScale, FirstPositiveSourceRoundedAndClamped) {
    // Sources are tried in order: the Xft.dpi resource, Gdk/WindowScalingFactor, the Xft/DPI
    // setting, then GDK_SCALE, whatever order the blob holds them in. A zero, negative or
    // unreadable source is passed over. The first positive one is rounded half up and clamped to
    // 1..8, so Xft.dpi 30, 0.3125, still wins and gives 1.
    struct Case {
        const char* what;
        std::string resources;
        std::vector<std::pair<std::string, std::int32_t>> settings;
        const char* gdk_scale;
        int scale;
    };
    // Xft/DPI is in 1024ths of a dot per inch and 96 dpi is scale 1, so scale 2 is 2 × 96 × 1024 =
    // 196608, and 1.5 is 147456.
    constexpr std::int32_t dpi_1024ths_per_scale = 96 * 1024;
    constexpr std::int32_t xft_dpi_2 = 2 * dpi_1024ths_per_scale, xft_dpi_4 = 4 * dpi_1024ths_per_scale;
    // 192 / 96 gives scale 2.
    const std::string dpi_192 = "Xft.dpi:\t192\n";
    const Case cases[] = {
        {"nothing set", "", {}, nullptr, 1},
        {"Xft.dpi alone", dpi_192, {}, nullptr, 2},
        {"Gdk/WindowScalingFactor alone", "", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 3},
        {"Xft/DPI alone", "", {{"Xft/DPI", xft_dpi_2}}, nullptr, 2},
        {"GDK_SCALE alone", "", {}, "4", 4},
        {"Xft.dpi first", dpi_192, {{"Gdk/WindowScalingFactor", 3}, {"Xft/DPI", xft_dpi_4}}, "5", 2},
        {"then Gdk/WindowScalingFactor", "", {{"Xft/DPI", xft_dpi_4}, {"Gdk/WindowScalingFactor", 3}}, "5", 3},
        {"then Xft/DPI", "", {{"Xft/DPI", xft_dpi_4}}, "5", 4},
        {"other resources and settings", "Xft.antialias:\t1\n", {{"Gtk/CursorThemeSize", 48}}, "2", 2},
        {"Xft.dpi 0 is passed over", "Xft.dpi:\t0\n", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 3},
        {"negative Xft.dpi is passed over", "Xft.dpi:\t-192\n", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 3},
        {"garbage Xft.dpi is passed over", "Xft.dpi:\tbig\n", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 3},
        {"NaN Xft.dpi is passed over", "Xft.dpi:\tnan\n", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 3},
        {"a factor of 0 is passed over", "", {{"Gdk/WindowScalingFactor", 0}, {"Xft/DPI", xft_dpi_2}}, nullptr, 2},
        {"negative Gdk/WindowScalingFactor", "", {{"Gdk/WindowScalingFactor", -2}}, "3", 3},
        {"Xft/DPI -1, the settings' unset", "", {{"Xft/DPI", -1}}, "3", 3},
        {"GDK_SCALE 0", "", {}, "0", 1},
        {"GDK_SCALE negative", "", {}, "-2", 1},
        {"GDK_SCALE garbage", "", {}, "2x", 1},
        {"GDK_SCALE NaN", "", {}, "nan", 1},
        {"GDK_SCALE empty", "", {}, "", 1},
        {"GDK_SCALE with blanks", "", {}, " 2 ", 2},
        {"huge Xft.dpi", "Xft.dpi:\t100000\n", {}, nullptr, 8},
        {"huge Gdk/WindowScalingFactor", "", {{"Gdk/WindowScalingFactor", 2147483647}}, nullptr, 8},
        {"huge GDK_SCALE", "", {}, "1e300", 8},
        {"Xft.dpi 144 is 1.5", "Xft.dpi:\t144\n", {}, nullptr, 2},
        {"Xft.dpi 143.04 is 1.49", "Xft.dpi:\t143.04\n", {}, nullptr, 1},
        {"Xft.dpi 240 is 2.5", "Xft.dpi:\t240\n", {}, nullptr, 3},
        {"Xft/DPI 1.5", "", {{"Xft/DPI", 147456}}, nullptr, 2},
        {"Xft/DPI just under 1.5", "", {{"Xft/DPI", 147455}}, nullptr, 1},
        {"GDK_SCALE 1.5", "", {}, "1.5", 2},
        {"GDK_SCALE 1.49", "", {}, "1.49", 1},
        {"GDK_SCALE 2.5", "", {}, "2.5", 3},
        {"GDK_SCALE 7.5", "", {}, "7.5", 8},
        {"GDK_SCALE 8.49", "", {}, "8.49", 8},
        {"a small positive Xft.dpi still wins, as 1", "Xft.dpi:\t30\n", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 1},
    };
    for (const Case& c : cases) {
        // Blob() is least significant byte first.
        Blob blob;
        for (const auto& [name, value] : c.settings) blob.integer(name, value);
        // With no settings an empty vector is passed, not an empty blob's 12 header bytes.
        EXPECT_EQ(
            choose_scale(c.resources, c.settings.empty() ? std::vector<std::uint8_t>{} : blob.bytes(), c.gdk_scale),
            c.scale)
            << c.what;
    }
}

TEST(ChooseScale, SettingsOfAnotherTypeOrInABrokenBlobAreNotUsed) {
    // A string under the integer name is not used, so GDK_SCALE's 2 decides.
    const std::vector<std::uint8_t> as_string = Blob().string("Gdk/WindowScalingFactor", "3").bytes();
    EXPECT_EQ(choose_scale("", as_string, "2"), 2);

    std::vector<std::uint8_t> cut =
        Blob().integer("Gdk/WindowScalingFactor", 3).string("Net/ThemeName", "Adwaita").bytes();
    // Removing the last padding byte breaks the whole blob, so even the complete Gdk setting
    // before it is not used.
    cut.pop_back();
    EXPECT_EQ(choose_scale("", cut, "2"), 2);

    // The same setting in an MSB-first blob is read and wins over GDK_SCALE.
    EXPECT_EQ(choose_scale("", Blob(true).integer("Gdk/WindowScalingFactor", 3).bytes(), "2"), 3);
}

}  // namespace
