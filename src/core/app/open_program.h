// Opening a program file into Main as the Open command does in the Flowtile
// style once the file is chosen, without any dialog. Used by flowtilec and by
// the desktop app.
#pragma once

#include <string>

namespace flowtile::app {

struct AppContext;

// Clears the clipboard, makes Main current (opening it if needed), clears the
// rows and copy marks of every open program and closes every sub-program,
// resets Main's scroll position and modified flag, applies the SetupDef
// policy, reads `path` into Main and refreshes the palette. On success the
// user folder becomes the file's folder. Returns whether the file was read;
// on failure Main's status text says why.
bool openIntoMain(AppContext& ctx, const std::string& path);

// The common tail of every Flowtile-style Open, once the programs and the
// clipboard are cleared: Main becomes current with scroll positions 0, no
// file path (so a failed read never leaves the old file's path behind) and
// not modified; `path` is read into Main; on success the user folder becomes
// the file's folder; the palette is refreshed.
bool readIntoMain(AppContext& ctx, const std::string& path);

// The folder of a file, absolute, with a trailing '/'.
std::string absoluteFolder(const std::string& path);

// The editing style the application starts in when a file is named on the
// command line: a C text (extension ".c", any case) opens in the C-Code
// style, any other file is read as an icon program in the Flowtile style, so
// that the style saved from the last run never shows a program file as text.
// Without a start file the saved style (EdtStyle) holds.
bool startInCodeStyle(const AppContext& ctx, const std::string& startFile);

}  // namespace flowtile::app
