// Start-up to a painted main window, timed from outside: the desktop
// application's own start-up (ui/app/desktop_application.h) with a probe that
// quits at the first paint after the main window's first activation.
// scripts/bench_table.py runs it under Xvfb and takes the median of the wall
// times. It starts as the portable folder's flowtile would, reading the same
// data and settings.
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "ui/app/desktop_application.h"
#include "ui/app/main_window.h"

namespace {

class FirstPaintQuit : public QObject {
public:
    explicit FirstPaintQuit(flowtile::ui::MainWindow& w) : QObject(&w), w_(w) {}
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
    QApplication qapp(argc, argv);
    return flowtile::ui::runDesktopApplication(
        FLOWTILE_PORTABLE_DIR "/flowtile",
        [&qapp](flowtile::ui::MainWindow& w) { qapp.installEventFilter(new FirstPaintQuit(w)); });
}
