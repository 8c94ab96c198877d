#include "ui/app/cascade.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

namespace flowtile::ui {

void cascadeProgramWindows(QMdiArea* area) {
    if (!area) return;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isVisible() && !w->isMinimized()) windows << w;
    }
    if (windows.isEmpty()) return;
    const QRect space = area->viewport()->rect();
    // One title bar's height between two windows.
    const int title =
        area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first());
    const int step = std::max(title, 16) + 4;
    const int n = static_cast<int>(windows.size());
    // The offsets may use a third of the area; beyond that the cascade starts
    // over at the top left.
    const int perRun = std::max(1, std::min(space.width(), space.height()) / 3 / step + 1);
    const int run = std::min(n, perRun);
    const int width = std::max(space.width() - (run - 1) * step, space.width() * 2 / 3);
    const int height = std::max(space.height() - (run - 1) * step, space.height() * 2 / 3);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        const int k = i % perRun;
        w->setGeometry(space.x() + k * step, space.y() + k * step, width, height);
        w->raise();
    }
    area->setActiveSubWindow(windows.last());
}

}  // namespace flowtile::ui
