// The sensor graph's files: the exact bytes of a `.dat` record, the CSV
// lines, both round trips, and files from outside that are too long,
// damaged or not files at all.
#include "core/tools/graph_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/support/text_file.h"

namespace flowtile::tools {
namespace {

// mkdtemp rewrites the XXXXXX of the array in place, hence a writable char array; the destructor
// removes the folder and every file the test left in it.
struct TempFolder {
    std::string path;
    TempFolder() {
        char pattern[] = "/tmp/flowtile-graph-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// A file that cannot be read comes back as an empty string.
std::string readAll(const std::string& path) {
    const auto bytes = support::readFileBytes(path);
    return bytes ? *bytes : std::string();
}

// The box text of a failed file operation, empty when it went well.
std::string faultText(const support::Status& status) {
    return status ? std::string() : status.failure().reason;
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next call reads them.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Samples with awkward values: no value, small, negative, the 16-bit edges.
void fill(SampleBuffer& buffer, size_t n) {
    // Existing samples are cleared, so a buffer can be filled again between checks.
    buffer.clear();
    // Seconds run through 0 to 59 and milliseconds step by 37 modulo 1000, so neighbouring samples
    // differ in time; for up to 500 samples the plain values reach 499 * 20 + 19 = 9999, inside 16
    // bits.
    for (size_t i = 0; i < n; ++i) {
        GraphTime t{2018,
                    2,
                    8,
                    14,
                    5,
                    static_cast<std::uint8_t>(i % 60),
                    static_cast<std::uint16_t>((i * 37) % 1000)};
        GraphValues v{};
        for (int k = 0; k < kGraphChannels; ++k)
            v[static_cast<size_t>(k)] = static_cast<std::int16_t>(static_cast<int>(i) * 20 + k);
        // The first five channels are overwritten with the awkward values, the rest keep i * 20 +
        // k.
        v[0] = kNoValue;
        v[1] = 7;
        v[2] = -2;
        v[3] = 32767;
        v[4] = -32768;
        buffer.append(t, v);
    }
}

// Times and all channel values are compared sample by sample, and ASSERT stops at the first
// mismatch.
void expectSame(const SampleBuffer& a, const SampleBuffer& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].time, b[i].time) << i;
        ASSERT_EQ(a[i].values, b[i].values) << i;
    }
}

// One record with only channels 1 and 20 set and the rest kNoValue; its length is compared with
// kDatRecordSize and its first bytes and its last two with fixed values.
TEST(GraphDatFile, RecordBytesAreExact) {
    SampleBuffer buffer;
    GraphValues v{};
    v.fill(kNoValue);
    v[0] = 0x0102;
    v[19] = -2;
    buffer.append(GraphTime{2018, 2, 8, 14, 5, 9, 0x01F4}, v);
    const std::string bytes = datBytes(buffer);
    ASSERT_EQ(bytes.size(), kDatRecordSize);
    const unsigned char head[] = {0xE2, 0x07, 2, 8, 14, 5,    9,    0,    0xF4,
                                  0x01, 0,    0, 0, 0,  0x02, 0x01, 0xFF, 0xFF};
    for (size_t i = 0; i < sizeof head; ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), head[i]) << "byte " << i;
    EXPECT_EQ(static_cast<unsigned char>(bytes[52]), 0xFE);
    EXPECT_EQ(static_cast<unsigned char>(bytes[53]), 0xFF);
}

TEST(GraphDatFile, SaveAndLoadGiveTheSameSamples) {
    TempFolder dir;
    SampleBuffer saved, loaded;
    fill(saved, 500);
    const std::string path = dir.file("rec.dat");
    ASSERT_TRUE(saveDatFile(path, saved));
    // The file is the records one after another, with nothing before or between them.
    EXPECT_EQ(readAll(path).size(), 500 * kDatRecordSize);
    const LoadResult r = loadDatFile(path, loaded);
    EXPECT_TRUE(r.status);
    EXPECT_EQ(r.samples, 500u);
    EXPECT_FALSE(r.truncated);
    expectSame(saved, loaded);
    // The bytes in memory read the same way.
    const std::string bytes = datBytes(saved);
    SampleBuffer fromBytes;
    // The same bytes in memory, passed as a pointer and a length.
    loadDatBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, fromBytes);
    expectSame(saved, fromBytes);
}

