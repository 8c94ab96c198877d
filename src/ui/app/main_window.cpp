#include "app/main_window.h"

#include <QMdiArea>

namespace flowtile::ui {

MainWindow::MainWindow(app::AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setWindowTitle(QString::fromLatin1(app::kApplicationTitle) + QStringLiteral("  [ ") +
                   QString::fromLatin1(app::kVersionText) + QStringLiteral(" ]"));
    setCentralWidget(new QMdiArea(this));
}

}  // namespace flowtile::ui
