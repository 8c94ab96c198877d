// A sensor graph recording turned into the simulator's replay tracks: values
// held between samples, connectors never recorded left to their sensors, and
// recordings too long or out of order refused before anything is allocated.
#include "core/simulation/replay.h"

#include <gtest/gtest.h>

#include "core/support/codepage.h"

namespace flowtile::simulation {
namespace {

RecordedSample sample(std::int64_t ms, std::initializer_list<std::pair<int, int>> values) {
    RecordedSample s;
    s.ms = ms;
    s.values.fill(-1);
    for (const auto& [connector, value] : values)
        s.values[static_cast<size_t>(connector - 1)] = value;
    return s;
}

TEST(Replay, EachValueIsHeldUntilTheNextSampleThatCarriesOne) {
    const std::vector<RecordedSample> samples = {
        sample(1000, {{1, 100}}),
        sample(1025, {{2, 50}}),  // CN1 not carried: it keeps 100
        sample(1040, {{1, 200}, {2, 60}}),
        sample(1040, {{1, 210}}),  // the same time: the later sample counts
        sample(1047, {{1, 300}}),  // after the last step at 10 ms
    };
    const auto tracks = replayTracks(samples, 1);
    ASSERT_TRUE(tracks.ok()) << tracks.failure().reason;
    EXPECT_EQ((*tracks)[0], (std::vector<int>{100, 100, 100, 100, 210}));
    EXPECT_EQ((*tracks)[1], (std::vector<int>{0, 0, 0, 50, 60}));  // 0 before its first
    for (size_t cn = 2; cn < tracks->size(); ++cn)
        EXPECT_TRUE((*tracks)[cn].empty()) << "CN" << cn + 1;  // left to its sensor

    // One sample: one step.
    const auto one = replayTracks(std::vector<RecordedSample>{sample(5, {{20, 7}})}, 1);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ((*one)[19], std::vector<int>{7});
}

TEST(Replay, RecordingsTooLongOrOutOfOrderAreRefusedInEitherLanguage) {
    constexpr std::int64_t kHour = 3'600'000;
    constexpr std::int64_t kCentury = std::int64_t{36524} * 24 * kHour;  // 100 years of days
    struct Case {
        const char* name;
        std::vector<RecordedSample> samples;
        std::string en;  // empty: replayed
        std::string ja;
    };
    const Case cases[] = {
        {"an hour exactly", {sample(0, {{1, 1}}), sample(kHour, {{1, 2}})}, "", ""},
        {"an hour and a step",
         {sample(0, {{1, 1}}), sample(kHour + 10, {{1, 2}})},
         "The recording spans 1:00:00.010, longer than the hour a replay may last (is the file "
         "damaged?).",
         "記録の長さが 1:00:00.010 あり、再生できる 1 時間を超えています "
         "(ファイルが壊れていませんか)。"},
        {"two samples a hundred years apart",
         {sample(-kCentury / 2, {{1, 1}}), sample(kCentury / 2, {{1, 2}})},
         "The recording spans 876576:00:00, longer than the hour a replay may last (is the file "
         "damaged?).",
         "記録の長さが 876576:00:00 あり、再生できる 1 時間を超えています "
         "(ファイルが壊れていませんか)。"},
        {"a time going backwards",
         {sample(100, {{1, 1}}), sample(110, {{1, 2}}), sample(105, {{1, 3}})},
         "Sample 3 of the recording is timed before the one before it (the PC's clock was set "
         "back, or the file is damaged): it cannot be replayed.",
         "記録の 3 番目のサンプルの時刻が前のサンプルより前です (PC の時計が戻されたか、"
         "ファイルが壊れています)。再生できません。"},
        {"no samples", {}, "The recording holds no samples.", "記録にサンプルがありません。"},
    };
    for (const Case& c : cases) {
        const auto en = replayTracks(c.samples, 1);
        if (c.en.empty()) {
            ASSERT_TRUE(en.ok()) << c.name << ": " << en.failure().reason;
            EXPECT_EQ((*en)[0].size(), static_cast<size_t>(kHour / kSampleMs + 1)) << c.name;
            EXPECT_EQ((*en)[0].back(), 2) << c.name;
            continue;
        }
        ASSERT_FALSE(en.ok()) << c.name;
        EXPECT_EQ(en.failure().reason, c.en) << c.name;
        const auto ja = replayTracks(c.samples, 0);
        ASSERT_FALSE(ja.ok()) << c.name;
        EXPECT_EQ(ja.failure().reason, support::utf8ToCp932(c.ja)) << c.name;
    }
}

}  // namespace
}  // namespace flowtile::simulation
