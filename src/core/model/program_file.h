// The program file (.Fwt): writer and reader.
#pragma once

#include <string>

namespace flowtile::app {
struct AppContext;
}

namespace flowtile::model {

// Writes program `slot` to `fileName`. On failure: status text
// "Can't Save ... " + name, returns false, the file on disk is untouched.
bool writeProgram(app::AppContext& ctx, int slot, const std::string& fileName);

// Reads `fileName` into program `slot`. A name without an extension is
// completed to the user folder + name + ".Fwt". The file is parsed whole
// first; on any failure the program is left unchanged, the status text reads
// "Can't Open ... " + name (with the line number for a bad line), and the
// result is false.
bool readProgram(app::AppContext& ctx, int slot, const std::string& fileName);

}  // namespace flowtile::model
