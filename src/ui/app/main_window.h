// MainWindow (frmMain): the multiple-document frame of the desktop
// application. It holds the views of the program store (one ProgWindow per
// open slot), the command palette, the menus (a table: main_actions.h) and
// the tool bar, and forwards every command to the core (editor::Editor,
// app::FileCommands). It observes the store and is the editor's port;
// dialogs, file dialogs and the windows over the serial link open through
// the Launcher, message boxes through QtUiPort. Its commands live in
// main_commands.cpp.
#pragma once

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QToolButton>
#include <array>
#include <memory>
#include <vector>

#include "core/app/file_commands.h"
#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/editor/editing.h"
#include "core/model/program_store.h"
#include "ui/app/launcher.h"
#include "ui/app/main_actions.h"
#include "ui/app/qt_ui_port.h"
#include "ui/common/row_marks.h"

class QMdiSubWindow;
class QMenu;

namespace flowtile::serial {
class Link;
}

namespace flowtile::ui {

class BuildCommands;
class LinkHost;
class SimulateCommands;
class ProgWindow;
class Workspace;

class MainWindow : public QMainWindow, public model::StoreObserver, public editor::EditorPort {
    Q_OBJECT
public:
    // `startFile`: the program file named on the command line (may be empty).
    explicit MainWindow(context::AppContext& ctx, const QString& startFile = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    context::AppContext& context() { return ctx_; }
    editor::Editor& editor() { return *editor_; }
    app::FileCommands& fileCommands() { return *files_; }
    QMdiArea* workspace() const;
    ProgWindow* programWindow(int slot) const;
    QMdiSubWindow* subWindow(int slot) const;
    QToolButton* paletteButton(int index) const { return palette_[static_cast<size_t>(index)]; }
    QWidget* paletteWidget() const { return pnlButton_; }
    QWidget* commandPanel() const { return pnlFunction_; }
    QLabel* statusPanel(int i) const { return status_[i]; }
    // Menu items by object name (for tests); the window itself uses actions().
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    const MainActions& actions() const { return actions_; }
    // Build, Print and the build folder (created on first use); tests may
    // put in commands with a fake kit.
    BuildCommands& buildCommands();
    void setBuildCommands(BuildCommands* commands);
    // Project > Simulate and the simulator window (created on first use).
    SimulateCommands& simulateCommands();
    // The run's marks on the program windows' rows (lit row, heat,
    // breakpoints, counters).
    RowMarks& rowMarks() { return rowMarks_; }
    // The one serial link of the application: the port and its poll step.
    serial::Link& link();

    // The first activation: Main window, style, the start-up file.
    void firstActivation();
    bool activated() const { return activated_; }

    // Re-reads the configuration into the palette and the tool bar.
    void refreshPalette();
    void refreshUserPath();
    // Every text of the menus, tool bar and palette hints from the message
    // table in the current language.
    void applyLanguage();

    // ---- model::StoreObserver -----------------------------------------------------
    void programOpened(int slot) override;
    void programClosed(int slot) override;
    void rowsChanged(int slot) override;
    void statusChanged(int slot) override;
    void currentChanged(int slot) override;

    // ---- editor::EditorPort -----------------------------------------------------------
    int runDialog(editor::DialogRequest& request) override;
    std::string chooseOpenFile(const editor::FileDialogRequest& request) override;
    std::string chooseSaveFile(const editor::FileDialogRequest& request) override;
    void openEditMenu(int slot, int row) override;
    void scrollToRow(int slot, int row) override;
    void showProgramWindow(int slot) override;
    void setCursor(editor::Cursor cursor) override;
    void paletteChanged() override;
    void setMainEnabled(bool enabled) override;

    // ---- commands of the menus and the tool bar (main_commands.cpp) -----------------------
    void newClick();
    void openClick();
    void saveClick();
    void openDroppedFile(const QString& path);
    void styleFlowtileClick();
    void styleCodeClick();
    void setupButtonOptionClick(bool on);
    void setupClick();  // btnSetup: the I/O set-up dialog
    void funcPnlClick(bool right);
    void languageClick();
    void buildJobClick(int mode);
    void tileWindows(bool sideBySide);
    void cascadeWindows();
    void setGrid(bool on);
    void setLineNumbers(bool on);
    void setDeleteConfirmation(bool on);
    void chooseLookPicture(bool wallpaper);
    void chooseRobot();
    void chooseWorkspaceColour();
    void comClick();       // mmCom: the communication settings
    void downloadClick();  // mmDownLoad, btnDownLoad: download an image chosen in a dialog
    void monitorClick();   // mmMonitor, btnMonitor: the sensor monitor of the board kind
    void timeSetClick();   // mmTimeSet: the controller clock
    void graphClick();

    // ---- undo, redo and recent files (main_history.cpp) ----------------------------------
    void undoClick();
    void redoClick();
    void openRecentClick(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar(QWidget* host);
    void buildCommandPanel();
    void buildMenus();
    void layoutCommandPanel();
    void loadPictures();

    // The steps both style switches share, once the core has switched (or not).
    void finishStyleSwitch(bool switched);
    void applyStyleToViews();
    void lookPictureDoubleClick();
    void lookLabelDoubleClick();
    void setLabelColour(const QColor& colour);
    // After the policy question dialog: the settings write result and the
    // build save mode it may have changed.
    void refreshAfterPolicyDialog();
    // A picture named in the settings: as it stands when absolute, else
    // beside the executable.
    QString resolveBeside(const std::string& name) const;
    // The command panel's colour (the product label hides in it).
    static QColor panelColour();
    // The hand-over from a build whose window returned OK with DownLoad ticked.
    void downloadAfterBuild(int resultFlag);
    void refreshAfterSerialWindow();

    // The Edit menu's items enabled by the current program's history; the
    // recent-files menu rebuilt from the list; their texts by language.
    void refreshHistoryItems();
    void refreshRecentMenu();
    void applyHistoryTexts();
    void setUpHistoryMenus();

    void syncTextToCore();
    void refreshAllViews();
    void refreshSaveButton();
    void refreshMainStatus();
    void closePrograms();

    context::AppContext& ctx_;
    RowMarks rowMarks_;
    QtUiPort uiPort_;
    Launcher launcher_;
    QString startFile_;
    std::unique_ptr<editor::Editor> editor_;
    std::unique_ptr<app::FileCommands> files_;
    BuildCommands* buildCommands_ = nullptr;        // a child QObject
    SimulateCommands* simulateCommands_ = nullptr;  // a child QObject
    LinkHost* linkHost_ = nullptr;                  // a child QObject
    bool activated_ = false;
    bool closing_ = false;

    Workspace* mdi_ = nullptr;
    std::array<QMdiSubWindow*, model::kProgramSlots> subs_{};
    std::array<ProgWindow*, model::kProgramSlots> windows_{};
    std::array<QAction*, model::kProgramSlots> windowEntries_{};

    QWidget* pnlTop_ = nullptr;
    QToolButton* btnNew_ = nullptr;
    QToolButton* btnOpen_ = nullptr;
    QToolButton* btnSave_ = nullptr;
    QToolButton* btnBuild_ = nullptr;
    QToolButton* btnDownLoad_ = nullptr;
    QToolButton* btnMonitor_ = nullptr;
    QToolButton* btnSimulate_ = nullptr;
    QToolButton* btnCLib_ = nullptr;
    QToolButton* btnSetup_ = nullptr;
    QLabel* pnlUserPath_ = nullptr;

    QWidget* pnlFunction_ = nullptr;
    QWidget* pnlButton_ = nullptr;
    QLabel* lblProduct_ = nullptr;
    QLabel* imgProduct_ = nullptr;
    std::array<QToolButton*, 21> palette_{};
    QLabel* status_[3] = {};

    // Texts that follow the language: (object, message).
    std::vector<std::pair<QObject*, int>> texts_;
    MainActions actions_;
    QHash<QString, QAction*> actionsByName_;
    QHash<QString, QMenu*> menusByName_;
    bool cursorOverridden_ = false;
    context::UiPort* previousUi_ = nullptr;
    QColor labelColour_;
};

}  // namespace flowtile::ui
