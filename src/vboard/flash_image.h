// A flash memory kept in a file (optional), so tests can compare images byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vboard {

class FlashImage {
public:
    ~FlashImage();
    // Loads the file (padded with 0xFF or cut to size) or starts erased; an
    // empty path keeps the image in memory only.
    bool open(const std::string& path, size_t size, std::string& error);
    size_t size() const { return bytes_.size(); }
    void erase(size_t from, size_t to);
    // Flash cells only clear bits: the result is old AND new. Returns whether
    // the cells now hold the data (false: they were not erased).
    bool program(size_t address, const uint8_t* data, size_t count);
    // Plain write (a loader that erases and writes whole blocks).
    void write(size_t address, const uint8_t* data, size_t count);

private:
    void store(size_t from, size_t count);
    std::vector<uint8_t> bytes_;
    int fd_ = -1;
};

}  // namespace vboard
