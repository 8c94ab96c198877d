// The sensor graph's files.
//
// `.dat`: the samples as 54-byte records, nothing else: year (16 bits), month,
// day, hour, minute, second, a zero byte, millisecond (16 bits), four zero
// bytes, then the 20 values (signed 16 bits, CN1 first, −1 no value); every
// number little-endian.
//
// CSV (lines end CR LF): the graph title; "time,CN1,…,CN20,"; one line per
// sample "yyyy/mm/dd hh:mm:ss.mmm," and the 20 values "%04d," as unsigned
// 16-bit numbers, "FFFF," for no value.
//
// The loaders read files from anywhere: they stop at the buffer's 72000
// samples, never read more of a file than that, and report each CSV line they
// cannot take (with its number) and skip it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/paths.h"
#include "core/support/status.h"
#include "core/tools/graph_samples.h"

namespace flowtile::tools {

inline constexpr std::size_t kDatRecordSize = 54;
inline constexpr int kCsvFields = 22;  // date, time and the 20 values
// A CSV line longer than this is no line of ours: reported and skipped.
inline constexpr std::size_t kMaxCsvLineLength = 4096;

// The record of a sample, and the sample of a record.
void encodeDatRecord(const GraphSample& sample, std::uint8_t* record);
void decodeDatRecord(const std::uint8_t* record, GraphTime& time, GraphValues& values);
// The first size() records of the buffer.
std::string datBytes(const SampleBuffer& buffer);

// How a file operation went wrong: the failure names the file, and its
// reason is the text of the box, "Can't Open File.\n<path>",
// "Can't Read File.\n<path>" or "Can't Write File.\n<path>".
support::Failure cantOpenFile(const std::string& path);
support::Failure cantReadFile(const std::string& path);
support::Failure cantWriteFile(const std::string& path);
inline constexpr const char* kFileErrorCaption = "File Error";

struct LoadResult {
    support::Status status;                  // the file could not be opened or read
    std::size_t samples = 0;                 // samples now in the buffer
    bool truncated = false;                  // the file holds more than the buffer takes
    bool hasTitle = false;                   // CSV: the first line was there
    std::string title;                       // CSV: the first line, the graph title
    std::vector<support::Failure> problems;  // CSV lines that were skipped, and truncation
};

// Into the cleared buffer: as many whole records as the bytes hold, at most
// 72000 (a partial record at the end is left out).
LoadResult loadDatBytes(std::span<const std::uint8_t> bytes, SampleBuffer& buffer);
// The file, reading at most 72000 records of it.
LoadResult loadDatFile(const std::string& path, SampleBuffer& buffer);
// Written through a temporary file; the old file stays when writing fails.
support::Status saveDatFile(const std::string& path, const SampleBuffer& buffer);

// One sample's CSV line (without the line end).
std::string csvLine(const GraphSample& sample);
// The header line "time,CN1,…,CN20,".
std::string csvHeader();
// The whole file as lines.
std::vector<std::string> csvLines(const std::string& title, const SampleBuffer& buffer);
support::Status writeCsvFile(const std::string& path, const std::string& title,
                             const SampleBuffer& buffer);

// Reads "yyyy/mm/dd" (also with '-' or '.') and "hh:mm[:ss[.fff]]"; false
// when either is no valid date or time.
bool parseCsvDate(std::string_view text, GraphTime& time);
bool parseCsvTime(std::string_view text, GraphTime& time);

// CSV into the cleared buffer. `file` names the file in the problems.
LoadResult loadCsvBytes(std::string_view bytes, SampleBuffer& buffer, const std::string& file = {});
LoadResult loadCsvFile(const std::string& path, SampleBuffer& buffer);

// The path with its extension (after the last '.' of the file name) replaced,
// or the extension added when it has none.
std::string replaceExtension(const std::string& path, const std::string& extension);
// The extension of the file name including the dot ("" when none).
using support::extensionOf;
// The folder of a path with its trailing '/' ("" for a bare name).
std::string folderOf(const std::string& path);
// folder + name, with one '/' between them.
std::string joinPath(const std::string& folder, const std::string& name);
// "%04d%02d%02d_%02d%02d%02d" + extension: the proposed name of a recording.
std::string recordingFileName(const GraphTime& now, const std::string& extension);

}  // namespace flowtile::tools
