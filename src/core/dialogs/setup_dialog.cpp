/*
 * Implements the I/O set-up dialog over the live I/O configuration of the application context.
 * show copies the configuration into the control fields through fillAll and refreshConnector; the
 * click handlers change those fields and keep the mutually exclusive boxes apart; accept copies
 * the fields back and re-encodes the set-up. Pop-up menu choices, boardClick and defaultSetup
 * write into the configuration at once. cancel restores only the board kind saved by show. The
 * showing flag makes boardClick do nothing while show is filling the controls.
 */
#include "core/dialogs/setup_dialog.h"

#include <algorithm>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"

namespace flowtile::dialogs {

namespace {

// Indexed by the role value; a role outside 0..4 makes connectorRoleCaption fall back to the
// connector caption.
constexpr std::array<const char*, 5> kRoleCaptions{"Output", "Input", "2Wire-In", "PING-In",
                                                   "Servo"};

// Every role but output and servo counts as an input, so 2-wire and PING connectors get the input
// colour.
bool inputKind(int role) { return role != model::RoleOutput && role != model::RoleServo; }

size_t at(int i) { return static_cast<size_t>(i); }

}  // namespace

std::string connectorRoleCaption(int role, int connectorIndex) {
    if (role >= 0 && role < static_cast<int>(kRoleCaptions.size())) return kRoleCaptions[at(role)];
    char buf[16];
    // The index is 0-based and the caption 1-based with two digits: index 4 gives "CN05".
    std::snprintf(buf, sizeof buf, "CN%02d", connectorIndex + 1);
    return buf;
}

std::string setupBoardItem(int board) {
    if (board == 0) return "I/O[0]:Master";
    return "I/O[" + std::to_string(board) + "]";
}

SetupPlacement setupDialogPosition(int toolBarBottom, int setupButtonLeft, int width, int height,
                                   int screenWidth, int screenHeight) {
    // Example: a Setup button at x 300 and a 400 px wide dialog give left -100, which the last
    // check turns into 100.
    SetupPlacement p{setupButtonLeft - width, toolBarBottom};
    if (p.top + height > screenHeight) p.top = screenHeight - height - 50;
    if (p.left + width > screenWidth) p.left = screenWidth - width - 100;
    // This check runs after the right-edge one, so a dialog wider than the screen also ends up at
    // 100.
    if (p.left < 0) p.left = 100;
    return p;
}

SetupDialog::SetupDialog(context::AppContext& ctx) : ctx_(ctx) {
    // QLM-417 and S11059 stay hidden; show decides LCD, NB and MCU visibility by profile and
    // board.
    checkVisible.fill(true);
    checkVisible[CkQlm417] = false;
    checkVisible[CkS11059] = false;
    checkVisible[CkNb102] = checkVisible[CkNb103] = checkVisible[CkNb109] = false;
    nameColour.fill(kInputColour);
}

int SetupDialog::connectorCount() const {
    // Clamped so the per-connector loops stay within the twenty-entry arrays.
    return std::clamp(ctx_.io.connectorCount, 0, model::kMaxConnectors);
}

bool SetupDialog::boardArm() const { return ctx_.io.boardArm; }

void SetupDialog::uncheck(std::initializer_list<SetupCheck> boxes) {
    for (SetupCheck b : boxes) checked[at(b)] = false;
}

void SetupDialog::show() {
    model::IoConfig& io = ctx_.io;
    comment = io.setupComment;
    graphTitle = io.graphTitle;

    // Profile 2 and up hides the LCD box, ticks it and shows the NB boxes; the MCU box is offered
    // there only for a PIC board.
    const bool addOnProfile = ctx_.profile >= 2;
    checkVisible[CkLcd] = !addOnProfile;
    if (addOnProfile) checked[CkLcd] = true;
    checkVisible[CkNb102] = checkVisible[CkNb103] = checkVisible[CkNb109] = addOnProfile;
    checkVisible[CkMcu2620] = addOnProfile && !io.boardArm;

    // Kept so cancel can undo a board change made by boardClick or defaultSetup.
    savedBoardArm_ = io.boardArm;
    // While showing is set, boardClick returns at once, so filling the board buttons cannot reset
    // the configuration.
    showing = true;
    // fillAll never touches the MCU box, so this is the only place it is loaded.
    checked[CkMcu2620] = io.mcu2620;
    // Runs before the connectors and boxes are refreshed, so they read the configuration as
    // decoded.
    io.decodeSetup(ctx_.store.currentProgram, io.setupCellKind, io.setupValues);
    // Every name box starts from the live names, so that the boxes a PIC
    // board does not show hand the names of CN11-CN20 back unchanged on OK.
    for (int i = 0; i < model::kMaxConnectors; ++i) refreshConnector(i);
    fillAll();
    // Only the ARM board has CN11-CN20, which live on the second tab.
    secondTabVisible = io.boardArm;
    showing = false;
}

void SetupDialog::fillAll() {
    const model::IoConfig& io = ctx_.io;
    armChecked = io.boardArm;
    advancedChecked = io.advanced;
    advancedPanelVisible = io.advanced;
    checked[CkDir] = io.useDir;
    checked[CkMcb] = io.use6chMcb;
    checked[CkLcd] = io.useLcd;
    checked[CkHmc] = io.useHmc;
    checked[CkBno] = io.useBno;
    checked[CkPixy] = io.usePixy;
    checked[CkScf] = io.useScf;
    checked[CkQlm417] = io.useQlm417;
    checked[CkS11059] = io.useS11059;
    checked[CkNb102] = io.useNb102;
    checked[CkNb103] = io.useNb103;
    checked[CkNb109] = io.useNb109;
    idChecked = io.subBoardMode;
    // The board list can be used only in sub-board mode.
    idEnabled = io.subBoardMode;
    // Outside the advanced mode the board list shows the master.
    idItem = io.advanced ? std::clamp(io.subBoardId, 0, 8) : 0;
    // Unlike show, only the current board's connectors are refreshed.
    for (int i = 0; i < connectorCount(); ++i) refreshConnector(i);
}

void SetupDialog::refreshConnector(int i) {
    // An index outside 0..kMaxConnectors-1 is ignored.
    if (i < 0 || i >= model::kMaxConnectors) return;
    const int role = ctx_.io.role[at(i)];
    nameBox[at(i)] = ctx_.io.name[at(i)];
    nameColour[at(i)] = inputKind(role) ? kInputColour : kOutputColour;
    panelCaption[at(i)] = connectorRoleCaption(role, i);
}

void SetupDialog::setCheck(SetupCheck box, bool on) {
    if (box < 0 || box >= kSetupCheckCount) return;
    checked[at(box)] = on;
    // Unchecking has no side effects; the exclusions act only when a box becomes checked.
    if (!on) return;
    // The compass boxes Dir, Hmc and Bno exclude each other, as do the colour sensors Scf, S11059
    // and Qlm417.
    switch (box) {
        case CkDir:
            uncheck({CkHmc, CkBno});
            break;
        case CkHmc:
            uncheck({CkDir, CkBno});
            break;
        case CkBno:
            uncheck({CkDir, CkHmc});
            break;
        case CkScf:
            uncheck({CkS11059, CkQlm417});
            break;
        case CkS11059:
            uncheck({CkScf, CkQlm417});
            break;
        case CkQlm417:
            uncheck({CkScf, CkS11059});
            break;
        case CkMcu2620:
            return;  // the MCU kind leaves the board choice alone
        default:
            break;
    }
    // A device on the board makes it the master again.
    idItem = 0;
}

void SetupDialog::advancedClick(bool on) {
    model::IoConfig& io = ctx_.io;
    advancedChecked = on;
    // The MCU box follows only the board kind here: shown for PIC, hidden for ARM.
    checkVisible[CkMcu2620] = !io.boardArm;
    advancedPanelVisible = on;
    // Toggling either way clears every device box but Pixy and MCU, resets the board choice to
    // master, and clears the NB flags in the live configuration as well as their boxes.
    uncheck({CkDir, CkMcb, CkLcd, CkHmc, CkScf, CkBno, CkQlm417, CkS11059});
    idChecked = false;
    idEnabled = false;
    idItem = 0;
    io.useNb102 = io.useNb103 = io.useNb109 = false;
    uncheck({CkNb102, CkNb103, CkNb109});
}

void SetupDialog::idClick(bool on) {
    idChecked = on;
    if (on) {
        idEnabled = true;
    } else {
        idEnabled = false;
        // Unticking writes 0 into the live configuration, so the list then shows the master.
        ctx_.io.subBoardId = 0;
    }
    // Ticking shows the stored board id, clamped to 0..8.
    idItem = std::clamp(ctx_.io.subBoardId, 0, 8);
}

void SetupDialog::idChosen(int item) {
    idItem = std::clamp(item, 0, 8);
    // A sub board (1..8) clears all device boxes except Pixy and MCU; choosing the master leaves
    // them.
    if (idItem > 0) {
        uncheck({CkDir, CkMcb, CkLcd, CkHmc, CkScf, CkBno, CkQlm417, CkS11059, CkNb102, CkNb103,
                 CkNb109});
    }
}

void SetupDialog::boardClick(bool arm) {
    // Ignored while show fills the controls.
    if (showing) return;
    model::IoConfig& io = ctx_.io;
    // A board change resets advanced mode, sub-board mode and most device flags in the live
    // configuration at once, then refills the controls; cancel brings back only the board kind.
    io.advanced = false;
    io.setBoard(arm);
    advancedEnabled = true;
    advancedChecked = false;
    advancedPanelVisible = false;
    io.useDir = io.use6chMcb = io.useLcd = io.useHmc = io.useScf = io.useBno = io.usePixy = false;
    io.subBoardMode = false;
    io.useNb102 = io.useNb103 = io.useNb109 = false;
    secondTabVisible = arm;
    fillAll();
}

bool SetupDialog::defaultSetup() {
    // Any answer but OK leaves everything unchanged and returns false.
    if (ctx_.ui->messageDialog(1) != context::Answer::Ok) return false;
    ctx_.io.setBoard(true);
    context::applyDefaultSetup(ctx_, 1);
    fillAll();
    // The default set-up is the ARM board, whose CN11-CN20 live on the second tab.
    secondTabVisible = true;
    return true;
}

void SetupDialog::setNameText(int connector, const std::string& text) {
    if (connector < 0 || connector >= model::kMaxConnectors) return;
    // Only the box changes; the name reaches the configuration on accept.
    nameBox[at(connector)] = text;
}

SetupMenuState SetupDialog::menuFor(int i) const {
    const model::IoConfig& io = ctx_.io;
    SetupMenuState m;
    // Everything starts enabled, so visibility decides; 2-wire is offered only on a PIC board,
    // PING only on CN7-CN10 and servo only on CN7 and CN8.
    m.enabled.fill(true);
    m.visible[PpOutput] = true;
    m.visible[PpInput3W] = true;
    m.visible[PpInput2W] = !io.boardArm;
    m.visible[PpPingInput] = false;
    m.visible[PpServo] = false;
    auto lockPing = [&m] {
        // A connector whose lower neighbour is PING cannot leave PING.
        m.enabled[PpOutput] = m.enabled[PpInput3W] = m.enabled[PpInput2W] = false;
    };
    // PING sensors fill CN10, CN9, CN8, CN7 in that order.
    switch (i) {
        // CN10 may always become PING, but cannot leave it while CN9 is PING.
        case 9:
            m.visible[PpPingInput] = true;
            if (io.isPing(8)) lockPing();
            break;
        case 8:
            m.visible[PpPingInput] = true;
            // CN9 may become PING only once CN10 is, and cannot leave it while CN8 is PING.
            m.enabled[PpPingInput] = io.isPing(9);
            if (io.isPing(7)) lockPing();
            break;
        case 7:
            m.visible[PpPingInput] = m.visible[PpServo] = true;
            // CN8 may become PING only once CN9 is.
            m.enabled[PpPingInput] = io.isPing(8);
            if (io.isPing(6)) lockPing();
            break;
        case 6:
            m.visible[PpPingInput] = m.visible[PpServo] = true;
            // CN7 may become PING only once CN8 is; nothing below it locks it.
            m.enabled[PpPingInput] = io.isPing(7);
            break;
        default:
            break;
    }
    return m;
}

void SetupDialog::chooseMenuItem(int i, int item) {
    // Connectors beyond the board's count and items hidden or disabled in the menu change nothing.
    if (i < 0 || i >= connectorCount() || !menuFor(i).offered(item)) return;
    model::IoConfig& io = ctx_.io;
    int& role = io.role[at(i)];
    std::string& name = io.name[at(i)];
    switch (item) {
        case PpOutput:
            role = model::RoleOutput;
            // Outside the Pelta profile, making CN9 or CN10 an output also renames it RED3 or
            // RED2; the input roles keep the name.
            if (ctx_.profile != model::ProfilePelta) {
                if (i == 8) name = "RED3";
                if (i == 9) name = "RED2";
            }
            break;
        case PpInput3W:
            role = model::RoleInput;
            break;
        case PpInput2W:
            role = model::RoleInput2W;
            break;
        case PpPingInput:
            role = model::RolePing;
            name = "PING";
            break;
        case PpServo:
            role = model::RoleServo;
            name = "Servo";
            break;
        default:
            return;
    }
    // The refresh reloads the name box from the configuration, so a name typed into this box but
    // not yet accepted is replaced.
    refreshConnector(i);
}

int SetupDialog::accept() {
    model::IoConfig& io = ctx_.io;
    // A ticked sub board above 0 clears the device boxes, Pixy included, before they are copied
    // below.
    if (idChecked) {
        io.subBoardMode = true;
        // A sub board carries none of the devices.
        if (idItem > 0)
            uncheck({CkDir, CkLcd, CkMcb, CkHmc, CkScf, CkPixy, CkBno, CkQlm417, CkS11059});
    } else {
        io.subBoardMode = false;
        // Unticked means the master, whatever the list showed.
        idItem = 0;
    }

    io.advanced = advancedChecked;
    // Profile 2 and up always has the LCD, whatever the box says.
    io.useLcd = ctx_.profile <= 1 ? checked[CkLcd] : true;
    io.useDir = checked[CkDir];
    io.use6chMcb = checked[CkMcb];
    io.useHmc = checked[CkHmc];
    io.useBno = checked[CkBno];
    io.usePixy = checked[CkPixy];
    io.useScf = checked[CkScf];
    io.useQlm417 = checked[CkQlm417];
    io.useS11059 = checked[CkS11059];
    io.useNb102 = checked[CkNb102];
    io.useNb103 = checked[CkNb103];
    io.useNb109 = checked[CkNb109];
    io.subBoardId = idItem;
    io.mcu2620 = checked[CkMcu2620];

    io.setupComment = comment;
    io.graphTitle = graphTitle;
    // The set-up line is cell kind 8 for a sub board and 7 for the master.
    io.setupCellKind = io.subBoardMode ? 8 : 7;

    io.encodeSetup();
    // All twenty boxes, whatever the board: the hidden ones hold the names as they were.
    io.name = nameBox;

    // Recomputed before the test below reads hasOutput and hasServo.
    io.recomputeOutputServo();

    if (io.use6chMcb || io.useDir || io.useHmc || io.useScf || io.useBno || io.usePixy ||
        io.hasOutput || io.hasServo || io.advanced || io.subBoardMode) {
        // The palette option is only ever turned on here, never off.
        ctx_.palette.setupOption = true;
    }
    return editor::kDialogOk;
}

int SetupDialog::cancel() {
    // Roles and names set through the pop-up menu and flags cleared by boardClick are not
    // restored.
    ctx_.io.setBoard(savedBoardArm_);
    return editor::kDialogCancel;
}

}  // namespace flowtile::dialogs
