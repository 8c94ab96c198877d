/*
 * Maps the dialog's display positions to the board's LED numbers and turns the chosen LED and its
 * on/off state into the row's kind. On the ARM board two lookup tables do the mapping; on other
 * boards position and LED number are the same. load converts from LED to position and accept from
 * position to LED, so the row keeps the board's number.
 */
#include "core/dialogs/led_dialog.h"

#include <array>
#include <cstring>

#include "core/context/app_context.h"
#include "core/dialogs/constants.h"
#include "core/context/editor_port.h"
#include "core/model/command.h"

namespace flowtile::dialogs {

namespace {
// The two tables undo each other: position 1 gives LED 4, and LED 4 gives position 1.
constexpr std::array<int, 6> kArmLedOfPosition{0, 4, 5, 1, 2, 3};
constexpr std::array<int, 6> kArmPositionOfLed{0, 3, 4, 5, 1, 2};
}  // namespace

int LedDialog::ledOfPosition(const model::IoConfig& io, int position) {
    // Out-of-range positions and LED numbers fall back to 0 rather than failing.
    if (position < 0 || position >= ledCount(io)) return 0;
    return io.boardArm ? kArmLedOfPosition[static_cast<size_t>(position)] : position;
}

int LedDialog::positionOfLed(const model::IoConfig& io, int led) {
    if (led < 0 || led >= ledCount(io)) return 0;
    return io.boardArm ? kArmPositionOfLed[static_cast<size_t>(led)] : led;
}

void LedDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    position = positionOfLed(ctx.io, ec.val1);
    on = ec.val2 != 0;
    comment = ec.cmt;
}

bool LedDialog::green(const model::IoConfig& io) const {
    const int n = led(io);
    // LED numbers 0, 4 and 5 count as green; the ARM table shows them at positions 0 to 2.
    return n == 0 || n == 4 || n == 5;
}

std::string LedDialog::displayName(const model::IoConfig& io) const {
    // The table names without the "-LED" ending.
    std::string name = ledName(io, led(io));
    // Everything from the first dash on is dropped; a name without a dash is kept whole.
    const size_t dash = name.find('-');
    if (dash != std::string::npos) name.erase(dash);
    return name;
}

int LedDialog::kind(const model::IoConfig& io) const {
    if (green(io)) return on ? model::cell::GLedOn : model::cell::GLedOff;
    return on ? model::cell::RLedOn : model::cell::RLedOff;
}

// Wraps from the last position back to 0.
void LedDialog::next(const model::IoConfig& io) { position = (position + 1) % ledCount(io); }

int LedDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    const int k = kind(ctx.io);
    ec.cno = k;
    // Only when sno is above Code does the row take the new kind as its sno as well.
    if (ec.sno > model::Code) ec.sno = k;
    ec.val1 = led(ctx.io);
    ec.val2 = on ? 1 : 0;
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
