#include "ui/app/desktop_application.h"

#include <QApplication>
#include <QIcon>

#include "core/context/app_context.h"
#include "core/model/version.h"
#include "ui/app/main_window.h"

namespace flowtile::ui {

int runDesktopApplication(const std::string& executablePath,
                          const std::function<void(MainWindow&)>& beforeShow) {
    QApplication::setApplicationVersion(QStringLiteral(FLOWTILE_VERSION));
    // The installed menu entry and icon (flowtile.desktop, icon theme name "flowtile").
    QGuiApplication::setDesktopFileName(QStringLiteral("flowtile"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("flowtile")));
    QApplication::setApplicationName(QString::fromLatin1(model::kApplicationTitle));

    // The one argument: an optional program file opened into Main.
    const QStringList args = QCoreApplication::arguments();
    const QString startFile = args.size() > 1 ? args[1] : QString();

    context::AppContext ctx;
    context::startApplication(ctx, executablePath);
    MainWindow w(ctx, startFile);
    if (beforeShow) beforeShow(w);
    w.show();
    return QApplication::exec();
}

}  // namespace flowtile::ui
