// The two files written before every compiler run: the type header of
// #define lines and User.c assembled from the programs.
#pragma once

#include <string>
#include <vector>

#include "core/codegen/build_target.h"
#include "core/codegen/statements.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::codegen {

class LineMap;

struct GenerateOptions {
    bool pwrOnRun = false;  // the build window's "PwrOn Run" box
    // When set, User.c's lines are recorded with the program and row they
    // come from (the error list leads from a compiler line to its row).
    LineMap* lineMap = nullptr;
    // When set, every row's lines pass through it (the simulation's row
    // markers); a board build leaves it empty.
    RowHook rowHook;
};

// Every "#define" line of the type header, in order, for the live
// configuration and product profile.
TextLines typeHeaderLines(const context::AppContext& ctx, const GenerateOptions& options = {});

// Clears `memoBuild`, fills it with the header lines and saves it as the
// target's build folder + header name (CR LF, 8-bit bytes). The path written,
// or why it could not be written.
support::Expected<std::string> writeTypeHeader(const context::AppContext& ctx,
                                               const BuildTarget& target, TextLines& memoBuild,
                                               const GenerateOptions& options = {});

// The Main program calls collected for User.c: each sub-program number once,
// in order of first appearance, at most 30, with the file name of its first
// call.
struct SubProgramCall {
    int number = 0;
    std::string fileName;
    int row = 0;  // 1-based row of Main holding the first call
};
std::vector<SubProgramCall> collectSubProgramCalls(const context::AppContext& ctx);

// Writes the type header, then builds User.c in `memoBuild` from the current
// program and (when it is Main) the sub-programs Main calls, reading each
// called sub-program's file into its slot first and closing the slot after;
// saves it as build folder + "User.c" and gives that path. Never throws: a
// file that cannot be written is a failure naming it, and so - before User.c
// is written - is a call of a sub-program number outside 1 to 29 or a called
// sub-program whose file cannot be read (the reason names Main's row and the
// file). The failure's text() is what a box says.
support::Expected<std::string> assembleUserC(context::AppContext& ctx, const BuildTarget& target,
                                             TextLines& memoBuild,
                                             const GenerateOptions& options = {});

}  // namespace flowtile::codegen
