/*
 * Edits a timer condition (If, ElseIf, While), a Wait row or a Timer start row through the shared
 * edit command. load picks the mode from sno, decodes val1 and val2 into the timer, comparison,
 * value entry and a time stepper, and builds both lists. step and setPosition change the time,
 * redraw value entry 0 with the new time text and select it. accept packs the fields back, using
 * only the parts each mode needs.
 */
#include "core/dialogs/timer_dialog.h"

#include <algorithm>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/context/message_ids.h"
#include "core/document/captions.h"
#include "core/model/fields.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

namespace f = model::fields;

void TimerDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    if (ec.sno == model::Wait) {
        mode = Mode::Wait;
    } else if (ec.sno == model::Timer) {
        mode = Mode::TimerStart;
    } else {
        // Any sno other than Wait and Timer is taken as a condition.
        mode = Mode::Condition;  // If, ElseIf, While
    }
    // Values from a file outside a control's range are clamped when shown.
    timer = std::clamp(f::timerIndex(ec.val2), 0, kTimerCount - 1);
    greater = f::timerOp(ec.val2) != 0;  // any code but "<" shows ">"
    // A Timer start has no compared value, so it always shows entry 0.
    valueEntry = mode == Mode::TimerStart ? 0 : std::clamp(f::timerVar(ec.val2), 0, kVariableCount);
    time = timeStepper(ec.val1);
    comment = ec.cmt;

    timerList.clear();
    for (int t = 0; t < kTimerCount; ++t) timerList.push_back(timerName(t));
    // Entry 0 shows the time, followed by the variables.
    valueList = timerSourceList(ctx, document::timeEntryText(ctx, time.position));
}

int TimerDialog::groupMessage() const {
    switch (mode) {
        case Mode::Condition:
            return kMsgTimerCondition;
        case Mode::Wait:
            return kMsgWait;
        case Mode::TimerStart:
            return kMsgTimer;
    }
    // Reached only for a mode value outside the three cases.
    return kMsgWait;
}

void TimerDialog::refreshTimeEntry(const context::AppContext& ctx) {
    // Guards against a list not yet built by load.
    if (valueList.empty()) valueList.emplace_back();
    valueList[0] = document::timeEntryText(ctx, time.position);
    valueEntry = 0;
}

void TimerDialog::step(const context::AppContext& ctx, int delta) {
    time.step(delta);
    refreshTimeEntry(ctx);
}

void TimerDialog::setPosition(const context::AppContext& ctx, int position) {
    time.setPosition(position);
    refreshTimeEntry(ctx);
}

void TimerDialog::chooseValue(int entry) {
    // Entries run 0..kVariableCount: the time, then the variables.
    if (entry < 0 || entry > kVariableCount) return;
    valueEntry = entry;
}

void TimerDialog::chooseTimer(int index) {
    if (index < 0 || index >= kTimerCount) return;
    timer = index;
}

int TimerDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    switch (mode) {
        case Mode::Condition:
            // The time is kept even while a variable is chosen.
            ec.val1 = time.position * 100;
            // Timer 2, variable 5 and ">" give val2 20000 + 500 + 1 = 20501; a time position of 15
            // gives val1 1500.
            ec.val2 = timer * 10000 + valueEntry * 100 + (greater ? 1 : 0);
            break;
        case Mode::Wait:
            ec.val1 = time.position * 100;
            // A Wait has no timer or operator, only the time and the chosen entry.
            ec.val2 = valueEntry * 100;
            break;
        case Mode::TimerStart:
            ec.val1 = 0;
            // A Timer start keeps only the timer index: timer 3 gives 30000.
            ec.val2 = timer * 10000;
            break;
    }
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
