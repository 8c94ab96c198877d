// Constant tables and value domains shared by the command dialogs, the
// captions and the code generator, and the framework rules every command
// dialog follows (comment field, value steppers, value-source lists, I/O
// board selectors, refusals).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/context/ui_port.h"
#include "core/model/command_tables.h"
#include "core/context/message_ids.h"

namespace flowtile::app {
struct AppContext;
}
namespace flowtile::model {
struct IoConfig;
}

namespace flowtile::dialogs {


// ---- value-source lists ----------------------------------------------------------
// Timer and sensor dialogs: entry 0 = the constant text, 1..16 "%s %c" of
// message 130 and the letter; the sensor list adds CN1 .. CN<count>.
std::vector<std::string> timerSourceList(const app::AppContext& ctx,
                                         const std::string& constantText);
std::vector<std::string> sensorSourceList(const app::AppContext& ctx,
                                          const std::string& constantText);
// Variable dialog lists.
std::vector<std::string> varOperandList(const app::AppContext& ctx);  // cmbVar2
std::vector<std::string> varValueList(const app::AppContext& ctx);    // cmbValue

// ---- refusals --------------------------------------------------------------------
// A refused OK or file pick: the message box a dialog shows, then it stays open.
struct Refusal {
    int message = 0;      // numbered message, or 0 when `text` is literal
    std::string text;     // literal text
    std::string caption;  // literal caption
    int captionMessage = 0;
    app::Icon icon = app::Icon::Warning;
};
// Shows a refusal through the context's UI port.
void showRefusal(app::AppContext& ctx, const Refusal& refusal);

}  // namespace flowtile::dialogs