// Files filled with 0x01 bytes: 540 give 10 records and 53 none, so a record is 54 bytes, and a
// partial tail is dropped without a problem; one record past kGraphCapacity is cut off, flagged as
// truncated and reported, exactly kGraphCapacity is not.
TEST(GraphDatFile, LengthsFromOutside) {
    TempFolder dir;
    SampleBuffer buffer;
    struct Case {
        size_t bytes;
        size_t samples;
        bool truncated;
    };
    const Case cases[] = {
        {540, 10, false},
        {541, 10, false},  // a partial record at the end is left out
        {53, 0, false},
        {0, 0, false},
        {kGraphCapacity * kDatRecordSize, kGraphCapacity, false},
        {(kGraphCapacity + 1) * kDatRecordSize + 7, kGraphCapacity, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("len.dat");
        writeAll(path, std::string(c.bytes, '\x01'));
        const LoadResult r = loadDatFile(path, buffer);
        EXPECT_TRUE(r.status) << c.bytes;
        EXPECT_EQ(r.samples, c.samples) << c.bytes;
        // The same buffer is loaded each time and ends with only this file's samples.
        EXPECT_EQ(buffer.size(), c.samples) << c.bytes;
        EXPECT_EQ(r.truncated, c.truncated) << c.bytes;
        EXPECT_EQ(r.problems.empty(), !c.truncated) << c.bytes;
    }
}

// A missing file gives the open message and a folder the read message; saving into a folder that
// does not exist gives the open message. Each message is the action, a line break and the path.
TEST(GraphDatFile, FilesThatCannotBeOpenedReadOrWritten) {
    TempFolder dir;
    SampleBuffer buffer;
    fill(buffer, 3);
    EXPECT_EQ(faultText(loadDatFile(dir.file("missing.dat"), buffer).status),
              cantOpenFile(dir.file("missing.dat")).reason);
    EXPECT_EQ(faultText(loadDatFile(dir.path, buffer).status),
              cantReadFile(dir.path).reason);  // a folder
    fill(buffer, 3);
    EXPECT_EQ(faultText(saveDatFile(dir.file("no/such/folder/x.dat"), buffer)),
              cantOpenFile(dir.file("no/such/folder/x.dat")).reason);
    EXPECT_EQ(cantOpenFile("/a/b.dat").reason, "Can't Open File.\n/a/b.dat");
    EXPECT_EQ(cantReadFile("/a/b.dat").reason, "Can't Read File.\n/a/b.dat");
    EXPECT_EQ(cantWriteFile("/a/b.dat").reason, "Can't Write File.\n/a/b.dat");
}

// kNoValue is written as FFFF and a negative value as its 16-bit unsigned form, -2 as 65534; other
// values get at least four digits, milliseconds three, and every field, the last included, ends
// with a comma.
TEST(GraphCsvFile, LinesAsWritten) {
    SampleBuffer buffer;
    GraphValues v{};
    v.fill(5);
    v[0] = kNoValue;
    v[1] = 7;
    v[2] = -2;
    v[3] = 1234;
    buffer.append(GraphTime{2018, 2, 8, 14, 5, 9, 7}, v);
    EXPECT_EQ(csvLine(buffer[0]),
              "2018/02/08 14:05:09.007,FFFF,0007,65534,1234,0005,0005,0005,0005,0005,0005,0005,"
              "0005,0005,0005,0005,0005,0005,0005,0005,0005,");
    EXPECT_EQ(csvHeader(),
              "time,CN1,CN2,CN3,CN4,CN5,CN6,CN7,CN8,CN9,CN10,CN11,CN12,CN13,CN14,CN15,CN16,CN17,"
              "CN18,CN19,CN20,");
    TempFolder dir;
    const std::string path = dir.file("a.csv");
    ASSERT_TRUE(writeCsvFile(path, "Line tracer", buffer));
    // The file is the title line, the header and one line per sample, each ending in CR LF.
    EXPECT_EQ(readAll(path),
              "Line tracer\r\n" + csvHeader() + "\r\n" + csvLine(buffer[0]) + "\r\n");
}

TEST(GraphCsvFile, WriteAndLoadGiveTheSameSamplesAndTitle) {
    TempFolder dir;
    SampleBuffer saved, loaded;
    fill(saved, 300);
    const std::string path = dir.file("rec.csv");
    // A title with bytes above 0x7F must come back byte for byte.
    ASSERT_TRUE(writeCsvFile(path, "\x83\x5A\x83\x93\x83\x54 run 1", saved));
    const LoadResult r = loadCsvFile(path, loaded);
    EXPECT_TRUE(r.status);
    // The streamed reason is evaluated only when the check fails, that is when problems is not
    // empty, so the index is in range.
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    EXPECT_TRUE(r.hasTitle);
    EXPECT_EQ(r.title, "\x83\x5A\x83\x93\x83\x54 run 1");
    expectSame(saved, loaded);
}

TEST(GraphCsvFile, BadLinesAreReportedWithTheirNumberAndSkipped) {
    const std::string good = "2018/02/08 14:05:09.123," + std::string("0001,") +
                             "0002,0003,0004,0005,0006,0007,0008,0009,0010,0011,0012,0013,0014,"
                             "0015,0016,0017,0018,0019,0020,";
    std::string bytes = "title\r\n" + csvHeader() + "\r\n";  // lines 1, 2
    const char* bad[] = {
        "2018/02/08 14:05:09.123,12a,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,",  // 3 not an integer
        "2018/02/08 14:05:09.123,1,2,3",                                       // 4 few fields
        "2018/02/30 14:05:09.123,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,",    // 5 no such day
        "08.Feb.2018 14:05:09,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,",       // 6 unreadable date
        "2018/02/08 25:05:09,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,",        // 7 no such hour
        "2018/02/08 14:05:09.123,70000,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,",  // 8 not 16 bits
    };
    for (const char* line : bad) bytes += std::string(line) + "\r\n";
    bytes += good + "\r\n";                                      // 9
    bytes += "\r\n";                                             // 10 blank: passed over
    bytes += std::string(kMaxCsvLineLength + 10, '7') + "\r\n";  // 11 far too long
    bytes += "2018-2-8, 14:05, ,FFFF,65535,-2,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n";  // 12 other forms
    SampleBuffer buffer;
    const LoadResult r = loadCsvBytes(bytes, buffer, "x.csv");
    ASSERT_EQ(buffer.size(), 2u);
    EXPECT_EQ(buffer[0].values[0], 1);
    EXPECT_EQ(buffer[0].values[19], 20);
    EXPECT_EQ(buffer[0].time, (GraphTime{2018, 2, 8, 14, 5, 9, 123}));
    EXPECT_EQ(buffer[1].time, (GraphTime{2018, 2, 8, 14, 5, 0, 0}));
    EXPECT_EQ(buffer[1].values[0], 0);  // an empty field
    EXPECT_EQ(buffer[1].values[1], kNoValue);
    EXPECT_EQ(buffer[1].values[2], kNoValue);
    EXPECT_EQ(buffer[1].values[3], -2);
    std::vector<int> lines;
    for (const auto& p : r.problems) {
        lines.push_back(p.line);
        EXPECT_EQ(p.file, "x.csv");
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 11}));
    // Reasons name the column of a bad value, the 22 fields a short line lacks, and the date or
    // the time when one of them is wrong.
    EXPECT_NE(r.problems[0].reason.find("CN1"), std::string::npos);
    EXPECT_NE(r.problems[1].reason.find("fewer than 22"), std::string::npos);
    EXPECT_NE(r.problems[2].reason.find("date"), std::string::npos);
    EXPECT_NE(r.problems[4].reason.find("time"), std::string::npos);
}

