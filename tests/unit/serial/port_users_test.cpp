// Other processes that hold a device open are found by the device itself,
// whatever name they opened it by, and the port refuses to open while they
// hold it.
#include "core/serial/port_users.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/serial/posix_port.h"

namespace flowtile::serial {
namespace {

// A pseudo-terminal and a child process ("sleep") that holds its terminal open.
struct HeldTerminal {
    int master = -1;
    std::string path;
    pid_t holder = -1;

    HeldTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        path = ::ptsname(master);
        holder = ::fork();
        if (holder == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0) ::_exit(1);
            ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until the child has the terminal open (it shows in its descriptors).
        for (int i = 0; i < 200 && portUsers(path).empty(); ++i) ::usleep(10000);
    }
    ~HeldTerminal() {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }
};

TEST(PortUsers, AProgramHoldingTheDeviceIsNamedAndTheOpenRefused) {
    HeldTerminal held;
    ASSERT_FALSE(held.path.empty());
    const std::vector<PortUser> users = portUsers(held.path);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].pid, held.holder);
    EXPECT_EQ(users[0].name, "sleep");
    EXPECT_EQ(describePortUsers(users), "sleep (pid " + std::to_string(held.holder) + ")");

    // A symbolic link names the same device.
    char linkDir[] = "/tmp/flowtile-users-XXXXXX";
    ASSERT_NE(::mkdtemp(linkDir), nullptr);
    const std::string link = std::string(linkDir) + "/board";
    ASSERT_EQ(::symlink(held.path.c_str(), link.c_str()), 0);
    EXPECT_EQ(portUsers(link).size(), 1u);

    PosixPort port;
    PortConfig config;
    config.device = link;
    const support::Status opened = port.open(config);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.failure().reason.find("in use by sleep (pid "), std::string::npos)
        << opened.failure().reason;
    ::unlink(link.c_str());
    ::rmdir(linkDir);
}

TEST(PortUsers, OurOwnDescriptorsAndAFreeDeviceHaveNoUsers) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string path = ::ptsname(master);
    EXPECT_TRUE(portUsers(path).empty());
    const int own = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_TRUE(portUsers(path).empty());
    ::close(own);
    EXPECT_TRUE(portUsers("/nonexistent/device").empty());
    ::close(master);
}

}  // namespace
}  // namespace flowtile::serial
