// The simulator's names for connectors: the I/O set-up's own, else CNn.
#include "core/simulation/session.h"

#include <gtest/gtest.h>

#include "core/model/io_config.h"

namespace flowtile::simulation {
namespace {

TEST(Session, ConnectorNamesComeFromTheIoSetUpElseTheNumber) {
    model::IoConfig io;
    io.name[0] = "L-Line";
    io.name[1] = "  R-Line ";
    io.name[2] = "   ";
    io.name[4] = "\x8d\xb6";  // CP932 bytes stay as they are
    io.name[19] = "Last";
    const auto names = connectorNames(io);
    const std::pair<int, std::string> expected[] = {
        {0, "L-Line"},   {1, "R-Line"}, {2, "CN3"},   {3, "CN4"},
        {4, "\x8d\xb6"}, {18, "CN19"},  {19, "Last"},
    };
    for (const auto& [i, name] : expected) EXPECT_EQ(names[static_cast<size_t>(i)], name) << i;
}

}  // namespace
}  // namespace flowtile::simulation
