// Build step for the Windows program: writes its icon file from the drawings
// of desktop/icons/.
//
//   make_ico OUTPUT.ico IMAGE...
//
// Each IMAGE is either window-N.argb (N x N pixels, rows top first, A R G B
// not premultiplied), stored as a 32-bit bitmap with its alpha and a mask,
// which every version of Windows reads; or quilmorant-N.png, stored as the
// PNG itself, as Windows takes the large sizes. Give them smallest first,
// N up to 256.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/byte_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::uint32_t big_endian32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

struct Image {
    int size = 0;
    Bytes stored;  // the entry's data as it goes into the file
};

// A bitmap entry: the header with twice the height (the colour rows, then
// the mask's), the rows bottom first as B G R A, then the mask, one bit a
// pixel, set where the pixel is fully transparent, rows padded to 4 bytes.
Bytes bitmap_entry(const Bytes& argb, int size) {
    Bytes out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(2 * size));
    put16(out, 1);                                          // planes
    put16(out, 32);                                         // bits a pixel
    for (int field = 0; field < 6; ++field) put32(out, 0);  // uncompressed; sizes and palette left to the reader
    const auto pixel = [&](int x, int y) { return &argb[static_cast<std::size_t>((y * size + x) * 4)]; };
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = pixel(x, y);
            out.insert(out.end(), {p[3], p[2], p[1], p[0]});
        }
    const int mask_row = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(mask_row), 0);
        for (int x = 0; x < size; ++x)
            if (pixel(x, y)[0] == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// N from "window-N.argb" or "quilmorant-N.png"; 0 when the name is neither.
int size_in_name(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    const std::size_t dash = stem.rfind('-');
    const std::string prefix = stem.substr(0, dash == std::string::npos ? 0 : dash);
    const bool known =
        (path.extension() == ".argb" && prefix == "window") || (path.extension() == ".png" && prefix == "quilmorant");
    const std::string digits = dash == std::string::npos ? "" : stem.substr(dash + 1);
    if (!known || digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(digits);
}

// The image in `path`, or an empty one after saying why on stderr.
Image read_image(const std::filesystem::path& path) {
    const int size = size_in_name(path);
    Bytes bytes;
    if (size < 1 || size > 256) {
        std::fprintf(stderr, "make_ico: %s: expected window-N.argb or quilmorant-N.png, N 1..256\n",
                     path.string().c_str());
        return {};
    }
    if (!read_bytes(path, bytes)) {
        std::fprintf(stderr, "make_ico: cannot read %s\n", path.string().c_str());
        return {};
    }
    if (path.extension() == ".argb") {
        const std::size_t expected = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
        if (bytes.size() != expected) {
            std::fprintf(stderr, "make_ico: %s: %zu bytes, expected %zu\n", path.string().c_str(), bytes.size(),
                         expected);
            return {};
        }
        return {size, bitmap_entry(bytes, size)};
    }
    // The PNG signature, then IHDR with the width and the height.
    static const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto u32 = static_cast<std::uint32_t>(size);
    if (bytes.size() < 24 || !std::equal(signature.begin(), signature.end(), bytes.begin()) ||
        big_endian32(bytes, 16) != u32 || big_endian32(bytes, 20) != u32) {
        std::fprintf(stderr, "make_ico: %s: not a %d x %d PNG\n", path.string().c_str(), size, size);
        return {};
    }
    return {size, bytes};
}

// The file: its header, one directory entry an image, then the images.
Bytes icon_file(const std::vector<Image>& images) {
    Bytes out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<unsigned>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Image& image : images) {
        out.push_back(static_cast<std::uint8_t>(image.size % 256));  // 256 is written 0
        out.push_back(static_cast<std::uint8_t>(image.size % 256));
        out.insert(out.end(), {0, 0});  // no palette; reserved
        put16(out, 1);                  // planes
        put16(out, 32);                 // bits a pixel
        put32(out, static_cast<std::uint32_t>(image.stored.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(image.stored.size());
    }
    for (const Image& image : images) out.insert(out.end(), image.stored.begin(), image.stored.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ico OUTPUT.ico IMAGE...\n");
        return 2;
    }
    std::vector<Image> images;
    for (int i = 2; i < argc; ++i) {
        Image image = read_image(argv[i]);
        if (image.size == 0) return 1;
        if (!images.empty() && image.size <= images.back().size) {
            std::fprintf(stderr, "make_ico: %s: sizes must grow, %d after %d\n", argv[i], image.size,
                         images.back().size);
            return 1;
        }
        images.push_back(std::move(image));
    }
    if (!write_bytes(argv[1], icon_file(images))) {
        std::fprintf(stderr, "make_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
