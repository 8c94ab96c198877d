// The condition chooser of If, ElseIf and While rows.
#pragma once

#include <vector>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct ConditionDialog {
    // Condition kinds of the buttons, top-down, as shown for the row kind in
    // editCommand.sno (InfiniteLoop only for While; Dir, Out and Code by the
    // I/O configuration).
    std::vector<int> buttons;
    int focused = -1;  // index into buttons of the row's current kind, -1 none

    // Button values in their fixed order: btnLoop, btnLed, btnSensor,
    // btnTimer, btnVar, btnCode, btnOut, btnDir (messages 105..112).
    static constexpr int kButtonValues[8] = {1, 34, 14, 30, 31, 33, 40, 15};

    void load(const context::AppContext& ctx);
    // Clicking a button: editCommand.cno = kind, result OK.
    int choose(context::AppContext& ctx, int kind);
};

}  // namespace flowtile::dialogs
