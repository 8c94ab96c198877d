// Placeholder until the caption rules land.
#include "editor/captions.h"

#include "app/app_context.h"

namespace flowtile::editor {

// Returns an empty string for every row, so refreshCaption stores empty captions.
std::string caption(const app::AppContext&, const model::FLOWTILE&) { return {}; }

// The caption list is first resized to the row count, keeping one caption per row; row must lie
// within the items.
void refreshCaption(app::AppContext& ctx, int slot, int row) {
    model::Program& p = ctx.store.at(slot);
    p.captions.resize(p.items.size());
    p.captions[static_cast<size_t>(row)] = caption(ctx, p.items[static_cast<size_t>(row)]);
}

}  // namespace flowtile::editor
