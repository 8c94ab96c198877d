// Opening a program file into Main as the Open command does in the Flowtile
// style once the file is chosen, without any dialog. Used by flowtilec and by
// the desktop app.
#pragma once

#include <string>

#include "core/model/program_file.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::app {

// Parses `path` first; when it cannot be read nothing changes but Main's
// status text, and (with `showBox`) a warning box names the file, the line
// and the reason.
// Otherwise clears the clipboard, makes Main current (opening it if needed),
// clears the rows and copy marks of every open program and closes every
// sub-program, resets Main's scroll position and modified flag, applies the
// SetupDef policy, reads the file into Main and refreshes the palette; the
// user folder becomes the file's folder. Returns whether the file was read.
bool openIntoMain(context::AppContext& ctx, const std::string& path, bool showBox = true);

// The parse of an Open: the file `path` names, or the failure, already
// shown (Main's status text and, with `showBox`, a warning box).
support::Expected<model::ParsedProgramFile> checkOpen(context::AppContext& ctx,
                                                      const std::string& path, bool showBox = true);

// The common tail of every Flowtile-style Open, once the file is parsed and
// the programs and the clipboard are cleared: Main becomes current with
// scroll positions 0 and not modified; `parsed` is applied to Main; the user
// folder becomes the file's folder; the palette is refreshed.
void readIntoMain(context::AppContext& ctx, const std::string& path,
                  const model::ParsedProgramFile& parsed);

// The name an Open reads for `path`: a file name with an extension but no
// folder is made absolute (a file in the current folder); anything else is
// unchanged.
std::string openName(const std::string& path);

// The folder of a file, absolute, with a trailing '/'.
std::string absoluteFolder(const std::string& path);

// The editing style the application starts in when a file is named on the
// command line: a C text (extension ".c", any case) opens in the C-Code
// style, any other file is read as an icon program in the Flowtile style, so
// that the style saved from the last run never shows a program file as text.
// Without a start file the saved style (EdtStyle) holds.
bool startInCodeStyle(const context::AppContext& ctx, const std::string& startFile);

// Reads the C text `path` into Main (made current, its rows cleared), as the
// C-Code style opens a file; the failure names the file and why.
support::Status readCodeTextIntoMain(context::AppContext& ctx, const std::string& path);

}  // namespace flowtile::app
