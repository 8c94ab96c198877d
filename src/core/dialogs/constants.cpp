/*
 * Builds the value-source lists of the timer, sensor, direction and variable dialogs, and shows a
 * refused dialog action as a message box. Each list is built fresh on every call from the
 * context's messages, the variable, timer and connector names, and the I/O configuration. A list
 * index is its position in the push order below, so changing that order changes what a stored
 * index means.
 */
#include "core/dialogs/constants.h"

#include <algorithm>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/model/fields.h"
#include "core/model/io_config.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

std::vector<std::string> timerSourceList(const context::AppContext& ctx,
                                         const std::string& constantText) {
    std::vector<std::string> list{constantText};
    const std::string& word = ctx.msg(kMsgVariable);
    // Variable n sits at index n, so an entry index equals the variable number.
    for (int n = 1; n <= kVariableCount; ++n) list.push_back(word + " " + variableName(n));
    return list;
}

std::vector<std::string> sensorSourceList(const context::AppContext& ctx,
                                          const std::string& constantText) {
    std::vector<std::string> list = timerSourceList(ctx, constantText);
    // Connector i sits at index kVariableCount + 1 + i.
    for (int i = 0; i < ctx.io.connectorCount; ++i) list.push_back(connectorName(i));
    return list;
}

// CN1..CN10 come first, then the compass entries, then CN11 up to connectorCount only on an ARM
// board, so the compass sits between the two connector groups.
static void addConnectorsAndCompass(const context::AppContext& ctx,
                                    std::vector<std::string>& list) {
    for (int i = 0; i < 10; ++i) list.push_back(connectorName(i));
    for (auto& e : compassEntries(ctx.io)) list.push_back(e);
    if (ctx.io.boardArm) {
        for (int i = 10; i < ctx.io.connectorCount; ++i) list.push_back(connectorName(i));
    }
}

std::vector<std::string> varOperandList(const context::AppContext& ctx) {
    std::vector<std::string> list{ctx.msg(kMsgNone)};
    for (int n = 1; n <= kVariableCount; ++n) list.push_back(variableName(n));
    for (int t = 0; t < kTimerCount; ++t) list.push_back(timerName(t));
    addConnectorsAndCompass(ctx, list);
    return list;
}

// The order differs from varOperandList: timers come before variables here, so indexes of the two
// lists are not interchangeable.
std::vector<std::string> varValueList(const context::AppContext& ctx) {
    std::vector<std::string> list{"0"};
    for (int t = 0; t < kTimerCount; ++t) list.push_back(timerName(t));
    for (int n = 1; n <= kVariableCount; ++n) list.push_back(variableName(n));
    addConnectorsAndCompass(ctx, list);
    return list;
}

void showRefusal(context::AppContext& ctx, const Refusal& refusal) {
    // A message number of 0 selects the literal text, and likewise for the caption. Only an OK
    // button is offered, and the answer is ignored.
    const std::string text = refusal.message ? ctx.msg(refusal.message) : refusal.text;
    const std::string caption =
        refusal.captionMessage ? ctx.msg(refusal.captionMessage) : refusal.caption;
    ctx.ui->ask(text, caption, refusal.icon, context::Buttons::Ok);
}

}  // namespace flowtile::dialogs
