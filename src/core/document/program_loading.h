// Loading a program file into its slot and saving a slot to its file: the
// model floor parses and writes; this applies a parsed file to the
// application (connector names, the board, the I/O set-up, the palette, the
// product warning, the row captions) and keeps the program's status text,
// file path and window caption.
#pragma once

#include <string>

namespace flowtile::app {
struct AppContext;
}

namespace flowtile::document {

// Writes program `slot` to `fileName`. On success the status text becomes the
// name, the file path the name and the window caption follows the file name;
// the caller clears the modified flag. On failure (also when the target is a
// read-only file, or when a line would be one the reader refuses, e.g. a
// comment too long): status text "Can't Save ... " + name (with " (line N)"
// for such a line), returns false, the file on disk is untouched.
bool writeProgram(app::AppContext& ctx, int slot, const std::string& fileName);

// Reads `fileName` into program `slot`. A name without an extension is
// completed to the user folder + name + ".Fwt"; such a bare name must not be
// empty nor hold '/' or "..". The file is parsed whole first; on any failure
// the program is left unchanged, the status text reads "Can't Open ... " +
// name (with " (line N)" for a bad line), and the result is false.
bool readProgram(app::AppContext& ctx, int slot, const std::string& fileName);

// model::completeProgramName in the context's user folder.
std::string completeProgramName(const app::AppContext& ctx, const std::string& fileName);

}  // namespace flowtile::document
