/*
 * Reads and writes the sensor graph's samples in two formats: fixed 54-byte little-endian .dat
 * records, and CSV text whose first line is a title. For .dat, encodeDatRecord and decodeDatRecord
 * fix the byte layout, and the loaders move whole records into a SampleBuffer, reading no further
 * than its capacity. For CSV, LineCutter cuts raw bytes into LF-ended lines of bounded length and
 * hands each to CsvLoader. CsvLoader splits each line with splitCsvFields, parses the date, time
 * and values, and either appends a sample or records a problem. CsvLoader clears the buffer when
 * it is built, and its finish() must run last to collect the counts. Both writers use atomic file
 * writes and turn a failure into an open or write message through writeFailure.
 */
#include "core/tools/graph_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/support/text_file.h"

namespace flowtile::tools {

namespace {

// Problems kept for the report; the rest are only counted.
constexpr std::size_t kMaxProblemsKept = 100;

// Little-endian 16 bits: 0x1234 is stored as 0x34 then 0x12, and get16 rebuilds it from the same
// two bytes.
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Probes the target's folder with access(W_OK), using "." for a bare file name, to choose between
// the open and the write message.
support::Failure writeFailure(const std::string& path) {
    // Nothing could be created where the file goes: it could not be opened.
    const std::string folder = folderOf(path);
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 ? cantOpenFile(path)
                                                                      : cantWriteFile(path);
}

// Empty text counts as no number, so readNumber and readValue reject empty parts through this.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A run of decimal digits (at most `maxDigits`) as a number; false when it is none.
bool readNumber(std::string_view s, int maxDigits, int& value) {
    // The digit limit keeps value far from int overflow and bounds each part: a year takes at most
    // 4 digits, so "12345" fails, while leading zeros within the limit pass ("07" is 7).
    if (!allDigits(s) || s.size() > static_cast<std::size_t>(maxDigits)) return false;
    value = 0;
    for (char c : s) value = value * 10 + (c - '0');
    return true;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 is not a leap year, 2000 is; month must be 1 to 12, which parseCsvDate
    // checks before calling.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The fields of a line split at commas and blanks: blanks around a comma
// belong to it, a run of blanks is one separator, two commas in a row give an
// empty field and so does a comma at the end; a field may be quoted ("a ""b""").
std::vector<std::string_view> splitCsvFields(std::string_view line, std::string& unquoted) {
    std::vector<std::string_view> fields;
    unquoted.clear();
    std::size_t p = 0;
    const std::size_t n = line.size();
    const auto blank = [&](std::size_t i) {
        // Blank means any byte up to space except the zero byte, so tabs and CR separate fields; a
        // zero byte also ends an unquoted field but is passed over separately below.
        return i < n && line[i] != 0 && static_cast<unsigned char>(line[i]) <= ' ';
    };
    while (blank(p)) ++p;
    // Quoted fields are kept in `unquoted`, reserved so the views stay valid.
    unquoted.reserve(n);
    while (p < n) {
        // A quoted field runs to its closing quote, with "" giving one quote; without a closing
        // quote it takes the rest of the line.
        if (line[p] == '"') {
            const std::size_t start = unquoted.size();
            ++p;
            while (p < n) {
                if (line[p] == '"') {
                    if (p + 1 < n && line[p + 1] == '"') {
                        unquoted += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                unquoted += line[p++];
            }
            // This view points into `unquoted` and unquoted views point into `line`, so the caller
            // must keep both alive and unchanged while it uses the fields.
            fields.emplace_back(unquoted.data() + start, unquoted.size() - start);
        } else {
            const std::size_t start = p;
            while (p<n&& static_cast<unsigned char>(line[p])> ' ' && line[p] != ',') ++p;
            fields.push_back(line.substr(start, p - start));
        }
        while (blank(p)) ++p;
        if (p < n && line[p] == ',') {
            // Only a comma that is the very last byte adds the empty field; a written sample line
            // "date time,v1,…,v20," thus splits into 23 fields: date, time, 20 values and one
            // empty field.
            if (p + 1 == n) fields.emplace_back();
            ++p;
            while (blank(p)) ++p;
        } else if (p < n && !blank(p) && static_cast<unsigned char>(line[p]) <= ' ') {
            ++p;  // a zero byte: passed over like a blank
        }
    }
    return fields;
}

// Reads the CSV lines one by one into the buffer.
class CsvLoader {
public:
    // Clears the buffer at once, so even a file that fails to open leaves it empty; the buffer is
    // held by reference and must outlive the loader.
    CsvLoader(SampleBuffer& buffer, std::string file) : buffer_(buffer), file_(std::move(file)) {
        buffer_.clear();
    }

    // False once the loader wants no more lines.
    bool line(std::string_view text, bool overlong) {
        // Every line handed in is counted, skipped ones too, so problems carry the file's own
        // 1-based line number.
        ++number_;
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // The first line is always the title, whatever it holds, even when empty.
        if (number_ == 1) {
            result.hasTitle = true;
            result.title = std::string(text);
            return true;
        }
        if (overlong) {
            problem("the line is longer than " + std::to_string(kMaxCsvLineLength) + " characters");
            return true;
        }
        // Lines of only spaces and tabs are passed over without a problem.
        if (text.find_first_not_of(" \t") == std::string_view::npos) return true;
        const std::vector<std::string_view> fields = splitCsvFields(text, unquoted_);
        // The header "time,CN1,…" is recognised by "time" in its first field.
        if (!fields.empty() && fields[0].find("time") != std::string_view::npos) return true;
        // Checked only once a line could hold a sample, so trailing blank or header lines never
        // mark the file truncated; false makes the cutter stop reading.
        if (buffer_.full()) {
            result.truncated = true;
            problem("the file holds more than " + std::to_string(kGraphCapacity) +
                    " samples; the rest was not read");
            return false;
        }
        // The trailing empty field from a final comma is accepted, and fields past the 22nd are
        // ignored.
        if (fields.size() < static_cast<std::size_t>(kCsvFields)) {
            problem("the line has " + std::to_string(fields.size()) + " fields, fewer than " +
                    std::to_string(kCsvFields));
            return true;
        }
        GraphTime time;
        if (!parseCsvDate(fields[0], time)) {
            problem("the date \"" + std::string(fields[0]) + "\" cannot be read");
            return true;
        }
        if (!parseCsvTime(fields[1], time)) {
            problem("the time \"" + std::string(fields[1]) + "\" cannot be read");
            return true;
        }
        GraphValues values{};
        for (int k = 0; k < kGraphChannels; ++k) {
            // Values start at field 2, after the date and the time.
            const std::string_view f = fields[static_cast<std::size_t>(k) + 2];
            std::int16_t& v = values[static_cast<std::size_t>(k)];
            // An empty field reads as 0 and "FFFF" as kNoValue, matching how csvLine writes a
            // missing value; one bad value drops the whole line, not only that channel.
            if (f.empty()) {
                v = 0;
            } else if (f == "FFFF") {
                v = kNoValue;
            } else if (!readValue(f, v)) {
                problem("the value \"" + std::string(f.substr(0, 40)) + "\" of CN" +
                        std::to_string(k + 1) + " is not a 16-bit integer");
                return true;
            }
        }
        buffer_.append(time, values);
        return true;
    }

    // skipped_ counts every problem, kept or not: with 150 problems, 100 are kept and one more
    // entry says "50 more lines were skipped". Call once, last, since result is moved out.
    LoadResult finish() {
        result.samples = buffer_.size();
        if (skipped_ > result.problems.size()) {
            result.problems.push_back(
                {file_, 0, 0,
                 std::to_string(skipped_ - result.problems.size()) + " more lines were skipped"});
        }
        return std::move(result);
    }

    LoadResult result;

private:
    // Written values are unsigned 16-bit numbers; signed ones are read too.
    static bool readValue(std::string_view f, std::int16_t& v) {
        // f is never empty here because the caller handles the empty field first; a lone sign
        // leaves nothing and fails allDigits.
        const bool negative = f[0] == '-';
        if (negative || f[0] == '+') f.remove_prefix(1);
        // Six digits keep n well within long. Up to 65535 is allowed so the written unsigned form
        // reads back, and the low 16 bits give the signed value: 65535 becomes -1, 40000 becomes
        // -25536, -5 stays -5.
        if (!allDigits(f) || f.size() > 6) return false;
        long n = 0;
        for (char c : f) n = n * 10 + (c - '0');
        if (negative) n = -n;
        if (n < -32768 || n > 65535) return false;
        v = static_cast<std::int16_t>(static_cast<std::uint16_t>(n & 0xFFFF));
        return true;
    }

    // Every problem counts towards skipped_, but only the first kMaxProblemsKept keep their reason
    // and line number.
    void problem(std::string reason) {
        ++skipped_;
        if (result.problems.size() < kMaxProblemsKept)
            result.problems.push_back({file_, number_, 0, std::move(reason)});
    }

    SampleBuffer& buffer_;
    std::string file_;
    std::string unquoted_;
    int number_ = 0;
    std::size_t skipped_ = 0;
};

// Hands the lines of a byte stream to `take`, cutting lines at LF and
// holding at most kMaxCsvLineLength bytes of one; false from `take` stops.
class LineCutter {
public:
    template <class Take>
    bool feed(std::string_view bytes, Take&& take) {
        // Input may end mid-line: the part before the next LF stays in line_ and the next feed
        // completes it, so lines can span read blocks.
        while (!bytes.empty()) {
            const std::size_t lf = bytes.find('\n');
            const std::string_view part = bytes.substr(0, lf);
            if (!overlong_) {
                // The limit allows one extra byte for a CR before the LF. An overlong line's text
                // is dropped and the rest ignored up to its LF, keeping memory bounded, but it is
                // still emitted with the overlong flag.
                if (line_.size() + part.size() > kMaxCsvLineLength + 1) {
                    overlong_ = true;
                    line_.clear();
                } else {
                    line_.append(part);
                }
            }
            if (lf == std::string_view::npos) return true;
            bytes.remove_prefix(lf + 1);
            // A line is handed on only at an LF; false from take stops at once and leaves the
            // remaining bytes unread.
            if (!emit(take)) return false;
        }
        return true;
    }
    template <class Take>
    void finish(Take&& take) {
        // Emits a last line without an LF, or one that ran too long; an empty tail after the final
        // LF is no line.
        if (!line_.empty() || overlong_) emit(take);
    }

private:
    template <class Take>
    bool emit(Take& take) {
        std::string_view text = line_;
        // A CR before the LF does not count towards the length.
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // A line of 4097 bytes with no CR passes the append limit of 4097 but is caught here; 4096
        // characters plus a CR pass both.
        const bool overlong = overlong_ || text.size() > kMaxCsvLineLength;
        const bool more = take(text, overlong);
        line_.clear();
        overlong_ = false;
        return more;
    }

    std::string line_;
    bool overlong_ = false;
};

}  // namespace

// record must hold kDatRecordSize bytes. Year goes at 0–1, month to second at 2–6, millisecond at
// 8–9 and channel k at 14+2k, so the last of the 20 lands at 52–53; the memset leaves bytes 7 and
// 10–13 zero.
void encodeDatRecord(const GraphSample& sample, std::uint8_t* record) {
    std::memset(record, 0, kDatRecordSize);
    const GraphTime& t = sample.time;
    put16(record, t.year);
    record[2] = t.month;
    record[3] = t.day;
    record[4] = t.hour;
    record[5] = t.minute;
    record[6] = t.second;
    put16(record + 8, t.millisecond);
    // Values are stored as their 16-bit two's-complement bits, so -1 becomes 0xFF 0xFF.
    for (int k = 0; k < kGraphChannels; ++k)
        put16(record + 14 + 2 * k,
              static_cast<std::uint16_t>(sample.values[static_cast<std::size_t>(k)]));
}

// The reverse of encodeDatRecord; the zero padding bytes are not checked.
void decodeDatRecord(const std::uint8_t* record, GraphTime& time, GraphValues& values) {
    time.year = get16(record);
    time.month = record[2];
    time.day = record[3];
    time.hour = record[4];
    time.minute = record[5];
    time.second = record[6];
    time.millisecond = get16(record + 8);
    for (int k = 0; k < kGraphChannels; ++k)
        values[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(get16(record + 14 + 2 * k));
}

std::string datBytes(const SampleBuffer& buffer) {
    // One record per sample, so 3 samples give 162 bytes.
    std::string bytes(buffer.size() * kDatRecordSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < buffer.size(); ++i)
        encodeDatRecord(buffer[i], out + i * kDatRecordSize);
    return bytes;
}

support::Failure cantOpenFile(const std::string& path) {
    return {path, 0, 0, "Can't Open File.\n" + path};
}

support::Failure cantReadFile(const std::string& path) {
    return {path, 0, 0, "Can't Read File.\n" + path};
}

support::Failure cantWriteFile(const std::string& path) {
    return {path, 0, 0, "Can't Write File.\n" + path};
}

// Bytes beyond a multiple of 54 are ignored: 110 bytes give 2 records. Truncation here sets only
// the flag and adds no problem entry.
LoadResult loadDatBytes(std::span<const std::uint8_t> bytes, SampleBuffer& buffer) {
    buffer.clear();
    LoadResult result;
    const std::size_t records = bytes.size() / kDatRecordSize;
    const std::size_t taken = std::min(records, kGraphCapacity);
    GraphTime time;
    GraphValues values{};
    for (std::size_t i = 0; i < taken; ++i) {
        decodeDatRecord(bytes.data() + i * kDatRecordSize, time, values);
        buffer.append(time, values);
    }
    result.samples = buffer.size();
    // With 72001 whole records in the bytes, 72000 are taken and truncated is set.
    result.truncated = records > kGraphCapacity;
    return result;
}

LoadResult loadDatFile(const std::string& path, SampleBuffer& buffer) {
    buffer.clear();
    LoadResult result;
    // The buffer was cleared before the open, so a failed open leaves it empty and samples at 0.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        result.status = cantOpenFile(path);
        return result;
    }
    // Read in blocks of whole records; never more than the buffer takes.
    constexpr std::size_t kBlockRecords = 1024;
    std::vector<std::uint8_t> block(kBlockRecords * kDatRecordSize);
    GraphTime time;
    GraphValues values{};
    std::size_t pending = 0;  // bytes of a record begun in the last block
    while (!buffer.full()) {
        // Asks for no more than the buffer has room for, less the partial record already held:
        // with room for 10 records and 20 bytes pending, want is 540 − 20 = 520, filling exactly
        // 10 records. pending stays below 54, so want stays positive and fits the block.
        const std::size_t want =
            std::min(kBlockRecords, kGraphCapacity - buffer.size()) * kDatRecordSize - pending;
        const std::size_t got = std::fread(block.data() + pending, 1, want, f);
        const std::size_t have = pending + got;
        const std::size_t whole = have / kDatRecordSize;
        for (std::size_t i = 0; i < whole; ++i) {
            decodeDatRecord(block.data() + i * kDatRecordSize, time, values);
            buffer.append(time, values);
        }
        pending = have - whole * kDatRecordSize;
        // The tail of a record cut at the block edge moves to the front so the next read completes
        // it.
        if (pending > 0) std::memmove(block.data(), block.data() + whole * kDatRecordSize, pending);
        // A short read means end of file or an error; a partial record still pending at that point
        // is dropped.
        if (got < want) break;
    }
    if (std::ferror(f)) {
        result.status = cantReadFile(path);
    } else if (buffer.full()) {
        std::uint8_t extra[kDatRecordSize];
        result.truncated = std::fread(extra, 1, kDatRecordSize, f) == kDatRecordSize;
    }
    std::fclose(f);
    result.samples = buffer.size();
    if (result.truncated) {
        result.problems.push_back({path, 0, 0,
                                   "the file holds more than " + std::to_string(kGraphCapacity) +
                                       " samples; the rest was not read"});
    }
    return result;
}

support::Status saveDatFile(const std::string& path, const SampleBuffer& buffer) {
    // A successful atomic write returns an empty Status; otherwise writeFailure picks the message.
    if (support::writeFileAtomic(path, datBytes(buffer))) return {};
    return writeFailure(path);
}

std::string csvHeader() {
    // Each name ends with a comma, as each sample line does.
    std::string line = "time,";
    for (int k = 1; k <= kGraphChannels; ++k) line += "CN" + std::to_string(k) + ",";
    return line;
}

std::string csvLine(const GraphSample& s) {
    char text[64];
    const GraphTime& t = s.time;
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d,", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    std::string line = text;
    for (std::int16_t v : s.values) {
        const auto u = static_cast<std::uint16_t>(v);
        // A missing value goes out as "FFFF" and everything else as unsigned decimal padded to
        // four digits, so -2 becomes "65534" and 7 becomes "0007"; readValue reads both forms
        // back.
        if (u == 0xFFFF) {
            std::snprintf(text, sizeof text, "%04X,", u);
        } else {
            std::snprintf(text, sizeof text, "%04d,", u);
        }
        line += text;
    }
    return line;
}

std::vector<std::string> csvLines(const std::string& title, const SampleBuffer& buffer) {
    std::vector<std::string> lines;
    // Title and header come first, so there are two lines more than samples.
    lines.reserve(buffer.size() + 2);
    lines.push_back(title);
    lines.push_back(csvHeader());
    for (const GraphSample& s : buffer.samples()) lines.push_back(csvLine(s));
    return lines;
}

support::Status writeCsvFile(const std::string& path, const std::string& title,
                             const SampleBuffer& buffer) {
    if (support::writeTextFileAtomic(path, csvLines(title, buffer), true)) return {};
    return writeFailure(path);
}

bool parseCsvDate(std::string_view text, GraphTime& time) {
    // The first '/', '-' or '.' sets the separator and the second must match: "1/2/3" is read,
    // "1/2-3" is not.
    std::size_t a = text.find_first_of("/-.");
    if (a == std::string_view::npos) return false;
    const char sep = text[a];
    const std::size_t b = text.find(sep, a + 1);
    if (b == std::string_view::npos) return false;
    int y = 0, m = 0, d = 0;
    if (!readNumber(text.substr(0, a), 4, y) || !readNumber(text.substr(a + 1, b - a - 1), 2, m) ||
        !readNumber(text.substr(b + 1), 2, d))
        return false;
    // Year 1 to 9999, month 1 to 12 and a day the month has; time is written only on success.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    time.year = static_cast<std::uint16_t>(y);
    time.month = static_cast<std::uint8_t>(m);
    time.day = static_cast<std::uint8_t>(d);
    return true;
}

bool parseCsvTime(std::string_view text, GraphTime& time) {
    int parts[3] = {0, 0, 0};
    int ms = 0;
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (!readNumber(fraction, 3, ms)) return false;
        // The fraction is scaled to milliseconds: ".5" gives 500, ".05" gives 50, ".123" gives
        // 123.
        for (std::size_t i = fraction.size(); i < 3; ++i) ms *= 10;
        text = text.substr(0, dot);
    }
    int count = 0;
    for (;;) {
        const std::size_t colon = text.find(':');
        // A fourth part, as in "1:2:3:4", fails before it is read.
        if (count == 3) return false;
        if (!readNumber(text.substr(0, colon), 2, parts[count])) return false;
        ++count;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    // Two or three parts are needed, and a fraction needs seconds: "12:30.5" fails, while "12:30"
    // gives 12:30:00.000.
    if (count < 2 || (dot != std::string_view::npos && count < 3)) return false;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
    time.hour = static_cast<std::uint8_t>(parts[0]);
    time.minute = static_cast<std::uint8_t>(parts[1]);
    time.second = static_cast<std::uint8_t>(parts[2]);
    time.millisecond = static_cast<std::uint16_t>(ms);
    return true;
}

LoadResult loadCsvBytes(std::string_view bytes, SampleBuffer& buffer, const std::string& file) {
    CsvLoader loader(buffer, file);
    LineCutter cutter;
    const auto take = [&](std::string_view line, bool overlong) {
        return loader.line(line, overlong);
    };
    // When the loader stops early, the unfinished tail is not handed on.
    if (cutter.feed(bytes, take)) cutter.finish(take);
    return loader.finish();
}

LoadResult loadCsvFile(const std::string& path, SampleBuffer& buffer) {
    CsvLoader loader(buffer, path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // The loader already cleared the buffer, so the result reports 0 samples along with the
        // open failure.
        LoadResult result = loader.finish();
        result.status = cantOpenFile(path);
        return result;
    }
    LineCutter cutter;
    const auto take = [&](std::string_view line, bool overlong) {
        return loader.line(line, overlong);
    };
    std::vector<char> block(64 * 1024);
    bool more = true;
    std::size_t got = 0;
    // Reading stops once the loader wants no more lines, so a file larger than the buffer is not
    // read to its end.
    while (more && (got = std::fread(block.data(), 1, block.size(), f)) > 0)
        more = cutter.feed(std::string_view(block.data(), got), take);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // After a read error or an early stop, the unfinished last line is not taken.
    if (more && !failed) cutter.finish(take);
    LoadResult result = loader.finish();
    if (failed) result.status = cantReadFile(path);
    return result;
}

std::string folderOf(const std::string& path) { return support::splitPath(path).folder; }

std::string replaceExtension(const std::string& path, const std::string& extension) {
    const std::string old = extensionOf(path);
    // Cuts the old extension, dot included, and appends the new one: ("a/b.csv", ".dat") and
    // ("a/b", ".dat") both give "a/b.dat".
    return path.substr(0, path.size() - old.size()) + extension;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, and a folder already ending in '/' gets no second one.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string recordingFileName(const GraphTime& t, const std::string& extension) {
    char text[32];
    // Zero-padded fields make the names sort in time order.
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text + extension;
}

}  // namespace flowtile::tools
