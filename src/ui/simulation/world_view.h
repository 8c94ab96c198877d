// The simulated world seen from above: the floor (and its image), tapes,
// walls, boxes, cylinders, lights, the robot with its sensors' mount points
// (each labelled with its connector's name, the labels laid out so that none
// covers another) and what they look at, the path driven and the faint path
// of the run before. The wheel scales it about the mouse, a drag on the floor pans it,
// a drag on the robot moves its start (with the right button: turns it). In
// an editing mode clicks draw a tape line or a wall, or place a light.
#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "core/simulation/simulator.h"
#include "core/simulation/world.h"

namespace flowtile::ui {

class WorldView : public QWidget {
    Q_OBJECT
public:
    enum class Tool { None, Tape, Wall, Light };

    explicit WorldView(QWidget* parent = nullptr);

    void setWorld(const simulation::World& world);
    const simulation::World& world() const { return world_; }
    void setRobot(const simulation::Pose& pose);
    void setPath(std::vector<simulation::Vec> path);
    void appendPath(const std::vector<simulation::Vec>& points);
    // The path of the run before (drawn faint); empty: none.
    void setGhost(std::vector<simulation::Vec> ghost);
    const std::vector<simulation::Vec>& path() const { return path_; }
    const std::vector<simulation::Vec>& ghost() const { return ghost_; }
    // The names the robot's connectors are labelled with ("" for CNn).
    void setConnectorNames(const std::array<QString, simulation::kMaxConnectors>& names);
    // Where each sensor's label is drawn now (widget coordinates), in the
    // order of the robot's sensors.
    std::vector<QRectF> connectorLabelRects() const;
    void setTool(Tool tool);
    Tool tool() const { return tool_; }
    // Scales the field to fill the view (and to follow its size again).
    void fit();

    // Field (mm) and widget coordinates.
    QPointF toView(simulation::Vec p) const;
    simulation::Vec toField(QPointF p) const;
    double scale() const { return scale_; }

signals:
    // The user dropped the robot at a new start pose.
    void robotPlaced(const simulation::Pose& pose);
    // A tape, wall or light was added to the world.
    void worldEdited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawStatic(QPainter& p) const;  // the world without the robot
    void drawRobot(QPainter& p) const;
    QString connectorLabel(int connector) const;
    void drawPolyline(QPainter& p, const std::vector<simulation::Vec>& points) const;
    void invalidate();
    void finishTape();

    simulation::World world_;
    simulation::Pose pose_;
    std::vector<simulation::Vec> path_;
    std::vector<simulation::Vec> ghost_;
    double scale_ = 0.3;       // pixels per mm
    QPointF origin_;           // widget position of field (0, 0)
    bool userPlaced_ = false;  // the user scaled or panned: a resize keeps the scale
    QPixmap cache_;            // the world, the ghost and the path at the current scale and origin
    std::size_t pathDrawn_ = 0;  // the path's points in the picture
    QImage floorImage_;
    std::array<QString, simulation::kMaxConnectors> names_;

    enum class Drag { None, Pan, Move, Turn };
    Drag drag_ = Drag::None;
    QPointF dragFrom_;
    QPointF originFrom_;
    Tool tool_ = Tool::None;
    std::vector<simulation::Vec> drawing_;  // the tape being drawn
    QPointF hover_;
};

}  // namespace flowtile::ui
