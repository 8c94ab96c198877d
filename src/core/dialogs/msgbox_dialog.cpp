/*
 * Backs a question box whose radio buttons show and change a stored policy. Tag 0 works on
 * buildSavePolicy and tag 1 on setupPolicy. load picks the message numbers and ticks the current
 * policy, tick records a pending choice, and update or yes writes the choice to the settings and
 * saves them.
 */
#include "core/dialogs/msgbox_dialog.h"

#include <algorithm>

#include "core/context/app_context.h"

namespace flowtile::dialogs {

int MsgBoxDialog::policy(const context::AppContext& ctx) const {
    return tag == 0 ? ctx.settings.buildSavePolicy : ctx.settings.setupPolicy;
}

void MsgBoxDialog::load(const context::AppContext& ctx, int dialogTag) {
    // Any nonzero tag is treated as 1.
    tag = dialogTag == 0 ? 0 : 1;
    if (tag == 0) {
        message = kMsgOverwriteAndBuild;
        groupMessage = kMsgSaveBeforeBuild;
        radioMessages = {kMsgSavePolicyFirst, kMsgSavePolicyFirst + 1, kMsgSavePolicyFirst + 2};
    } else {
        message = kMsgResetSetup;
        groupMessage = kMsgSetupPolicyGroup;
        radioMessages = {kMsgSetupPolicyFirst, kMsgSetupPolicyFirst + 1, kMsgSetupPolicyFirst + 2};
    }
    // A stored policy outside 0..2 ticks the nearest end; 5 ticks button 2.
    ticked = std::clamp(policy(ctx), 0, 2);
    updateEnabled = false;
}

void MsgBoxDialog::tick(int index) {
    // Indexes outside the three buttons are ignored.
    if (index < 0 || index > 2) return;
    ticked = index;
    updateEnabled = true;
}

void MsgBoxDialog::update(context::AppContext& ctx) {
    if (tag == 0) {
        ctx.settings.buildSavePolicy = ticked;
    } else {
        ctx.settings.setupPolicy = ticked;
    }
    context::saveSettings(ctx);
    updateEnabled = false;
}

void MsgBoxDialog::yes(context::AppContext& ctx) {
    // Settings are saved only when the ticked choice differs from the stored policy.
    if (ticked != policy(ctx)) update(ctx);
}

}  // namespace flowtile::dialogs
