/*
 * Holds a flash memory as a byte vector and mirrors each change into an optional file, writing at
 * the same offset as the change, so the file follows the image. open loads or creates the file;
 * erase, program and write change the vector and then call store for just the bytes they touched.
 * Without a file, store does nothing and the image lives in memory only.
 */
#include "flash_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vboard {

FlashImage::~FlashImage() {
    if (fd_ >= 0) ::close(fd_);
}

bool FlashImage::open(const std::string& path, size_t size, std::string& error) {
    // The image starts erased at 0xFF. File contents overwrite it from offset 0, and a short file
    // leaves the rest erased.
    bytes_.assign(size, 0xFF);
    if (path.empty()) return true;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot open the flash file " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t have = 0;
    while (have < size) {
        ssize_t n = ::pread(fd_, bytes_.data() + have, size - have, static_cast<off_t>(have));
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(have), bytes_.end(), 0xFF);
    // Cuts a longer file or extends a shorter one to exactly size, and the whole image is then
    // written back.
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        error = "cannot size the flash file " + path + ": " + std::strerror(errno);
        return false;
    }
    store(0, size);
    return true;
}

void FlashImage::store(size_t from, size_t count) {
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd_, bytes_.data() + from + done, count - done,
                             static_cast<off_t>(from + done));
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void FlashImage::erase(size_t from, size_t to) {
    // The end is clipped to the image, and an empty or reversed range changes nothing.
    to = std::min(to, bytes_.size());
    if (from >= to) return;
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
              bytes_.begin() + static_cast<std::ptrdiff_t>(to), 0xFF);
    store(from, to - from);
}

bool FlashImage::program(size_t address, const uint8_t* data, size_t count) {
    bool ok = true;
    // Bytes beyond the end are skipped. Example: a cell holding 0xF0 programmed with 0x0F becomes
    // 0x00, which differs from the data, so the result is false.
    for (size_t i = 0; i < count && address + i < bytes_.size(); ++i) {
        uint8_t& cell = bytes_[address + i];
        cell &= data[i];
        ok = ok && cell == data[i];
    }
    store(address, std::min(count, bytes_.size() - std::min(address, bytes_.size())));
    return ok;
}

void FlashImage::write(size_t address, const uint8_t* data, size_t count) {
    // Unlike program, the old contents are replaced outright; data past the end is dropped.
    if (address >= bytes_.size()) return;
    count = std::min(count, bytes_.size() - address);
    std::copy(data, data + count, bytes_.begin() + static_cast<std::ptrdiff_t>(address));
    store(address, count);
}

}  // namespace vboard
