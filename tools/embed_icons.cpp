// Build step: compiles the window icons of desktop/icons/ into the program.
//
//   embed_icons OUTPUT.inc ICON...
//
// Each ICON is a file window-N.argb that tools/draw_icons wrote: N x N
// pixels, rows top first, 4 bytes a pixel A R G B, not premultiplied. Give
// them smallest first. The output defines `drawn_window_icons`, the table
// behind window_icons().

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/byte_files.h"

namespace {

// N from "window-N.argb", or 0 when the name is not of that form.
int size_in_name(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    const std::string prefix = "window-";
    if (path.extension() != ".argb" || stem.rfind(prefix, 0) != 0) return 0;
    const std::string digits = stem.substr(prefix.size());
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(digits);
}

std::string pixel_words(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char word[16];
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::snprintf(word, sizeof word, "0x%02X%02X%02X%02X,", bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]);
        out += (i % 32 == 0 ? "\n" : "");
        out += word;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: embed_icons OUTPUT.inc ICON...\n");
        return 2;
    }
    std::string arrays, table;
    int previous = 0;
    for (int i = 2; i < argc; ++i) {
        const int size = size_in_name(argv[i]);
        if (size <= previous) {
            std::fprintf(stderr, "embed_icons: %s: expected window-N.argb, N above %d\n", argv[i], previous);
            return 1;
        }
        std::vector<std::uint8_t> bytes;
        if (!read_bytes(argv[i], bytes)) {
            std::fprintf(stderr, "embed_icons: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::size_t expected = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
        if (bytes.size() != expected) {
            std::fprintf(stderr, "embed_icons: %s: %zu bytes, expected %zu for %d x %d pixels\n", argv[i],
                         bytes.size(), expected, size, size);
            return 1;
        }
        const std::string name = "pixels_" + std::to_string(size);
        arrays += "constexpr std::uint32_t " + name + "[] = {" + pixel_words(bytes) + "\n};\n";
        table += "    {" + std::to_string(size) + ", " + name + "},\n";
        previous = size;
    }
    const std::string out = "// Written by tools/embed_icons from desktop/icons/; not to be edited.\n" + arrays +
                            "constexpr IconImage drawn_window_icons[] = {\n" + table + "};\n";
    if (!write_bytes(argv[1], out)) {
        std::fprintf(stderr, "embed_icons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
