/*
 * Loads a For row's repeat count and comment from the shared edit command, then on OK parses the
 * typed count, clamps it to 0..100 and writes both back.
 */
#include "core/dialogs/repeat_dialog.h"

#include <algorithm>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/support/numbers.h"

namespace flowtile::dialogs {

int parseIntOrZero(const std::string& text) {
    // An edit box may hold any white space around the number.
    constexpr support::IntSyntax kTyped{support::Blanks::AnySpace, support::Blanks::AnySpace};
    // A text that does not parse gives 0 rather than failing, so "abc" is stored as a count of 0.
    return support::parseInt(text, kTyped).value_or(0);
}

void RepeatDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    // A stored count outside the control's range is shown clamped: 250 opens as 100, -3 as 0.
    count = std::clamp(ec.val1, 0, 100);
    comment = ec.cmt;
}

int RepeatDialog::accept(context::AppContext& ctx, const std::string& countText) {
    count = std::clamp(parseIntOrZero(countText), 0, 100);
    model::EditCommand& ec = ctx.store.editCommand;
    ec.val1 = count;
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
