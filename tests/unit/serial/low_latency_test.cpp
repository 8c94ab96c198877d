// The port asks the driver of a USB adapter to pass received bytes at once,
// puts the driver's setting back on close, and says once how to set the
// adapter's latency timer where the driver refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/serial/posix_port.h"

namespace flowtile::serial {
namespace {

struct FakeDriver : SerialDriver {
    std::optional<int> current = 0;  // nothing: no serial driver (a pseudo-terminal)
    bool refuses = false;
    std::vector<int> sets;
    std::optional<int> flags(int) override { return current; }
    bool setFlags(int, int flags) override {
        if (refuses) return false;
        sets.push_back(flags);
        current = flags;
        return true;
    }
};

// A pseudo-terminal stands in for the adapter's device; the driver is the fake.
struct Terminal {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    std::string path;
    Terminal() {
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = ::ptsname(master);
    }
    ~Terminal() {
        if (master >= 0) ::close(master);
    }
};

TEST(LowLatency, AskedAtOpenRestoredAtCloseAndAdvisedWhereRefused) {
    struct Case {
        const char* name;
        std::optional<int> before;
        bool refuses;
        std::vector<int> sets;  // what the driver was told, in order
        bool advice;
    } cases[] = {
        {"adapter", 0x10, false, {0x10 | ASYNC_LOW_LATENCY, 0x10}, false},
        {"already low latency", ASYNC_LOW_LATENCY, false, {}, false},
        {"driver refuses", 0x10, true, {}, true},
        {"no serial driver", std::nullopt, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t;
        ASSERT_FALSE(t.path.empty());
        FakeDriver driver;
        driver.current = c.before;
        driver.refuses = c.refuses;
        PosixPort port(driver);
        PortConfig config;
        config.device = t.path;
        config.baudRate = 115200;
        ASSERT_TRUE(port.open(config).ok());
        EXPECT_EQ(port.advice().empty(), !c.advice);
        if (c.advice) {
            EXPECT_NE(port.advice().find("latency_timer"), std::string::npos);
        }
        port.close();
        EXPECT_EQ(driver.sets, c.sets);
    }
}

}  // namespace
}  // namespace flowtile::serial
