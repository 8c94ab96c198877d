// The PIC hex-loader download: the HEX reader, the loader names each product
// takes, and the transfer against a loader in the test process.
#include "core/download/loader_lines.h"
#include "core/download/pic_transfer.h"

#include <gtest/gtest.h>

#include "core/download/hex_file.h"
#include "download_fixture.h"

namespace flowtile::download {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

const std::string kExt = ":020000040000FA";
const std::string kData = ":100100000102030405060708090A0B0C0D0E0F1067";
const std::string kEnd = ":00000001FF";
// A data record without bytes: valid, and not the end.
const std::string kZeroLength = ":00001000F0";

TEST(HexFile, RecordsAndLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> records;
    } cases[] = {
        {"CR LF", kExt + "\r\n" + kData + "\r\n" + kEnd + "\r\n", {kExt, kData, kEnd}},
        {"LF only", kExt + "\n" + kData + "\n" + kEnd + "\n", {kExt, kData, kEnd}},
        {"no final line end", kExt + "\r\n" + kEnd, {kExt, kEnd}},
        {"blank lines", "\r\n" + kData + "\r\n\r\n" + kEnd, {kData, kEnd}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = readHexRecords(bytesOf(c.file), "User.Hex");
        ASSERT_TRUE(records.ok());
        std::vector<std::string> texts;
        for (const auto& r : *records) texts.push_back(r.text);
        EXPECT_EQ(texts, c.records);
        if (!records->empty()) {
            EXPECT_LE(records->back().endOffset, c.file.size());
        }
    }
}

TEST(HexFile, DamagedFilesNameTheLine) {
    struct Case {
        std::string file;
        int line;
        const char* reason;
    } cases[] = {
        {kExt + "\r\n" + ":100100000102030405060708090A0B0C0D0E0F1066\r\n", 2,
         "bad record checksum"},
        {kExt + "\r\nhello\r\n" + kEnd, 2, "not a HEX record"},
        {kExt + "\n\n" + ":1001000001020304G5060708090A0B0C0D0E0F1067", 3, "not a HEX record"},
        {":02010", 1, "record too short or odd length"},
        {":0400000001020300\r\n", 1, "byte count does not match the record"},
        // The end record is the one of type 01; without it the loader stores nothing.
        {kExt + "\r\n" + kData + "\r\n", 0, "no end-of-file record (type 01)"},
        {kData + "\r\n" + kZeroLength + "\r\n" + kData + "\r\n", 0,
         "no end-of-file record (type 01)"},
        {kExt + "\r\n:00010006F9\r\n" + kEnd, 2, "unknown record type 06"},
        {kExt + "\r\n:0100000101FD\r\n", 2, "end-of-file record with data"},
        {":0100000400FB\r\n" + kEnd, 1, "address record not of 2 bytes"},
        {":020000030000FB\r\n" + kEnd, 1, "start address record not of 4 bytes"},
        {kEnd + "\r\n" + kData + "\r\n", 2, "record after the end-of-file record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto records = readHexRecords(bytesOf(c.file), "User.Hex");
        ASSERT_FALSE(records.ok());
        EXPECT_EQ(records.failure().line, c.line);
        EXPECT_EQ(records.failure().reason, c.reason);
        EXPECT_EQ(records.failure().file, "User.Hex");
    }
}

TEST(HexFile, AddressDigits) {
    EXPECT_EQ(recordAddress(kData), 0x0100u);
    EXPECT_EQ(recordAddress(kExt), 0u);
    EXPECT_EQ(recordAddress(":1001G0"), std::nullopt);
    EXPECT_EQ(recordAddress(":10"), std::nullopt);
    EXPECT_TRUE(isEndRecord(kEnd));
    EXPECT_FALSE(isEndRecord(kData));
    EXPECT_FALSE(isEndRecord(kZeroLength));
    EXPECT_FALSE(isEndRecord(":00000000FF01"));  // "01" elsewhere than the type
}

TEST(LoaderNames, EachProductTakesItsOwn) {
    struct Case {
        const char* line;
        int profile;
        bool mcu2620;
        bool named, accepted;
    } cases[] = {
        {"KS5X Loader2620 V1.0", model::ProfileKS5X, true, true, true},
        {"Pelta Loader2620", model::ProfileKS5X, true, true, false},
        {"Pelta Loader2620", model::ProfilePelta, true, true, true},
        {"NB Loader2520", model::ProfileNimbus, true, true, false},
        {"NB Loader2620", model::ProfileNimbus, true, true, true},
        {"NB Loader2520", model::ProfileNimbusK, false, true, true},
        {"NB-101 Loader2520", model::ProfileVantor, false, true, true},
        {"Loader2520", model::ProfileNimbus, false, true, false},
        {"Loader2420", model::ProfilePelta, false, true, false},
        {"Please send [.hex] file.", model::ProfileKS5X, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LoaderMatch m = matchLoader(c.line, c.profile, c.mcu2620);
        EXPECT_EQ(m.named, c.named);
        EXPECT_EQ(m.accepted, c.accepted);
    }
}

// The hex loader: banner and question after "Reset", "." per good record.
// Like the board's, once it takes records it reads no command line: a lone
// "R" (the first byte of a line) starts the program, whatever it holds.
struct FakePicLoader {
    std::string banner = "KS5X Loader2620";
    bool silent = false;
    bool checksumErrorAt2 = false;
    bool waiting = false;  // taking records (also after the end record)
    std::vector<std::string> records;
    std::string line;
    int runs = 0;
    bool ran = false;
    int probes = 0;  // records without bytes answered
    std::string onBytes(const std::string& bytes) {
        std::string out;
        for (char c : bytes) {
            if (line.empty() && c == 'y' && !waiting) {
                out += "\r\nPlease send [.hex] file.\r\n";
                waiting = true;
                continue;
            }
            if (line.empty() && c == 'R' && waiting) {
                ran = true;
                ++runs;
                waiting = false;
                continue;
            }
            if (c != '\r') {
                line += c;
                continue;
            }
            if (line == "Reset" && !waiting) {
                out += banner + "\r\nUpdate?(y/n):";
            } else if (waiting && !line.empty() && line[0] == ':') {
                if (line == ":0000000000") {
                    ++probes;
                    out += ".";
                } else {
                    records.push_back(line);
                    out += checksumErrorAt2 && records.size() == 2 ? "Checksum error\r\n" : ".";
                }
            }
            line.clear();
        }
        return silent ? std::string() : out;
    }
};

struct PicFixture : testing::DownloadFixture {
    void TestBody() override {}
    FakePicLoader loader;
    PicFixture() : DownloadFixture(false) {
        ctx.profile = model::ProfileKS5X;
        ctx.io.mcu2620 = true;
        attach([this](const std::string& bytes) { return loader.onBytes(bytes); });
    }
    // Start sends "Reset"; the loader's lines come while the clock runs.
    void runUntilClosedOr(std::uint64_t ms) {
        const std::uint64_t end = pump.now + ms;
        while (pump.now < end && view.closedWith == 0 && window.outcome == DownloadOutcome::None) {
            link.waitMs(10);
            if (view.timerRunning) window.autoStartTimer();
        }
    }
};

TEST_F(PicFixture, ThreeRecordsArriveEachWithItsReply) {
    writeFile("User.Hex", kExt + "\r\n" + kData + "\r\n" + kEnd + "\r\n");
    window.onShow();
    window.startClicked();
    // No loader answered the record that stores nothing: the board program
    // is told to restart into its loader.
    EXPECT_EQ(port.written, ":0000000000\rReset\r");
    runUntilClosedOr(5000);
    EXPECT_EQ(loader.records, (std::vector<std::string>{kExt, kData, kEnd}));
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_EQ(window.status0, "Finished");
    EXPECT_EQ(window.status1, "KS5X Loader2620  Last address 0x0100");
    EXPECT_TRUE(loader.ran);  // "R" after the transfer
    EXPECT_EQ(view.closedWith, 1);
    EXPECT_EQ(view.calls.front(), "chime");
    EXPECT_TRUE(std::find(logLines().begin(), logLines().end(), kData) != logLines().end());
}

TEST_F(PicFixture, PowerOnRunSendsNoR) {
    window.pwrOnRun = true;
    writeFile("User.Hex", kData + "\r\n" + kEnd + "\r\n");
    window.onShow();
    window.startClicked();
    runUntilClosedOr(5000);
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
    EXPECT_FALSE(loader.ran);
}

TEST_F(PicFixture, WrongLoaderIsRefused) {
    loader.banner = "Pelta Loader2620";
    writeFile("User.Hex", kData + "\r\n" + kEnd + "\r\n");
    window.onShow();
    window.startClicked();
    runUntilClosedOr(3000);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text, "Pelta Loader2620");
    EXPECT_EQ(ui.boxes[0].caption, "Can't Download");
    EXPECT_EQ(window.state, DownloadState::Refused);
    EXPECT_EQ(view.closedWith, 2);
    EXPECT_TRUE(loader.records.empty());
}

TEST_F(PicFixture, LoaderThatNeverAnswersAfterTheFirstRecord) {
    writeFile("User.Hex", kData + "\r\n" + kData + "\r\n" + kEnd + "\r\n");
    window.onShow();
    window.startClicked();
    link.waitMs(300);  // banner, question, ready
    loader.silent = true;
    runUntilClosedOr(5000);
    EXPECT_EQ(loader.records.size(), 1u);
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_NE(std::find(logLines().begin(), logLines().end(), "Ack Tout!"), logLines().end());
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().caption, "Error");
    EXPECT_FALSE(loader.ran);
}

TEST_F(PicFixture, ChecksumErrorFailsTheTransfer) {
    loader.checksumErrorAt2 = true;
    writeFile("User.Hex", kExt + "\r\n" + kData + "\r\n" + kData + "\r\n" + kEnd + "\r\n");
    window.onShow();
    window.startClicked();
    runUntilClosedOr(8000);
    EXPECT_EQ(window.outcome, DownloadOutcome::Failed);
    EXPECT_EQ(loader.records.size(), 2u);
}

// However a download ended — failed, cancelled, or finished with PwrOn Run —
// the loader is left waiting for records, where the "R" of "Reset" would run
// the board's program. The next download finds it first and goes on with it:
// no "Reset", and no program starts until the one "R" after the success.
TEST(PicSecondDownload, WorksAfterEveryEndingWithoutStartingAProgram) {
    enum class Ending { Failed, Cancelled, PowerOnRun };
    for (const Ending ending : {Ending::Failed, Ending::Cancelled, Ending::PowerOnRun}) {
        SCOPED_TRACE(static_cast<int>(ending));
        PicFixture f;
        const std::string file = kExt + "\r\n" + kData + "\r\n" + kData + "\r\n" + kEnd + "\r\n";
        f.writeFile("User.Hex", file);
        f.loader.checksumErrorAt2 = ending == Ending::Failed;
        f.window.pwrOnRun = ending == Ending::PowerOnRun;
        if (ending == Ending::Cancelled) {
            // Cancel as the second record is awaited.
            f.port.devices["/dev/ttyUSB0"].answer = [&f](const std::string& bytes) {
                if (f.loader.records.size() == 1 && bytes.find(":10") != std::string::npos)
                    f.window.cancelClicked();
                return f.loader.onBytes(bytes);
            };
        }
        f.window.onShow();
        f.window.startClicked();
        f.runUntilClosedOr(5000);
        ASSERT_EQ(f.window.outcome, ending == Ending::PowerOnRun   ? DownloadOutcome::Succeeded
                                    : ending == Ending::Cancelled ? DownloadOutcome::Cancelled
                                                                  : DownloadOutcome::Failed);
        EXPECT_EQ(f.loader.runs, 0);
        ASSERT_TRUE(f.loader.waiting);

        // The second download, as a user would start it.
        f.port.devices["/dev/ttyUSB0"].answer = [&f](const std::string& bytes) {
            return f.loader.onBytes(bytes);
        };
        f.loader.checksumErrorAt2 = false;
        f.window.pwrOnRun = false;
        f.loader.records.clear();
        f.port.written.clear();
        f.view.closedWith = 0;
        f.window.onShow();
        f.window.startClicked();
        EXPECT_EQ(f.port.written.find("Reset"), std::string::npos);
        f.runUntilClosedOr(5000);
        EXPECT_EQ(f.window.outcome, DownloadOutcome::Succeeded);
        EXPECT_EQ(f.loader.records, (std::vector<std::string>{kExt, kData, kData, kEnd}));
        EXPECT_EQ(f.loader.runs, 1);  // the "R" after the success, and only it
        EXPECT_TRUE(f.logHas("DownLoad : Loader waiting for records (no Reset sent)."));
    }
}

// Damaged files are refused whole: no record reaches the loader, and the
// result is a failure, never "completed".
TEST(PicDamagedFiles, RefusedBeforeAnyRecordIsSent) {
    struct Case {
        std::string file;
        const char* status1;
    } cases[] = {
        {kExt + "\r\n:10010000zz\r\n" + kEnd + "\r\n", "HEX error (line 2)"},
        {kExt + "\r\n" + kData + "\r\n", "HEX error"},  // no end record
        {kData + "\r\n" + kZeroLength + "\r\n" + kData + "\r\n", "HEX error"},
        {kExt + "\r\n:00010006F9\r\n" + kEnd + "\r\n", "HEX error (line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PicFixture f;
        f.writeFile("User.Hex", c.file);
        f.window.onShow();
        f.window.startClicked();
        f.runUntilClosedOr(3000);
        EXPECT_TRUE(f.loader.records.empty());
        EXPECT_EQ(f.window.outcome, DownloadOutcome::Failed);
        EXPECT_EQ(f.window.status1, c.status1);
        EXPECT_FALSE(f.loader.ran);
    }
}

// A data record without bytes is sent like any other; the transfer goes on to the end record.
TEST_F(PicFixture, ZeroLengthDataRecordIsNotTheEnd) {
    const std::string more = ":02020000AABB97";
    writeFile("User.Hex", kData + "\r\n" + kZeroLength + "\r\n" + more + "\r\n" + kEnd + "\r\n");
    window.onShow();
    window.startClicked();
    runUntilClosedOr(5000);
    EXPECT_EQ(loader.records, (std::vector<std::string>{kData, kZeroLength, more, kEnd}));
    EXPECT_EQ(window.outcome, DownloadOutcome::Succeeded);
}

}  // namespace
}  // namespace flowtile::download
