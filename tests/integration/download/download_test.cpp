// flowtilec download against flowtile-vboard at a paced 115200 baud: ARM
// images and a PIC HEX file arrive byte-exact; with NAKs and dropped replies
// the image arrives byte-exact or the download fails (never success with
// wrong flash); a silent board ends with its log lines and the failure box; a
// board in its application goes through the start sequence; a lost line ends
// the download without a hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hex_record.h"
#include "vboard_process.h"

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

class DownloadTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/flowtile-idl-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    void TearDown() override {
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::perror("rm");
    }

    static std::string randomBytes(std::size_t n, unsigned seed) {
        std::mt19937 rng(seed);
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng() & 0xFF);
        return s;
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // before: put in front of the command (say, a `timeout` that interrupts it).
    CliRun download(const std::string& image, const std::string& port,
                    const std::string& extra = {}, const std::string& before = {}) {
        const std::string cmd = before + std::string(FLOWTILE_PORTABLE_DIR) +
                                "/flowtilec download '" + image + "' --port " + port +
                                " --lang en --ini '" + dir + "/none.ini' " + extra + " > '" + dir +
                                "/out.txt' 2> '" + dir + "/err.txt'";
        CliRun r;
        const int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read("out.txt");
        r.err = read("err.txt");
        return r;
    }
    // The ARM flash file's application bytes.
    std::string armFlash(std::size_t size) { return read("flash.bin").substr(0x2800, size); }

    std::vector<std::string> armBoard(const std::vector<std::string>& extra,
                                      const char* mode = "--arm-loader") {
        std::vector<std::string> args{
            mode, "--baud", "115200", "--flash", dir + "/flash.bin", "--log", dir + "/vboard.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

TEST_F(DownloadTest, ArmImagesArriveByteExact) {
    struct Case {
        const char* name;
        std::size_t size;
        const char* mode;
        std::vector<std::string> vboard;
        std::string cli;
    } cases[] = {
        {"1 KiB, in the loader", 1024, "--arm-loader", {}, ""},
        {"3 KiB, from the application", 3 * 1024, "--arm-app", {}, ""},
        {"256 KiB - 10 KiB on a 256 KiB flash",
         256 * 1024 - 10 * 1024,
         "--arm-loader",
         {"--flash-size", "262144"},
         "--board arm --flash-size 262144"},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((dir + "/flash.bin").c_str());
        VboardProcess board(armBoard(c.vboard, c.mode));
        ASSERT_TRUE(board.started());
        const std::string image = randomBytes(c.size, seed++);
        const CliRun r = download(write("User.bin", image), board.path(), c.cli);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(armFlash(image.size()) == image);
        EXPECT_NE(r.out.find("DownLoad : Reset Send."), std::string::npos);
        EXPECT_NE(r.err.find("progress: 100%"), std::string::npos);
        if (std::string(c.mode) == "--arm-app") {
            EXPECT_NE(r.out.find("DownLoad : Start!"), std::string::npos);
        }
    }
}

TEST_F(DownloadTest, FaultsNeverGiveSuccessWithWrongFlash) {
    struct Case {
        const char* name;
        std::vector<std::string> vboard;
        bool mustSucceed;
    } cases[] = {
        {"NAK every 5th packet", {"--nak-every", "5"}, true},
        {"NAK every 2nd packet", {"--nak-every", "2"}, true},
        {"strict status ACK", {}, true},
        {"a dropped ACK", {"--drop-reply", "9"}, false},
        {"a dropped status packet", {"--drop-reply", "12"}, false},
        {"a corrupted byte", {"--corrupt-byte", "300"}, false},
        {"flash fails at packet 3", {"--flash-fail", "3"}, false},
    };
    unsigned seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((dir + "/flash.bin").c_str());
        VboardProcess board(armBoard(c.vboard));
        ASSERT_TRUE(board.started());
        const std::string image = randomBytes(3000, seed++);
        const CliRun r = download(write("User.bin", image), board.path());
        const bool exact = armFlash(image.size()) == image;
        if (c.mustSucceed) {
            EXPECT_EQ(r.exitCode, 0) << r.out;
        }
        if (r.exitCode == 0) {
            EXPECT_TRUE(exact) << "success reported with wrong flash";
        } else {
            EXPECT_NE(r.err.find("\nError: "), std::string::npos) << r.err;
        }
    }
}

// A 20 KiB image to a board whose 7th flash write fails, at wire pace with a
// 1 ms turnaround: the status reply often reaches the host in two reads.
TEST_F(DownloadTest, AFailedFlashWriteIsAFailureThatSaysSo) {
    for (const char* split : {"", "--split-replies"}) {
        SCOPED_TRACE(split);
        std::remove((dir + "/flash.bin").c_str());
        std::vector<std::string> extra{"--turnaround-ms", "1", "--flash-fail", "7"};
        if (*split) extra.push_back(split);
        VboardProcess board(armBoard(extra));
        ASSERT_TRUE(board.started());
        const std::string image = randomBytes(20 * 1024, 21);
        const CliRun r = download(write("User.bin", image), board.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("Error: The robot could not write its flash memory at 0x00002DA0"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(armFlash(image.size()) == image);
    }
}

// However a download ends, the next one on the same board works: the strict
// loader is left acknowledged, and a PIC board gets one "R".
TEST_F(DownloadTest, TheNextDownloadWorksRightAfterTheFirst) {
    {
        VboardProcess board(armBoard({"--flash-fail", "3"}));
        ASSERT_TRUE(board.started());
        const std::string image = randomBytes(3000, 22);
        EXPECT_EQ(download(write("User.bin", image), board.path()).exitCode, 1);
        const CliRun again = download(write("User.bin", image), board.path());
        EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
        EXPECT_TRUE(armFlash(image.size()) == image);
        EXPECT_EQ(read("vboard.log").find("sync lost"), std::string::npos);
    }
    // A PIC download that does not end with "R" leaves the loader waiting for
    // records, where the "R" of the next "Reset" would start the board's old
    // program. The next download works however the first ended, and the
    // board program starts only when a download asked for it.
    const std::string program = randomBytes(2048, 23);
    std::string hex = hexRecord(0, 4, std::string("\0\0", 2));
    for (std::size_t at = 0; at < program.size(); at += 16)
        hex += hexRecord(static_cast<unsigned>(at), 0, program.substr(at, 16));
    hex += hexRecord(0, 1, "");
    struct Ending {
        const char* name;
        std::vector<std::string> board;
        std::string extra, before;
        int exitCode;
        std::size_t runs;  // of the board program after the first download
    } endings[] = {
        {"success", {}, "", "", 0, 1},
        {"PwrOn Run", {}, "--pwron-run", "", 0, 0},
        {"failed", {"--drop-reply", "40"}, "", "", 1, 0},
        {"cancelled", {"--turnaround-ms", "16"}, "", "timeout -s INT --preserve-status 1.5 ", 1, 0},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        std::remove((dir + "/flash.bin").c_str());
        std::vector<std::string> args{"--pic-loader", "NB Loader2520", "--board", "Nimbus",
                                      "--baud",       "115200",        "--flash", dir + "/flash.bin",
                                      "--log",        dir + "/vboard.log"};
        args.insert(args.end(), e.board.begin(), e.board.end());
        VboardProcess board(args);
        ASSERT_TRUE(board.started());
        const CliRun first =
            download(write("User.Hex", hex), board.path(), "--board pic " + e.extra, e.before);
        EXPECT_EQ(first.exitCode, e.exitCode) << first.out << first.err;
        const CliRun second = download(write("User.Hex", hex), board.path(), "--board pic");
        EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
        EXPECT_TRUE(read("flash.bin").substr(0, program.size()) == program);
        // The board program runs only when it was asked to, once a download
        // (the board may read the last "R" a moment after flowtilec ended).
        const std::size_t expected = e.runs + 1;
        const auto countRuns = [&] {
            const std::string log = read("vboard.log");
            std::size_t runs = 0;
            for (auto at = log.find("pic run"); at != std::string::npos;
                 at = log.find("pic run", at + 1))
                ++runs;
            return runs;
        };
        std::size_t starts = countRuns();
        for (int i = 0; i < 40 && starts < expected; ++i) {
            ::usleep(50000);
            starts = countRuns();
        }
        ::usleep(200000);  // and no more come
        starts = countRuns();
        EXPECT_EQ(starts, expected) << read("vboard.log");
        EXPECT_EQ(read("vboard.log").find("no end record"), std::string::npos);
    }
}

// A HEX file without its end record, or whose zero-length data record was
// once taken for the end, is refused before anything reaches the board.
TEST_F(DownloadTest, DamagedHexFilesAreRefusedBeforeAnyRecordIsSent) {
    const std::string program = randomBytes(64, 24);
    std::string data;
    for (std::size_t at = 0; at < program.size(); at += 16)
        data += hexRecord(static_cast<unsigned>(at), 0, program.substr(at, 16));
    const std::string files[] = {
        data,                                                      // no end record
        data + hexRecord(0x40, 0, "") + data,                      // ... and a zero-length record
        data + hexRecord(0, 6, "") + hexRecord(0, 1, ""),          // a type there is none of
    };
    VboardProcess board({"--pic-loader", "NB Loader2520", "--board", "Nimbus", "--baud", "115200",
                         "--flash", dir + "/flash.bin", "--log", dir + "/vboard.log"});
    ASSERT_TRUE(board.started());
    for (const std::string& file : files) {
        const CliRun r = download(write("User.Hex", file), board.path(), "--board pic");
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("The HEX file is damaged"), std::string::npos) << r.err;
    }
    // Not even the question for a waiting loader: the loader heard nothing.
    std::istringstream log(read("vboard.log"));
    for (std::string line; std::getline(log, line);)
        EXPECT_TRUE(line.rfind("pic ", 0) != 0 || line.rfind("pic loader start", 0) == 0) << line;
}

// A board that erases slowly acknowledges DOWNLOAD only when its pages are
// erased; a RESET it refuses or never gets leaves it in its loader, and the
// result says the image is in but the restart was not confirmed.
TEST_F(DownloadTest, SlowEraseAndAnUnconfirmedReset) {
    struct Case {
        std::vector<std::string> board;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--erase-ms", "25"}, 0, ""},
        {{"--reset-fault", "nak"}, 1, "did not confirm the restart"},
        {{"--reset-fault", "lost"}, 1, "did not confirm the restart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board[0] + " " + c.board[1]);
        std::remove((dir + "/flash.bin").c_str());
        VboardProcess board(armBoard(c.board));
        ASSERT_TRUE(board.started());
        const std::string image = randomBytes(54 * 1024, 31);
        const CliRun r = download(write("User.bin", image), board.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(armFlash(image.size()) == image);
    }
}

TEST_F(DownloadTest, SilentBoardEndsWithTheLogLinesAndTheFailureBox) {
    VboardProcess board(armBoard({"--silent-after-bytes", "1"}));
    ASSERT_TRUE(board.started());
    const CliRun r = download(write("User.bin", randomBytes(2048, 3)), board.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "DownLoad : Ping Send start!\nAck Tout!\nAck Tout!\nAck Tout!\n"
              "DownLoad : Ping(0x55,0x55) Start!\nAck Tout!\n"
              "DownLoad : Ping(0x55,0x55) Timeout\n");
    EXPECT_NE(
        r.err.find("Error: The download failed. Please check the cable and the robot's power."),
        std::string::npos);
}

TEST_F(DownloadTest, CtrlCCancelsTheTransferCleanly) {
    // 16 ms turnarounds make a 32 KiB transfer take over five seconds; Ctrl+C
    // comes after two.
    VboardProcess board(armBoard({"--turnaround-ms", "16"}));
    ASSERT_TRUE(board.started());
    const CliRun r = download(write("User.bin", randomBytes(32 * 1024, 8)), board.path(), "",
                              "timeout -s INT --preserve-status 2 ");
    EXPECT_EQ(r.exitCode, 1) << r.err;  // ended by the program, not by the signal
    EXPECT_NE(r.out.find("Data Send."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Reset Send."), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("The download was cancelled."), std::string::npos) << r.err;
}

TEST_F(DownloadTest, LostLineEndsTheDownloadWithoutAHang) {
    VboardProcess board(armBoard({"--disconnect-after-packets", "8", "--on-disconnect", "hangup"}));
    ASSERT_TRUE(board.started());
    const CliRun r = download(write("User.bin", randomBytes(8000, 4)), board.path());
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(DownloadTest, ImageLargerThanTheBoardsFlashIsRefused) {
    VboardProcess board(armBoard({}));
    ASSERT_TRUE(board.started());
    const CliRun r =
        download(write("User.bin", randomBytes(0x10000 - 0x2800 + 1, 5)), board.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("too large"), std::string::npos);
    EXPECT_EQ(r.out.find("Ping Send"), std::string::npos);
}

TEST_F(DownloadTest, PicHexFileArrivesByteExact) {
    const std::string program = randomBytes(2048, 6);
    std::string hex = hexRecord(0, 4, std::string("\0\0", 2));
    for (std::size_t at = 0; at < program.size(); at += 16)
        hex += hexRecord(static_cast<unsigned>(at), 0, program.substr(at, 16));
    hex += hexRecord(0, 1, "");
    VboardProcess board({"--pic-loader", "NB Loader2520", "--board", "Nimbus", "--baud", "115200",
                         "--flash", dir + "/flash.bin"});
    ASSERT_TRUE(board.started());
    const CliRun r = download(write("User.Hex", hex), board.path(), "--board pic");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(read("flash.bin").substr(0, program.size()) == program);
    EXPECT_NE(r.err.find("0x07F0"), std::string::npos);
}

}  // namespace
