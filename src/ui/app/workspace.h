// The frame's background: the wallpaper picture over the workspace, and the
// product logo at the bottom right in the profile that has one.
#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace flowtile::ui {

class Workspace : public QMdiArea {
public:
    explicit Workspace(QWidget* parent);
    void setWallpaper(const QPixmap& pm);
    void setLogo(const QPixmap& pm);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap wallpaper_;
    QPixmap scaled_;
    QSize scaledFor_;
    QPixmap logo_;
};

}  // namespace flowtile::ui
