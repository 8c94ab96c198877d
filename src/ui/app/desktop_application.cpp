#include "ui/app/desktop_application.h"

#include <QApplication>
#include <QIcon>
#include <memory>

#include "core/context/app_context.h"
#include "core/model/version.h"
#include "core/support/text_file.h"
#include "ui/app/main_window.h"
#include "ui/app/robot_choice.h"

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

    auto ctx = std::make_unique<context::AppContext>();
    context::startApplication(*ctx, executablePath);
    // A first run asks which robot the user has (unless a school default
    // already names it), and starts again for it when it is another.
    if (!support::fileExists(ctx->settingsPath) && !ctx->settings.titleNamed) {
        if (const auto chosen = askRobot(nullptr, ctx->language(), ctx->applicationTitle,
                                         QString::fromStdString(ctx->programFolder))) {
            if (*chosen != ctx->applicationTitle) {
                ctx = std::make_unique<context::AppContext>();
                ctx->requestedTitle = *chosen;
                context::startApplication(*ctx, executablePath);
            }
            ctx->settings.titleChosen = true;
        }
    }
    QApplication::setApplicationName(QString::fromStdString(ctx->applicationTitle));
    MainWindow w(*ctx, startFile);
    if (beforeShow) beforeShow(w);
    w.show();
    return QApplication::exec();
}

}  // namespace flowtile::ui
