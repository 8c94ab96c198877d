// Reading samples out of the board's lines, the time-axis spans, and what
// the chart draws of the buffer.
#include "core/tools/graph_samples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/support/codepage.h"
#include "core/tools/fields.h"
#include "core/tools/graph_plot.h"
#include "value_lines.h"

namespace flowtile::tools {
namespace {

// Where connector k's field begins in a value line, as an index from 1.
size_t at(int k) { return static_cast<size_t>(valuePosition(k)); }

using testing::wiredLine;
using testing::wirelessLine;

// Connector k (from 0) gets base + k + 1, so CN1 reads base + 1.
GraphValues counting(int base) {
    GraphValues v{};
    for (int k = 0; k < kGraphChannels; ++k)
        v[static_cast<size_t>(k)] = static_cast<std::int16_t>(base + k + 1);
    return v;
}

// Fields are 9 characters apart up to CN9, then 10 apart, because "CN10=" and later names are one
// character longer.
TEST(GraphDecoding, FieldPositionsFollowTheValueLine) {
    const int expected[] = {5,  14,  23,  32,  41,  50,  59,  68,  77,  87,
                            97, 107, 117, 127, 137, 147, 157, 167, 177, 187};
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(valuePosition(k), expected[k - 1]) << k;
    const std::string line = wiredLine(20, 100);
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(intOr(charsAt(line, static_cast<size_t>(valuePosition(k)), 4), 0), 100 + k) << k;
}

TEST(GraphDecoding, WiredLines) {
    struct Case {
        const char* what;
        std::string line;
        bool taken;
        GraphValues values;
    };
    GraphValues pic = counting(0);
    // With ten connectors, the positions of CN11 to CN20 do not hold numbers, so those values read
    // 0.
    for (int k = 10; k < 20; ++k) pic[static_cast<size_t>(k)] = 0;
    std::string bad = wiredLine(20, 0);
    // at(3) - 1 is the 0-based index of CN3's four digits.
    bad.replace(at(3) - 1, 4, "ab12");
    GraphValues badValues = counting(0);
    badValues[2] = 0;
    std::string cut = wiredLine(20, 0);
    // The cut keeps up to 1-based position at(20) + 2, which is three digits, "002". The line is
    // still long enough, and the value reads 2.
    cut = cut.substr(0, at(20) + 2);  // "CN20=002" and nothing after
    GraphValues cutValues = counting(0);
    cutValues[19] = 2;
    std::string control = wiredLine(20, 0);
    control.replace(at(5) - 1, 4, " 0Dh");  // a control byte in the display text
    GraphValues controlValues = counting(0);
    controlValues[4] = 0;
    const Case cases[] = {
        {"twenty connectors", wiredLine(20, 0), true, counting(0)},
        {"ten connectors: the rest read as no number", wiredLine(10, 0), true, pic},
        {"a field that is no number reads 0", bad, true, badValues},
        {"a field cut off by the line's end", cut, true, cutValues},
        {"a control byte shown in hex", control, true, controlValues},
        {"89 characters are too short", std::string(89, '1'), false, {}},
        {"90 characters are enough", "CN1=0512" + std::string(82, ' '), true, GraphValues{512}},
        {"an empty line", "", false, {}},
    };
    for (const Case& c : cases) {
        const auto v = decodeWiredSample(c.line);
        ASSERT_EQ(v.has_value(), c.taken) << c.what;
        if (v) {
            EXPECT_EQ(*v, c.values) << c.what;
        }
    }
}

// Wireless fields are found by name anywhere in the line and in any order. A name that does not
// appear stays kNoValue. A name with nothing after it reads 0.
TEST(GraphDecoding, WirelessLines) {
    GraphValues onlyThree{};
    onlyThree.fill(kNoValue);
    onlyThree[2] = 512;
    GraphValues reordered{};
    reordered.fill(kNoValue);
    reordered[19] = 20;
    reordered[0] = 1;
    GraphValues emptyField{};
    emptyField.fill(kNoValue);
    emptyField[4] = 0;
    struct Case {
        const char* what;
        std::string line;
        bool taken;
        GraphValues values;
    };
    const Case cases[] = {
        {"all twenty", wirelessLine(20, 0), true, counting(0)},
        {"AD03= the only name", "XX AD03=0512" + std::string(90, ' '), true, onlyThree},
        {"any order", "AD20=0020 AD01=0001" + std::string(80, '-'), true, reordered},
        {"a name at the very end", std::string(95, ' ') + "AD05=", true, emptyField},
        {"89 characters are too short", "AD03=0512" + std::string(80, ' '), false, {}},
    };
    for (const Case& c : cases) {
        const auto v = decodeWirelessSample(c.line);
        ASSERT_EQ(v.has_value(), c.taken) << c.what;
        if (v) {
            EXPECT_EQ(*v, c.values) << c.what;
        }
    }
}

// The whole text must be a number: a leading space and a sign are accepted. A trailing space,
// letters, an empty text or a lone sign give the fallback.
TEST(GraphDecoding, FieldIntegers) {
    const std::pair<const char*, int> cases[] = {
        {"0512", 512}, {" 512", 512}, {"-001", -1}, {"+12", 12},    {"12 ", 0},
        {"1a", 0},     {"", 0},       {"-", 0},     {"9999", 9999}, {"0Dh", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(intOr(text, 0), value) << text;
}

// Language 0 labels are in CP932 and are converted to UTF-8 for comparison; language 1 labels are
// in English.
TEST(GraphSpans, LabelsInBothLanguages) {
    const char* english[] = {"10sec", "30sec", "1min", "5min", "10min", "30min", "1hour", "All"};
    const char* japanese[] = {"10秒", "30秒", "1分", "5分", "10分", "30分", "1時間", "全て"};
    for (int i = 0; i < kSpanCount; ++i) {
        EXPECT_EQ(spanLabel(1, i), english[i]);
        EXPECT_EQ(support::cp932ToUtf8(spanLabel(0, i)), japanese[i]);
    }
    EXPECT_EQ(spanLabel(1, kDefaultSpan), "1min");
}

// Span indices 0, 2, 3 and 6 are 10 s, 1 min, 5 min and 1 h. The axis stays at [t0, t0 + span]
// until the last sample passes its end, then becomes [last − span, last]. kSpanAll is automatic
// and runs from t0 to last.
TEST(GraphSpans, AxisStaysOnTheFirstSpanThenSlides) {
    const std::int64_t t0 = 1'000'000;
    struct Case {
        int span;
        std::int64_t last;
        AxisRange axis;
    };
    const Case cases[] = {
        {2, t0, {false, t0, t0 + 60000}},
        {2, t0 + 30000, {false, t0, t0 + 60000}},
        {2, t0 + 60000, {false, t0, t0 + 60000}},
        {2, t0 + 60001, {false, t0 + 1, t0 + 60001}},
        {2, t0 + 300000, {false, t0 + 240000, t0 + 300000}},
        {0, t0 + 10000, {false, t0, t0 + 10000}},
        {0, t0 + 25000, {false, t0 + 15000, t0 + 25000}},
        {3, t0 + 299999, {false, t0, t0 + 300000}},
        {6, t0 + 7200000, {false, t0 + 3600000, t0 + 7200000}},
        {kSpanAll, t0 + 7200000, {true, t0, t0 + 7200000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeAxisRange(c.span, t0, c.last), c.axis) << c.span << " " << c.last - t0;
}

// civilMs counts milliseconds from GraphTime{1970,1,1}, so 1 s 5 ms gives 1005. It accounts for
// leap days: the step from the last millisecond of the leap day to the next day is 1 ms.
TEST(GraphTimes, CivilMillisecondsCountOn) {
    GraphTime a{2018, 2, 8, 14, 5, 9, 123};
    GraphTime b{2018, 3, 1, 0, 0, 0, 0};
    GraphTime c{2020, 2, 29, 23, 59, 59, 999};
    GraphTime d{2020, 3, 1, 0, 0, 0, 0};
    EXPECT_EQ(civilMs(GraphTime{1970, 1, 1, 0, 0, 1, 5}), 1005);
    EXPECT_LT(civilMs(a), civilMs(b));
    EXPECT_EQ(civilMs(d) - civilMs(c), 1);
    EXPECT_EQ(civilMs(GraphTime{2018, 2, 28, 0, 0, 0, 0}) + 86400000, civilMs(b));
    // A record of zeros and a damaged month still count.
    EXPECT_NO_FATAL_FAILURE(civilMs(GraphTime{}));
    EXPECT_NO_FATAL_FAILURE(civilMs(GraphTime{65535, 255, 255, 255, 255, 255, 65535}));
}

// append returns false once the buffer holds kGraphCapacity samples. ordered() turns false as soon
// as a sample's time goes backwards, here by one second.
TEST(GraphBuffer, HoldsSeventyTwoThousandSamples) {
    SampleBuffer buffer;
    GraphTime t{2018, 2, 8, 14, 5, 9, 0};
    for (size_t i = 0; i < kGraphCapacity; ++i) ASSERT_TRUE(buffer.append(t, counting(0)));
    EXPECT_TRUE(buffer.full());
    EXPECT_FALSE(buffer.append(t, counting(0)));
    EXPECT_EQ(buffer.size(), kGraphCapacity);
    EXPECT_TRUE(buffer.ordered());
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    buffer.append(t, counting(0));
    t.second = 8;
    buffer.append(t, counting(0));
    EXPECT_FALSE(buffer.ordered());
}

// A buffer of samples 10 ms apart whose CN1 is a saw tooth with one spike.
struct Saw {
    // Times are built on GraphTime{1970,1,1}, so by civilMs each sample's ms is i × 10. CN1 counts
    // 0 to 99 repeatedly, sample 5000 spikes to 4000, and every other channel is kNoValue.
    SampleBuffer buffer;
    explicit Saw(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            GraphValues v{};
            v.fill(kNoValue);
            v[0] = static_cast<std::int16_t>(i == 5000 ? 4000 : static_cast<int>(i % 100));
            const std::int64_t ms = static_cast<std::int64_t>(i) * 10;
            GraphTime t{1970,
                        1,
                        1,
                        static_cast<std::uint8_t>(ms / 3600000),
                        static_cast<std::uint8_t>(ms / 60000 % 60),
                        static_cast<std::uint8_t>(ms / 1000 % 60),
                        static_cast<std::uint16_t>(ms % 1000)};
            buffer.append(t, v);
        }
    }
};

// Reducing 72000 samples to 800 columns gives between 800 and 1600 points. The 4000 spike and the
// minimum of 0 are both kept, and times never go backwards. A channel with only kNoValue gives no
// points.
TEST(GraphPlot, DecimationKeepsPeaksAndAFewPointsPerColumn) {
    Saw saw(72000);
    const auto samples = saw.buffer.samples();
    const std::int64_t lastMs = samples.back().ms;
    const SampleWindow all = visibleSamples(samples, true, 0, lastMs);
    EXPECT_EQ(all.first, 0u);
    EXPECT_EQ(all.last, samples.size());
    std::vector<PlotPoint> points;
    decimate(samples, all, 0, 0, lastMs, 800, points);
    EXPECT_LE(points.size(), 2u * 800);
    EXPECT_GE(points.size(), 800u);
    int high = 0, low = 10000;
    for (const PlotPoint& p : points) {
        high = std::max(high, p.value);
        low = std::min(low, p.value);
    }
    EXPECT_EQ(high, 4000);  // the spike survives
    EXPECT_EQ(low, 0);
    for (size_t i = 1; i < points.size(); ++i) EXPECT_LE(points[i - 1].ms, points[i].ms);
    // Channels without values draw nothing.
    decimate(samples, all, 1, 0, lastMs, 800, points);
    EXPECT_TRUE(points.empty());
}

// Samples are 10 ms apart, so 2000 to 3000 ms covers samples 200 to 300. One neighbour on each
// side is added, and the window is half-open at 302. Few samples are drawn unreduced: 103 points,
// from sample 199 (1990 ms, value 99) to sample 301 (3010 ms, value 1).
TEST(GraphPlot, AFewSamplesAreDrawnAsTheyAreWithTheirNeighbours) {
    Saw saw(1000);
    const auto samples = saw.buffer.samples();
    // 2 s to 3 s: samples 200 … 300, and 199 and 301 beside them.
    const SampleWindow w = visibleSamples(samples, true, 2000, 3000);
    EXPECT_EQ(w.first, 199u);
    EXPECT_EQ(w.last, 302u);
    std::vector<PlotPoint> points;
    decimate(samples, w, 0, 2000, 3000, 800, points);
    ASSERT_EQ(points.size(), 103u);
    EXPECT_EQ(points.front(), (PlotPoint{1990, 99}));
    EXPECT_EQ(points.back(), (PlotPoint{3010, 1}));
    // Out of order (the clock was set back): the whole buffer is looked at.
    EXPECT_EQ(visibleSamples(samples, false, 2000, 3000).last, samples.size());
}

// Decimating with the BlockIndex must match decimating every sample exactly, for every channel,
// window and column count. With 72000 − 7 samples, the size check shows the index counts only
// whole blocks.
TEST(GraphPlot, BlocksGiveTheSamePointsAsEverySample) {
    Saw saw(72000 - 7);
    // Gaps without values and a few lone extremes.
    SampleBuffer gappy;
    for (size_t i = 0; i < 5000; ++i) {
        GraphValues v = saw.buffer[i].values;
        for (size_t c = 0; c < kGraphChannels; ++c)
            v[c] = static_cast<std::int16_t>(
                (i / 40) % 3 == 1 ? kNoValue : static_cast<int>((i * (c + 3)) % 997));
        // CN3 stays between 50 and 54, and every seventh sample is 50.
        v[2] = static_cast<std::int16_t>(i % 7 == 0 ? 50 : 50 + static_cast<int>(i % 5));
        gappy.append(saw.buffer[i].time, v);
    }
    std::array<bool, kGraphChannels> wanted{};
    wanted.fill(true);
    // An unwanted channel gets no points, whether the index is used or not.
    wanted[7] = false;
    for (SampleBuffer* buffer : {&saw.buffer, &gappy}) {
        BlockIndex index;
        index.update(*buffer);
        EXPECT_EQ(index.size(), buffer->size() / BlockIndex::kBlock);
        const auto samples = buffer->samples();
        const std::int64_t last = samples.back().ms;
        const std::pair<std::int64_t, std::int64_t> spans[] = {
            {0, last}, {1234, last / 3}, {last / 2, last}, {0, 60000}, {5, 15000}};
        for (const auto& [from, to] : spans) {
            for (int columns : {101, 740, 1900}) {
                const SampleWindow w = visibleSamples(samples, true, from, to);
                PlotLines plain, blocked;
                decimateAll(samples, w, wanted, from, to, columns, plain);
                decimateAll(samples, w, wanted, from, to, columns, blocked, &index);
                for (size_t c = 0; c < kGraphChannels; ++c)
                    ASSERT_EQ(plain[c], blocked[c])
                        << from << ".." << to << " columns " << columns << " CN" << c + 1;
                EXPECT_TRUE(plain[7].empty());
            }
        }
    }
    // Cleared and refilled with as many samples: the index is worked out afresh.
    BlockIndex index;
    index.update(gappy);
    gappy.clear();
    for (size_t i = 0; i < 5000; ++i) gappy.append(saw.buffer[i].time, saw.buffer[i].values);
    index.update(gappy);
    EXPECT_EQ(index[0][0].high, saw.buffer[31].values[0]);
}

// valueAxisFor gives {min, max, tick count} on round numbers, and never goes below 0 for data that
// is not negative. valueAxisMoves is true when data leaves the shown axis or fills less than half
// of it.
TEST(GraphAxes, ValueAxisOnRoundNumbersAndNotBelowZeroForPositiveData) {
    struct Case {
        int low, high;
        ValueAxis axis;
    } cases[] = {
        {0, 4095, {0, 5000, 6}},     // never negative: from 0, not -1000
        {3, 40, {0, 50, 6}},         //
        {500, 600, {450, 650, 5}},   // a narrow band keeps its room
        {-50, 100, {-100, 150, 6}},  // negative data goes below 0
        {0, 0, {0, 10, 6}},          // a flat line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        const ValueAxis a = valueAxisFor(c.low, c.high);
        EXPECT_EQ(a, c.axis);
        EXPECT_LE(a.min, c.low);
        EXPECT_GE(a.max, c.high);
        if (c.low >= 0) {
            EXPECT_GE(a.min, 0);
        }
    }
    const ValueAxis shown{0, 5000, 6};
    EXPECT_FALSE(valueAxisMoves(shown, 100, 4000));
    EXPECT_TRUE(valueAxisMoves(shown, 100, 5100));  // a line leaves it
    EXPECT_TRUE(valueAxisMoves(shown, 100, 1200));  // uses less than half
}

// timeTicks picks the tick count and whether labels show milliseconds, so that the labels computed
// from the span never repeat. A span of 0 is treated as 1 ms when the labels are checked.
TEST(GraphAxes, TimeTicksCarryDistinctLabels) {
    struct Case {
        std::int64_t span;
        int wanted, count;
        bool ms;
    } cases[] = {
        {60000, 7, 7, false},  // a minute: whole seconds
        {40, 7, 7, true},      // three samples 20 ms apart
        {2, 7, 3, true},       // two milliseconds: a tick each
        {0, 7, 2, true},       // one instant
        {3000, 7, 7, true},    // half seconds
        {6000, 7, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        const TimeTicks t = timeTicks(c.span, c.wanted);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.milliseconds, c.ms);
        // The labels: whole seconds, or milliseconds; no two alike.
        std::set<std::int64_t> labels;
        const std::int64_t unit = t.milliseconds ? 1 : 1000;
        for (int i = 0; i < t.count; ++i)
            labels.insert(std::max<std::int64_t>(c.span, 1) * i / (t.count - 1) / unit);
        EXPECT_EQ(labels.size(), static_cast<std::size_t>(t.count));
    }
}

}  // namespace
}  // namespace flowtile::tools
