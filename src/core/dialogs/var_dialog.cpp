#include "core/dialogs/var_dialog.h"

#include <algorithm>
#include <cstring>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/dialogs/repeat_dialog.h"
#include "core/document/conditions.h"
#include "core/model/fields.h"
#include "core/model/program_file.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

namespace f = model::fields;

namespace {

constexpr int kOp2Minus = 2;
constexpr int kOp2Divide = 4;
constexpr int kOp2Modulo = 5;

bool isCompassCode(int stored) { return stored >= 31 && stored <= 33; }

int clampEntry(int entry, const std::vector<std::string>& list) {
    return std::clamp(entry, 0, static_cast<int>(list.size()) - 1);
}

// A compass code the lists do not show under the current compass option.
bool unlistedCompassCode(const model::IoConfig& io, int stored) {
    return isCompassCode(stored) && stored - 31 >= static_cast<int>(compassEntries(io).size());
}

// The name of a compass code, as the cell shows it.
std::string compassName(const context::AppContext& ctx, int stored) {
    if (stored == 31) return ctx.io.useHmc ? "Dir(HMC)" : "Dir";
    return stored == 32 ? "Pitch" : "Roll";
}

}  // namespace

void VarDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    const model::IoConfig& io = ctx.io;
    assignment = ec.sno == model::Var;

    // Lists in the current language, for the board and compass in use.
    targetList.clear();
    for (int n = 1; n <= kVariableCount; ++n) targetList.push_back(variableName(n));
    op1List.assign(varOperators1.begin(), varOperators1.end());
    op2List.assign(varOperators2.begin(), varOperators2.end());
    op2List[0] = ctx.msg(kMsgNone);
    operandList = varOperandList(ctx);
    valueList = varValueList(ctx);

    // Values outside a list are clamped when shown.
    target = std::clamp(f::varDest(ec.val1), 0, kVariableCount - 1);
    op1 = clampEntry(f::varOp1(ec.val1), op1List);
    const int operand = f::varSource(ec.val1);
    hiddenOperand = unlistedCompassCode(io, operand) ? operand : 0;
    operandEntry = hiddenOperand ? -1 : clampEntry(varEntryFromStored(io, operand), operandList);
    op2 = clampEntry(f::varOp2(ec.val1), op2List);
    hiddenValue = 0;
    if (ec.cno == model::cell::VarSource && unlistedCompassCode(io, ec.val2)) {
        hiddenValue = ec.val2;
        valueEntry = -1;
        valueText = compassName(ctx, ec.val2);
    } else if (ec.cno == model::cell::VarSource) {
        valueEntry = clampEntry(varEntryFromStored(io, ec.val2), valueList);
        valueText = valueList[static_cast<size_t>(valueEntry)];
        if (valueEntry == 0) valueEntry = -1;  // entry 0 is the number "0"
    } else {
        valueEntry = -1;
        valueText = std::to_string(ec.val2);
    }
    comment = ec.cmt;

    boardsShown = masterMode(io);
    board2Shown = boardsShown;
    boards = BoardSelectors::fromVal3(ec.val3);
    if (boardsShown) {
        boards.id1 = std::clamp(boards.id1, 0, kBoardCount - 1);
        boards.id2 = std::clamp(boards.id2, 0, kBoardCount - 1);
        boards.enabled1 = boards.id2 == 0;
        boards.enabled2 = boards.id1 == 0;
    }
    runRules(ctx);
}

int VarDialog::storedOperand(const context::AppContext& ctx) const {
    return hiddenOperand ? hiddenOperand : varStoredFromEntry(ctx.io, operandEntry);
}

int VarDialog::storedValue(const context::AppContext& ctx) const {
    if (hiddenValue) return hiddenValue;
    return valueEntry >= 1 ? varStoredFromEntry(ctx.io, valueEntry) : -1;
}

// The constant is stored in one six-character field of the program file.
int VarDialog::typedNumber() const {
    return std::clamp(parseIntOrZero(valueText), model::kMinFieldValue, model::kMaxFieldValue);
}

