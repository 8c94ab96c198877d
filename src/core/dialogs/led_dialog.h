// The LED command (34..37) and the LED condition. The dialog shows the LEDs
// green first (Green, Green2, Green3, Red1, Red2, Red3 on the ARM board);
// rows keep the LED number of the board.
#pragma once

#include <string>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::model {
struct IoConfig;
}

namespace flowtile::dialogs {

struct LedDialog {
    int position = 0;  // display position 0 .. LED count - 1
    bool on = false;   // rbOn "on" / rbOff "off"
    std::string comment;

    // Display position ↔ LED number (identity on the 4-LED boards).
    static int ledOfPosition(const model::IoConfig& io, int position);
    static int positionOfLed(const model::IoConfig& io, int led);

    void load(const context::AppContext& ctx);

    int led(const model::IoConfig& io) const { return ledOfPosition(io, position); }
    bool green(const model::IoConfig& io) const;
    // pnlLedName: "Green", "Green2", "Green3", "Red1" .. "Red3".
    std::string displayName(const model::IoConfig& io) const;
    // The kind the row takes, and whose glyph the icon shows: 34 green off,
    // 35 green on, 36 red off, 37 red on.
    int kind(const model::IoConfig& io) const;

    void next(const model::IoConfig& io);  // the icon button
    void setOn(bool value) { on = value; }

    // OK: cno = kind, sno = kind for an LED command (a condition row keeps
    // its If/ElseIf/While), val1 = LED number, val2 = on, cmt.
    int accept(context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
