/*
 * Splits paths at the last '/' with string operations only.
 */
#include "core/support/paths.h"

namespace flowtile::support {

PathParts splitPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash lies in a folder, so "a.b/c" has no extension, while "a/c.txt"
    // gives ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace flowtile::support
