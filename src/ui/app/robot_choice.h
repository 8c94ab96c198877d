// Which robot the user has: asked on a first run, and from Option → Robot.
// The choice is one of the products' titles; the profile follows from it
// when Flowtile starts.
#pragma once

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace flowtile::ui {

// Asks which robot the user has (`current` chosen at first). The title of
// the product picked, or nothing when the dialog was cancelled.
// `pictureFolder` holds the products' pictures, where there are any.
std::optional<std::string> askRobot(QWidget* parent, int language, const std::string& current,
                                    const QString& pictureFolder);

}  // namespace flowtile::ui
