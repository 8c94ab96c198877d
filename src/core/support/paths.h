// Splitting a path into its parts. Paths are bytes with '/' between folders;
// nothing here touches the file system.
#pragma once

#include <string>

namespace flowtile::support {

struct PathParts {
    std::string folder;  // up to and including the last '/'; empty for a bare name
    std::string name;    // the file name after it
};
PathParts splitPath(const std::string& path);

// The extension of the file name, from its last '.' on ("" when it has none;
// a dot in a folder name is no extension).
std::string extensionOf(const std::string& path);

}  // namespace flowtile::support
