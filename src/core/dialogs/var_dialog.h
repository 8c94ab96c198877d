// The variable dialog: an assignment (Var row) or a variable condition of an
// If / ElseIf / While row. target op1 [operand] [op2] value, where the value
// is a typed number (VarConst) or a chosen source (VarSource).
#pragma once

#include <string>
#include <vector>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct VarDialog {
    bool assignment = true;  // sno Var; otherwise a condition
    int target = 0;          // cmbVar1: 0..15 = A..P
    int op1 = 0;             // cmbOpe1: "=", "==", "!=", "<", "<=", ">", ">="
    int operandEntry = 0;    // cmbVar2 entry: 0 none, then A..P, timers, connectors, compass
    int op2 = 0;             // cmbOpe2: none, "+", "-", "*", "/", "%"
    int valueEntry = -1;     // cmbValue entry >= 1: a chosen source; -1: the typed number
    // A compass source stored in the row that the current compass option does
    // not list (operandEntry or valueEntry is then -1): kept as stored until
    // the user chooses from that list, so opening and OK never change it.
    int hiddenOperand = 0;
    int hiddenValue = 0;
    std::string valueText;  // cmbValue's text (the typed number, or the chosen entry's name)
    std::string comment;

    // I/O ID master mode: the two board selectors.
    bool boardsShown = false;
    bool board2Shown = false;
    model::BoardSelectors boards;

    std::vector<std::string> targetList;   // cmbVar1
    std::vector<std::string> op1List;      // cmbOpe1
    std::vector<std::string> operandList;  // cmbVar2
    std::vector<std::string> op2List;      // cmbOpe2
    std::vector<std::string> valueList;    // cmbValue

    // Reads editCommand, rebuilds the lists for the board, the compass option
    // and the language, and runs the expression rules.
    void load(const context::AppContext& ctx);

    // User actions; each runs the expression rules again.
    void chooseTarget(const context::AppContext& ctx, int entry);
    void chooseOp1(const context::AppContext& ctx, int entry);
    void chooseOperand(const context::AppContext& ctx, int entry);
    void chooseOp2(const context::AppContext& ctx, int entry);
    void chooseValue(const context::AppContext& ctx, int entry);  // 0 is the number "0"
    void typeValue(const context::AppContext& ctx, const std::string& text);
    // A board from ppIdMenu for button 1 or 2 (0..8).
    void chooseBoard(const context::AppContext& ctx, int button, int board);

    // Stored codes of the current choices.
    int storedOperand(const context::AppContext& ctx) const;
    int storedValue(const context::AppContext& ctx) const;  // -1 without a chosen source
    bool hasOperand() const { return operandEntry != 0; }
    bool sourceChosen() const { return valueEntry >= 1 || hiddenValue != 0; }

    // The preview of pnlExpression, as the cell will show it, with the board
    // captions in master mode.
    std::string preview(const context::AppContext& ctx) const;

    // OK: writes cno (31 typed number, 32 chosen source), val1, val2, val3 in
    // master mode, and cmt; returns the OK result.
    int accept(context::AppContext& ctx);

private:
    void runRules(const context::AppContext& ctx);
    int typedNumber() const;
};

}  // namespace flowtile::dialogs
