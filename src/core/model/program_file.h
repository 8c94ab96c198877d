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

#include "core/support/status.h"

namespace flowtile::model {

struct IoConfig;
struct Program;

// Longest line the reader accepts (without its line end), and the number of
// lines read after the title line; later lines are ignored.
inline constexpr std::size_t kMaxFileLineBytes = 511;
inline constexpr int kMaxFileLines = 1000;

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
};

// Parses the file at `path` whole. A failure names the file and, for a bad
// line (a non-numeric number field, a line longer than kMaxFileLineBytes, or
// control bytes other than tabs), its 1-based line number.
support::Expected<ParsedProgramFile> parseProgramFile(const std::string& path);

// The lines of the file for program `program` under the window caption
// `caption` (the title line carries it, then mainWindowCaption()).
std::vector<std::string> programFileLines(const Program& program, const IoConfig& io,
                                          const std::string& caption);

// Writes `lines` to `path` through a temporary file renamed over the target.
// Refused, with the file untouched, when a line is one the reader refuses
// (its 1-based number in the failure), when the name is empty or when the
// target is a read-only file.
support::Status writeProgramFile(const std::string& path, const std::vector<std::string>& lines);

// The name the reader opens for `fileName`: unchanged when it has an
// extension, else `userFolder` + name + ".Fwt". Empty when a bare name is
// refused (empty, or holding '/' or "..").
std::string completeProgramName(const std::string& userFolder, const std::string& fileName);

// The main window's caption, which the title line carries after the program
// window's caption.
std::string mainWindowCaption();

}  // namespace flowtile::model
