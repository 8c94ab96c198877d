/*
 * Describes the whole menu bar as one ordered table and builds Qt menus and actions from it. Menu
 * and SubMenu rows open a level, and EndMenu closes the innermost. Separator, Item, Check and
 * Radio rows go into the innermost open menu. buildMainMenu walks the table once. It names each
 * object after its row, files it by name and collects (object, message number) pairs for rows
 * numbered above zero. It stores each object into MainActions through the row's member pointer and
 * connects triggering to the row's function with the window. Consecutive Radio rows share one
 * action group.
 */
#include "ui/app/main_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "ui/app/build_commands.h"
#include "ui/app/main_window.h"
#include "ui/app/simulate_commands.h"
#include "ui/language/language_window.h"

namespace flowtile::ui {

namespace {

using M = MainActions;
using E = MenuEntry;
using W = MainWindow;
// Marks rows with no shortcut; the builder skips setShortcut for them.
constexpr auto kNone = QKeySequence::UnknownKey;

}  // namespace

// Maps build policies 0, 1 and 2 to the three build-job radio items in table order, so policy 1
// gives mmBuildConfirm. Any other value gives null, which callers must check.
QAction* MainActions::buildJob(int policy) const {
    switch (policy) {
        case 0:
            return mmBuildOverWrite;
        case 1:
            return mmBuildConfirm;
        case 2:
            return mmBuildHistory;
        default:
            return nullptr;
    }
}

const std::vector<ActionSpec>& mainMenuTable() {
    // Built once, on the first call, and kept for the program's life. Rows list kind, object name,
    // message number, fixed text, shortcut, handler, action member, then menu member. Every Menu
    // and SubMenu row needs a later EndMenu, and the rows between them land inside it. Separator
    // and item rows need a menu already open.
    static const std::vector<ActionSpec> table{
        {E::Menu, "mmFile", 1, "", kNone, nullptr, nullptr, &M::mmFile},
        {E::Item, "mmNew", 2, "", QKeySequence::New, [](W& w, bool) { w.newClick(); }, &M::mmNew},
        {E::Item, "mmOpen", 3, "", QKeySequence::Open, [](W& w, bool) { w.openClick(); },
         &M::mmOpen},
        {E::Item, "mmSave", 4, "", QKeySequence::Save, [](W& w, bool) { w.saveClick(); },
         &M::mmSave},
        {E::Item, "mmPrint", 5, "", QKeySequence::Print,
         [](W& w, bool) { w.buildCommands().print(); }, &M::mmPrint},
        {E::Item, "mmPrintPreview", 0, "", kNone,
         [](W& w, bool) { w.buildCommands().printPreview(); }, &M::mmPrintPreview},
        {E::Separator, "", 0, ""},
        {E::SubMenu, "mmRecent", 0, "Recent Files", kNone, nullptr, nullptr, &M::mmRecent},
        {E::EndMenu, "", 0, ""},
        {E::Separator, "", 0, ""},
        {E::Item, "mmQuit", 6, "", kNone, [](W& w, bool) { w.close(); }, &M::mmQuit},
        {E::EndMenu, "", 0, ""},

        // Undo and redo of the current program (texts follow the language:
        // MainWindow::applyHistoryTexts).
        {E::Menu, "mmEdit", 0, "Edit", kNone, nullptr, nullptr, &M::mmEdit},
        {E::Item, "mmUndo", 0, "Undo", QKeySequence::Undo, [](W& w, bool) { w.undoClick(); },
         &M::mmUndo},
        {E::Item, "mmRedo", 0, "Redo", QKeySequence::Redo, [](W& w, bool) { w.redoClick(); },
         &M::mmRedo},
        {E::EndMenu, "", 0, ""},

        {E::Menu, "mmProject", 8, "", kNone, nullptr, nullptr, &M::mmProject},
        {E::SubMenu, "mmEditStyle", 9, "", kNone, nullptr, nullptr, &M::mmEditStyle},
        {E::Radio, "mmFlowtile", 0, "Flowtile", kNone, [](W& w, bool) { w.styleFlowtileClick(); },
         &M::mmFlowtile},
        {E::Radio, "mmCode", 0, "C-Code", kNone, [](W& w, bool) { w.styleCodeClick(); },
         &M::mmCode},
        {E::EndMenu, "", 0, ""},
        {E::Separator, "", 0, ""},
        {E::Item, "mmBuild", 10, "", kNone, [](W& w, bool) { w.buildCommands().build(); },
         &M::mmBuild},
        {E::Item, "mmSimulate", 0, "Simulate", kNone,
         [](W& w, bool) { w.simulateCommands().simulate(); }, &M::mmSimulate},
        {E::Item, "mmDownLoad", 11, "", kNone, [](W& w, bool) { w.downloadClick(); },
         &M::mmDownLoad},
        {E::Item, "mmCom", 12, "", kNone, [](W& w, bool) { w.comClick(); }, &M::mmCom},
        {E::Separator, "", 0, ""},
        {E::SubMenu, "mmBuildPath", 13, "", kNone, nullptr, nullptr, &M::mmBuildPath},
        {E::Item, "mmBuildPathName", 0, "", kNone,
         [](W& w, bool) { w.buildCommands().chooseBuildFolder(); }, &M::mmBuildPathName},
        {E::EndMenu, "", 0, ""},
        {E::SubMenu, "mmBuildJob", 15, "", kNone, nullptr, nullptr, &M::mmBuildJob},
        {E::Radio, "mmBuildOverWrite", 16, "", kNone, [](W& w, bool) { w.buildJobClick(0); },
         &M::mmBuildOverWrite},
        {E::Radio, "mmBuildConfirm", 17, "", kNone, [](W& w, bool) { w.buildJobClick(1); },
         &M::mmBuildConfirm},
        {E::Radio, "mmBuildHistory", 18, "", kNone, [](W& w, bool) { w.buildJobClick(2); },
         &M::mmBuildHistory},
        {E::EndMenu, "", 0, ""},
        {E::EndMenu, "", 0, ""},

        {E::Menu, "mmWind", 20, "", kNone, nullptr, nullptr, &M::mmWind},
        {E::Item, "mmVertical", 21, "", kNone, [](W& w, bool) { w.tileWindows(true); },
         &M::mmVertical},
        {E::Item, "mmHorizontal", 22, "", kNone, [](W& w, bool) { w.tileWindows(false); },
         &M::mmHorizontal},
        {E::Item, "mmCascade", 23, "", kNone, [](W& w, bool) { w.cascadeWindows(); },
         &M::mmCascade},
        {E::Separator, "", 0, ""},
        {E::EndMenu, "", 0, ""},

        {E::Menu, "mmOption", 25, "", kNone, nullptr, nullptr, &M::mmOption},
        {E::Item, "mmMonitor", 26, "", kNone, [](W& w, bool) { w.monitorClick(); }, &M::mmMonitor},
        {E::Item, "mmGraph", 149, "", kNone, [](W& w, bool) { w.graphClick(); }, &M::mmGraph},
        {E::Separator, "", 0, ""},
        {E::Check, "mmGrid", 27, "", kNone, [](W& w, bool on) { w.setGrid(on); }, &M::mmGrid},
        {E::Check, "mmLineNo", 28, "", kNone, [](W& w, bool on) { w.setLineNumbers(on); },
         &M::mmLineNo},
        {E::Check, "mmDelQuery", 29, "", kNone, [](W& w, bool on) { w.setDeleteConfirmation(on); },
         &M::mmDelQuery},
        {E::Check, "mmFuncPnl", 170, "", kNone, [](W& w, bool on) { w.funcPnlClick(on); },
         &M::mmFuncPnl},
        {E::Check, "mmSetupButton", 30, "", kNone,
         [](W& w, bool on) { w.setupButtonOptionClick(on); }, &M::mmSetupButton},
        {E::Item, "mmTimeSet", 150, "", kNone, [](W& w, bool) { w.timeSetClick(); }, &M::mmTimeSet},
        {E::Item, "mmRobot", 0, "Robot...", kNone, [](W& w, bool) { w.chooseRobot(); },
         &M::mmRobot},
        {E::Separator, "", 0, ""},
        {E::Radio, "mmJpn", 31, "", kNone, [](W& w, bool) { w.languageClick(); }, &M::mmJpn},
        {E::Radio, "mmEng", 0, "English (&E)", kNone, [](W& w, bool) { w.languageClick(); },
         &M::mmEng},
        {E::Item, "mmLangEdit", 32, "", kNone,
         [](W& w, bool) {
             // The callback lets the editor re-apply the language in the main window.
             runLanguageEditor(w.context(), &w, [&w] { w.applyLanguage(); });
             // Once the editor closes, the item is hidden again.
             w.actions().mmLangEdit->setVisible(false);
         },
         &M::mmLangEdit, nullptr, true, false},
        {E::Item, "mmProductImage", 0, "ProductImage", kNone,
         [](W& w, bool) { w.chooseLookPicture(false); }, &M::mmProductImage, nullptr, true, false},
        {E::Item, "mmWallpaper", 0, "Wallpaper", kNone,
         [](W& w, bool) { w.chooseLookPicture(true); }, &M::mmWallpaper, nullptr, true, false},
        {E::Item, "mmWsColor", 0, "WorkspaceColor", kNone,
         [](W& w, bool) { w.chooseWorkspaceColour(); }, &M::mmWsColor, nullptr, true, false},
        {E::EndMenu, "", 0, ""},
    };
    return table;
}

MainActions buildMainMenu(QMenuBar* bar, MainWindow& window,
                          std::vector<std::pair<QObject*, int>>& texts,
                          QHash<QString, QAction*>& byName, QHash<QString, QMenu*>& menusByName) {
    MainActions out;
    // open is the stack of menus from the bar down to the innermost; group is the radio group
    // being filled, if any.
    std::vector<QMenu*> open;
    QActionGroup* group = nullptr;
    for (const ActionSpec& spec : mainMenuTable()) {
        const QString name = QString::fromLatin1(spec.name);
        const QString text = QString::fromUtf8(spec.fixedText);
        switch (spec.entry) {
            case MenuEntry::Menu:
            case MenuEntry::SubMenu: {
                // With no open menu the new menu goes on the bar, otherwise inside the innermost
                // one.
                QMenu* m = open.empty() ? bar->addMenu(text) : open.back()->addMenu(text);
                m->setObjectName(name);
                // The menu and its menu action share the row's name, and byName maps that name to
                // the action. A lookup of "mmBuildPath" therefore yields the action that opens
                // that submenu.
                m->menuAction()->setObjectName(name);
                menusByName.insert(name, m);
                byName.insert(name, m->menuAction());
                // Only rows numbered above zero are collected into texts; rows numbered 0 keep
                // just their fixed text.
                if (spec.message > 0) texts.emplace_back(m, spec.message);
                // A row with a member pointer stores the new object into that member of the
                // result.
                if (spec.menu) out.*spec.menu = m;
                open.push_back(m);
                // Resetting here keeps radio items of different menus out of one group.
                group = nullptr;
                break;
            }
            case MenuEntry::EndMenu:
                open.pop_back();
                group = nullptr;
                break;
            case MenuEntry::Separator:
                open.back()->addSeparator();
                group = nullptr;
                break;
            case MenuEntry::Item:
            case MenuEntry::Check:
            case MenuEntry::Radio: {
                QAction* a = open.back()->addAction(text);
                a->setObjectName(name);
                byName.insert(name, a);
                if (spec.message > 0) texts.emplace_back(a, spec.message);
                if (spec.shortcut != QKeySequence::UnknownKey) a->setShortcut(spec.shortcut);
                a->setEnabled(spec.enabled);
                a->setVisible(spec.visible);
                // Check and Radio rows become checkable; plain items do not.
                if (spec.entry != MenuEntry::Item) a->setCheckable(true);
                if (spec.entry == MenuEntry::Radio) {
                    // A run of Radio rows shares the group made at its first row. mmFlowtile and
                    // mmCode form one group, the three build-job rows another, and mmJpn and mmEng
                    // a third, because the submenu or separator before each run ends the previous
                    // one.
                    if (!group) group = new QActionGroup(a->parent());
                    a->setActionGroup(group);
                } else {
                    // Any Item or Check row also ends a run of radio items.
                    group = nullptr;
                }
                if (spec.run) {
                    // The window is the connection's context, so the connection ends when the
                    // window is destroyed. Item handlers ignore the flag, while Check handlers
                    // receive the new checked state.
                    QObject::connect(a, &QAction::triggered, &window,
                                     [&window, run = spec.run](bool on) { run(window, on); });
                }
                if (spec.action) out.*spec.action = a;
                break;
            }
        }
    }
    return out;
}

}  // namespace flowtile::ui
