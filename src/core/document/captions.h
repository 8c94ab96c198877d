// Row captions: the one-line summary beside each row's icon.
#pragma once

#include <string>

#include "core/model/command.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::document {

// Caption of a record, with the comment suffix, for the current language and
// I/O configuration. Empty for rows without a caption button.
std::string caption(const context::AppContext& ctx, const model::FLOWTILE& row);

// Recomputes and stores the caption of row `row` of program `slot`.
void refreshCaption(context::AppContext& ctx, int slot, int row);
// Recomputes every caption of every open program, each with its own program
// as the current one (after the language changed).
void refreshAllCaptions(context::AppContext& ctx);

// A time as "%4.1f " seconds followed by the unit word (message 126): the
// captions of Wait rows and timer conditions, and the timer list's entry.
std::string secondsText(const context::AppContext& ctx, double seconds);
// secondsText of tenths / 10 (the time entry of the timer list).
std::string timeEntryText(const context::AppContext& ctx, int tenths);

}  // namespace flowtile::document
