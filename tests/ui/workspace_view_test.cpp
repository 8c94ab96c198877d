// The frame's wallpaper keeps its bottom right (where the picture carries
// its lettering) in view in a frame of any shape: the C-Code style hides the
// command panel and leaves a wide frame.
#include <QPainter>
#include <QtTest>

#include "ui/app/workspace.h"

using namespace flowtile;

class WorkspaceViewTest : public QObject {
    Q_OBJECT
private slots:
    void wallpaperKeepsItsBottomRight();
};

void WorkspaceViewTest::wallpaperKeepsItsBottomRight() {
    // A 16:10 picture, blue with a red block in its bottom-right corner.
    QPixmap picture(160, 100);
    picture.fill(Qt::blue);
    {
        QPainter p(&picture);
        p.fillRect(QRect(140, 90, 20, 10), Qt::red);
    }
    for (const QSize size : {QSize(900, 240), QSize(240, 900), QSize(640, 400)}) {
        ui::Workspace w(nullptr);
        w.resize(size);
        w.setWallpaper(picture);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage shown = w.viewport()->grab().toImage();
        const QColor corner = shown.pixelColor(shown.width() - 3, shown.height() - 3);
        QVERIFY2(corner.red() > 200 && corner.blue() < 60,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        // The rest is the picture too, not the frame's colour.
        const QColor far = shown.pixelColor(2, 2);
        QVERIFY(far.blue() > 200 && far.red() < 60);
    }
}

QTEST_MAIN(WorkspaceViewTest)
#include "workspace_view_test.moc"
