// The receive framing fed poll by poll: line ends, the length limit, zero
// bytes, single-byte replies, status packets, the loader question and the
// silence time-out.
#include "core/serial/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flowtile::serial {
namespace {

// Stands in for the framing's host. `download` is cast to the loader phase and `setup` answers
// whether the settings window is shown. `lines` keeps each line handed over as a string, and
// `written` gathers the bytes the framing sends back, such as the "y" to the update question.
struct Host : FramingHost {
    int download = 0;
    bool setup = false;
    std::vector<std::string> lines;
    std::string written;
    LoaderPhase loaderPhase() const override { return static_cast<LoaderPhase>(download); }
    bool settingsWindowShown() const override { return setup; }
    void onLine(std::span<const std::uint8_t> line) override {
        lines.emplace_back(reinterpret_cast<const char*>(line.data()), line.size());
    }
    void writeByte(std::uint8_t b) override { written += static_cast<char>(b); }
};

// Views the string's bytes without copying, so the span is only good while `s` lives. Temporaries
// passed straight into a poll call last for that whole call.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One row of the table. `arm` and `etx` go to configure with a 100 ms silence. `download` and
// `setup` set the host. `polls` are fed 10 ms apart. `waitForSilence` adds an empty poll 200 ms
// after the last one, which is past the silence, so a held partial line is handed over. The rest
// are the expected lines, reply fields and bytes written back.
struct Case {
    const char* name;
    bool arm;
    int download;
    bool setup;
    bool etx;
    std::vector<std::string> polls;  // one poll each, 10 ms apart; then one empty poll 200 ms later
    bool waitForSilence;
    std::vector<std::string> lines;
    bool replySeen;
    int replyByte;
    int loaderStatus;
    std::string written;
};

// The single byte the rows use as the ACK. As a std::string it concatenates with packet bytes, as
// in kCc + "\x03\x44\x44".
const std::string kCc = "\xCC";

class FramingCases : public ::testing::TestWithParam<Case> {};

// Each row runs on a fresh Framing and Host, so no buffer or reply state carries over from another
// row.
TEST_P(FramingCases, LinesAndReplies) {
    const Case& c = GetParam();
    Framing framing;
    // The third value acts as the silence time: SilenceCountsFromTheLastByte shows a line flushed
    // 101 ms after its last byte but not 60 ms after.
    framing.configure({c.arm, c.etx, 100});
    // Starts the framing's clock at 0, so the first poll at 10 ms falls well inside the silence.
    framing.reset(0);
    Host host;
    host.download = c.download;
    host.setup = c.setup;
    ReplyState reply;
    // Only an ARM board in a download waits for a status packet. With download 0, the ACK byte is
    // plain text: ArmAckIgnoredWithoutDownload gets it back as a line after silence.
    reply.statusAwaited = c.arm && c.download > 0;
    // The clock steps 10 ms a poll, under the 100 ms silence, so pieces such as "AB\r" and
    // "\nCD\r\n" still join into lines.
    std::uint64_t now = 0;
    for (const std::string& p : c.polls) {
        now += 10;
        // The drain loop below leaves the framing wanting input again before the next scripted
        // poll, so no scripted bytes are passed over.
        framing.poll(framing.wantsInput() ? bytesOf(p) : std::span<const std::uint8_t>{}, now,
                     reply, host);
        // Bytes held behind a zero byte come with the next poll, before new ones.
        while (!framing.wantsInput()) framing.poll({}, now, reply, host);
    }
    // 200 ms of quiet, twice the silence, flushes whatever partial line is still buffered.
    if (c.waitForSilence) framing.poll({}, now + 200, reply, host);
    EXPECT_EQ(host.lines, c.lines);
    EXPECT_EQ(reply.replySeen, c.replySeen);
    EXPECT_EQ(reply.replyByte, c.replyByte);
    EXPECT_EQ(reply.loaderStatus, c.loaderStatus);
    EXPECT_EQ(host.written, c.written);
}

// Each row's name becomes the test's suffix, so names must be unique identifiers. Notable rows: a
// bare CRLF is reported as "<CRLF>"; a lone CR is kept in the line only once silence ends it; a
// zero byte vanishes and the rest joins up; a "3" that ends a read after text is part of the line,
// not a NAK; the update question is answered "y" only for the non-ARM board; a search answer is
// swallowed only when it carries its board's word and a full CRLF.
INSTANTIATE_TEST_SUITE_P(
    Table, FramingCases,
    ::testing::Values(
        Case{"CrLf", true, 0, false, false, {"AB\r\n"}, false, {"AB"}, false, 0, 0, ""},
        Case{"LfCr", true, 0, false, false, {"AB\n\r"}, false, {"AB"}, false, 0, 0, ""},
        Case{"CrLfSplitAcrossPolls",
             true,
             0,
             false,
             false,
             {"AB\r", "\nCD\r\n"},
             false,
             {"AB", "CD"},
             false,
             0,
             0,
             ""},
        Case{"EmptyLine", true, 0, false, false, {"\r\n"}, false, {"<CRLF>"}, false, 0, 0, ""},
        Case{
            "LoneCrAfterSilence", true, 0, false, false, {"AB\r"}, true, {"AB\r"}, false, 0, 0, ""},
        Case{"CrInsideLineIsOrdinary",
             true,
             0,
             false,
             false,
             {"A\rB\r\n"},
             false,
             {"A\rB"},
             false,
             0,
             0,
             ""},
        Case{"ZeroByteDroppedRestNextPoll",
             true,
             0,
             false,
             false,
             {std::string("AB\0CD\r\n", 7)},
             false,
             {"ABCD"},
             false,
             0,
             0,
             ""},
        Case{"ArmAckLastWaiting", true, 1, false, false, {kCc}, false, {}, true, 0xCC, 0, ""},
        Case{"ArmNakLastWaiting", true, 1, false, false, {"\x33"}, false, {}, true, 0x33, 0, ""},
        Case{"ArmAckBehindZero",
             true,
             1,
             false,
             false,
             {std::string("\0\xCC", 2)},
             false,
             {},
             true,
             0xCC,
             0,
             ""},
        Case{"ArmAckIgnoredWithoutDownload",
             true,
             0,
             false,
             false,
             {kCc},
             true,
             {kCc},
             false,
             0,
             0,
             ""},
        Case{"CompassThreeAloneIsNoNak",
             true,
             1,
             false,
             false,
             {"D:123,45,", "3", "\r\n"},
             false,
             {"D:123,45,3"},
             false,
             0,
             0,
             ""},
        Case{"StatusPacketAfterAck",
             true,
             1,
             false,
             false,
             {"\x03\x40\x40"},
             false,
             {},
             false,
             0,
             0x40,
             ""},
        Case{"AckAndStatusTogether",
             true,
             1,
             false,
             false,
             {kCc + "\x03\x44\x44"},
             false,
             {},
             true,
             0xCC,
             0x44,
             ""},
        // The byte after the ACK is the start of the status packet, not a status.
        Case{"AckWithOneMoreByteLeavesTheStatusUnknown",
             true,
             1,
             false,
             false,
             {kCc + "\x40"},
             false,
             {},
             true,
             0xCC,
             0,
             ""},
        Case{"PicUpdateQuestionAnswered",
             false,
             1,
             false,
             false,
             {"Update?(y/n):"},
             false,
             {"Update?(y/n):"},
             false,
             0,
             0,
             "y"},
        Case{"ArmUpdateQuestionNotAnswered",
             true,
             0,
             false,
             false,
             {"Update?(y/n):"},
             false,
             {},
             false,
             0,
             0,
             ""},
        Case{"DotDuringTransfer", false, 2, false, false, {"."}, false, {}, true, 0, 0, ""},
        Case{"DotsGatherIntoLine",
             false,
             2,
             false,
             false,
             {std::string(71, '.')},
             false,
             {std::string(71, '.')},
             true,
             0,
             0,
             ""},
        Case{"EtxEndsLinePic",
             false,
             1,
             false,
             true,
             {"AB\x03"},
             false,
             {"AB\x03"},
             false,
             0,
             0,
             ""},
        Case{"EtxHeldDuringArmDownload",
             true,
             1,
             false,
             true,
             {"ABC\x03"},
             false,
             {},
             false,
             0,
             0,
             ""},
        Case{"EtxIgnoredWithoutEtxSetting",
             false,
             0,
             false,
             false,
             {"AB\x03"},
             false,
             {},
             false,
             0,
             0,
             ""},
        Case{"SearchAnswerArm",
             true,
             0,
             true,
             false,
             {"Vantor V2.0.0\r\n"},
             false,
             {},
             true,
             0,
             0,
             ""},
        Case{"SearchAnswerStaysUntilSilence",
             true,
             0,
             true,
             false,
             {"HVD\r\n"},
             true,
             {"HVD"},
             true,
             0,
             0,
             ""},
        Case{"SearchArmWordNotOnPic",
             false,
             0,
             true,
             false,
             {"Vantor\r\n"},
             false,
             {"Vantor"},
             false,
             0,
             0,
             ""},
        Case{"SearchPicWord", false, 0, true, false, {"KS5X V1\r\n"}, false, {}, true, 0, 0, ""},
        Case{"SearchAnswerNeedsCrLf",
             true,
             0,
             true,
             false,
             {"Vantor\r"},
             false,
             {},
             false,
             0,
             0,
             ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The ACK of RESET comes in one read with the banner of the program it
// started: behind its zero byte it is the reply, and the banner a line.
TEST(Framing, AckBehindZeroIsTheReplyWhenTextFollowsIt) {
    // The ARM framing with the transferring host: one byte after a zero can be the reply to RESET,
    // followed by the started program's banner.
    Framing framing;
    framing.configure({true, false, 100});
    framing.reset(0);
    Host host;
    host.download = static_cast<int>(LoaderPhase::Transferring);
    // A read that ends on the "3" of the banner's text is no NAK, and the
    // banner stays whole.
    {
        // Reset before each block so no buffered text from an earlier block leaks into this one.
        framing.reset(0);
        ReplyState reply;
        // The first read ends on "3", the same byte as the NAK in the table. Because text precedes
        // it on the line, and the next piece arrives 2 ms later, it stays part of the banner.
        framing.poll(bytesOf("Vantor TM4C1233"), 10, reply, host);
        framing.poll(bytesOf("H6PZ\r\n"), 12, reply, host);
        EXPECT_FALSE(reply.replySeen);
        EXPECT_EQ(host.lines, std::vector<std::string>{"Vantor TM4C1233H6PZ"});
    }
    // In one read, and with the zero ending one read and the rest in the next.
    for (const std::string& first : {std::string("\0\xCC", 2) + "Vantor V1\r\n", std::string(1, '\0')}) {
        framing.reset(0);
        host.lines.clear();
        ReplyState reply;
        // After this poll and the drain, any bytes held behind the zero have been seen before the
        // empty poll at 15 ms.
        framing.poll(bytesOf(first), 10, reply, host);
        while (!framing.wantsInput()) framing.poll({}, 10, reply, host);
        framing.poll({}, 15, reply, host);
        // A one-byte first read is the lone-zero shape, so the ACK and banner arrive here at 20
        // ms.
        if (first.size() == 1) framing.poll(bytesOf("\xCCVantor V1\r\n"), 20, reply, host);
        // In both shapes the ACK is taken as the reply and stripped, and the banner is one line
        // without it.
        EXPECT_TRUE(reply.replySeen);
        EXPECT_EQ(reply.replyByte, 0xCC);
        EXPECT_EQ(host.lines, std::vector<std::string>{"Vantor V1"});
    }
}

// 5000 bytes with no line end: the first 4097 are handed over at once as a line, and 5000 - 4097 =
// 903 stay buffered. The poll at 200 ms, 190 ms after the last byte, passes the 100 ms silence and
// hands over those 903 as a second line.
TEST(Framing, LongRunIsCutAt4097Bytes) {
    Framing framing;
    framing.configure({true, false, 100});
    framing.reset(0);
    Host host;
    ReplyState reply;
    const std::string run(5000, 'x');
    framing.poll(bytesOf(run), 10, reply, host);
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].size(), 4097u);
    EXPECT_EQ(framing.buffer().size(), 5000u - 4097u);
    framing.poll({}, 200, reply, host);
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[1].size(), 903u);
}

// A arrives at 50 and B at 140. At 200 it is 150 ms since A but only 60 since B, and nothing is
// flushed. So the timer restarts with each byte. At 241, 101 ms after B, "AB" comes out.
TEST(Framing, SilenceCountsFromTheLastByte) {
    Framing framing;
    framing.configure({true, false, 100});
    framing.reset(0);
    Host host;
    ReplyState reply;
    framing.poll(bytesOf("A"), 50, reply, host);
    framing.poll(bytesOf("B"), 140, reply, host);
    framing.poll({}, 200, reply, host);  // 60 ms after B: still waiting
    EXPECT_TRUE(host.lines.empty());
    framing.poll({}, 241, reply, host);
    EXPECT_EQ(host.lines, std::vector<std::string>{"AB"});
}

// The answer to GET_STATUS (ACK, then size 3, checksum, status) reaches the
// host in whatever pieces the driver hands over. The status is known only
// from the whole packet; a packet of the wrong size or checksum is damaged,
// never a success.
TEST(Framing, StatusPacketIsKnownOnlyWhenReadWhole) {
    // A leading zero byte, as when the ACK comes behind a zero, to check that the packet is still
    // found when it follows.
    const std::string z("\0", 1);
    // Each split carries its expected reply byte and status. In the well-formed packets the
    // checksum byte equals the status byte, as in "\x03\x44\x44". A status of 0 means none was
    // decided.
    struct Split {
        const char* name;
        std::vector<std::string> polls;
        int replyByte;
        int status;
    } cases[] = {
        {"whole", {z + kCc + "\x03\x44\x44"}, 0xCC, 0x44},
        {"ACK and size, then the rest", {z + kCc + "\x03", "\x44\x44"}, 0xCC, 0x44},
        {"ACK, size, checksum, then the status", {z + kCc + "\x03\x44", "\x44"}, 0xCC, 0x44},
        {"byte by byte", {kCc, "\x03", "\x44", "\x44"}, 0xCC, 0x44},
        {"ACK alone, then the packet", {kCc, "\x03\x43\x43"}, 0xCC, 0x43},
        {"success split", {kCc + "\x03", "\x40", "\x40"}, 0xCC, 0x40},
        {"the rest never comes", {kCc + "\x03\x44"}, 0xCC, 0},
        {"wrong checksum", {kCc + "\x03\x41\x40"}, 0xCC, kStatusMalformed},
        {"wrong size", {kCc, "\x05\x40\x40"}, 0xCC, kStatusMalformed},
    };
    // A fresh Framing for each split, so a half-read packet cannot spill into the next.
    for (const Split& c : cases) {
        SCOPED_TRACE(c.name);
        Framing framing;
        framing.configure({true, false, 100});
        framing.reset(0);
        Host host;
        // Transferring, with the status awaited, so bytes after the ACK are parsed as the status
        // packet.
        host.download = 2;
        ReplyState reply;
        reply.statusAwaited = true;
        std::uint64_t now = 0;
        for (const std::string& p : c.polls) {
            // Polls 1 ms apart stay far inside the silence, so a split packet is never flushed as
            // text.
            now += 1;
            framing.poll(framing.wantsInput() ? bytesOf(p) : std::span<const std::uint8_t>{}, now,
                         reply, host);
            while (!framing.wantsInput()) framing.poll({}, now, reply, host);
        }
        EXPECT_TRUE(reply.replySeen);
        EXPECT_EQ(reply.replyByte, c.replyByte);
        EXPECT_EQ(reply.loaderStatus, c.status);
        // Finding a status, including kStatusMalformed, clears the wait. "the rest never comes"
        // leaves the status 0 and the wait still set.
        EXPECT_EQ(reply.statusAwaited, c.status == 0);
    }
}

}  // namespace
}  // namespace flowtile::serial
