/*
 * Edits a sensor condition row, or in touch mode the older touch row, through the shared edit
 * command. load decodes val1..val3 into the connector, comparison, value entry, threshold and
 * board choices, clamping each to its control's range. The choose, step and cycle methods change
 * only these dialog fields. accept packs them back into val1..val3 and the comment. The value list
 * is built on each call, so its first entry follows the current threshold and whether the chosen
 * connector is PING.
 */
#include "core/dialogs/sensor_dialog.h"

#include <algorithm>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/model/fields.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

namespace fields = model::fields;

// Entry 0 is the threshold, 1..kVariableCount the variables, then one entry per connector; 16
// variables and 10 connectors make 26 the last entry.
static int lastValueEntry(const context::AppContext& ctx) {
    return kVariableCount + connectorCount(ctx.io);
}

void SensorDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    comment = ec.cmt;
    master = masterMode(ctx.io);
    touchMode = ec.cno == model::cell::Sensor13;
    // The touch value shown is the stored one, so that OK without a click
    // keeps the row as it was.
    touch = std::clamp(ec.val2, 0, 2);

    threshold = Stepper{0, 100, kNewThreshold};
    // A stored threshold of 0 is treated as a new condition and opens at kNewThreshold.
    threshold.setPosition(ec.val1 == 0 ? kNewThreshold : ec.val1);
    connector = std::clamp(fields::sensorConnector(ec.val2, ctx.io.boardArm), 0,
                           connectorCount(ctx.io) - 1);
    valueEntry = std::clamp(fields::sensorOperand(ec.val2), 0, lastValueEntry(ctx));
    const int op = fields::sensorOp(ec.val2);
    // An operator code outside 0..2 is shown as "<".
    comparison = op >= 0 && op <= 2 ? op : 0;
    boards = BoardSelectors{};
    if (master) {
        // Board ids are decoded only in master mode; otherwise both stay at their defaults.
        boards.id1 = std::clamp(fields::sensorBoard(ec.val3), 0, kBoardCount - 1);
        boards.id2 = std::clamp(fields::sensorOperandBoard(ec.val3), 0, kBoardCount - 1);
    }
    // The name at load time is kept so chooseConnector can tell whether the comment still fits the
    // connector.
    sensorName = ctx.io.name[static_cast<size_t>(connector)];
}

std::vector<std::string> SensorDialog::connectorList(const context::AppContext& ctx) const {
    std::vector<std::string> list;
    for (int i = 0; i < connectorCount(ctx.io); ++i) list.push_back(connectorName(i));
    return list;
}

std::vector<std::string> SensorDialog::valueList(const context::AppContext& ctx) const {
    return sensorSourceList(ctx, thresholdText(ctx));
}

std::string SensorDialog::thresholdText(const context::AppContext& ctx) const {
    char buf[16];
    std::snprintf(buf, sizeof buf, ctx.io.isPing(connector) ? "%3dcm" : "%3d%%",
                  threshold.position);
    return buf;
}

std::string SensorDialog::valueName(const context::AppContext& ctx) const {
    // With 16 variables, entry 17 maps to connector 0; threshold and variable entries give a
    // negative index and an empty name.
    const int cn = valueEntry - kVariableCount - 1;
    if (cn < 0 || cn >= connectorCount(ctx.io)) return {};
    return ctx.io.name[static_cast<size_t>(cn)];
}

void SensorDialog::chooseConnector(const context::AppContext& ctx, int index) {
    if (index < 0 || index >= connectorCount(ctx.io)) return;
    connector = index;
    const std::string& name = ctx.io.name[static_cast<size_t>(index)];
    // A comment that named the previous sensor would now be wrong.
    if (sensorName != name) comment.clear();
    sensorName = name;
}

void SensorDialog::chooseValue(const context::AppContext& ctx, int entry) {
    if (entry < 0 || entry > lastValueEntry(ctx)) return;
    valueEntry = entry;
}

void SensorDialog::setThreshold(int value) {
    threshold.setPosition(value);
    // Moving the threshold makes it the compared value again, so any variable or connector choice
    // is dropped.
    valueEntry = 0;
}

void SensorDialog::stepThreshold(int delta) { setThreshold(threshold.position + delta); }

void SensorDialog::cycleComparison() { comparison = (comparison + 1) % 3; }

void SensorDialog::cycleTouch() { touch = (touch + 1) % 3; }

void SensorDialog::chooseBoard(int button, int board) {
    if (board < 0 || board >= kBoardCount) return;
    // A button other than 1 or 2 changes nothing.
    if (button == 1) boards.id1 = board;
    if (button == 2) boards.id2 = board;
}

int SensorDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    // Touch mode keeps only the touch choice in val2 and zeroes val1 and val3.
    if (touchMode) {
        ec.val1 = 0;
        ec.val2 = touch;
        ec.val3 = 0;
        ec.cmt = comment;
        return editor::kDialogOk;
    }
    ec.val3 = 0;
    ec.val1 = threshold.position;
    // val2 packs value entry, connector and operator in decimal: entry 17, connector 3 and ">"
    // give 170000 + 30 + 1 = 170031.
    ec.val2 = valueEntry * 10000 + connector * 10 + comparison;
    if (master) {
        // A threshold has no operand board, so id2 is zeroed before val3 is packed.
        if (valueEntry == 0) boards.id2 = 0;
        ec.val3 = boards.toVal3();
    }
    comment = commentOrConnectorName(comment, ctx.io, connector);
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
