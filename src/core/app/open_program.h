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

}  // namespace flowtile::app
