/*
 * Turns the arguments after the program name into a CommandLine. No arguments means animate at the
 * desktop's scale. A lone --help or --version returns text to print and succeed. --scale N or
 * --scale=N, with N a single digit 1..8 and nothing after it, means animate at that scale.
 * Anything else fails with one message that ends in the usage line. The build must define
 * QUILMORANT_VERSION, which --version prints.
 */
#include "view/command_line.h"

#ifndef QUILMORANT_VERSION
#error "the build defines QUILMORANT_VERSION"
#endif

namespace {

// Shared by --help and by every error message.
constexpr const char* usage = "usage: quilmorant [--scale N | --help | --version]";

// What --help prints after the usage line.
constexpr const char* help_body =
    "\n"
    "Plays 54 line drawings of a cam mechanism driving a vertical stem, three\n"
    "lift settings of 18 phases each, in an endless loop.\n"
    "\n"
    "Keys:\n"
    "  -            run backward\n"
    "  + or ,       run forward\n"
    "  /            stop; when standing still, one phase back\n"
    "  * or .       stop; when standing still, one phase forward\n"
    "  space        next lift setting: 0, 1, 2, 1, 0, ...\n"
    "  Esc          quit\n"
    "\n"
    "Pointer, over the picture:\n"
    "  move         sets the pace: fastest at the top left, slower towards the lower right\n"
    "  click        mouse-drive mode on or off; in it every move steps one phase,\n"
    "               forward when the pointer goes down or sideways, back when it goes up;\n"
    "               leaving the mode resumes the motion from before it\n"
    "  double-click quit\n"
    "\n";

// What it says of the display, which differs between the Windows program
// and the Linux one.
#ifdef _WIN32
constexpr const char* display_help =
    "Display:\n"
    "  --scale N    draw the window N times its size (N = 1..8), each pixel an\n"
    "               N x N block. Without it the scale of the monitor the window\n"
    "               is on is used: its DPI / 96, rounded to a whole number,\n"
    "               halves up (150 % draws at 2).\n";
#else
constexpr const char* display_help =
    "Display:\n"
    "  --scale N    draw the window N times its size (N = 1..8), each pixel an\n"
    "               N x N block. Without it the desktop's own scale is used:\n"
    "               on X11 the Xft.dpi resource / 96, else the XSETTINGS\n"
    "               Gdk/WindowScalingFactor, else Xft/DPI / 1024 / 96, else\n"
    "               GDK_SCALE, rounded to a whole number; 1 when none is set.\n"
    "               On Wayland the output's own scale is used, and N multiplies\n"
    "               the window's size on top of it.\n"
    "  The window opens on the Wayland compositor at WAYLAND_DISPLAY when it is\n"
    "  set and the compositor answers, else on the X server at DISPLAY.\n";
#endif

// Every error has the same shape: "quilmorant: unexpected argument 'x'; usage: ...", with a
// newline at the end.
CommandLine usage_error(const std::string& what) {
    return {CommandLine::Action::fail_with_usage, "quilmorant: " + what + "; " + usage + "\n"};
}

// A whole number 1..8 written plainly ("2", not "+2", " 2" or "2.0"), or 0.
int scale_from(const std::string& text) {
    // Only a single character passes, so "10", "08" and "" all give 0, which callers treat as
    // invalid.
    if (text.size() != 1 || text[0] < '1' || text[0] > '8') return 0;
    return text[0] - '0';
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {CommandLine::Action::animate, {}};
    const std::string& first = arguments[0];
    // --help and --version must stand alone. With more arguments, arguments[1] exists and is named
    // in the error.
    if ((first == "--help" || first == "--version") && arguments.size() == 1)
        return {CommandLine::Action::print_and_succeed, first == "--help"
                                                            ? std::string(usage) + "\n" + help_body + display_help
                                                            : std::string("quilmorant ") + QUILMORANT_VERSION + "\n"};
    if (first == "--help" || first == "--version") return usage_error("unexpected argument '" + arguments[1] + "'");

    std::string value;
    // The index of the first argument after the scale value. It is checked last to reject trailing
    // arguments.
    std::size_t next = 1;
    if (first == "--scale") {
        if (arguments.size() < 2) return usage_error("--scale needs a whole number 1..8");
        value = arguments[1];
        next = 2;
    } else if (first.rfind("--scale=", 0) == 0) {
        // Takes the text after "--scale=": "--scale=3" gives "3", and "--scale=" gives "", which
        // is refused.
        value = first.substr(8);
    } else {
        return usage_error("unexpected argument '" + first + "'");
    }
    const int scale = scale_from(value);
    if (scale == 0) return usage_error("--scale takes a whole number 1..8, not '" + value + "'");
    // For example, ["--scale", "2", "x"] has next 2, so the error names 'x'.
    if (arguments.size() > next) return usage_error("unexpected argument '" + arguments[next] + "'");
    return {CommandLine::Action::animate, {}, scale};
}
