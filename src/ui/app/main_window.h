#pragma once

#include <QMainWindow>

#include "app/app_context.h"

namespace flowtile::ui {

// The multiple-document frame of the desktop application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(app::AppContext& ctx, QWidget* parent = nullptr);

private:
    app::AppContext& ctx_;
};

}  // namespace flowtile::ui
