// The statement generator: one icon program becomes one C function of User.c.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/model/command.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::codegen {

class LineMap;

// The build text area: one entry per line, 8-bit text.
using TextLines = std::vector<std::string>;

// "//" followed by 80 hyphens.
const std::string& separatorLine();

// Appends (depth + 1) indentation units (TAB_Spc_ spaces each) + text.
void emitLine(const context::AppContext& ctx, TextLines& out, int depth, const std::string& text);

// The loop-counter declaration line ("int n1,n2;" after one unit), only when
// the program has at least one For row.
void emitDeclarations(const context::AppContext& ctx, TextLines& out, int slot);

// The C statement lines of one row (before indentation), `forOrdinal` being
// the row's loop number when it is a For row. Kinds without a statement give
// no line at all; a kind whose text comes out empty gives one empty line.
// PWM rows give one line per changed channel and "pwm_out();".
void statementLines(const context::AppContext& ctx, const model::FLOWTILE& rec, int forOrdinal,
                    TextLines& lines);

// Sees the C lines of one row (before indentation) and may rewrite them; the
// simulation adds its row markers this way. It must keep every line a line
// (no entries added or removed, no line breaks added), so that the line map
// and the compiler's line numbers stay those of the board's build.
using RowHook =
    std::function<void(int slot, int row, const model::FLOWTILE& rec, TextLines& lines)>;

// Appends the function of program `slot`: user_main with `mainFlag` (followed
// by the closing separator), else user_sub_<slot>. Conditions and variable
// statements always use the build form. With `lineMap`, the lines of each
// row are recorded as coming from (slot, row); with `rowHook`, each row's
// lines pass through it first.
void generateFunction(const context::AppContext& ctx, TextLines& out, int slot, bool mainFlag,
                      LineMap* lineMap = nullptr, const RowHook* rowHook = nullptr);

// "// Program Name : " name: the program's file name without folder, its
// extension changed to ".C".
std::string programNameLine(const context::AppContext& ctx, int slot);

}  // namespace flowtile::codegen
