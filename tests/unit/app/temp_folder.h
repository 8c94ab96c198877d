// A fresh folder per test, removed afterwards, and small file helpers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace flowtile::testing {

// Owns a uniquely named folder under /tmp for the object's lifetime; copying is deleted so that
// exactly one object removes it.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/flowtile-app-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; on
        // failure path_ stays empty.
        const char* made = ::mkdtemp(pattern);
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        // Gives the owner full rights on the folder itself again in case a test took them away, so
        // remove_all can enter it; the error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing '/'.
    const std::string& path() const { return path_; }
    // Plain concatenation, which works because path_ already ends in '/'.
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the file's raw bytes; a file that cannot be opened yields an empty string.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace flowtile::testing
