// Row captions: the one-line summary beside each row's icon.
#pragma once

#include <string>

#include "model/command.h"

namespace flowtile::app {
struct AppContext;
}

namespace flowtile::editor {

// Caption of a record, with the comment suffix, for the current language and
// I/O configuration. Empty for rows without a caption button.
std::string caption(const app::AppContext& ctx, const model::FLOWTILE& row);

// Recomputes and stores the caption of row `row` of program `slot`.
void refreshCaption(app::AppContext& ctx, int slot, int row);

}  // namespace flowtile::editor
