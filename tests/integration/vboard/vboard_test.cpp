// flowtile-vboard over its pseudo-terminal, driven byte by byte as a host would.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vboard_process.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Upper bound for each single wait on the terminal or the log. Fast runs still return as soon as
// the data arrives.
constexpr int kWaitMs = 5000;  // generous: the machine may be busy
// The reply bytes the loader uses for an accepted and for a refused packet.
constexpr uint8_t kAck = 0xCC, kNak = 0x33;

// The host's end of the line: the terminal opened raw.
class Port {
public:
    // Opened without becoming the controlling terminal and closed on exec. cfmakeraw turns off
    // echo and line translation, so CR, LF and zero bytes pass through unchanged. If open fails,
    // fd_ stays -1 and isOpen reports false.
    explicit Port(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return;
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~Port() { close(); }
    bool isOpen() const { return fd_ >= 0; }
    // Can be called more than once. Tests call it to act as a host closing the port while the
    // board keeps running.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void write(const Bytes& bytes) {
        // A short write is a fatal failure, but it returns only from this helper. The calling test
        // carries on.
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void write(const std::string& text) { write(Bytes(text.begin(), text.end())); }
    // Reports failure instead of asserting, for writes expected to fail once the terminal has hung
    // up, or for garbage whose delivery does not matter.
    bool tryWrite(const std::string& text) {
        return ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // One byte within the time, or nullopt (time-out, or the line went away).
    std::optional<uint8_t> readByte(int timeoutMs = kWaitMs) {
        pollfd p{fd_, POLLIN, 0};
        // Returns nullopt both on time-out and when poll reports a hang-up without readable data.
        if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return std::nullopt;
        uint8_t b = 0;
        if (::read(fd_, &b, 1) != 1) return std::nullopt;
        return b;
    }
    // What one read returns once something has arrived (up to 256 bytes), or nothing on time-out.
    Bytes readSome(int timeoutMs = kWaitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return {};
        uint8_t buf[256];
        // A single read, so the size returned shows how the board split a reply. The split-reply
        // test relies on exactly this.
        ssize_t n = ::read(fd_, buf, sizeof buf);
        return n > 0 ? Bytes(buf, buf + n) : Bytes{};
    }
    // The first non-zero byte (zero bytes are dropped by the host, as on the real line).
    std::optional<uint8_t> readNonZero(int timeoutMs = kWaitMs) {
        // Each byte gets the full time-out again, so a stream of zeros can hold this longer than
        // timeoutMs.
        for (;;) {
            auto b = readByte(timeoutMs);
            if (!b || *b != 0) return b;
        }
    }
    // One line without its CR LF; nullopt on time-out.
    std::optional<std::string> readLine(int timeoutMs = kWaitMs) {
        std::string line;
        for (;;) {
            auto b = readByte(timeoutMs);
            if (!b) return std::nullopt;
            if (*b == '\n' && !line.empty() && line.back() == '\r') {
                line.pop_back();
                return line;
            }
            line += static_cast<char>(*b);
        }
    }
    // The next line that begins with the prefix (lines of other streams still on their way are
    // skipped).
    std::optional<std::string> readLineStarting(const std::string& prefix) {
        for (;;) {
            auto line = readLine();
            // Returns nullopt as soon as one line times out, even if a matching line would come
            // later.
            if (!line || line->rfind(prefix, 0) == 0) return line;
        }
    }
    // Text until it ends with the given tail.
    std::optional<std::string> readUntil(const std::string& tail, int timeoutMs = kWaitMs) {
        std::string text;
        // Returns the whole text read, tail included, not only the tail.
        while (text.size() < tail.size() ||
               text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
            auto b = readByte(timeoutMs);
            if (!b) return std::nullopt;
            text += static_cast<char>(*b);
        }
        return text;
    }
    // Whatever arrives within the time.
    std::string drain(int ms) {
        std::string text;
        while (auto b = readByte(ms)) text += static_cast<char>(*b);
        return text;
    }

private:
    int fd_ = -1;
};

// A mkdtemp directory, removed recursively when the object is destroyed. file() joins a name onto
// it.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/vboard_test_XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A missing file gives an empty vector, which never equals an expected flash image.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until the event log holds the text (the board writes it right after acting).
bool logHas(const std::string& path, const std::string& text, int timeoutMs = kWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Checks at least once even with a zero time-out. The whole file is reread every 20 ms.
    do {
        if (readText(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// ---- ARM boot-loader packets ----------------------------------------------------

Bytes packet(const Bytes& data) {
    // A packet is the size byte, then the checksum, then the data. The size counts those two bytes
    // plus the data, and the checksum is the data's sum modulo 256. For example, {0x23} becomes 03
    // 23 23.
    uint8_t sum = 0;
    for (uint8_t b : data) sum = static_cast<uint8_t>(sum + b);
    Bytes out{static_cast<uint8_t>(data.size() + 2), sum};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes downloadCommand(uint32_t address, uint32_t size) {
    // The command byte 0x21, then the address and then the size, each as four bytes with the most
    // significant first. For example, kAppStart with 16 becomes 21 00 00 28 00 00 00 00 10.
    return {0x21,
            static_cast<uint8_t>(address >> 24),
            static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(address),
            static_cast<uint8_t>(size >> 24),
            static_cast<uint8_t>(size >> 16),
            static_cast<uint8_t>(size >> 8),
            static_cast<uint8_t>(size)};
}

// Sends a packet and returns the board's answer byte (ACK, NAK) or 0 on time-out.
uint8_t sendPacket(Port& port, const Bytes& data, int timeoutMs = kWaitMs) {
    port.write(packet(data));
    // 0 can stand for a time-out here because readNonZero never returns a zero byte.
    return port.readNonZero(timeoutMs).value_or(0);
}

// GET_STATUS: ACK, the status packet 03 st st, and the host's ACK of it.
uint8_t getStatus(Port& port) {
    // A one-byte packet's checksum equals its only byte, which is why the sum must match the
    // status. The host must acknowledge the status packet, and StatusAckTest shows what the board
    // does when it does not.
    if (sendPacket(port, {0x23}) != kAck) return 0;
    auto size = port.readNonZero();
    auto sum = port.readByte();
    auto status = port.readByte();
    if (!size || !sum || !status || *size != 3 || *sum != *status) return 0;
    port.write(Bytes{kAck});
    return *status;
}

// A command with its status, as the download does it.
uint8_t command(Port& port, const Bytes& data) {
    // Returns 0 if either the command or the status request is not acknowledged.
    if (sendPacket(port, data) != kAck) return 0;
    return getStatus(port);
}

Bytes testImage(size_t size) {
    Bytes image(size);
    // Deterministic, so the expected flash contents can be rebuilt from the same call. The i / 256
    // term makes each 256-byte block differ from the one before it.
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>((i * 7 + i / 256) ^ 0x5A);
    return image;
}

void sendImage(Port& port, const Bytes& image) {
    // The image goes out in 240-byte send-data packets (command 0x24), each of which must leave
    // status 0x40. For example, 1500 bytes take six full packets and one of 60 bytes. The first
    // failure ends the loop.
    for (size_t offset = 0; offset < image.size(); offset += 240) {
        const size_t chunk = std::min<size_t>(240, image.size() - offset);
        Bytes data{0x24};
        data.insert(data.end(), image.begin() + static_cast<std::ptrdiff_t>(offset),
                    image.begin() + static_cast<std::ptrdiff_t>(offset + chunk));
        ASSERT_EQ(command(port, data), 0x40) << "send-data at offset " << offset;
    }
}

// Application start and total flash size used when no options change them. 256 KiB equals the
// 262144 passed as --flash-size in the status-code test.
constexpr uint32_t kAppStart = 0x2800;
constexpr size_t kArmFlash = 256 * 1024;

struct ArmLoaderTest : ::testing::Test {
    // dir is declared first, so it exists when the flash and log paths are built from it.
    TempDir dir;
    std::string flash = dir.file("flash.bin");
    std::string log = dir.file("events.log");
};

TEST_F(ArmLoaderTest, DownloadWritesTheImageByteForByteAndResetStartsTheProgram) {
    VboardProcess board({"--arm-loader", "--flash", flash, "--log", log});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    ASSERT_TRUE(port.isOpen());

    // 0x20 is acknowledged, and a fresh loader reports status 0x40.
    EXPECT_EQ(sendPacket(port, {0x20}), kAck);
    EXPECT_EQ(getStatus(port), 0x40);

    // First the whole image with its first KiB blanked, then that KiB, as the download does.
    const Bytes image = testImage(1500);
    Bytes blanked = image;
    std::fill(blanked.begin(), blanked.begin() + 1024, 0xFF);
    // The second download, covering only the first KiB, rewrites the blanked bytes. The flash must
    // then hold the unchanged image at kAppStart, with 0xFF everywhere else.
    ASSERT_EQ(command(port, downloadCommand(kAppStart, 1500)), 0x40);
    sendImage(port, blanked);
    ASSERT_EQ(command(port, downloadCommand(kAppStart, 1024)), 0x40);
    sendImage(port, Bytes(image.begin(), image.begin() + 1024));

    Bytes expected(kArmFlash, 0xFF);
    std::copy(image.begin(), image.end(), expected.begin() + kAppStart);
    EXPECT_EQ(readFile(flash), expected);

    // Reset is acknowledged and then the program's banner line follows.
    EXPECT_EQ(sendPacket(port, {0x25}), kAck);
    auto banner = port.readLine();
    ASSERT_TRUE(banner);
    EXPECT_NE(banner->find("Vantor"), std::string::npos) << *banner;
    EXPECT_TRUE(logHas(log, "arm reset"));
}

TEST_F(ArmLoaderTest, StatusCodesForBadCommandsAndRanges) {
    VboardProcess board({"--arm-loader", "--flash", flash, "--flash-size", "262144"});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    struct Case {
        const char* what;
        Bytes data;
        uint8_t status;
    };
    // The cases run in order on one board, and later ones depend on earlier ones. After the
    // 16-byte download, 17 bytes of data are refused, 16 are accepted, and any byte beyond the
    // announced size is refused. 0x41 marks an unknown command, 0x42 a missing parameter or
    // missing data, and 0x43 a range or sequence refusal.
    const std::vector<Case> cases = {
        {"download into the loader", downloadCommand(0x0000, 16), 0x43},
        {"download just below the application", downloadCommand(kAppStart - 4, 8), 0x43},
        {"download past the end of flash", downloadCommand(kArmFlash - 8, 16), 0x43},
        {"send data without a download", {0x24, 1, 2, 3}, 0x43},
        {"unknown command", {0x30}, 0x41},
        {"download with a short parameter list", {0x21, 0x00, 0x00, 0x28}, 0x42},
        {"download of the last KiB", downloadCommand(kArmFlash - 1024, 1024), 0x40},
        {"download of 16 bytes", downloadCommand(kAppStart, 16), 0x40},
        {"17 bytes of data", Bytes(1 + 17, 0x24), 0x43},
        {"16 bytes of data", Bytes(1 + 16, 0x24), 0x40},
        {"one byte more", {0x24, 0x00}, 0x43},
        {"send data without data", {0x24}, 0x42},
    };
    for (const auto& c : cases) EXPECT_EQ(command(port, c.data), c.status) << c.what;
}

TEST_F(ArmLoaderTest, PacketWithABadChecksumIsNakedAndNotActedOn) {
    VboardProcess board({"--arm-loader", "--flash", flash, "--log", log});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    const Bytes image = testImage(1024);
    ASSERT_EQ(command(port, downloadCommand(kAppStart, 1024)), 0x40);
    // Two full packets, so 480 bytes are written before the faulty packets are sent.
    sendImage(port, Bytes(image.begin(), image.begin() + 480));

    // A send-data packet and a download (which would erase) with wrong checksums.
    Bytes data{0x24};
    data.insert(data.end(), image.begin() + 480, image.begin() + 720);
    Bytes bad = packet(data);
    // Index 1 is the checksum byte. Flipping one bit makes it disagree with the data.
    bad[1] ^= 0x01;
    port.write(bad);
    EXPECT_EQ(port.readNonZero(), kNak);
    bad = packet(downloadCommand(kAppStart, 1024));
    bad[1] ^= 0x80;
    port.write(bad);
    EXPECT_EQ(port.readNonZero(), kNak);

    // The NAKed download did not erase anything: the first 480 bytes are still there and the rest
    // is still 0xFF.
    Bytes expected(kArmFlash, 0xFF);
    std::copy(image.begin(), image.begin() + 480, expected.begin() + kAppStart);
    EXPECT_EQ(readFile(flash), expected);
    EXPECT_TRUE(logHas(log, "arm nak checksum"));

    // The transfer goes on where it stood.
    sendImage(port, Bytes(image.begin() + 480, image.end()));
    std::copy(image.begin(), image.end(), expected.begin() + kAppStart);
    EXPECT_EQ(readFile(flash), expected);
}

struct FlashFailCase {
    const char* name;
    std::vector<std::string> extra;
    // Numbers count send-data packets from 1 within the download.
    std::set<size_t> failing;  // send-data packets that fail, from 1
};

class FlashFailTest : public ::testing::TestWithParam<FlashFailCase> {};

// A failed write reports 44 and leaves the flash different from the image: its first
// half is programmed, the rest stays erased. The next packet goes on after it.
TEST_P(FlashFailTest, AFailedWriteReportsFlashFailAndLeavesItsCellsErased) {
    TempDir dir;
    const std::string flash = dir.file("flash.bin"), log = dir.file("events.log");
    std::vector<std::string> args{"--arm-loader", "--flash", flash, "--log", log};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    VboardProcess board(args);
    ASSERT_TRUE(board.started());
    Port port(board.path());

    // Six full packets of 240 bytes. With --flash-fail-every 2 the failures are 2, 4 and 6. With
    // every 3 plus --flash-fail 1 they are 1, 3 and 6.
    constexpr size_t kChunk = 240, kPackets = 6;
    const Bytes image = testImage(kChunk * kPackets);
    ASSERT_EQ(command(port, downloadCommand(kAppStart, image.size())), 0x40);
    Bytes expected(kArmFlash, 0xFF);
    for (size_t k = 0; k < kPackets; ++k) {
        const auto first = image.begin() + static_cast<std::ptrdiff_t>(k * kChunk);
        Bytes data{0x24};
        data.insert(data.end(), first, first + kChunk);
        const bool fails = GetParam().failing.count(k + 1) != 0;
        EXPECT_EQ(command(port, data), fails ? 0x44 : 0x40) << "send-data " << k + 1;
        // Only the first half of a failed packet, 120 of its 240 bytes, is expected in flash. The
        // rest stays 0xFF.
        std::copy(first, first + (fails ? kChunk / 2 : kChunk),
                  expected.begin() + kAppStart + static_cast<std::ptrdiff_t>(k * kChunk));
        if (fails) {
            EXPECT_TRUE(logHas(log, "fault flash fail at send-data " + std::to_string(k + 1) +
                                        ": wrote 120 of 240 bytes"));
        }
    }
    EXPECT_EQ(readFile(flash), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, FlashFailTest,
    ::testing::Values(FlashFailCase{"second", {"--flash-fail", "2"}, {2}},
                      FlashFailCase{"every_second", {"--flash-fail-every", "2"}, {2, 4, 6}},
                      FlashFailCase{"first_and_every_third",
                                    {"--flash-fail-every", "3", "--flash-fail", "1"},
                                    {1, 3, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// A flash of 32 KiB whose application starts at 16 KiB, the start given in hex and in
// decimal: downloads outside it are refused, and so is every send-data after a refused
// download, without writing a byte.
TEST_F(ArmLoaderTest, RefusedDownloadsAndTheirDataWriteNothing) {
    // The application area runs from 16 KiB to the 32 KiB end of flash.
    constexpr uint32_t kStart = 0x4000, kSize = 0x8000;
    for (const char* start : {"0x4000", "16384"}) {
        TempDir scratch;
        const std::string file = scratch.file("flash.bin");
        VboardProcess board(
            {"--arm-loader", "--flash", file, "--app-start", start, "--flash-size", "32768"});
        ASSERT_TRUE(board.started());
        Port port(board.path());
        // Each data packet has its own fill byte. Only 0x11, sent after the one accepted download,
        // may reach the file.
        auto data16 = [](uint8_t fill) {
            Bytes data(1 + 16, fill);
            data[0] = 0x24;
            return data;
        };
        struct Step {
            const char* what;
            Bytes data;
            uint8_t status;
        };
        // The refused download after the accepted one also cancels it, so the data that follows is
        // refused. In the last download, 0x7C00 plus 2048 reaches 0x8400, which is past the 0x8000
        // end.
        const std::vector<Step> steps = {
            {"download at the usual start, now inside the loader", downloadCommand(kAppStart, 16),
             0x43},
            {"download in the page below the start", downloadCommand(kStart - 1024, 16), 0x43},
            {"data without a download", data16(0x44), 0x43},
            {"download of the whole application area", downloadCommand(kStart, kSize - kStart),
             0x40},
            {"data", data16(0x11), 0x40},
            {"download of an image one byte too big", downloadCommand(kStart, kSize - kStart + 1),
             0x43},
            {"data after it", data16(0x22), 0x43},
            {"download running past the end", downloadCommand(kSize - 1024, 2048), 0x43},
            {"data after that", data16(0x33), 0x43},
        };
        for (const auto& step : steps) {
            EXPECT_EQ(command(port, step.data), step.status) << start << ": " << step.what;
        }
        Bytes expected(kSize, 0xFF);
        // The file holds exactly 32 KiB. Only the 16 bytes at 0x4000 differ from 0xFF.
        std::fill(expected.begin() + kStart, expected.begin() + kStart + 16, 0x11);
        EXPECT_EQ(readFile(file), expected) << start;
    }
}

struct StatusAckCase {
    const char* name;
    std::vector<std::string> extra;
    bool reopen;  // the host closes the port after the status packet and opens it again
    // The text the board must log when the expected acknowledgement is missing.
    const char* logText;
    bool resets;
};

class StatusAckTest : public ::testing::TestWithParam<StatusAckCase> {};

// A reset packet sent right after a status packet, without acknowledging it. The
// board does not see the port close, so a new session meets the same loader.
TEST_P(StatusAckTest, ByteOtherThanAckAfterAStatusPacket) {
    // Each case runs in its own directory and board, because the strict cases leave the loader out
    // of step.
    TempDir dir;
    const std::string log = dir.file("events.log");
    std::vector<std::string> args{"--arm-loader", "--log", log};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    VboardProcess board(args);
    ASSERT_TRUE(board.started());
    auto port = std::make_unique<Port>(board.path());
    ASSERT_EQ(sendPacket(*port, {0x23}), kAck);
    // 0x03 is the status packet's size byte. The checksum and status that follow are read and
    // dropped without the host's ACK.
    ASSERT_EQ(port->readNonZero(), 0x03);
    port->readByte();
    port->readByte();
    if (GetParam().reopen) {
        port->close();
        ASSERT_TRUE(logHas(log, "line closed"));
        port = std::make_unique<Port>(board.path());
        ASSERT_TRUE(port->isOpen());
    }
    // The reset packet begins with its size byte 03, which arrives where the ACK was expected. The
    // lenient board takes it as the start of a packet and resets. The strict board does neither.
    port->write(packet({0x25}));
    EXPECT_TRUE(logHas(log, GetParam().logText));
    if (GetParam().resets) {
        EXPECT_EQ(port->readNonZero(), kAck);
        EXPECT_TRUE(logHas(log, "arm reset"));
    } else {
        // Strict: the size byte was taken as the (wrong) acknowledgement; the rest
        // is out of step and nothing answers.
        EXPECT_EQ(port->readNonZero(300), std::nullopt);
        EXPECT_EQ(readText(log).find("arm reset"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StatusAckTest,
    ::testing::Values(
        StatusAckCase{"strict", {}, false, "arm status ack missing: got 03 (sync lost)", false},
        StatusAckCase{"lenient",
                      {"--lenient-status-ack"},
                      false,
                      "arm status ack missing: got 03 (taken as the next packet)",
                      true},
        StatusAckCase{
            "strict_reopened", {}, true, "arm status ack missing: got 03 (sync lost)", false},
        StatusAckCase{"lenient_reopened",
                      {"--lenient-status-ack"},
                      true,
                      "arm status ack missing: got 03 (taken as the next packet)",
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArmLoaderTest, ApplicationHandsOverToTheLoaderAfterAutoBaudAnd21) {
    VboardProcess board({"--arm-app", "--flash", flash, "--log", log});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    // The application answers a bare Ver line with its banner.
    port.write("Ver\r");
    auto banner = port.readLine();
    ASSERT_TRUE(banner);
    EXPECT_NE(banner->find("Vantor"), std::string::npos);
    // The application does not speak packets.
    port.write(packet({0x20}));
    EXPECT_EQ(port.readNonZero(300), std::nullopt);

    // Two 0x55 bytes are answered with ACK. A following 0x21 makes the board log its entry into
    // the loader.
    port.write(Bytes{0x55, 0x55});
    EXPECT_EQ(port.readNonZero(), kAck);
    port.write(Bytes{0x21});
    ASSERT_TRUE(logHas(log, "board enter loader"));
    // The host closes and opens the port again before it pings.
    port.close();
    // A new session on the same terminal meets the loader, which answers a ping and accepts a
    // download.
    Port again(board.path());
    EXPECT_EQ(sendPacket(again, {0x20}), kAck);
    EXPECT_EQ(command(again, downloadCommand(kAppStart, 240)), 0x40);
}

// ---- PIC hex loader --------------------------------------------------------------

std::string hexRecord(uint16_t address, uint8_t type, const Bytes& data) {
    // Builds a standard Intel HEX record: a colon, then the length, address, type, data and
    // checksum, all in hex. The checksum is the two's complement of the sum of every byte before
    // it. For example, an empty type 01 record at 0 becomes :00000001FF.
    uint8_t sum = static_cast<uint8_t>(data.size() + (address >> 8) + (address & 0xFF) + type);
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address,
                  type);
    std::string text = buf;
    for (uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        text += buf;
        sum = static_cast<uint8_t>(sum + b);
    }
    std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(-sum) & 0xFF);
    return text + buf;
}

TEST(PicLoader, AcceptsRecordsWritesTheImageAndRejectsBadOnes) {
    TempDir dir;
    const std::string flash = dir.file("pic.bin"), log = dir.file("events.log");
    // The argument is the loader's name, which it prints first after Reset.
    VboardProcess board({"--pic-loader", "KS5X Loader2620", "--flash", flash, "--log", log});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    port.write("Reset\r");
    EXPECT_EQ(port.readLine(), "KS5X Loader2620");
    // The prompt ends without CR LF, so it is read up to its own text.
    ASSERT_TRUE(port.readUntil("Update?(y/n):"));
    port.write("y");
    ASSERT_TRUE(port.readUntil("Please send [.hex] file.\r\n"));

    const Bytes data = testImage(16);
    // Each accepted record is acknowledged with a single '.'. This type 04 record sets the upper
    // address to 0, so the data record lands at 0x100.
    port.write(hexRecord(0x0000, 0x04, {0x00, 0x00}) + "\r");
    EXPECT_EQ(port.readByte(), '.');
    port.write(hexRecord(0x0100, 0x00, data) + "\r");
    EXPECT_EQ(port.readByte(), '.');

    std::string bad = hexRecord(0x0200, 0x00, data);
    // Changes the last hex digit of the checksum, so the checksum no longer matches.
    bad.back() = bad.back() == '0' ? '1' : '0';
    port.write(bad + "\r");
    EXPECT_EQ(port.readLine(), "Checksum error");
    port.write(hexRecord(0xFF00, 0x00, data) + "\r");  // inside the loader at the top
    EXPECT_EQ(port.readLine(), "out of range");
    // The end-of-file record is also acknowledged with '.'.
    port.write(hexRecord(0x0000, 0x01, {}) + "\r");
    EXPECT_EQ(port.readByte(), '.');

    // The image file covers 64 KiB. Only the 16 bytes at 0x100 are written, because the refused
    // records changed nothing.
    Bytes expected(64 * 1024, 0xFF);
    std::copy(data.begin(), data.end(), expected.begin() + 0x100);
    EXPECT_EQ(readFile(flash), expected);

    // A bare R runs the program, which prints its banner and logs pic run.
    port.write("R");
    auto banner = port.readLine();
    ASSERT_TRUE(banner);
    EXPECT_EQ(*banner, "KS5X 18F2620 V130515");
    EXPECT_TRUE(logHas(log, "pic run"));
}

// ---- board program ---------------------------------------------------------------

// Column (from 1) of connector k's four digits in a value line.
size_t valueColumn(int k) {
    // Finds the column, counted from 1, where connector k's four digits begin. Fields up to CN9
    // take 9 characters ("CNk=dddd "), from CN10 on they take 10. For example, k = 2 gives 14, k =
    // 10 gives 77 and k = 11 gives 87.
    size_t p = 5;
    for (int i = 1; i < k; ++i) p += i <= 8 ? 9 : 10;
    return p;
}

struct BoardCase {
    const char* word;
    int connectors;
};

class BoardProgramTest : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardProgramTest, AnswersVerStreamsValueLinesAndObeysLeds) {
    const BoardCase c = GetParam();
    TempDir dir;
    const std::string log = dir.file("events.log");
    VboardProcess board({"--board", c.word, "--log", log, "--stream-ms", "20"});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    // Checks that a leading STX and a trailing CR LF are accepted around the command.
    port.write("\x02Ver\r\n");  // STX head and CR LF end, as the host may frame it
    auto banner = port.readLine();
    ASSERT_TRUE(banner);
    EXPECT_NE(banner->find(c.word), std::string::npos);

    // LED 0 must be on before the stream starts, so the green LED digit in the value lines reads
    // 1.
    port.write("L0:1\r");
    ASSERT_TRUE(logHas(log, "board led 0 on"));
    port.write("S0:1\r");
    auto roles = port.readLine();
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->rfind("io[0]=", 0), 0u) << *roles;
    // Role digit of connector i at 7 + 8i (i < 10), 88 + 9(i - 10) beyond.
    for (int i = 0; i < c.connectors; ++i) {
        // "io[i]=d " takes 8 characters while i is a single digit. From io[10] on it takes 9,
        // which gives 7 + 80 + 1 = 88 for i = 10.
        const size_t column = i < 10 ? 7 + 8 * i : 88 + 9 * (i - 10);
        ASSERT_LT(column - 1, roles->size());
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>((*roles)[column - 1]))) << i;
    }
    for (int n = 0; n < 3; ++n) {
        auto line = port.readLine();
        ASSERT_TRUE(line);
        ASSERT_EQ(line->rfind("CN1=", 0), 0u) << *line;
        ASSERT_GT(line->size(), 89u);
        for (int k = 1; k <= c.connectors; ++k) {
            const std::string field = line->substr(valueColumn(k) - 1, 4);
            EXPECT_EQ(field.find_first_not_of("0123456789"), std::string::npos)
                << k << ": " << *line;
            // The label "CNk=" (or "CNkk=") ends just before the digits. Its zero-based start is
            // the digit column minus 2 minus the label length less one.
            EXPECT_EQ(line->substr(valueColumn(k) - 2 - (k < 10 ? 3 : 4), k < 10 ? 4 : 5),
                      "CN" + std::to_string(k) + "=");
        }
        // Green LED just before P(n+1), red LED 1 at it.
        const size_t next = valueColumn(c.connectors + 1);
        // The next field's position is where the LED digits fall. Green reads 1 because of L0:1,
        // and red LED 1 reads 0.
        EXPECT_EQ((*line)[next - 2], '1') << *line;
        EXPECT_EQ((*line)[next - 1], '0') << *line;
    }
    port.write("S0:0\r");
    ASSERT_TRUE(logHas(log, "board stream sensors off"));
    // The first drain swallows lines already sent. Silence for the next 300 ms then shows the
    // stream really stopped.
    port.drain(100);  // lines already on their way
    EXPECT_EQ(port.drain(300), "");
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardProgramTest,
                         ::testing::Values(BoardCase{"Vantor", 20}, BoardCase{"KS5X", 10}),
                         [](const auto& info) { return std::string(info.param.word); });

TEST(BoardProgram, CommandsAreLoggedAndClockAndStreamsAnswer) {
    TempDir dir;
    const std::string log = dir.file("events.log");
    VboardProcess board(
        {"--board", "Vantor", "--log", log, "--compass-ms", "20", "--pixy-ms", "20"});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    // Several commands in one write, each ended by CR. Every one must appear in the log.
    port.write("O3:1\rs7:1500\rL4:1\rset_pixy:0,120 \r");
    EXPECT_TRUE(logHas(log, "board output 3 on"));
    EXPECT_TRUE(logHas(log, "board servo 7 1500"));
    EXPECT_TRUE(logHas(log, "board led 4 on"));
    EXPECT_TRUE(logHas(log, "board pixy threshold 120"));

    // Sets year 2018, month and day 0208, and time 1405 with 09, which the board confirms with
    // Ts:1.
    port.write("Ts1:2018\rTs2:0208\rTs3:1405\rTs4:09\r");
    EXPECT_EQ(port.readLine(), "Ts:1");
    port.write("Tg\r");
    auto clock = port.readLine();
    ASSERT_TRUE(clock);
    // The reply is Tg followed by 14 digits. Only the year, month, day and hour are compared.
    ASSERT_EQ(clock->size(), 16u);
    EXPECT_EQ(clock->substr(0, 12), "Tg2018020814");  // minutes may have moved on

    port.write("S1:1\r");
    auto compass = port.readLine();
    ASSERT_TRUE(compass);
    EXPECT_EQ(compass->rfind("D:", 0), 0u);
    // A compass line is 13 characters and starts with D:.
    EXPECT_EQ(compass->size(), 13u);
    port.write("S1:0\rS4:1\r");
    // Compass lines sent before S1:0 may still arrive, so reading skips to the first #Pixy line.
    auto pixy = port.readLineStarting("#Pixy");
    ASSERT_TRUE(pixy);
    EXPECT_EQ(pixy->substr(6, 3), "001");
    EXPECT_EQ((*pixy)[25], ',');  // a second block follows
}

TEST(BoardProgram, ScriptSetsRolesAndValues) {
    TempDir dir;
    const std::string script = dir.file("values.txt");
    // The script fixes CN1 at role 1 and CN2 at role 3, leaving the rest 0. CN1 holds a constant
    // value, CN2 steps from 100, and the compass heading is a constant 90.
    std::ofstream(script) << "# a PING sensor, an output and fixed values\n"
                             "roles 1300000000\n"
                             "CN1 const 1234\n"
                             "CN2 step 100 100 500\n"
                             "heading const 90\n";
    VboardProcess board(
        {"--board", "KS5X", "--script", script, "--stream-ms", "20", "--compass-ms", "20"});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    // O2 addresses CN3, which counts from 0. CN3 is an output, and switched on it reads full
    // scale, 1023.
    port.write("O2:1\rS0:1\r");
    auto roles = port.readLine();
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->substr(0, 24), "io[0]=1 io[1]=3 io[2]=0 ");
    auto line = port.readLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->substr(0, 27), "CN1=1234 CN2=0100 CN3=1023 ") << "output CN3 is on";
    port.write("S0:0\rS1:1\r");
    // Value lines still in flight after S0:0 are skipped until the compass line arrives.
    auto compass = port.readLineStarting("D:");
    ASSERT_TRUE(compass);
    EXPECT_EQ(compass->substr(0, 6), "D:090,");
}

TEST(BoardProgram, WirelessLinesNameEachValue) {
    VboardProcess board({"--board", "Vantor", "--wireless", "--stream-ms", "20"});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    port.write("S0:1\r");
    port.readLine();  // roles
    auto line = port.readLine();
    ASSERT_TRUE(line);
    ASSERT_GT(line->size(), 89u);
    // Wireless lines name each value AD01 to AD20, where wired lines use CN.
    for (int k = 1; k <= 20; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "AD%02d=", k);
        EXPECT_NE(line->find(name), std::string::npos) << name;
    }
}

// ---- faults and pacing -----------------------------------------------------------

struct DisconnectCase {
    const char* mode;
    bool exits;
};

class DisconnectTest : public ::testing::TestWithParam<DisconnectCase> {};

TEST_P(DisconnectTest, TheLineClosesMidStream) {
    TempDir dir;
    const std::string log = dir.file("events.log");
    // The board drops the line after sending 300 bytes of a stream every 10 ms. The mode decides
    // whether it then exits or only hangs up.
    VboardProcess board({"--board", "Vantor", "--stream-ms", "10", "--disconnect-after-sent", "300",
                         "--on-disconnect", GetParam().mode, "--log", log});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    port.write("S0:1\r");
    // Bytes still in the terminal when it closes are lost, as on a pulled cable.
    size_t received = 0;
    while (port.readByte()) ++received;
    EXPECT_GT(received, 0u);
    EXPECT_LE(received, 300u);
    EXPECT_TRUE(logHas(log, "fault disconnect (sent bytes)"));
    EXPECT_FALSE(port.tryWrite("S0:0\r")) << "the terminal is hung up";
    if (GetParam().exits) {
        // In exit mode the board must end with status 0. In hangup mode it must still be running
        // 300 ms later.
        EXPECT_EQ(board.waitExit(kWaitMs), 0);
    } else {
        EXPECT_EQ(board.waitExit(300), VboardProcess::kStillRunning);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DisconnectTest,
                         ::testing::Values(DisconnectCase{"exit", true},
                                           DisconnectCase{"hangup", false}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(Faults, DroppedAckNakEveryAndSilence) {
    {
        VboardProcess board({"--arm-loader", "--drop-reply", "1"});
        Port port(board.path());
        // The dropped first ACK shows up as a 500 ms time-out. The retry is answered.
        EXPECT_EQ(sendPacket(port, {0x20}, 500), 0) << "first ACK dropped";
        EXPECT_EQ(sendPacket(port, {0x20}), kAck);
    }
    {
        VboardProcess board({"--arm-loader", "--nak-every", "2"});
        Port port(board.path());
        EXPECT_EQ(sendPacket(port, {0x20}), kAck);
        // Only the second packet is NAKed. The status request afterwards still reports 0x40.
        EXPECT_EQ(sendPacket(port, downloadCommand(kAppStart, 16)), kNak);
        EXPECT_EQ(getStatus(port), 0x40);  // the refused download did not change it
    }
    {
        VboardProcess board({"--arm-loader", "--silent-after-packets", "2"});
        Port port(board.path());
        EXPECT_EQ(sendPacket(port, {0x20}), kAck);
        // Only the first packet is answered. After it the board stays silent.
        port.write(packet({0x20}));
        EXPECT_EQ(port.readNonZero(500), std::nullopt);
    }
    {
        VboardProcess board({"--arm-loader", "--corrupt-byte", "2"});
        Port port(board.path());
        // The ACK arrives with every bit inverted.
        EXPECT_EQ(sendPacket(port, {0x20}), static_cast<uint8_t>(~kAck));
    }
}

// Each burst arrives in exactly two reads with the gap between them, never splitting a
// zero byte from the byte after it; where the split falls varies, and the same seed
// gives the same splits again.
TEST(Faults, SplitRepliesArriveInTwoReadsWithTheGap) {
    // The second read waits up to ten times the gap, and the gap measured between the two reads
    // must be at least half of it.
    constexpr int kGapMs = 100;  // long enough that a busy machine still reads twice
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Bytes request;
        Bytes reply;
        Bytes afterwards;  // what the host sends once it has the reply
    };
    const std::string banner = "Vantor TM4C1233H6PZ V2.0.0\r\n";
    const std::vector<Case> cases = {
        {"get-status: ACK and status packet",
         {"--arm-loader"},
         packet({0x23}),
         {0x00, kAck, 0x03, 0x40, 0x40},
         {kAck}},
        {"banner line",
         {"--board", "Vantor"},
         {'V', 'e', 'r', '\r'},
         {banner.begin(), banner.end()},
         {}},
    };
    for (const auto& c : cases) {
        // Each call starts a fresh board with the given seed, so two calls with the same seed can
        // be compared split for split.
        auto splits = [&](const char* seed) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--split-replies", "--split-gap-ms", std::to_string(kGapMs),
                                     "--seed", seed});
            VboardProcess board(args);
            EXPECT_TRUE(board.started());
            Port port(board.path());
            std::vector<size_t> points;
            for (int round = 0; round < 6; ++round) {
                port.write(c.request);
                const Bytes first = port.readSome();
                const auto firstAt = std::chrono::steady_clock::now();
                // A first read that already holds the whole reply leaves second empty, which the
                // next checks count as a failure.
                const Bytes second =
                    first.size() < c.reply.size() ? port.readSome(kGapMs * 10) : Bytes{};
                const auto gap = std::chrono::steady_clock::now() - firstAt;
                Bytes whole = first;
                whole.insert(whole.end(), second.begin(), second.end());
                EXPECT_EQ(whole, c.reply) << c.name;
                EXPECT_FALSE(first.empty() || second.empty()) << c.name;
                if (!first.empty()) {
                    EXPECT_NE(first.back(), 0x00) << c.name;
                }
                EXPECT_GE(gap, std::chrono::milliseconds(kGapMs / 2)) << c.name;
                // Anything arriving within half a gap after the second read would be a third part.
                EXPECT_EQ(port.drain(kGapMs / 2), "") << c.name << ": a third part";
                // For the status case, the host's ACK of the status packet keeps the loader in
                // step for the next round.
                if (!c.afterwards.empty()) port.write(c.afterwards);
                points.push_back(first.size());
            }
            return points;
        };
        const auto points = splits("5");
        // Across six rounds, the split must fall in at least two different places.
        EXPECT_GT(std::set<size_t>(points.begin(), points.end()).size(), 1u) << c.name;
        EXPECT_EQ(splits("5"), points) << c.name;
    }
}

// Serial input of any content must not stop the board; the program and the PIC
// loader, being line based, answer again after the next line end.
TEST(Faults, GarbageOnTheLineDoesNotStopTheBoard) {
    struct Case {
        std::vector<std::string> args;
        const char* probe;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {{"--board", "Vantor"}, "\rVer\r", "Vantor"},
        {{"--pic-loader", "NB Loader2620"}, "\rReset\r", "NB Loader2620"},
        {{"--arm-loader"}, nullptr, nullptr},
        {{"--arm-app"}, "\rVer\r", "Vantor"},
    };
    // A fixed seed in a linear congruential step, so the garbage is the same on every run. The
    // byte is taken from the state's higher bits.
    uint32_t seed = 12345;
    for (const auto& c : cases) {
        VboardProcess board(c.args);
        ASSERT_TRUE(board.started());
        Port port(board.path());
        std::string garbage(20000, '\0');
        for (char& ch : garbage) {
            seed = seed * 1103515245u + 12345u;
            ch = static_cast<char>(seed >> 16);
            if (ch == 0x55)
                ch = 0x56;  // 55 55 21 would rightly hand the program over to the loader
        }
        // Sent in 1000-byte writes, ignoring short writes. The board only has to survive, not read
        // every byte.
        for (size_t i = 0; i < garbage.size(); i += 1000) port.tryWrite(garbage.substr(i, 1000));
        port.drain(300);
        // waitExit(0) checks only that the board is still running, without waiting.
        EXPECT_EQ(board.waitExit(0), VboardProcess::kStillRunning) << c.args[0];
        if (c.probe == nullptr) continue;
        // The leading CR ends whatever partial line the garbage left, so the probe arrives as a
        // line of its own.
        port.write(std::string(c.probe));
        auto line = port.readLineStarting(c.answer);
        EXPECT_TRUE(line) << c.args[0];
    }
}

TEST(Pacing, TheBoardWritesNoFasterThanTheBaudRate) {
    // 2400 bit/s: 240 bytes a second. A busy machine only makes it slower.
    VboardProcess board({"--board", "Vantor", "--baud", "2400", "--stream-ms", "10"});
    ASSERT_TRUE(board.started());
    Port port(board.path());
    port.write("S0:1\r");
    // The clock starts at the first byte, so the time before streaming starts is not counted.
    ASSERT_TRUE(port.readByte());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 240; ++i) ASSERT_TRUE(port.readByte());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // 240 bytes at 240 bytes a second take 1000 ms. The 900 ms bound leaves room for timer
    // granularity.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
}

TEST(Options, HelpNamesTheModesAndUnknownOptionsFail) {
    const std::string command = VboardProcess::binary() + " --help";
    // Runs the binary directly. The help text must name every option listed below, and the exit
    // status must be 0.
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out) != nullptr) text += buf;
    EXPECT_EQ(::pclose(out), 0);
    for (const char* option :
         {"--arm-loader", "--arm-app", "--pic-loader", "--board", "--flash", "--baud",
          "--turnaround-ms", "--log", "--drop-reply", "--disconnect-after-sent", "--app-start",
          "--flash-fail-every", "--split-replies", "--split-gap-ms", "--seed", "--link"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    VboardProcess bad({"--no-such-option"});
    EXPECT_FALSE(bad.started());
    // An unknown option makes the board exit with status 2 without opening a terminal.
    EXPECT_EQ(bad.waitExit(kWaitMs), 2);
}

// --link gives the terminal a name that outlives restarts: the link is made
// (replacing a stale one), points at the terminal, and goes with the board;
// a file in its place is never replaced.
TEST(Options, LinkNamesTheTerminalWhileTheBoardRuns) {
    TempDir dir;
    const std::string name = dir.file("board");
    // A dangling link already in place must be replaced, not refused.
    fs::create_symlink("/dev/null", name);  // a stale link from a board that died
    {
        VboardProcess board({"--board", "Vantor", "--link", name});
        ASSERT_TRUE(board.started());
        EXPECT_EQ(fs::read_symlink(name).string(), board.path());
        Port port(name);
        ASSERT_TRUE(port.isOpen());
    }
    // symlink_status sees the link itself, so a dangling link left behind would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
    const std::string file = dir.file("file");
    std::ofstream(file) << "keep";
    VboardProcess refused({"--board", "Vantor", "--link", file});
    // A regular file at the link path makes the board refuse with status 2 and leave the file as
    // it was.
    EXPECT_FALSE(refused.started());
    EXPECT_EQ(refused.waitExit(kWaitMs), 2);
    EXPECT_TRUE(fs::is_regular_file(file));
}

// A bad value stops the board before it opens a terminal, with a message naming the option.
TEST(Options, BadValuesAreRefusedWithTheOptionNamed) {
    struct Case {
        const char* args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"--app-start 0x2900", "--app-start must be a multiple of 1024"},
        {"--app-start 12abc", "--app-start: not an address: 12abc"},
        {"--app-start=-1024", "--app-start: not an address"},
        {"--app-start 0x40000", "--app-start 0x40000 is not below the end of the flash at 0x40000"},
        {"--flash-size 8192", "--app-start 0x2800 is not below the end of the flash at 0x2000"},
        {"--flash-fail-every 0", "--flash-fail-every must be at least 1"},
        {"--split-replies --split-gap-ms 0", "--split-gap-ms must be 1 to 10000"},
        {"--split-gap-ms 5", "--split-gap-ms needs --split-replies"},
        {"--seed x", "--seed: not a number"},
    };
    for (const auto& c : cases) {
        const std::string command =
            VboardProcess::binary() + " --arm-loader " + c.args + " </dev/null 2>&1";
        std::FILE* out = ::popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, out) != nullptr) text += buf;
        const int status = ::pclose(out);
        // Every bad value must end the process normally with status 2.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.args << ": " << text;
    }
}

}  // namespace
