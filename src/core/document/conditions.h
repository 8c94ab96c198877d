// Conditions and variable expressions: the C text between the parentheses of
// if / else if / while lines, the C text of a variable statement, and the
// short display text of a variable cell.
#pragma once

#include <array>
#include <string>

#include "core/model/command.h"
#include "core/model/io_config.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::document {

// printf into a std::string (the generated text and the captions follow C
// printf semantics: "%4d", "%4.1f", "%03d", "0x%02X").
std::string cformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Entry `index` of a constant text list; an index outside the list gives
// empty text.
template <size_t N>
const char* listText(const std::array<const char*, N>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? list[static_cast<size_t>(index)] : "";
}

// Comparison operators of sensor and timer conditions: "<", ">", "==";
// empty for an index outside the list.
const char* comparisonText(int index);
// First operator of a variable row: "=", "==", "!=", "<", "<=", ">", ">=".
const char* varOp1Text(int index);
// Arithmetic operator of a variable row: "+", "-", "*", "/", "%" for 1-5
// (0 is "no arithmetic part" and never printed).
const char* varOp2Text(int index);

// A percentage constant scaled to the board's analogue range (ARM 0..4095,
// PIC 0..1023), integer division.
constexpr int scalePercent(int percent, bool boardArm) {
    return static_cast<int>(static_cast<long long>(percent) * model::analogFullScale(boardArm) /
                            100);
}

// The C condition of an If / ElseIf / While record, chosen by its cell kind.
// Variable conditions use the build form.
std::string conditionText(const context::AppContext& ctx, const model::FLOWTILE& rec);
// The same for row `row` of program `slot`.
std::string conditionText(const context::AppContext& ctx, int slot, int row);

// Variable statement (ends in ";" for a Var row) or variable condition.
// Build form: C text for User.c; display form: the cell caption text.
std::string varExpressionText(const context::AppContext& ctx, const model::FLOWTILE& rec,
                              bool buildForm);
// Chooses the form by ctx.buildRunning.
std::string varExpressionText(const context::AppContext& ctx, const model::FLOWTILE& rec);

// C text of a first value source s (1..43; anything else is empty).
std::string sourceText(const context::AppContext& ctx, int s);
// C text of a second value source t (0 counts as 1).
std::string secondSourceText(const context::AppContext& ctx, int t);

}  // namespace flowtile::document
