// flowtile: the desktop application.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "core/context/app_context.h"
#include "core/model/version.h"
#include "ui/app/main_window.h"

namespace {

// --startup-probe: quits at the first paint after the first activation, so a
// benchmark can time start-up to a painted main window from outside.
class FirstPaintQuit : public QObject {
public:
    explicit FirstPaintQuit(const flowtile::ui::MainWindow& w) : w_(w) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && w_.activated() && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const flowtile::ui::MainWindow& w_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("flowtile %s\n", FLOWTILE_VERSION);
            return 0;
        }
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(FLOWTILE_VERSION));
    // The installed menu entry and icon (flowtile.desktop, icon theme name "flowtile").
    QGuiApplication::setDesktopFileName(QStringLiteral("flowtile"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("flowtile")));
    QApplication::setApplicationName(QString::fromLatin1(flowtile::model::kApplicationTitle));

    // Arguments: an optional program file opened into Main; the hidden
    // "--screenshot FILE" renders the window after start-up and quits, and
    // "--startup-probe" quits once the started window has painted.
    QString startFile;
    QString screenshot;
    bool startupProbe = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == QStringLiteral("--startup-probe")) {
            startupProbe = true;
        } else if (startFile.isEmpty()) {
            startFile = args[i];
        }
    }

    flowtile::app::AppContext ctx;
    flowtile::app::startApplication(ctx, QCoreApplication::applicationFilePath().toStdString());
    flowtile::ui::MainWindow w(ctx, startFile);
    FirstPaintQuit probe(w);
    if (startupProbe) qapp.installEventFilter(&probe);
    w.show();
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1200, &w, [&w, screenshot] {
            w.grab().save(screenshot);
            QApplication::exit(0);
        });
    }
    return QApplication::exec();
}
