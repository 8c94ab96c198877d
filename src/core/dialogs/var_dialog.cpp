#include "dialogs/var_dialog.h"

#include <algorithm>
#include <cstring>

#include "app/app_context.h"
#include "codegen/conditions.h"
#include "dialogs/repeat_dialog.h"
#include "editor/editor_port.h"
#include "model/fields.h"

namespace flowtile::dialogs {

namespace f = model::fields;

namespace {

constexpr int kOp2Minus = 2;
constexpr int kOp2Divide = 4;
constexpr int kOp2Modulo = 5;

bool isCompassCode(int stored) { return stored >= 31 && stored <= 33; }

int clampEntry(int entry, const std::vector<std::string>& list) {
    return std::clamp(entry, 0, static_cast<int>(list.size()) - 1);
}

}  // namespace

void VarDialog::load(const app::AppContext& ctx) {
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
    operandEntry = clampEntry(varEntryFromStored(io, f::varSource(ec.val1)), operandList);
    op2 = clampEntry(f::varOp2(ec.val1), op2List);
    if (ec.cno == model::cell::VarSource) {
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

int VarDialog::storedOperand(const app::AppContext& ctx) const {
    return varStoredFromEntry(ctx.io, operandEntry);
}

int VarDialog::storedValue(const app::AppContext& ctx) const {
    return valueEntry >= 1 ? varStoredFromEntry(ctx.io, valueEntry) : -1;
}

int VarDialog::typedNumber() const { return parseIntOrZero(valueText); }

// The expression rules, in order, after every change.
void VarDialog::runRules(const app::AppContext& ctx) {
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
                valueText = "0";
            }
        } else if (boards.id1 == 0) {
            boards.enabled2 = true;
        }
    }

    int c = valueEntry >= 1 ? 0 : typedNumber();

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

    if (valueEntry < 1) {
        valueEntry = -1;
        valueText = emptyValue ? std::string() : std::to_string(c);
    }
}

void VarDialog::chooseTarget(const app::AppContext& ctx, int entry) {
    target = clampEntry(entry, targetList);
    runRules(ctx);
}

void VarDialog::chooseOp1(const app::AppContext& ctx, int entry) {
    op1 = clampEntry(entry, op1List);
    runRules(ctx);
}

void VarDialog::chooseOperand(const app::AppContext& ctx, int entry) {
    operandEntry = clampEntry(entry, operandList);
    runRules(ctx);
}

void VarDialog::chooseOp2(const app::AppContext& ctx, int entry) {
    op2 = clampEntry(entry, op2List);
    runRules(ctx);
}

void VarDialog::chooseValue(const app::AppContext& ctx, int entry) {
    entry = clampEntry(entry, valueList);
    valueText = valueList[static_cast<size_t>(entry)];
    valueEntry = entry >= 1 ? entry : -1;
    runRules(ctx);
}

void VarDialog::typeValue(const app::AppContext& ctx, const std::string& text) {
    valueEntry = -1;
    valueText = text;
    runRules(ctx);
}

void VarDialog::chooseBoard(const app::AppContext& ctx, int button, int board) {
    if (!boardsShown) return;
    boards.choose(button, board);
    runRules(ctx);
}

std::string VarDialog::preview(const app::AppContext& ctx) const {
    model::FLOWTILE rec;
    rec.sno = assignment ? model::Var : model::If;
    rec.cno = valueEntry >= 1 ? model::cell::VarSource : model::cell::VarConst;
    rec.val1 = target * 10000 + op1 * 1000 + storedOperand(ctx) * 10 + op2;
    rec.val2 = valueEntry >= 1 ? storedValue(ctx) : typedNumber();
    rec.val3 = 0;  // the board captions are added below, I/O[0] included
    std::string text = codegen::varExpressionText(ctx, rec, false);
    if (!boardsShown) return text;
    if (hasOperand()) {
        // After "A op1 ": the operand's board.
        const size_t at = 2 + std::strlen(codegen::varOp1Text(op1)) + 1;
        if (at <= text.size()) text.insert(at, boardButtonCaption(boards.id2) + ":");
    }
    return boardButtonCaption(boards.id1) + ":" + text;
}

int VarDialog::accept(app::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    ec.val1 = target * 10000 + op1 * 1000 + storedOperand(ctx) * 10 + op2;
    if (valueEntry >= 1) {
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
