// The robot tools' fuzz targets hand the decoders their input in a heap block
// of exactly its size, so a read one byte past the line is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

struct ExactLine {
    std::unique_ptr<char[]> bytes;
    std::string_view text;
    ExactLine(const std::uint8_t* data, std::size_t size)
        : bytes(new char[size == 0 ? 1 : size]) {
        if (size) std::memcpy(bytes.get(), data, size);
        text = std::string_view(bytes.get(), size);
    }
};
