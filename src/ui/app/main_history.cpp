// The Edit menu (undo and redo of the current program) and the recent-files
// menu of the main window.
#include <QAction>
#include <QMenu>

#include "core/app/recent_files.h"
#include "ui/app/main_window.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_window.h"

namespace flowtile::ui {

void MainWindow::setUpHistoryMenus() {
    // Ctrl+Y redoes as well as the platform's redo keys.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y);
    actions_.mmRedo->setShortcuts(redoKeys);
    connect(actions_.mmRecent, &QMenu::aboutToShow, this, &MainWindow::refreshRecentMenu);
    connect(actions_.mmEdit, &QMenu::aboutToShow, this, &MainWindow::refreshHistoryItems);
    files_->recent.load(ctx_.settingsPath);
    refreshRecentMenu();
    applyHistoryTexts();
}

void MainWindow::applyHistoryTexts() {
    const bool english = ctx_.language() == 1;
    actions_.mmEdit->setTitle(english ? QStringLiteral("&Edit") : QStringLiteral("編集(&E)"));
    actions_.mmRecent->setTitle(english ? QStringLiteral("&Recent Files")
                                        : QStringLiteral("最近使ったファイル(&R)"));
    actions_.mmUndo->setText(ProgWindow::historyItemText(false, ctx_.language()));
    actions_.mmRedo->setText(ProgWindow::historyItemText(true, ctx_.language()));
    actions_.mmSimulate->setText(english ? QStringLiteral("&Simulate")
                                         : QStringLiteral("シミュレーション(&R)"));
    if (btnSimulate_)
        btnSimulate_->setText(english ? QStringLiteral("Simulate")
                                      : QStringLiteral("シミュレート"));
}

void MainWindow::refreshHistoryItems() {
    // The C-Code text editor keeps its own history.
    if (ctx_.codeStyle()) {
        actions_.mmUndo->setEnabled(true);
        actions_.mmRedo->setEnabled(true);
        return;
    }
    const int slot = ctx_.store.currentProgram;
    actions_.mmUndo->setEnabled(editor_->history.canUndo(slot));
    actions_.mmRedo->setEnabled(editor_->history.canRedo(slot));
}

void MainWindow::undoClick() {
    if (ctx_.codeStyle()) {
        if (ProgWindow* w = programWindow(0)) w->memo()->undo();
        return;
    }
    if (ProgWindow* w = programWindow(ctx_.store.currentProgram)) w->undoStep();
}

void MainWindow::redoClick() {
    if (ctx_.codeStyle()) {
        if (ProgWindow* w = programWindow(0)) w->memo()->redo();
        return;
    }
    if (ProgWindow* w = programWindow(ctx_.store.currentProgram)) w->redoStep();
}

void MainWindow::refreshRecentMenu() {
    QMenu* menu = actions_.mmRecent;
    for (QAction* a : menu->actions()) {
        // The action may be the one being triggered: it goes when control
        // returns to the event loop, nameless so that it is not found again.
        menu->removeAction(a);
        a->setObjectName(QString());
        a->deleteLater();
    }
    const std::vector<std::string>& paths = files_->recent.paths();
    for (size_t i = 0; i < paths.size(); ++i) {
        const QString path = fromPath(paths[i]);
        const QString name = fromPath(model::fileNamePart(paths[i]));
        QString folder = fromPath(model::folderPart(paths[i]));
        if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
        QAction* a = menu->addAction(QStringLiteral("&%1 %2  (%3)").arg(i + 1).arg(name, folder));
        a->setObjectName(QStringLiteral("mmRecent%1").arg(i + 1));
        a->setToolTip(path);
        // Program files open in the Flowtile style, C texts in the C-Code style.
        a->setEnabled(app::fitsStyle(paths[i], ctx_.codeStyle()));
        connect(a, &QAction::triggered, this, [this, path] { openRecentClick(path); });
    }
    menu->menuAction()->setEnabled(!paths.empty());
}

void MainWindow::openRecentClick(const QString& path) {
    syncTextToCore();
    files_->openRecent(toPath(path));
    refreshPalette();
    refreshUserPath();
    refreshAllViews();
}

}  // namespace flowtile::ui
