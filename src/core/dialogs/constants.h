// What the command dialogs share beyond the model's command tables: the
// value-source lists that need a message text (the word for a variable), and
// the refusal of an OK or a file pick with the box it shows. The constant
// tables, value domains, steppers and board selectors are in
// model/command_tables.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/context/ui_port.h"
#include "core/model/command_tables.h"
#include "core/context/message_ids.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::model {
struct IoConfig;
}

namespace flowtile::dialogs {

// ---- value-source lists ----------------------------------------------------------
// Timer and sensor dialogs: entry 0 = the constant text, 1..16 "%s %c" of
// message 130 and the letter; the sensor list adds CN1 .. CN<count>.
std::vector<std::string> timerSourceList(const context::AppContext& ctx,
                                         const std::string& constantText);
std::vector<std::string> sensorSourceList(const context::AppContext& ctx,
                                          const std::string& constantText);
// Variable dialog lists.
std::vector<std::string> varOperandList(const context::AppContext& ctx);  // cmbVar2
std::vector<std::string> varValueList(const context::AppContext& ctx);    // cmbValue

// ---- refusals --------------------------------------------------------------------
// A refused OK or file pick: the message box a dialog shows, then it stays open.
struct Refusal {
    int message = 0;      // numbered message, or 0 when `text` is literal
    std::string text;     // literal text
    std::string caption;  // literal caption
    int captionMessage = 0;
    context::Icon icon = context::Icon::Warning;
};
// Shows a refusal through the context's UI port.
void showRefusal(context::AppContext& ctx, const Refusal& refusal);

}  // namespace flowtile::dialogs
