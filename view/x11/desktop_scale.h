#pragma once
// The desktop's scale on an X server, read the way current toolkits read it,
// so the window comes up as large as the user's other programs. The first
// source that gives a positive number wins:
//
//   1. the Xft.dpi resource in the root window's RESOURCE_MANAGER, / 96;
//   2. the XSETTINGS setting Gdk/WindowScalingFactor;
//   3. the XSETTINGS setting Xft/DPI (in 1024ths of a dot per inch), / 1024 / 96;
//   4. the GDK_SCALE environment variable.
//
// That number is rounded to the nearest whole number, halves up, and kept
// within 1..8; with none of them set the scale is 1. The screen's physical
// size is never used: servers report it wrongly too often.
//
// X11Platform calls desktop_scale() once at start-up, when no --scale was
// given. Everything else here needs no display, so the unit tests feed it
// made-up property contents.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Xlib's own declaration: its macros (None, Bool, Status) stay out of the
// files that include this one.
typedef struct _XDisplay Display;

namespace desktop_scale {

constexpr int smallest = 1;
constexpr int largest = 8;

// The value of the last Xft.dpi line in the text of a RESOURCE_MANAGER
// property, as a number; nothing when there is no such line or its value is
// not a plain number. Only the exact name counts: `*dpi` or `Xft*dpi` set
// other programs' resources too and are not read. Reads the syntax xrdb
// writes: `name: value` with blanks around the colon, comment lines starting
// with `!`, a backslash at the end of a line joining the next one to it.
std::optional<double> xft_dpi_resource(std::string_view resource_manager);

// One XSETTINGS setting: an integer, a string or a colour (16 bits a channel).
struct Colour {
    std::uint16_t red, green, blue, alpha;
    bool operator==(const Colour&) const = default;
};
struct Setting {
    std::string name;
    std::variant<std::int32_t, std::string, Colour> value;
};

// The settings in the contents of an _XSETTINGS_SETTINGS property, in either
// byte order. A blob that is cut short, names an unknown type or byte order,
// or holds fewer settings than its header counts gives no settings at all;
// nothing is read past its end.
std::vector<Setting> read_xsettings(std::span<const std::uint8_t> blob);

// The number in the text of the GDK_SCALE variable (nullptr: not set), when
// the text is a plain number with nothing else but blanks around it.
std::optional<double> gdk_scale(const char* text);

// A positive scale rounded to the nearest whole number, halves up, within
// smallest..largest.
int whole_scale(double scale);

// The choice from the three sources' raw contents: the RESOURCE_MANAGER
// text, the _XSETTINGS_SETTINGS bytes (empty when no settings manager runs)
// and the GDK_SCALE text (nullptr when unset). Always smallest..largest.
int choose_scale(std::string_view resource_manager, std::span<const std::uint8_t> xsettings,
                 const char* gdk_scale_text);

// Reads RESOURCE_MANAGER on the default root window, the settings of the
// XSETTINGS manager of the default screen (if one runs) and GDK_SCALE, and
// returns choose_scale() of them. A few round trips; a settings manager that
// goes away meanwhile counts as none, and no X error escapes to the
// display's error handler.
int desktop_scale(Display* display);

}  // namespace desktop_scale
