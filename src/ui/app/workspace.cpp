#include "ui/app/workspace.h"

#include <QPainter>

namespace flowtile::ui {

Workspace::Workspace(QWidget* parent) : QMdiArea(parent) {
    setObjectName(QStringLiteral("imgTarvo"));
}

void Workspace::setWallpaper(const QPixmap& pm) {
    wallpaper_ = pm;
    scaled_ = QPixmap();
    viewport()->update();
}

void Workspace::setLogo(const QPixmap& pm) {
    logo_ = pm;
    viewport()->update();
}

void Workspace::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QRect r = viewport()->rect();
    p.fillRect(r, QColor(0x3a, 0x4a, 0x5c));
    if (!wallpaper_.isNull()) {
        if (scaled_.isNull() || scaledFor_ != r.size()) {
            scaled_ = wallpaper_.scaled(r.size(), Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation);
            scaledFor_ = r.size();
        }
        // Cropped from the top and the left: the picture's lettering sits at
        // its bottom right and stays whole however wide the frame (the C-Code
        // style hides the command panel) or tall it is.
        p.drawPixmap(r.width() - scaled_.width(), r.height() - scaled_.height(), scaled_);
    }
    if (!logo_.isNull()) {
        p.drawPixmap(r.width() - logo_.width() - 8, r.height() - logo_.height() - 8, logo_);
    }
}

}  // namespace flowtile::ui
