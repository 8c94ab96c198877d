// Closing a sub-program window with its question.
#pragma once
#include "core/context/message_ids.h"

namespace flowtile::context {

struct AppContext;


// Closes Sub-n (n >= 1), asking first when it has unsaved changes. True when
// the window is gone (or never existed); false when the user declined. Main
// (slot 0) is never closed this way: false.
bool closeProgramWindow(AppContext& ctx, int slot);

}  // namespace flowtile::context
