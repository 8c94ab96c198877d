// The program file (.Fwt): writer and reader.
//
// A program file is 8-bit text, CR LF written, LF or CR LF read: a title line,
// "ARMuse" (ARM board), one "CN%02d:" name line per connector, "ARM_CN:"
// (ARM board), the I/O set-up line "[0000]:sno:08,..." and one fixed-column
// row line per row.
#pragma once

#include <cstddef>
#include <string>

namespace flowtile::app {
struct AppContext;
}

namespace flowtile::model {

// Longest line the reader accepts (without its line end), and the number of
// lines read after the title line; later lines are ignored.
inline constexpr std::size_t kMaxFileLineBytes = 511;
inline constexpr int kMaxFileLines = 1000;

// Writes program `slot` to `fileName` (through a temporary file renamed over
// the target). On success the status text becomes the name, the file path
// the name and the window caption follows the file name; the caller clears
// the modified flag. On failure (also when the target is a read-only file, or
// when a line would be one the reader refuses, e.g. a comment too long):
// status text "Can't Save ... " + name (with " (line N)" for such a line),
// returns false, the file on disk is untouched.
bool writeProgram(app::AppContext& ctx, int slot, const std::string& fileName);

// Reads `fileName` into program `slot`. A name without an extension is
// completed to the user folder + name + ".Fwt"; such a bare name must not be
// empty nor hold '/' or "..". The file is parsed whole first; on any failure
// the program is left unchanged, the status text reads "Can't Open ... " +
// name (with " (line N)" for a bad line: a non-numeric number field, a line
// longer than kMaxFileLineBytes, or control bytes other than tabs), and the
// result is false.
bool readProgram(app::AppContext& ctx, int slot, const std::string& fileName);

// The name the reader opens for `fileName`: unchanged when it has an
// extension, else the user folder + name + ".Fwt". Empty when a bare name is
// refused.
std::string completeProgramName(const app::AppContext& ctx, const std::string& fileName);

// The main window's caption, which the title line carries after the program
// window's caption.
std::string mainWindowCaption();

}  // namespace flowtile::model
