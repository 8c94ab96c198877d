/*
 * Implements the modal build dialog as a Qt front end over codegen::BuildRunner. The runner holds
 * the view state, and the dialog copies it into widgets in refresh() and through the onProgress
 * and onGenerated callbacks set up in the constructor. OK runs the runner synchronously inside
 * okClick with the buttons disabled, then shows the compiler's messages in the lower part of a
 * vertical splitter. Closing during a run aborts the runner and postpones the close until run()
 * returns. An event filter maps clicks on the error list to error places and reveals the hidden
 * PwrOn Run box on a double click on the status bar.
 */
#include "ui/build/build_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/context/app_context.h"
#include "core/context/own_texts.h"
#include "core/model/program_store.h"
#include "ui/common/qt_text.h"

namespace flowtile::ui {

namespace {

// Converts each line with fromCp and joins them with newlines. An empty vector gives an empty
// string, and no trailing newline is added.
QString joinLines(const std::vector<std::string>& lines) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& l : lines) out << fromCp(l);
    return out.join(QLatin1Char('\n'));
}

// Makes one of the two read-only, non-wrapping monospaced text areas of the splitter.
QPlainTextEdit* textArea(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only, but the caret still shows where a click landed.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    // The listed families are tried in turn, so glyphs missing from the first, such as Japanese
    // text, come from the next.
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("Monospace")});
    mono.setPixelSize(13);
    memo->setFont(mono);
    return memo;
}

}  // namespace

