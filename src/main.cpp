// flowtile: the desktop application.
#include <QApplication>

#include "app/app_context.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(flowtile::app::kApplicationTitle));
    flowtile::app::AppContext ctx;
    flowtile::app::startApplication(ctx, QCoreApplication::applicationFilePath().toStdString());
    flowtile::ui::MainWindow w(ctx);
    w.show();
    return QApplication::exec();
}
