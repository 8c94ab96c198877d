// flowtilec print: a program's listing as a PDF file, drawn by the desktop's
// page painter, so it matches the desktop's Print page for page.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "core/context/app_context.h"
#include "ui/print/print_view.h"

namespace flowtile::cli {

namespace {

// Qt's notes about the session (no runtime folder, no display) are no news
// to someone printing; its errors still go to stderr.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "flowtilec print: %s\n", qPrintable(text));
}

}  // namespace

int runPrint(int argc, char** argv) {
    CoreOptions options;
    std::string file;
    std::string pdf;
    const auto takePdf = [&](int count, char** args, int& i) {
        std::string name;
        const int used = takeNamedOption(count, args, i, {"--pdf"}, name, pdf);
        if (used < 0) {
            usageError(kPrintUsage);
            return OwnOption::Bad;
        }
        if (used == 0) return OwnOption::NotMine;
        i += used - 1;
        return OwnOption::Taken;
    };
    if (const auto status =
            readFileCommandLine("print", kPrintUsage, argc, argv, options, file, takePdf))
        return *status;
    if (pdf.empty()) return usageError(kPrintUsage, "print needs --pdf OUT.pdf");

    // Fonts and pictures need a Qt application; no display is used.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(qtMessages);
    int qtArgc = 1;
    char qtName[] = "flowtilec";
    char* qtArgv[] = {qtName, nullptr};
    QGuiApplication qt(qtArgc, qtArgv);

    context::AppContext ctx;
    ConsoleUi ui;
    startCore(ctx, ui, options);
    if (!openIconProgramOrReport(ctx, file, "print", "print")) return kExitError;

    ui::PrintSource source;  // Main's icon listing, without the grid
    const support::Status written = ui::writePdf(pdf, ctx, source);
    if (!written) {
        std::fprintf(stderr, "flowtilec print: %s\n", failureText(written.failure()).c_str());
        return kExitError;
    }
    return kExitOk;
}

}  // namespace flowtile::cli
