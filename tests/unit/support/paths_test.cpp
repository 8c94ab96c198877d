// The one split of a path into folder and file name.
#include "core/support/paths.h"

#include <gtest/gtest.h>

namespace flowtile::support {
namespace {

// The folder keeps its trailing slash and a bare name has an empty folder; a dot inside the folder
// makes no extension, a path ending in a slash has an empty name, and a name that starts with a
// dot is all extension.
TEST(SplitPath, FolderKeepsItsSlashAndABareNameHasNone) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/home/u/Robot.Fwt", "/home/u/", "Robot.Fwt", ".Fwt"},
        {"Robot.Fwt", "", "Robot.Fwt", ".Fwt"},
        {"/home/u/", "/home/u/", "", ""},
        {"/a.b/rec", "/a.b/", "rec", ""},
        {"/a/.Fwt", "/a/", ".Fwt", ".Fwt"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const PathParts parts = splitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
    }
}

}  // namespace
}  // namespace flowtile::support
