// The program file (.Fwt): parsing and writing.
//
// A program file is 8-bit text, CR LF written, LF or CR LF read: a title line,
// "ARMuse" (ARM board), one "CN%02d:" name line per connector, "ARM_CN:"
// (ARM board), the I/O set-up line "[0000]:sno:08,..." and one fixed-column
// row line per row. This floor only parses and writes; applying a parsed
// file to the application (I/O flags, palette, captions, the product
// warning) is the loader's work one floor up.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/model/profile.h"
#include "core/support/status.h"

namespace flowtile::model {

struct IoConfig;
struct Program;

// Longest line the reader accepts (without its line end), and the number of
// lines read after the title line; later lines are ignored.
inline constexpr std::size_t kMaxFileLineBytes = 511;
inline constexpr int kMaxFileLines = 1000;

// What one row line holds: its comment or C text after the 50 fixed columns,
// and values in the number fields ("%02d" kinds, "%06d" values) that read
// back the same.
inline constexpr std::size_t kRowTextColumn = 50;
inline constexpr std::size_t kMaxRowTextBytes = kMaxFileLineBytes - kRowTextColumn;
inline constexpr int kMinFieldValue = -99999;
inline constexpr int kMaxFieldValue = 999999;
inline constexpr int kMinKindValue = -9;
inline constexpr int kMaxKindValue = 99;

// The longest start of CP932 `text` within `bytes`, never splitting a
// double-byte character.
std::string cutToBytes(const std::string& text, std::size_t bytes);

// One recognised line after the title.
struct FileLine {
    enum Kind { ConnectorName, ArmUse, ArmConnectors, Row } kind = Row;
    int a = 0;  // connector number; armCnA; sno
    int b = 0;  // armCnB; cno
    std::array<int, 3> values{};
    bool firstSetupForm = true;  // a row line beginning with "[0000]"
    std::string text;            // connector name or comment
};

struct ParsedProgramFile {
    std::string title;
    std::vector<FileLine> lines;  // unrecognised lines are left out
    // Row numbers (1-based, as the file numbers them; 0 for the I/O set-up
    // line) of older-layout lines whose comment was longer than a row line
    // of the current layout holds: it was shortened to kMaxRowTextBytes so
    // that whatever opens can be saved again.
    std::vector<int> shortenedRows;
};

// Parses the file at `path` whole. A failure names the file, the reason and,
// for a bad line (a non-numeric number field, a line longer than
// kMaxFileLineBytes, or control bytes other than tabs amid its text), its
// 1-based line number. CR CR LF counts as one line end, a line of nothing
// but control bytes and blanks is skipped and an end-of-file byte 0x1A at the
// end is ignored.
support::Expected<ParsedProgramFile> parseProgramFile(const std::string& path);

// The lines of the file for program `program` under the window caption
// `caption` (the title line carries it, then mainWindowCaption() of the
// application's title: the robot chosen).
std::vector<std::string> programFileLines(const Program& program, const IoConfig& io,
                                          const std::string& caption,
                                          const std::string& applicationTitle = kApplicationTitle);

// Writes `lines` to `path` through a temporary file renamed over the target.
// Refused, with the file untouched, when a line is one the reader refuses
// (its 1-based number in the failure), when the name is empty or when the
// target is a read-only file.
support::Status writeProgramFile(const std::string& path, const std::vector<std::string>& lines);

// Checks that every row of `program` and the I/O set-up line read back as
// they are: kinds and values within their fields, text within a row line.
// The failure names the row (its line in the file) and the value.
support::Status checkWritable(const Program& program, const IoConfig& io);

// The name the reader opens for `fileName`. A path (holding '/') is
// unchanged when its file name has an extension and refused otherwise. A bare
// name - a sub-program named by a call row, even one holding a dot such as
// "my.robot", or an empty one - is looked up as `userFolder` + name + ".Fwt"
// (+ nothing when it already ends in ".Fwt"). Empty when refused (a path
// without extension, or a bare name holding "..").
std::string completeProgramName(const std::string& userFolder, const std::string& fileName);

// The main window's caption, which the title line carries after the program
// window's caption.
std::string mainWindowCaption(const std::string& applicationTitle = kApplicationTitle);

}  // namespace flowtile::model
