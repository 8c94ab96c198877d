// The sensor condition (cell kind 14) and the touch condition of older
// program files (cell kind 13).
#pragma once

#include <string>
#include <vector>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct SensorDialog {
    static constexpr int kNewThreshold = 30;  // a new condition opens at 30

    // Touch mode (cell kind 13): only the icon button and the comment.
    bool touchMode = false;
    int touch = 0;  // 0 left, 1 right, 2 centre

    int connector = 0;   // cmbSens: connector index, 0-based
    int comparison = 0;  // 0 "<", 1 ">", 2 "=="
    int valueEntry = 0;  // cmbVar: 0 threshold, 1..16 variable, 17.. connector
    model::Stepper threshold{0, 100, kNewThreshold};
    bool master = false;  // I/O ID master mode: the board buttons are offered
    model::BoardSelectors boards;
    std::string sensorName;  // lblSensSym: user name of the chosen connector
    std::string comment;

    void load(const context::AppContext& ctx);

    // The lists, built from the configuration and the current language.
    std::vector<std::string> connectorList(const context::AppContext& ctx) const;
    std::vector<std::string> valueList(const context::AppContext& ctx) const;
    // Entry 0 of the value list: "%3dcm" for a PING connector, else "%3d%%".
    std::string thresholdText(const context::AppContext& ctx) const;
    const char* comparisonText() const { return model::compareNames[static_cast<size_t>(comparison)]; }
    // lblVarSym: the user name of a connector chosen as the value, else "".
    std::string valueName(const context::AppContext& ctx) const;

    bool trackVisible() const { return valueEntry == 0; }
    bool board1Visible() const { return master; }
    bool board2Visible() const { return master && valueEntry != 0; }

    // User actions.
    void chooseConnector(const context::AppContext& ctx, int index);
    void chooseValue(const context::AppContext& ctx, int entry);
    void setThreshold(int value);             // track bar moved: entry 0 is selected again
    void stepThreshold(int delta);            // <<- <- -> ->>
    void cycleComparison();                   // "<" → ">" → "==" → "<"
    void cycleTouch();                        // left → right → centre → left
    void chooseBoard(int button, int board);  // ppIdMenu for btnID1 / btnID2

    // OK: writes val1..val3 and cmt; cno is kept.
    int accept(context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
