// The main menu as a table: each entry names its widget object (the names
// tests and users' scripts look up), its message number, its shortcut and
// the command it runs. Building the table fills MainActions, so the main
// window reaches every item through a typed member.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace flowtile::ui {

class MainWindow;

struct MainActions {
    QMenu* mmFile = nullptr;
    QAction* mmNew = nullptr;
    QAction* mmOpen = nullptr;
    QAction* mmSave = nullptr;
    QAction* mmPrint = nullptr;
    QAction* mmPrintPreview = nullptr;
    QMenu* mmRecent = nullptr;  // filled by the main window: mmRecent1 ...
    QAction* mmQuit = nullptr;

    QMenu* mmEdit = nullptr;
    QAction* mmUndo = nullptr;
    QAction* mmRedo = nullptr;

    QMenu* mmProject = nullptr;
    QMenu* mmEditStyle = nullptr;
    QAction* mmFlowtile = nullptr;
    QAction* mmCode = nullptr;
    QAction* mmBuild = nullptr;
    QAction* mmSimulate = nullptr;
    QAction* mmDownLoad = nullptr;
    QAction* mmCom = nullptr;
    QMenu* mmBuildPath = nullptr;
    QAction* mmBuildPathName = nullptr;
    QMenu* mmBuildJob = nullptr;
    QAction* mmBuildOverWrite = nullptr;
    QAction* mmBuildConfirm = nullptr;
    QAction* mmBuildHistory = nullptr;

    QMenu* mmWind = nullptr;
    QAction* mmVertical = nullptr;
    QAction* mmHorizontal = nullptr;
    QAction* mmCascade = nullptr;

    QMenu* mmOption = nullptr;
    QAction* mmMonitor = nullptr;
    QAction* mmGraph = nullptr;
    QAction* mmGrid = nullptr;
    QAction* mmLineNo = nullptr;
    QAction* mmDelQuery = nullptr;
    QAction* mmFuncPnl = nullptr;
    QAction* mmSetupButton = nullptr;
    QAction* mmTimeSet = nullptr;
    QAction* mmJpn = nullptr;
    QAction* mmEng = nullptr;
    QAction* mmLangEdit = nullptr;
    QAction* mmProductImage = nullptr;
    QAction* mmWallpaper = nullptr;
    QAction* mmWsColor = nullptr;
    QAction* mmRobot = nullptr;

    // The save policies in order 0, 1, 2.
    QAction* buildJob(int policy) const;
};

enum class MenuEntry { Menu, SubMenu, EndMenu, Item, Check, Radio, Separator };

struct ActionSpec {
    MenuEntry entry;
    const char* name;
    int message;            // 0: the fixed text stays
    const char* fixedText;  // text when no message names it
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey;
    void (*run)(MainWindow&, bool checked) = nullptr;
    QAction* MainActions::*action = nullptr;
    QMenu* MainActions::*menu = nullptr;
    bool enabled = true;
    bool visible = true;
};

// The main menu in order; a Radio entry joins the radio group of the
// entries before it up to the last separator or menu boundary.
const std::vector<ActionSpec>& mainMenuTable();

// Builds the menus into `bar`, wiring each entry to `window`. Every item and
// menu is recorded by object name in `byName` / `menusByName`; entries with a
// message are added to `texts` so the language switch relabels them.
MainActions buildMainMenu(QMenuBar* bar, MainWindow& window,
                          std::vector<std::pair<QObject*, int>>& texts,
                          QHash<QString, QAction*>& byName, QHash<QString, QMenu*>& menusByName);

}  // namespace flowtile::ui
