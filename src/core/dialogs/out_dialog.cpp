/*
 * Picks one of the board's output connectors for an output command, together with a high/low
 * level. load lists the indexes of connectors whose role is output and selects the one stored in
 * val1. selected indexes that list, not the connector numbers. accept refuses when there is no
 * output connector. Otherwise it writes the connector, the level and a comment passed through
 * commentOrConnectorName.
 */
#include "core/dialogs/out_dialog.h"

#include "core/context/app_context.h"
#include "core/context/message_ids.h"
#include "core/model/io_config.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

void OutDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    connectors.clear();
    for (int i = 0; i < connectorCount(ctx.io); ++i) {
        if (ctx.io.role[static_cast<size_t>(i)] == model::RoleOutput) connectors.push_back(i);
    }
    // With no output connector, selected is -1. Otherwise it starts on the first entry, and the
    // stored connector overrides that only if it is listed, so a connector that is no longer an
    // output opens on the first.
    selected = connectors.empty() ? -1 : 0;
    for (size_t k = 0; k < connectors.size(); ++k) {
        if (connectors[k] == ec.val1) selected = static_cast<int>(k);
    }
    high = ec.val2 != 0;
    comment = ec.cmt;
}

std::vector<std::string> OutDialog::entries() const {
    std::vector<std::string> list;
    for (int c : connectors) list.push_back(connectorName(c));
    return list;
}

int OutDialog::connector() const {
    if (selected < 0 || selected >= static_cast<int>(connectors.size())) return -1;
    return connectors[static_cast<size_t>(selected)];
}

std::string OutDialog::outName(const context::AppContext& ctx) const {
    const int c = connector();
    // The name is empty when no connector is selected.
    return c < 0 ? std::string() : ctx.io.name[static_cast<size_t>(c)];
}

void OutDialog::choose(int entry) {
    if (entry >= 0 && entry < static_cast<int>(connectors.size())) selected = entry;
}

void OutDialog::next() {
    if (connectors.empty()) return;
    // Cycles through the list and wraps to the first entry.
    selected = (selected + 1) % static_cast<int>(connectors.size());
}

std::optional<Refusal> OutDialog::accept(context::AppContext& ctx) {
    const int c = connector();
    // A refusal leaves editCommand untouched.
    if (c < 0) {
        Refusal r;
        r.message = kMsgNoOutput;
        r.captionMessage = kMsgWarningCaption;
        r.icon = context::Icon::Warning;
        return r;
    }
    model::EditCommand& ec = ctx.store.editCommand;
    ec.val1 = c;
    ec.val2 = high ? 1 : 0;
    // The comment member is updated as well, so the dialog holds the same text that goes into cmt.
    comment = commentOrConnectorName(comment, ctx.io, c);
    ec.cmt = comment;
    return std::nullopt;
}

}  // namespace flowtile::dialogs
