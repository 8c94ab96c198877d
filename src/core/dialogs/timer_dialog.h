// The timer dialog: a Wait row, a Timer start row, or a timer condition of
// an If / ElseIf / While row. Time is counted in tenths of a second on the
// track bar (0 .. 60.0 s); the value may come from a variable instead.
#pragma once

#include <string>
#include <vector>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct TimerDialog {
    enum class Mode { Condition, Wait, TimerStart };

    Mode mode = Mode::Wait;
    int timer = 0;            // cmbTimer: 0..3 = Timer1..Timer4
    bool greater = false;     // btnIsUpper shows ">" (else "<")
    int valueEntry = 0;       // cmbVar: 0 the time, 1..16 the variables A..P
    model::Stepper time{0, 600, 0};  // tBar, tenths of a second
    std::string comment;

    std::vector<std::string> timerList;  // "Timer1" .. "Timer4"
    std::vector<std::string> valueList;  // entry 0 rewritten on every time change

    // The steps of the four buttons beside the track bar and of the icon.
    static constexpr int kStepBigDown = -10;
    static constexpr int kStepDown = -1;
    static constexpr int kStepUp = 1;
    static constexpr int kStepBigUp = 10;
    static constexpr int kIconStep = 10;  // one fifth of the tick frequency: one second

    // Reads editCommand and builds the lists in the current language.
    void load(const context::AppContext& ctx);

    // What the mode shows.
    bool showsTimerList() const { return mode != Mode::Wait; }
    bool showsComparison() const { return mode == Mode::Condition; }
    bool showsValueList() const { return mode != Mode::TimerStart; }
    // The track panel is hidden while a variable is chosen.
    bool showsTrack() const { return mode != Mode::TimerStart && valueEntry == 0; }
    int groupMessage() const;  // 108 condition, 81 Wait, 84 Timer
    const char* comparisonText() const { return greater ? ">" : "<"; }

    // User actions. Every change of the time rewrites entry 0 and selects it.
    void step(const context::AppContext& ctx, int delta);
    void setPosition(const context::AppContext& ctx, int position);  // the track bar itself
    void clickIcon(const context::AppContext& ctx) { step(ctx, kIconStep); }
    void chooseValue(int entry);
    void chooseTimer(int index);
    void toggleComparison() { greater = !greater; }

    // OK: writes val1, val2 and cmt of editCommand; returns the OK result.
    int accept(context::AppContext& ctx);

private:
    void refreshTimeEntry(const context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
