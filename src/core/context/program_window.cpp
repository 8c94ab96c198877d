/*
 * Closes a sub-program slot after confirming unsaved changes, and moves the current program back
 * to main when the closed one was current.
 */
#include "core/context/program_window.h"

#include "core/context/app_context.h"
#include "core/context/message_ids.h"

namespace flowtile::context {

bool closeProgramWindow(AppContext& ctx, int slot) {
    if (slot == 0) return false;
    model::ProgramStore& store = ctx.store;
    if (!store.isOpen(slot)) return true;
    if (store.at(slot).modified) {
        const Answer a = ctx.ui->ask(ctx.msg(kMsgDiscardChanges), ctx.msg(kMsgWarningCaption),
                                     Icon::Question, Buttons::YesNo);
        // Any answer other than Yes keeps the window and its changes.
        if (a != Answer::Yes) return false;
    }
    store.destroyProgram(slot);
    if (store.currentProgram == slot) store.setCurrent(0);
    return true;
}

}  // namespace flowtile::context
