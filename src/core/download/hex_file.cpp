#include "core/download/hex_file.h"

namespace flowtile::download {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Empty when the record is good, else why not.
std::string checkRecord(std::string_view text) {
    if (text.empty() || text[0] != ':') return "not a HEX record";
    if (text.size() < 11 || (text.size() - 1) % 2 != 0) return "record too short or odd length";
    unsigned sum = 0;
    std::vector<unsigned> bytes;
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return "not a HEX record";
        bytes.push_back(static_cast<unsigned>(hi * 16 + lo));
        sum += bytes.back();
    }
    if (bytes.size() != bytes[0] + 5u) return "byte count does not match the record";
    if ((sum & 0xFF) != 0) return "bad record checksum";
    // The record types of Intel HEX, each with the length its type demands:
    // data, end of file, the two address bases and the two start addresses.
    const unsigned count = bytes[0], type = bytes[3];
    switch (type) {
        case 0x00:
            return {};
        case 0x01:
            return count == 0 ? std::string() : "end-of-file record with data";
        case 0x02:
        case 0x04:
            return count == 2 ? std::string() : "address record not of 2 bytes";
        case 0x03:
        case 0x05:
            return count == 4 ? std::string() : "start address record not of 4 bytes";
        default:
            return "unknown record type " + std::string(1, text[7]) + text[8];
    }
}

unsigned recordType(std::string_view text) {
    return static_cast<unsigned>(hexValue(text[7]) * 16 + hexValue(text[8]));
}

}  // namespace

support::Expected<std::vector<HexRecord>> readHexRecords(std::span<const std::uint8_t> data,
                                                         const std::string& fileName) {
    std::vector<HexRecord> records;
    int endLine = 0;  // the end-of-file record's line, 0 before it
    std::size_t pos = 0;
    int line = 1;
    const std::size_t n = data.size();
    while (pos < n) {
        const std::size_t start = pos;
        while (pos < n && data[pos] != '\r' && data[pos] != '\n') ++pos;
        const std::string_view text(reinterpret_cast<const char*>(data.data()) + start,
                                    pos - start);
        if (!text.empty()) {
            if (std::string why = checkRecord(text); !why.empty())
                return support::Failure{fileName, line, 0, why};
            // Nothing may follow the end: the loader would never see it.
            if (endLine > 0)
                return support::Failure{fileName, line, 0, "record after the end-of-file record"};
            if (recordType(text) == 0x01) endLine = line;
            records.push_back({std::string(text), line, pos});
        }
        // One line end: CR LF, CR or LF.
        if (pos < n && data[pos] == '\r') ++pos;
        if (pos < n && data[pos] == '\n') ++pos;
        ++line;
    }
    // The loader stores the program only when the end record comes: a file
    // without one would be sent whole and leave nothing on the board.
    if (!records.empty() && endLine == 0)
        return support::Failure{fileName, 0, 0, "no end-of-file record (type 01)"};
    return records;
}

std::optional<unsigned> recordAddress(std::string_view record) {
    if (record.size() < 7) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 3; i < 7; ++i) {
        const int digit = hexValue(record[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

bool isEndRecord(std::string_view record) {
    // Only a type-01 record ends the file; a data record may have no bytes.
    return record.size() >= 11 && record[0] == ':' && hexValue(record[7]) == 0 &&
           hexValue(record[8]) == 1;
}

}  // namespace flowtile::download