// The expression rules, in order, after every change.
void VarDialog::runRules(const context::AppContext& ctx) {
    // Board rules (master mode). The compass belongs to the master, so a
    // compass operand is always read from I/O[0].
    if (boardsShown) {
        const int s = storedOperand(ctx);
        if (!hasOperand()) {
            boards.id2 = 0;
            boards.enabled1 = true;
        } else if (isCompassCode(s)) {
            boards.id2 = 0;
            boards.enabled2 = false;
            // With the source board back at 0 the target's board may be
            // chosen again; otherwise both buttons could stay disabled.
            boards.enabled1 = true;
            if (isCompassCode(storedValue(ctx))) {
                valueEntry = -1;
                hiddenValue = 0;
                valueText = "0";
            }
        } else if (boards.id1 == 0) {
            boards.enabled2 = true;
        }
    }

    int c = sourceChosen() ? 0 : typedNumber();

    if (assignment) {
        op1 = 0;  // an assignment is always "="
    } else if (op1 == 0) {
        op1 = 1;  // a condition compares: "=" becomes "=="
    }

    bool emptyValue = false;
    board2Shown = boardsShown;
    if (hasOperand()) {
        if (op2 == 0) {
            // "A = B": no value part.
            valueEntry = -1;
            hiddenValue = 0;
            emptyValue = true;
            c = 0;
        } else if ((op2 == kOp2Divide || op2 == kOp2Modulo) && c == 0) {
            c = 1;  // never divide by a zero constant
        }
    } else {
        if (op2 != kOp2Minus) op2 = 0;  // only "A = - 3" keeps an operator
        if (assignment && boardsShown) {
            board2Shown = false;
            boards.id2 = 0;
        }
    }

    if (!sourceChosen()) {
        valueEntry = -1;
        valueText = emptyValue ? std::string() : std::to_string(c);
    }
}

void VarDialog::chooseTarget(const context::AppContext& ctx, int entry) {
    target = clampEntry(entry, targetList);
    runRules(ctx);
}

void VarDialog::chooseOp1(const context::AppContext& ctx, int entry) {
    op1 = clampEntry(entry, op1List);
    runRules(ctx);
}

void VarDialog::chooseOperand(const context::AppContext& ctx, int entry) {
    operandEntry = clampEntry(entry, operandList);
    hiddenOperand = 0;
    runRules(ctx);
}

void VarDialog::chooseOp2(const context::AppContext& ctx, int entry) {
    op2 = clampEntry(entry, op2List);
    runRules(ctx);
}

void VarDialog::chooseValue(const context::AppContext& ctx, int entry) {
    entry = clampEntry(entry, valueList);
    valueText = valueList[static_cast<size_t>(entry)];
    valueEntry = entry >= 1 ? entry : -1;
    hiddenValue = 0;
    runRules(ctx);
}

void VarDialog::typeValue(const context::AppContext& ctx, const std::string& text) {
    valueEntry = -1;
    hiddenValue = 0;
    valueText = text;
    runRules(ctx);
}

void VarDialog::chooseBoard(const context::AppContext& ctx, int button, int board) {
    if (!boardsShown) return;
    boards.choose(button, board);
    runRules(ctx);
}

std::string VarDialog::preview(const context::AppContext& ctx) const {
    model::FLOWTILE rec;
    rec.sno = assignment ? model::Var : model::If;
    rec.cno = sourceChosen() ? model::cell::VarSource : model::cell::VarConst;
    rec.val1 = target * 10000 + op1 * 1000 + storedOperand(ctx) * 10 + op2;
    rec.val2 = sourceChosen() ? storedValue(ctx) : typedNumber();
    rec.val3 = 0;  // the board captions are added below, I/O[0] included
    std::string text = document::varExpressionText(ctx, rec, false);
    if (!boardsShown) return text;
    if (hasOperand()) {
        // After "A op1 ": the operand's board.
        const size_t at = 2 + std::strlen(document::varOp1Text(op1)) + 1;
        if (at <= text.size()) text.insert(at, boardButtonCaption(boards.id2) + ":");
    }
    return boardButtonCaption(boards.id1) + ":" + text;
}

int VarDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    ec.val1 = target * 10000 + op1 * 1000 + storedOperand(ctx) * 10 + op2;
    if (sourceChosen()) {
        ec.val2 = storedValue(ctx);
        ec.cno = model::cell::VarSource;
    } else {
        ec.val2 = typedNumber();
        ec.cno = model::cell::VarConst;
    }
    if (boardsShown) ec.val3 = boards.toVal3();
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
