// TfrmSetup: the I/O set-up dialog. Connector roles and names, the option
// boxes of the optional devices, the master/sub-board choice, the comment and
// the graph title. Role changes made through a connector's pop-up menu go
// straight into the live configuration; everything else reaches it on OK.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include "core/context/message_ids.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

// The check boxes of the dialog that only carry a flag.
enum SetupCheck : int {
    CkDir = 0,  // 6-axis compass "6D-Cmp"
    CkMcb,      // six-channel motor board "6chMCB"
    CkLcd,      // "16x2:LCD"
    CkHmc,      // "HMC6352"
    CkBno,      // 9-axis compass "9D-Cmp"
    CkPixy,     // "Pixy"
    CkScf,      // colour sensor "VDS-2718"
    CkQlm417,   // hidden
    CkS11059,   // ckS1105902DT, hidden
    CkNb102,
    CkNb103,
    CkNb109,
    CkMcu2620,
    kSetupCheckCount
};

// Items of the connector pop-up menu, in menu order (Cancel does nothing).
enum SetupMenuItem : int {
    PpOutput = 0,
    PpInput3W,
    PpInput2W,
    PpPingInput,
    PpServo,
    kSetupMenuItemCount
};

struct SetupMenuState {
    std::array<bool, kSetupMenuItemCount> visible{};
    std::array<bool, kSetupMenuItemCount> enabled{};
    bool offered(int item) const {
        return item >= 0 && item < kSetupMenuItemCount && visible[static_cast<size_t>(item)] &&
               enabled[static_cast<size_t>(item)];
    }
};

// Name-box colours (0x00BBGGRR): sky blue for the input kinds, money green
// for output and servo.
inline constexpr unsigned kInputColour = 0xF0CAA6;
inline constexpr unsigned kOutputColour = 0xC0DCC0;


// Fixed captions of the dialog.
inline constexpr std::array<const char*, kSetupCheckCount> kSetupCheckCaptions{
    "6D-Cmp",           "6chMCB",           "16x2:LCD",
    "HMC6352",          "9D-Cmp",           "Pixy",
    "VDS-2718",         "QLM-417",          "S11059-02DT",
    "NB-102 7-Seg.LED", "NB-103 Pat.Light", "NB-109 Servo Nimbus",
    "MCU:18F2620"};
inline constexpr std::array<const char*, kSetupMenuItemCount> kSetupMenuCaptions{
    "&Output", "&Input 3-Wire", "Input &2-Wire", "&PING ( Parallax )", "&Servo"};
inline constexpr const char* kSetupMenuCancel = "&Cancel";

// The panel caption of a role ("Output" ... "Servo"); a role digit outside
// 0..4 shows the connector, "CN%02d".
std::string connectorRoleCaption(int role, int connectorIndex);
// "I/O[0]:Master", "I/O[1]" ... "I/O[8]".
std::string setupBoardItem(int board);

// Where the dialog goes: top at the bottom of the main window's tool bar,
// right edge at the Setup button's left; pulled back inside the screen
// (50 px above its bottom, 100 px from its right edge; a negative left
// becomes 100).
struct SetupPlacement {
    int left = 0;
    int top = 0;
};
SetupPlacement setupDialogPosition(int toolBarBottom, int setupButtonLeft, int width, int height,
                                   int screenWidth, int screenHeight);

class SetupDialog {
public:
    explicit SetupDialog(context::AppContext& ctx);

    // ---- what the controls show ---------------------------------------------------------
    std::array<bool, kSetupCheckCount> checked{};
    std::array<bool, kSetupCheckCount> checkVisible{};
    bool advancedChecked = false;  // ckAdv
    bool advancedEnabled = true;
    bool advancedPanelVisible = false;  // pnlAdv
    bool idChecked = false;             // ckID
    bool idEnabled = true;              // cmbID enabled
    int idItem = 0;                     // cmbID item 0..8
    bool armChecked = true;             // rdoARM (rdoPIC is the other); their group is never shown
    bool secondTabVisible = true;       // "CN11-20"
    std::string comment;                // edtCmt
    std::string graphTitle;             // edtGraphTitle
    std::array<std::string, 20> nameBox;  // edtCN01 .. edtCN20
    std::array<unsigned, 20> nameColour{};
    std::array<std::string, 20> panelCaption;  // pnlCN01 .. pnlCN20
    bool showing = false;  // the guard that keeps the board buttons quiet while filling

    int connectorCount() const;
    bool boardArm() const;

    // ---- user actions --------------------------------------------------------------------
    // FormShow: fills everything from the live configuration (decoding the
    // Main program's set-up line first, only while Main is current).
    void show();
    // A check box clicked into the state `on` (its rules act on becoming checked).
    void setCheck(SetupCheck box, bool on);
    void advancedClick(bool on);  // ckAdv
    void idClick(bool on);        // ckID
    void idChosen(int item);      // cmbID closed on an item
    void boardClick(bool arm);    // rdoARM / rdoPIC
    // "Default Setup": asks the set-up question (message dialog tag 1); on
    // OK the ARM board with its default set-up. True when it was applied.
    bool defaultSetup();
    void setNameText(int connector, const std::string& text);

    // The connector pop-up menu for connector `i` (0-based).
    SetupMenuState menuFor(int i) const;
    // A menu item chosen for connector `i`; items the menu does not offer change nothing.
    void chooseMenuItem(int i, int item);

    // OK: writes the configuration; returns 1.
    int accept();
    // Cancel: the board kind comes back; pop-up changes stay. Returns 2.
    int cancel();

    void fillAll();
    void refreshConnector(int i);

private:
    void uncheck(std::initializer_list<SetupCheck> boxes);

    context::AppContext& ctx_;
    bool savedBoardArm_ = true;
};

}  // namespace flowtile::dialogs
