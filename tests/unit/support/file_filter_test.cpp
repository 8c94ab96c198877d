// The file dialogs' filters as a dialog lists them.
#include "core/support/file_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flowtile::support {
namespace {

TEST(FileDialogFilters, NamePatternPairsBecomeEntries) {
    using Entries = std::vector<std::string>;
    EXPECT_EQ(fileDialogFilters("Flowtile (*.Fwt)|*.Fwt|All Files (*.*)|*.*"),
              (Entries{"Flowtile (*.Fwt)", "All Files (*)"}));
    EXPECT_EQ(fileDialogFilters("Batch Files (B*.Bat)|B*.Bat|All Files (*.*)|*.*"),
              (Entries{"Batch Files (B*.Bat)", "All Files (*)"}));
    // The pattern comes from its own part, whatever the name says.
    EXPECT_EQ(fileDialogFilters("dat(*.dat)|*.dat|csv (*.csv)|*.csv"),
              (Entries{"dat (*.dat)", "csv (*.csv)"}));
    EXPECT_EQ(fileDialogFilters("Text|*.txt|unpaired"), (Entries{"Text (*.txt)"}));
    EXPECT_EQ(fileDialogFilters(""), Entries{});
}

}  // namespace
}  // namespace flowtile::support
