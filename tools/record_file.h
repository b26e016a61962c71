#pragma once
// A frame record read from a file and decoded, for the tools and the
// benchmarks.

#include <filesystem>
#include <string>
#include <vector>

#include "frames/record_decoder.h"
#include "tools/byte_files.h"

// A record's bytes and the picture that reads its rows from them: keep the
// two together (moving it keeps the bytes where they are).
struct RecordFile {
    std::vector<std::uint8_t> bytes;
    Picture picture;
};

// Reads and decodes the record at `path` into `out`. Returns "" on success,
// else what went wrong: "cannot read PATH" or "PATH: <the decoder's reason>".
inline std::string read_record_file(const std::filesystem::path& path, RecordFile& out) {
    if (!read_bytes(path, out.bytes)) return "cannot read " + path.string();
    if (std::string wrong = decode_record(out.bytes, out.picture); !wrong.empty()) return path.string() + ": " + wrong;
    return {};
}
