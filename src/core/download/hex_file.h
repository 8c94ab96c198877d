// Intel HEX files as the PIC loader takes them: one record a line, sent as
// its text. The whole file is checked before anything goes to the board, so
// a damaged file is named with its line instead of half-programming a chip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/status.h"

namespace flowtile::download {

struct HexRecord {
    std::string text;         // the record without its line end
    int line = 0;             // 1-based line of the file
    std::size_t endOffset{};  // offset just past the record's text (progress)
};

// Splits the file into records and checks each: ":" then pairs of hex
// digits, a byte count matching the length, a sum of zero, and a known
// record type with the length its type demands; the file must end with its
// end-of-file record (type 01), with no record after it. A record ends at
// CR, at LF or at the end of the data; empty lines are passed over. Nothing
// is read past the data. A failure names the line (none for a missing end)
// and the reason. An empty file gives no records and no failure.
support::Expected<std::vector<HexRecord>> readHexRecords(std::span<const std::uint8_t> data,
                                                         const std::string& fileName);

// The four address digits of a record (its characters 4 to 7); nothing when
// the record is shorter or they are not hexadecimal.
std::optional<unsigned> recordAddress(std::string_view record);

// The end-of-file record (type 01) ends the transfer; a data record without
// bytes (":00001000F0") does not.
bool isEndRecord(std::string_view record);

}  // namespace flowtile::download
