/*
 * Gives each image holder its picture on demand. picture() finds the holder's stored record by
 * name, decodes it into the holder's slot in pictures_ and marks decoded_, so later calls return
 * the kept slot. A failed decode throws and leaves the mark unset. number_of() maps a picture
 * handed out back to its holder by its address.
 */
#include "frames/image_holders.h"

#include <string>

#include "frames/record_decoder.h"

const Picture& ImageHolders::picture(int number) {
    const std::string holder = "Image" + std::to_string(number);
    if (number < 1 || number > frame_count) throw HolderError(holder + ": there is no such image holder");
    const auto index = static_cast<std::size_t>(number - 1);
    // Image1 is index 0; a slot already decoded is returned without searching the records again.
    if (decoded_[index]) return pictures_[index];

    // Found by name: the table's order says nothing about the holders' numbers.
    for (const StoredRecord& record : records_) {
        // The first record with a matching name is decoded; any later one with the same name is
        // never seen.
        if (record.holder != holder) continue;
        if (std::string wrong = decode_record(record.bytes, pictures_[index]); !wrong.empty())
            throw HolderError(holder + ": " + wrong);
        decoded_[index] = true;
        return pictures_[index];
    }
    throw HolderError(holder + ": no stored record");
}

int ImageHolders::number_of(const Picture& picture) const {
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (&pictures_[i] == &picture) return static_cast<int>(i) + 1;
    // Only addresses are compared, so an equal picture held anywhere else gives 0.
    return 0;
}