BuildWindow::BuildWindow(context::AppContext& ctx, support::ProcessLauncher& launcher,
                         QWidget* parent)
    : QDialog(parent), ctx_(ctx), runner_(ctx, launcher) {
    setObjectName(QStringLiteral("frmBuild"));
    setWindowTitle(QString::fromLatin1(codegen::kBuildWindowCaption));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    pnlTop_ = new QWidget(this);
    pnlTop_->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop_);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(4);
    auto* row = new QHBoxLayout;
    btnOk_ = new QPushButton(pnlTop_);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setDefault(true);
    btnOk_->setMinimumWidth(90);
    btnCancel_ = new QPushButton(pnlTop_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setMinimumWidth(90);
    pnlFwtFname_ = new QLabel(pnlTop_);
    pnlFwtFname_->setObjectName(QStringLiteral("pnlFwtFname"));
    pnlFwtFname_->setFrameShape(QFrame::StyledPanel);
    pnlFwtFname_->setFrameShadow(QFrame::Sunken);
    pnlFwtFname_->setMinimumWidth(160);
    pnlFwtFname_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ckDownLoad_ = new QCheckBox(pnlTop_);
    ckDownLoad_->setObjectName(QStringLiteral("ckDownLoad"));
    ckPwrOnRun_ = new QCheckBox(QStringLiteral("PwrOn Run"), pnlTop_);
    ckPwrOnRun_->setObjectName(QStringLiteral("ckPwrOnRun"));
    ckPwrOnRun_->setChecked(false);
    row->addWidget(btnOk_);
    row->addWidget(btnCancel_);
    row->addWidget(pnlFwtFname_, 1);
    row->addWidget(ckDownLoad_);
    row->addWidget(ckPwrOnRun_);
    top->addLayout(row);
    prgBar_ = new QProgressBar(pnlTop_);
    prgBar_->setObjectName(QStringLiteral("prgBar"));
    prgBar_->setRange(0, 100);
    prgBar_->setTextVisible(false);
    prgBar_->setFixedHeight(12);
    // Keeps its place while hidden, so the window does not jump when it shows.
    QSizePolicy keep = prgBar_->sizePolicy();
    // The bar is shown and hidden by the runner's progress callback during a run.
    keep.setRetainSizeWhenHidden(true);
    prgBar_->setSizePolicy(keep);
    top->addWidget(prgBar_);
    v->addWidget(pnlTop_);

    spltErr_ = new QSplitter(Qt::Vertical, this);
    spltErr_->setObjectName(QStringLiteral("spltErr"));
    spltErr_->setHandleWidth(4);
    spltErr_->setChildrenCollapsible(false);
    // memoBuild_ holds the generated source above memoErr_, which holds the compiler's messages.
    memoBuild_ = textArea(spltErr_, "memoBuild");
    memoErr_ = textArea(spltErr_, "memoErr");
    spltErr_->addWidget(memoBuild_);
    spltErr_->addWidget(memoErr_);
    v->addWidget(spltErr_, 1);

    sBar_ = new QStatusBar(this);
    sBar_->setObjectName(QStringLiteral("sBar"));
    sBar_->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(sBar_);
        panels_[i]->setObjectName(QStringLiteral("sBarPanel%1").arg(i));
        // Each panel gets the filter as well, since a double click on a label goes to that label
        // rather than to the status bar.
        panels_[i]->installEventFilter(this);
    }
    panels_[0]->setMinimumWidth(110);
    sBar_->addWidget(panels_[0]);
    sBar_->addWidget(panels_[1], 1);
    sBar_->installEventFilter(this);
    v->addWidget(sBar_);

    // A QPlainTextEdit receives its mouse events on its viewport, so the filter sits there.
    memoErr_->viewport()->installEventFilter(this);
    // Stays hidden until a run reports an error list.
    memoErr_->hide();

    connect(btnOk_, &QPushButton::clicked, this, &BuildWindow::okClick);
    connect(btnCancel_, &QPushButton::clicked, this, &BuildWindow::cancelClick);
    // Keeps the runner's view in step with the box while it is ticked by hand.
    connect(ckPwrOnRun_, &QCheckBox::toggled, this,
            [this](bool on) { runner_.view.pwrOnRun = on; });

    runner_.onProgress = [this](const codegen::BuildView& view) {
        prgBar_->setVisible(view.progressVisible);
        prgBar_->setValue(view.progress);
    };
    runner_.onGenerated = [this](const codegen::BuildView& view) {
        memoBuild_->setPlainText(joinLines(view.memoBuild));
        // Shown at once: the compiler may take a while.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The test hook replaces the dialog when set; an empty string means no file was chosen.
    runner_.askBatchFile = [this](const std::string& initial) {
        if (askBatchFile) return askBatchFile(initial);
        QFileDialog dlg(this, QString::fromLatin1(codegen::BuildRunner::kBatchDialogTitle));
        dlg.setObjectName(QStringLiteral("dlgOpen"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters(qtFilters(codegen::BuildRunner::kBatchDialogFilter));
        // Kits come from systems whose file names ignore case.
        dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
        // With no initial file, the dialog opens in its default folder.
        const QString start = fromPath(initial);
        if (!start.isEmpty()) {
            dlg.setDirectory(QFileInfo(start).absolutePath());
            dlg.selectFile(start);
        }
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::string();
        return toPath(dlg.selectedFiles().first());
    };
    resize(720, kClientHeight);
}

bool BuildWindow::downloadTicked() const { return ckDownLoad_->isChecked(); }

void BuildWindow::showEvent(QShowEvent* event) {
    // Set at every show so the box follows the current interface language.
    ckDownLoad_->setText(fromCp(context::ownText(context::OwnText::DownLoadBox, ctx_.language())));
    runner_.view.pwrOnRun = ckPwrOnRun_->isChecked();
    runner_.show();
    // Each showing starts clean: no pending close, empty texts, the error list and progress bar
    // hidden.
    closeAfterRun_ = false;
    refresh();
    memoBuild_->clear();
    memoErr_->clear();
    setErrorListVisible(false);
    prgBar_->hide();
    // The C-Code style shows only the top panel and the status bar until a run.
    spltErr_->setVisible(!ctx_.codeStyle());
    // -1 fits the window to the top panel and the status bar alone.
    fitHeight(ctx_.codeStyle() ? -1 : kClientHeight);
    btnOk_->setEnabled(true);
    btnOk_->setFocus();
    QDialog::showEvent(event);
}

void BuildWindow::refresh() {
    const codegen::BuildView& view = runner_.view;
    pnlFwtFname_->setText(fromPath(view.programFileName));
    panels_[0]->setText(fromCp(view.status0));
    panels_[1]->setText(fromPath(view.status1));
    btnOk_->setText(fromCp(view.okCaption));
    btnCancel_->setText(fromCp(view.cancelCaption));
    ckDownLoad_->setChecked(view.downLoad);
    // A ticked box stays visible even when the runner does not ask for it, so its state is never
    // hidden.
    ckPwrOnRun_->setVisible(view.pwrOnRunVisible || ckPwrOnRun_->isChecked());
    btnOk_->setEnabled(view.buttonsEnabled);
    btnCancel_->setEnabled(view.buttonsEnabled);
}

void BuildWindow::setErrorListVisible(bool on) {
    memoErr_->setVisible(on);
    if (on) {
        // Half the client height, at the bottom.
        const int total = spltErr_->height();
        // Example: a splitter 461 pixels high gets sizes 231 and 230, so the odd pixel goes to the
        // upper text.
        spltErr_->setSizes({total - total / 2, total / 2});
    }
}

void BuildWindow::fitHeight(int clientHeight) {
    if (clientHeight < 0) {
        // Activating the layout first makes the size hints current before they are added.
        layout()->activate();
        clientHeight = pnlTop_->sizeHint().height() + sBar_->sizeHint().height();
    }
    resize(width(), clientHeight);
    // Centred vertically on the screen.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const int frameExtra = frameGeometry().height() - geometry().height();
    // Example: 1040 pixels of screen height, a client of 460 and 30 pixels of frame give y = 275.
    // The max() calls keep the title bar on screen when the window is taller or wider than the
    // screen.
    const int y = avail.top() + (avail.height() - clientHeight - frameExtra) / 2;
    const int x = avail.left() + (avail.width() - frameGeometry().width()) / 2;
    move(std::max(avail.left(), x), std::max(avail.top(), y));
}

void BuildWindow::setBusy(bool busy) {
    btnOk_->setEnabled(!busy);
    btnCancel_->setEnabled(!busy);
    // run() blocks the event loop, so the wait cursor is set before it and cleared after.
    if (busy) {
        btnOk_->setCursor(Qt::WaitCursor);
        pnlTop_->setCursor(Qt::WaitCursor);
    } else {
        btnOk_->unsetCursor();
        pnlTop_->unsetCursor();
    }
}

void BuildWindow::okClick() {
    // Re-entry is refused while the runner is busy.
    if (runner_.running()) return;
    runner_.view.downLoad = ckDownLoad_->isChecked();
    runner_.view.pwrOnRun = ckPwrOnRun_->isChecked();
    closeAfterRun_ = false;
    setBusy(true);
    // run() may ask for a new batch file; comparing before and after tells whether the main menu
    // must learn of the new folder.
    const std::string folderBefore = ctx_.settings.batchFile;
    const codegen::RunOutcome outcome = runner_.run();
    setBusy(false);
    if (ctx_.settings.batchFile != folderBefore && onBuildFolderChanged) onBuildFolderChanged();
    refresh();
    prgBar_->setVisible(runner_.view.progressVisible);
    // reject() set this during the run; the close it asked for happens now, with result 2.
    if (closeAfterRun_) {
        // Closed while the kit ran: the compiler was ended, the build failed.
        closeAfterRun_ = false;
        done(2);
        return;
    }
    // The runner asked for the window to close with result 1.
    if (runner_.closeResult == 1) {
        done(1);
        return;
    }
    // Nothing was built, so the window is left as it was.
    if (outcome == codegen::RunOutcome::NoBuildFolder) return;
    memoErr_->setPlainText(joinLines(runner_.view.errorLines));
    // The splitter is shown again, since the C-Code style hides it until a run, and the full
    // height is restored.
    spltErr_->show();
    fitHeight(kClientHeight);
    setErrorListVisible(runner_.view.errorListVisible);
}

void BuildWindow::cancelClick() {
    if (runner_.running()) return;
    // The result returned from exec() comes from the runner.
    done(runner_.cancelResult());
}

void BuildWindow::reject() {
    if (runner_.running()) {
        // The window must not outlive its compiler nor leave it running:
        // end it now and close once the run has come back.
        closeAfterRun_ = true;
        // The close itself happens in okClick once run() returns.
        runner_.abort();
        return;
    }
    cancelClick();
}

void BuildWindow::errorListClick(int line, int column) {
    runner_.errorListClick(line, column);
    // A click updates only the status panels from the runner's view.
    panels_[0]->setText(fromCp(runner_.view.status0));
    panels_[1]->setText(fromCp(runner_.view.status1));
}

void BuildWindow::errorListDoubleClick(int line) {
    const codegen::ErrorPlace place = runner_.errorListPlace(line);
    // Only error lines that name a place reach the Build command.
    if (place.kind != codegen::ErrorPlace::Kind::None && onErrorPlace) onErrorPlace(place);
}

void BuildWindow::chooseBatchFile() {
    // The target is chosen first, since the dialog works on the runner's target.
    runner_.target = codegen::chooseTarget(ctx_);
    const std::string before = ctx_.settings.batchFile;
    runner_.runBatchFileDialog();
    panels_[1]->setText(fromPath(runner_.view.status1));
    // Only a changed batch file triggers the callback.
    if (ctx_.settings.batchFile != before && onBuildFolderChanged) onBuildFolderChanged();
}

bool BuildWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memoErr_->viewport() && (event->type() == QEvent::MouseButtonRelease ||
                                            event->type() == QEvent::MouseButtonDblClick)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // The click uses the caret, which the press has already moved, while the double click uses
        // the line under the pointer.
        const QTextCursor c = memoErr_->cursorForPosition(me->position().toPoint());
        if (event->type() == QEvent::MouseButtonRelease) {
            const QTextCursor caret = memoErr_->textCursor();
            errorListClick(caret.blockNumber(), caret.positionInBlock());
        } else {
            errorListDoubleClick(c.blockNumber());
        }
        // Returns false so the text area still handles the event for its caret and selection.
        return false;
    }
    if ((watched == sBar_ || watched == panels_[0] || watched == panels_[1]) &&
        event->type() == QEvent::MouseButtonDblClick) {
        // The hidden "PwrOn Run" box comes out on a double click on the status bar.
        runner_.view.pwrOnRunVisible = true;
        // The view flag set above keeps the box shown across later refresh() calls.
        ckPwrOnRun_->setVisible(true);
        return false;
    }
    // Any other object or event goes to QDialog's own filter.
    return QDialog::eventFilter(watched, event);
}

}  // namespace flowtile::ui
