// A private scratch folder for a fuzz target's files, made once per process.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace flowtile::fuzz {

inline const std::string& scratchFolder() {
    // The lambda runs only on the first call, so every target shares one folder per process;
    // mkdtemp fills in the six X's and creates the folder.
    static const std::string folder = [] {
        char tmpl[] = "/tmp/flowtile-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        // The trailing slash lets callers append a bare file name; if mkdtemp fails, files go
        // straight into /tmp/.
        return made ? std::string(made) + "/" : std::string("/tmp/");
    }();
    return folder;
}

inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchFolder() + name;
    // Truncating ensures a shorter input never keeps the tail of an earlier, longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string readScratch(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Returns the whole file, or an empty string if it cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace flowtile::fuzz
