// The frame records: their shape on disk, the decoder's checks and pixel
// order, and that the committed drawings show what they should.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "frames/image_holders.h"
#include "frames/record_decoder.h"
#include "frames/record_format.h"
#include "frames/stored_records.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole committed file Image<holder>.rec from FRAME_DATA_DIR as raw bytes. A file that
// cannot be opened gives an empty vector, which the size checks below then report.
Bytes committed_record(int holder) {
    std::ifstream in(std::string(FRAME_DATA_DIR) + "/Image" + std::to_string(holder) + ".rec", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each record is 7070 bytes: an 8-byte header, then a 7062-byte bitmap. The header's last four
// bytes are 7062 in little-endian order (96 1B 00 00). decode_record returns an empty string when
// it accepts a record.
TEST(FrameRecords, EachIs7070BytesWithMagicAndLength) {
    for (int holder = 1; holder <= 54; ++holder) {
        const Bytes record = committed_record(holder);
        ASSERT_EQ(record.size(), 7070U) << "Image" << holder;
        EXPECT_EQ(Bytes(record.begin(), record.begin() + 8), (Bytes{0x6C, 0x74, 0, 0, 0x96, 0x1B, 0, 0}))
            << "Image" << holder;
        Picture picture;
        EXPECT_EQ(decode_record(record, picture), "") << "Image" << holder;
    }
}

// The compiled table must match the committed files byte for byte. Every holder must appear once,
// so 54 entries with 54 distinct names.
TEST(FrameRecords, TheCompiledTableHoldsEachHolderOnceAsCommitted) {
    std::set<std::string> names;
    for (const StoredRecord& record : stored_records()) names.insert(std::string(record.holder));
    EXPECT_EQ(stored_records().size(), 54U);
    EXPECT_EQ(names.size(), 54U);
    for (const StoredRecord& record : stored_records()) {
        // A holder name is "Image" followed by its number, so substr(5) leaves the number.
        const int holder = std::stoi(std::string(record.holder.substr(5)));
        EXPECT_TRUE(std::ranges::equal(record.bytes, committed_record(holder))) << record.holder;
    }
}

struct Corruption {
    std::string name;
    std::function<void(Bytes&)> apply;
    std::string reason;
};

// Writes v little-endian at `at`. For example, 7062 becomes 96 1B 00 00; the caller must leave
// room for four bytes.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Lets gtest print a case by its name instead of dumping the function object.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class CorruptRecord : public testing::TestWithParam<Corruption> {};

TEST_P(CorruptRecord, IsRefusedWithItsReason) {
    // Starts from a valid record so that only the one corrupted field can fail. The reason string
    // must match exactly.
    Bytes record = committed_record(1);
    GetParam().apply(record);
    Picture picture;
    EXPECT_EQ(decode_record(record, picture), GetParam().reason);
}

constexpr std::size_t bmp = 8;  // where the bitmap starts inside a record

// Field offsets inside the bitmap are: file size +2, pixel offset +10, header size +14, width +18,
// height +22, planes +26, depth +28, compression +30, image size +34, colours used +46, colour
// table +54. With header_cut, resize(5000) leaves 5000 - 8 = 4992 bitmap bytes. Pixels begin at
// 62, and 350 rows of 20 bytes give the image size 7000; 62 + 7000 = 7062.
INSTANTIATE_TEST_SUITE_P(
    Fields, CorruptRecord,
    testing::Values(
        Corruption{"empty", [](Bytes& b) { b.clear(); }, "record is 0 bytes, shorter than its 8-byte header"},
        Corruption{"header_cut", [](Bytes& b) { b.resize(7); }, "record is 7 bytes, shorter than its 8-byte header"},
        Corruption{"bad_magic", [](Bytes& b) { b[1] = 0x75; }, "magic 6C 75 00 00, expected 6C 74 00 00"},
        Corruption{"magic_tail", [](Bytes& b) { b[3] = 1; }, "magic 6C 74 00 01, expected 6C 74 00 00"},
        Corruption{"short_length", [](Bytes& b) { put32(b, 4, 7000); }, "bitmap length 7000, expected 7062"},
        Corruption{"huge_length", [](Bytes& b) { put32(b, 4, 0xFFFFFFFF); },
                   "bitmap length 4294967295, expected 7062"},
        Corruption{"truncated", [](Bytes& b) { b.resize(5000); },
                   "record holds 4992 bitmap bytes, its header states 7062"},
        Corruption{"trailing_bytes", [](Bytes& b) { b.push_back(0); },
                   "record holds 7063 bitmap bytes, its header states 7062"},
        Corruption{"signature", [](Bytes& b) { b[bmp] = 'X'; }, "bitmap signature 58 4D, expected \"BM\""},
        Corruption{"file_size", [](Bytes& b) { put32(b, bmp + 2, 7070); }, "bitmap file size 7070, expected 7062"},
        Corruption{"pixel_offset", [](Bytes& b) { put32(b, bmp + 10, 54); }, "pixel-data offset 54, expected 62"},
        Corruption{"info_size", [](Bytes& b) { put32(b, bmp + 14, 108); },
                   "information header size 108, expected 40"},
        Corruption{"width", [](Bytes& b) { put32(b, bmp + 18, 151); }, "width 151, expected 150"},
        Corruption{"top_down", [](Bytes& b) { put32(b, bmp + 22, static_cast<std::uint32_t>(-350)); },
                   "height -350, expected 350"},
        Corruption{"planes", [](Bytes& b) { b[bmp + 26] = 2; }, "planes 2, expected 1"},
        Corruption{"bit_depth", [](Bytes& b) { b[bmp + 28] = 8; }, "bit depth 8, expected 1"},
        Corruption{"compression", [](Bytes& b) { put32(b, bmp + 30, 1); }, "compression 1, expected 0"},
        Corruption{"image_size", [](Bytes& b) { put32(b, bmp + 34, 0); }, "image size 0, expected 7000"},
        Corruption{"colours_used", [](Bytes& b) { put32(b, bmp + 46, 2); }, "colours used 2, expected 0"},
        Corruption{"colours_swapped",
                   [](Bytes& b) {
                       // Swaps the two 4-byte colour-table entries, so white comes first and black
                       // second.
                       std::swap_ranges(b.begin() + bmp + 54, b.begin() + bmp + 58, b.begin() + bmp + 58);
                   },
                   "colour table FF FF FF 00 00 00 00 00, expected black then white (00 00 00 00 FF FF FF 00)"},
        Corruption{"grey_entry", [](Bytes& b) { b[bmp + 58] = 0x80; },
                   "colour table 00 00 00 00 80 FF FF 00, expected black then white (00 00 00 00 FF FF FF 00)"}),
    [](const testing::TestParamInfo<Corruption>& info) { return info.param.name; });

// A row of 150 one-bit pixels needs 19 bytes, padded to 20. Stored row r is picture row 349 - r,
// and the top bit of each byte is the leftmost pixel. Zeroing every pixel byte makes the whole
// picture black, because colour entry 0 is black.
TEST(Decoder, BitOneIsWhiteBottomRowComesFirstMostSignificantBitLeft) {
    Bytes record = committed_record(1);
    const std::size_t pixels = bmp + 62;
    std::fill(record.begin() + pixels, record.end(), 0);
    // 0x81 sets bits 7 and 0 of byte 0, which are x 0 and x 7.
    record[pixels + 0] = 0x81;                   // first stored row: x 0 and x 7 of the bottom row
    // Byte 18 covers x 144 to 151, and 0x04 is bit 2, so x = 144 + 5 = 149.
    record[pixels + 349 * 20 + 18] = 0x04;       // last stored row: x 149 of the top row
    record[pixels + 10 * 20 + 1] = 0x40;         // stored row 10 is row 339; x 9
    Picture picture;
    ASSERT_EQ(decode_record(record, picture), "");
    std::vector<std::pair<int, int>> white;
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x)
            if (picture.is_white(x, y)) white.emplace_back(x, y);
    // The expected list is ordered by y and then x, following the scan loops above.
    EXPECT_EQ(white, (std::vector<std::pair<int, int>>{{149, 0}, {9, 339}, {0, 349}, {7, 349}}));
}

// ---- The drawings ----------------------------------------------------------

struct Decoded {
    // Holders are numbered from 1, so slot s is holder s + 1.
    ImageHolders holders{stored_records()};
    const Picture& frame(int slot) { return holders.picture(slot + 1); }
};

// The stem's lower end in column 100, how far below its rest row 300.
int stem_depth(const Picture& p) {
    // Scans column 100 upward, so the first black pixel found is the lowest. For example, black at
    // y 318 gives a depth of 18. A column with no black pixel between 200 and 340 gives -1000.
    for (int y = 340; y >= 200; --y)
        if (!p.is_white(100, y)) return y - 300;
    return -1000;
}

// Every frame holds a black pixel at (2, 343) with all 24 other pixels of its 5x5 block white.
TEST(Drawings, EveryFrameHasTheSingleDotAt2_343) {
    Decoded d;
    for (int slot = 0; slot < 54; ++slot) {
        const Picture& p = d.frame(slot);
        EXPECT_FALSE(p.is_white(2, 343)) << "slot " << slot;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dx != 0 || dy != 0) {
                    EXPECT_TRUE(p.is_white(2 + dx, 343 + dy)) << "slot " << slot;
                }
    }
}