TEST(GraphCsvFile, StopsAtTheBufferAndTakesEmptyFiles) {
    std::string bytes = "t\r\n" + csvHeader() + "\r\n";
    const std::string line =
        "2018/02/08 14:05:09.123,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,\r\n";
    bytes.reserve(bytes.size() + line.size() * (kGraphCapacity + 2));
    for (size_t i = 0; i < kGraphCapacity + 2; ++i) bytes += line;
    SampleBuffer buffer;
    LoadResult r = loadCsvBytes(bytes, buffer);
    EXPECT_EQ(buffer.size(), kGraphCapacity);
    EXPECT_TRUE(r.truncated);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].line, static_cast<int>(kGraphCapacity) + 3);

    // An empty text has no title; a title without a line break still counts as one and is no
    // problem.
    r = loadCsvBytes("", buffer);
    EXPECT_FALSE(r.hasTitle);
    EXPECT_TRUE(buffer.empty());
    r = loadCsvBytes("only a title", buffer);
    EXPECT_TRUE(r.hasTitle);
    EXPECT_EQ(r.title, "only a title");
    EXPECT_TRUE(r.problems.empty());

    TempFolder dir;
    // A missing file and a folder give the same messages as the .dat loader.
    EXPECT_EQ(faultText(loadCsvFile(dir.file("missing.csv"), buffer).status),
              cantOpenFile(dir.file("missing.csv")).reason);
    EXPECT_EQ(faultText(loadCsvFile(dir.path, buffer).status), cantReadFile(dir.path).reason);
}

