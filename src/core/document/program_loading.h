// Loading a program file into its slot and saving a slot to its file: the
// model floor parses and writes; this applies a parsed file to the
// application (connector names, the board, the I/O set-up, the palette, the
// product warning, the row captions) and keeps the program's status text,
// file path and window caption.
#pragma once

#include <string>

#include "core/model/program_file.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::document {

// Writes program `slot` to `fileName`. On success the status text becomes the
// name, the file path the name and the window caption follows the file name;
// the caller clears the modified flag. On failure (also when the target is a
// read-only file, or when a row would not read back as it is, e.g. a comment
// too long or a value wider than its field): status text "Can't Save ... " +
// name (with " (line N)" for such a line) + ": " + the reason, naming the
// row; the same text in a warning box; returns false, the file on disk is
// untouched.
bool writeProgram(context::AppContext& ctx, int slot, const std::string& fileName);

// Reads `fileName` into program `slot`. The name is completed as
// model::completeProgramName does in the user folder. The file is parsed
// whole first; on any failure the program is left unchanged, the status text
// reads openFailureText() (file, " (line N)" for a bad line, the reason),
// and the result is false.
bool readProgram(context::AppContext& ctx, int slot, const std::string& fileName);

// The two halves of readProgram: the parse, which changes nothing, ...
support::Expected<model::ParsedProgramFile> parseProgram(const context::AppContext& ctx,
                                                         const std::string& fileName);
// ... and applying a parsed file to program `slot` (rows, I/O set-up,
// palette, the product warning; a warning box names rows whose comment was
// shortened, and the program is then marked modified).
void applyProgram(context::AppContext& ctx, int slot, const std::string& fileName,
                  const model::ParsedProgramFile& parsed);

// "Can't Open ... " + file + " (line N)" + ": " + reason.
std::string openFailureText(const support::Failure& failure);

// model::completeProgramName in the context's user folder.
std::string completeProgramName(const context::AppContext& ctx, const std::string& fileName);

}  // namespace flowtile::document