// The 54 frames are 3 lifts of 18 phases each, with slot = 18 * lift + phase. Phases 0 to 9 rest,
// the deepest point is at phase 13, and phase 12 is one pixel short except in lift 2.
TEST(Drawings, TheStemRestsThenTravelsItsLiftsDepth) {
    Decoded d;
    const int travel[3] = {18, 10, 4};
    for (int lift = 0; lift < 3; ++lift) {
        std::vector<int> depth;
        for (int phase = 0; phase < 18; ++phase) depth.push_back(stem_depth(d.frame(18 * lift + phase)));
        for (int phase = 0; phase <= 9; ++phase) EXPECT_EQ(depth[phase], 0) << "lift " << lift << " phase " << phase;
        EXPECT_GT(depth[10], 0) << "lift " << lift;
        EXPECT_EQ(*std::max_element(depth.begin(), depth.end()), travel[lift]) << "lift " << lift;
        EXPECT_EQ(depth[13], travel[lift]) << "lift " << lift;
        for (int phase = 10; phase < 18; ++phase)
            if (phase != 13 && !(lift == 2 && phase == 12)) {
                EXPECT_LT(depth[phase], travel[lift]) << "lift " << lift << " phase " << phase;
            }
        EXPECT_EQ(depth[12], lift == 2 ? travel[lift] : travel[lift] - 1) << "lift " << lift;
        EXPECT_LE(depth[17], 1) << "lift " << lift;
    }
}

// Compares each frame's raw stored rows, 20 * 350 bytes. A set of size 54 means no two frames are
// the same.
TEST(Drawings, All54FramesDiffer) {
    Decoded d;
    std::set<std::vector<std::uint8_t>> distinct;
    for (int slot = 0; slot < 54; ++slot)
        distinct.insert(std::vector<std::uint8_t>(d.frame(slot).stored_rows,
                                                  d.frame(slot).stored_rows + Picture::row_bytes * Picture::height));
    EXPECT_EQ(distinct.size(), 54U);
}

}  // namespace
