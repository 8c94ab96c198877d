/*
 * Builds the condition chooser's buttons from the row kind and the I/O configuration, marks the
 * one matching the row's stored condition, and records a click as the new condition kind. load
 * must run before buttons or focused is read; choose writes straight into the edit command and
 * returns OK.
 */
#include "core/dialogs/condition_dialog.h"

#include "core/context/app_context.h"
#include "core/context/editor_port.h"

namespace flowtile::dialogs {

// The button that stands for a stored condition kind.
static int buttonKindOf(int cno) {
    // Several stored kinds share one button: Sensor13 maps to Sensor, VarSource to VarConst, and
    // every kind from GLedOff through RLedOn to GLedOff; any other kind stands for itself.
    if (cno == model::cell::Sensor13) return model::cell::Sensor;
    if (cno == model::cell::VarSource) return model::cell::VarConst;
    if (cno >= model::cell::GLedOff && cno <= model::cell::RLedOn) return model::cell::GLedOff;
    return cno;
}

void ConditionDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    const model::IoConfig& io = ctx.io;
    buttons.clear();
    if (ec.sno == model::While) buttons.push_back(model::cell::InfiniteLoop);
    buttons.push_back(model::cell::GLedOff);
    buttons.push_back(model::cell::Sensor);
    buttons.push_back(model::cell::Timer);
    buttons.push_back(model::cell::VarConst);
    if ((io.useDir || io.useHmc || io.useBno) && io.subBoardId == 0)
        buttons.push_back(model::cell::Dir);
    if (io.hasOutput) buttons.push_back(model::cell::Out);
    if (io.advanced) buttons.push_back(model::cell::Code);
    // focused stays -1 when the current kind has no button here, for example Dir when no compass
    // is in use or a sub-board is set.
    focused = -1;
    const int current = buttonKindOf(ec.cno);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == current) focused = static_cast<int>(i);
    }
}

int ConditionDialog::choose(context::AppContext& ctx, int kind) {
    ctx.store.editCommand.cno = kind;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
