#include "ui/app/build_commands.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "core/context/app_context.h"
#include "core/model/program_store.h"
#include "core/support/process.h"
#include "ui/app/main_window.h"
#include "ui/build/build_window.h"
#include "ui/common/qt_text.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/print/print_view.h"

namespace flowtile::ui {

BuildCommands::BuildCommands(MainWindow& main, support::ProcessLauncher* launcher)
    : QObject(&main), main_(main) {
    window_ = new BuildWindow(main.context(),
                              launcher ? *launcher : support::systemProcessLauncher(), &main);
    window_->onErrorPlace = [this](const codegen::ErrorPlace& place) { showErrorPlace(place); };
    window_->onBuildFolderChanged = [this] { refreshBuildPathItem(); };
}

void BuildCommands::build() {
    // The C text in the editor is what gets saved and built.
    if (ProgWindow* w = main_.programWindow(0)) w->syncTextToCore();
    app::runBuildCommand(main_.fileCommands(), *window_, downloadHandOver);
}

void BuildCommands::chooseBuildFolder() { window_->chooseBatchFile(); }

QString BuildCommands::buildFolderText() const {
    return fromPath(model::folderPart(main_.context().settings.batchFile));
}

void BuildCommands::refreshBuildPathItem() {
    if (QAction* item = main_.action(QStringLiteral("mmBuildPathName")))
        item->setText(buildFolderText());
    // Saving the settings reports "Ini:NG" in the main status bar.
    if (QLabel* panel = main_.statusPanel(0)) panel->setText(fromCp(main_.context().mainStatus0));
}

void BuildCommands::showErrorPlace(const codegen::ErrorPlace& place) {
    if (!app::showErrorPlace(main_.editor(), place)) return;
    ProgWindow* w = main_.programWindow(place.slot);
    if (!w) return;
    if (place.kind == codegen::ErrorPlace::Kind::TextLine) {
        // The line is there to be mended: the build window steps aside (as
        // its Close button would) and the text comes forward with the line
        // selected and lit, its number in the window's status bar.
        CodeEditor* memo = w->memo();
        if (!memo->showLine(place.row)) return;
        window_->cancelClick();
        QTimer::singleShot(0, memo, [memo] {
            memo->window()->activateWindow();
            memo->setFocus();
        });
        return;
    }
    w->canvas()->setSelectedRow(place.row);
    w->canvas()->setFocus();
}

namespace {
PrintSource currentSource(MainWindow& main) {
    context::AppContext& ctx = main.context();
    PrintSource source;
    source.codeText = ctx.codeStyle();
    source.slot = source.codeText ? 0 : ctx.store.currentProgram;
    if (QAction* grid = main.action(QStringLiteral("mmGrid"))) source.grid = grid->isChecked();
    if (source.codeText)
        if (ProgWindow* w = main.programWindow(0)) w->syncTextToCore();
    return source;
}

// The listing on a printer: the job's title names the print job.
void printListing(QPrinter& printer, const context::AppContext& ctx, const PrintSource& source) {
    const editor::PrintJob job = layoutListing(ctx, source, printer, printHeading(ctx, source));
    printer.setDocName(fromCp(job.title));
    if (!paintListing(printer, job)) return;  // a printer that will not start prints nothing
    // Printed to a PDF file: its text layer names the characters printed.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        static_cast<void>(
            repairPdfText(toPath(printer.outputFileName())));  // the pages stand as printed
}
}  // namespace

void BuildCommands::print() {
    context::AppContext& ctx = main_.context();
    if (!ctx.store.isOpen(ctx.store.currentProgram)) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, &main_);
    dlg.setObjectName(QStringLiteral("dlgPrinter"));
    if (dlg.exec() != QDialog::Accepted) return;
    printListing(printer, ctx, currentSource(main_));
}

void BuildCommands::printPreview() {
    context::AppContext& ctx = main_.context();
    if (!ctx.store.isOpen(ctx.store.currentProgram)) return;
    const PrintSource source = currentSource(main_);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, &main_);
    dlg.setObjectName(QStringLiteral("dlgPrintPreview"));
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this,
            [&ctx, source](QPrinter* p) { printListing(*p, ctx, source); });
    dlg.exec();
}

QString printPreviewCaption(int language) {
    return language == 1 ? QStringLiteral("Print Preview...") : QStringLiteral("印刷プレビュー...");
}

}  // namespace flowtile::ui