// Date parts may be split by '/' or '.' without leading zeros, and a fraction of a second is a
// decimal, so .5 is 500 ms; more than three fraction digits, a fraction after the minutes, a lone
// hour, four time parts or a day its month lacks fail, with 29 February passing only in a leap
// year.
TEST(GraphCsvFile, DatesAndTimes) {
    struct Case {
        const char* date;
        const char* time;
        bool ok;
        GraphTime expected;
    };
    const Case cases[] = {
        {"2018/02/08", "14:05:09.123", true, {2018, 2, 8, 14, 5, 9, 123}},
        {"2020/02/29", "00:00:00", true, {2020, 2, 29, 0, 0, 0, 0}},
        {"2018.2.8", "1:2:3.5", true, {2018, 2, 8, 1, 2, 3, 500}},
        {"2019/02/29", "00:00:00", false, {}},
        {"2018/04/31", "00:00:00", false, {}},
        {"2018/00/10", "00:00:00", false, {}},
        {"2018/02", "00:00:00", false, {}},
        {"2018/02/08", "14:60:00", false, {}},
        {"2018/02/08", "14:05:09.1234", false, {}},
        {"2018/02/08", "14", false, {}},
        {"2018/02/08", "1:2:3:4", false, {}},
        {"2018/02/08", "14:05.5", false, {}},
        {"", "", false, {}},
    };
    for (const Case& c : cases) {
        GraphTime t;
        // With && the time is parsed only when the date passed; both write into the same t.
        const bool ok = parseCsvDate(c.date, t) && parseCsvTime(c.time, t);
        EXPECT_EQ(ok, c.ok) << c.date << " " << c.time;
        if (c.ok) {
            EXPECT_EQ(t, c.expected) << c.date << " " << c.time;
        }
    }
}

// A proposed name is the date and time to the second with the milliseconds dropped; joinPath adds
// a slash only where the folder lacks one; an extension keeps its case and a dot in a folder is
// none, so replaceExtension appends; folderOf keeps the slash and is empty for a bare name.
TEST(GraphFileNames, ProposedNamesAndExtensions) {
    EXPECT_EQ(recordingFileName(GraphTime{2018, 2, 8, 14, 5, 9, 999}, ".dat"),
              "20180208_140509.dat");
    EXPECT_EQ(joinPath("/u/Graph/", "a.dat"), "/u/Graph/a.dat");
    EXPECT_EQ(joinPath("/u/Graph", "a.dat"), "/u/Graph/a.dat");
    EXPECT_EQ(extensionOf("/a/DATA.DAT"), ".DAT");
    EXPECT_EQ(extensionOf("/a.b/data"), "");
    EXPECT_EQ(replaceExtension("/a/rec.dat", ".csv"), "/a/rec.csv");
    EXPECT_EQ(replaceExtension("/a.b/rec", ".csv"), "/a.b/rec.csv");
    EXPECT_EQ(folderOf("/a/b/rec.dat"), "/a/b/");
    EXPECT_EQ(folderOf("rec.dat"), "");
}

}  // namespace
}  // namespace flowtile::tools
