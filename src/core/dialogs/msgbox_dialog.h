// The question dialog of the main window that also lets the user change the
// policy it asks about: tag 0 the save policy before a build (BuildJob),
// tag 1 the set-up policy of New and Open (SetupDef).
#pragma once

#include <array>
#include "core/context/message_ids.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct MsgBoxDialog {
    int tag = 0;
    int message = 0;       // lblMsg
    int groupMessage = 0;  // pnlMsg
    std::array<int, 3> radioMessages{};
    int ticked = 0;  // radio button ticked (0..2)
    bool updateEnabled = false;  // btnUpdate, captioned kMsgApplyChoice

    void load(const context::AppContext& ctx, int tag);
    void tick(int index);
    // btnUpdate: the ticked number becomes the policy, kept in the settings
    // file (a write failure shows "Ini:NG").
    void update(context::AppContext& ctx);
    // "Yes": a choice ticked but not yet applied is applied first, so the
    // answer acts under the policy the dialog shows, and that policy stays
    // (as after btnUpdate). "No" changes nothing.
    void yes(context::AppContext& ctx);
    int policy(const context::AppContext& ctx) const;
};

}  // namespace flowtile::dialogs
