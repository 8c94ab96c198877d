// The serial link on the real POSIX port against flowtile-vboard: open,
// close and reopen, exclusive use, the port search among ports that do not
// answer, and a board that drops the line in the middle of its stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/serial/com_settings.h"
#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/port_search.h"
#include "core/serial/posix_port.h"
#include "serial/fakes.h"
#include "vboard_process.h"

namespace flowtile::serial {
namespace {

struct Lines : LineObserver {
    std::vector<std::string> lines;
    void onUnroutedLine(const std::string& d) override { lines.push_back(d); }
    bool contains(const std::string& word) const {
        for (const auto& l : lines)
            if (l.find(word) != std::string::npos) return true;
        return false;
    }
};

// Whether the terminal at `path` is in exclusive mode.
bool exclusiveMode(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;
    int flag = 0;
    const bool known = ::ioctl(fd, TIOCGEXCL, &flag) == 0;
    ::close(fd);
    return known && flag != 0;
}

struct SerialIntegration : ::testing::Test {
    context::AppContext ctx;
    testing::RecordingUi ui;
    PosixPort port;
    PollPump pump;
    Link link{ctx, port, pump};
    Lines lines;
    RouteRegistration linesRoute{link, &lines};

    SerialIntegration() {
        ctx.ui = &ui;
        ctx.settings.language = 1;
    }
    // Waits (dispatching) until the condition holds; generous for loaded machines.
    template <class F>
    bool waitFor(F condition, int ms = 10000) {
        const auto end = pump.nowMs() + static_cast<std::uint64_t>(ms);
        while (!condition()) {
            if (pump.nowMs() > end) return false;
            link.waitMs(20);
        }
        return true;
    }
};

TEST_F(SerialIntegration, OpenCloseReopenAndExclusive) {
    VboardProcess board({"--board", "Vantor"});
    ASSERT_TRUE(board.started());
    ctx.settings.portName = board.path();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(link.comOpen()) << round;
        lines.lines.clear();
        ASSERT_TRUE(link.sendLine("Ver"));
        EXPECT_TRUE(waitFor([&] { return lines.contains("Vantor"); })) << round;

        // A second open of the same device is refused while we hold it.
        PosixPort second;
        EXPECT_FALSE(second.open(portConfigFor(ctx.settings)).ok());
        link.comClose();
        EXPECT_FALSE(port.isOpen());
        // Exclusive mode goes with the close: the terminal lives on with the
        // board, and an ordinary user's next open would find it busy (root
        // is exempt, so the flag itself is looked at).
        EXPECT_FALSE(exclusiveMode(board.path())) << round;
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SerialIntegration, AFileThatIsNoTerminalIsNamedSo) {
    PosixPort p;
    PortConfig config;
    config.device = "/dev/null";  // open in many processes: their names are no answer
    const support::Status opened = p.open(config);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.failure().reason, "not a serial device");
}

TEST_F(SerialIntegration, SearchFindsTheBoardAmongSilentPorts) {
    int masters[2], slaves[2];
    char names[2][128];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(::openpty(&masters[i], &slaves[i], names[i], nullptr, nullptr), 0);
        // Kept from the board's process: a port another process holds is refused.
        ::fcntl(masters[i], F_SETFD, FD_CLOEXEC);
        ::fcntl(slaves[i], F_SETFD, FD_CLOEXEC);
    }
    VboardProcess board({"--board", "Vantor"});
    ASSERT_TRUE(board.started());
    link.comSetupActive = true;
    const SearchResult r = searchPorts(
        link, {"/dev/flowtile-no-such-port", names[0], names[1], board.path()}, nullptr);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.portName, board.path());
    EXPECT_EQ(ctx.settings.portName, board.path());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(link.opened());
    // The silent ports heard the version request.
    char buf[16] = {};
    pollfd p{masters[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(masters[0], buf, sizeof buf))),
              "Ver\r");
    for (int i = 0; i < 2; ++i) {
        ::close(masters[i]);
        ::close(slaves[i]);
    }
}

TEST_F(SerialIntegration, BoardDroppingTheLineMidStream) {
    VboardProcess board({"--board", "Vantor", "--disconnect-after-sent", "3000"});
    ASSERT_TRUE(board.started());
    testing::FakeMonitor monitor;
    const RouteRegistration monitorRoute(link, &monitor);
    monitor.tag = 1;
    ctx.settings.portName = board.path();
    ASSERT_TRUE(link.comOpen());
    ASSERT_TRUE(link.sendLine("S0:1"));
    ASSERT_TRUE(waitFor([&] { return !link.opened(); }, 30000));
    EXPECT_EQ(ctx.mainStatus0, "COM:OFF");
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, board.path() + " Disconnected! Please Retry COM Setup");
    EXPECT_EQ(monitor.tag, 0);
    EXPECT_EQ(monitor.calls.back(), "closed");
    bool sawValues = false;
    for (const auto& c : monitor.calls) sawValues |= c.rfind("value CN1=", 0) == 0;
    EXPECT_TRUE(sawValues);
    link.comClose();  // nothing left to close

    // The same link opens a board again.
    VboardProcess again({"--board", "Vantor"});
    ASSERT_TRUE(again.started());
    ctx.settings.portName = again.path();
    monitor.tag = 0;
    ASSERT_TRUE(link.comOpen());
    ASSERT_TRUE(link.sendLine("Ver"));
    EXPECT_TRUE(waitFor([&] { return lines.contains("Vantor"); }));
    link.comClose();
}

}  // namespace
}  // namespace flowtile::serial
