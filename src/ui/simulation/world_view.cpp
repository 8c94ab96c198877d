/*
 * Draws the simulated world from above and lets the user edit it. Field coordinates have y
 * pointing up and view coordinates have y pointing down; toView and toField convert between them
 * through scale_ and origin_, where origin_ is the view position of field point (0,0). The field,
 * its tapes, blocks, cylinders, fence and lights, the ghost path and the path so far are painted
 * into the cached pixmap cache_, and the robot with its sensor marks is drawn over it on every
 * frame. Anything that changes what the cache holds must go through invalidate(). Clicks either
 * add to the world with the current tool and emit worldEdited, or move or turn the robot and emit
 * robotPlaced on release.
 */
#include "ui/simulation/world_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

namespace flowtile::ui {

using simulation::Pose;
using simulation::Vec;

namespace {
constexpr double kPi = 3.14159265358979323846;
const QColor kBackdrop(0x3a, 0x3f, 0x46);
const QColor kWall(0x6b, 0x4a, 0x2b);
const QColor kBox(0x8d, 0x6e, 0x4c);
const QColor kBody(0x2f, 0x7d, 0xd1);
const QColor kRay(0xe0, 0x30, 0x30, 170);
const QColor kPath(0x10, 0x90, 0x40, 200);
const QColor kGhost(0x80, 0x80, 0x80, 90);

// Maps a shade from 0 to 1 onto a grey level. For example 0.5 gives lround(127.5) = 128; values
// outside the range clamp to 0 or 255.
QColor grey(double shade) {
    const int v = std::clamp(static_cast<int>(std::lround(shade * 255)), 0, 255);
    return QColor(v, v, v);
}
}  // namespace

// Opaque painting works because paintEvent covers the whole widget with the cache. Mouse tracking
// delivers moves with no button held, so hover_ follows the pointer for the rubber line of a
// drawing in progress.
WorldView::WorldView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("worldView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(320, 240);
}

// Any floor image is converted to Grayscale8 one row at a time, because QImage scan lines are
// padded to 32-bit boundaries and may be longer than the image width. The robot goes back to its
// start pose. The view is not refitted, so a user's zoom and pan survive a world change.
void WorldView::setWorld(const simulation::World& world) {
    world_ = world;
    floorImage_ = QImage();
    if (world_.field.image) {
        const auto& img = *world_.field.image;
        QImage q(img.width, img.height, QImage::Format_Grayscale8);
        for (int y = 0; y < img.height; ++y)
            std::copy_n(img.grey.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width),
                        img.width, q.scanLine(y));
        floorImage_ = q;
    }
    pose_ = world_.robot.start;
    invalidate();
}

// Only update() is needed, not invalidate(): labels are drawn by drawRobot over the cache, not
// inside it.
void WorldView::setConnectorNames(const std::array<QString, simulation::kMaxConnectors>& names) {
    names_ = names;
    update();
}

// Connectors are numbered from 1 and the names from index 0. Connector 3 with an empty name, or
// any number outside 1..kMaxConnectors, gives "CN3" (or "CN" followed by that number).
QString WorldView::connectorLabel(int connector) const {
    if (connector >= 1 && connector <= simulation::kMaxConnectors &&
        !names_[static_cast<size_t>(connector - 1)].isEmpty())
        return names_[static_cast<size_t>(connector - 1)];
    return QStringLiteral("CN%1").arg(connector);
}

// Returns one rectangle in view coordinates for each sensor, in the order of world_.robot.sensors,
// and works from the current pose_ and font. drawRobot indexes the result by sensor.
std::vector<QRectF> WorldView::connectorLabelRects() const {
    // Each label goes beside its mount point on the side facing away from
    // the robot's middle, else at the next free place around the point: a
    // place that covers no label placed before it and no mount point, and
    // lies nearer its own point than any other (so a pupil reads it as that
    // sensor's); with none free close by, the same places a label's height
    // farther out, and so on. The sensors farthest out are labelled first:
    // those nearer the middle have more room to move.
    const auto& sensors = world_.robot.sensors;
    const QPointF centre = toView({pose_.x, pose_.y});
    std::vector<QPointF> mounts;
    mounts.reserve(sensors.size());
    for (const auto& s : sensors) mounts.push_back(toView(simulation::toField(pose_, s.at)));
    // Sensor indices are sorted by their distance from the robot's centre, farthest first. The
    // sort is stable, so sensors at equal distance keep their listed order.
    std::vector<size_t> order(sensors.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return QLineF(centre, mounts[a]).length() > QLineF(centre, mounts[b]).length();
    });
    // The distance from a point to the nearest point of a rectangle; it is 0 when the point lies
    // inside.
    const auto distance = [](const QPointF& p, const QRectF& r) {
        const QPointF near(std::clamp(p.x(), r.left(), r.right()),
                           std::clamp(p.y(), r.top(), r.bottom()));
        return QLineF(p, near).length();
    };
    const QFontMetricsF fm(font());
    std::vector<std::optional<QRectF>> placed(sensors.size());
    // A pixel between labels, two around a point's dot.
    const auto free = [&](size_t own, const QRectF& r, bool nearestOwn) {
        const QRectF apart = r.adjusted(-1, -1, 1, 1);
        for (const auto& other : placed)
            if (other && apart.intersects(*other)) return false;
        // With nearestOwn set, a place is rejected if any other mount point is as near to it as
        // its own, or nearer. Ties count as nearer.
        const double mine = distance(mounts[own], r);
        for (size_t j = 0; j < mounts.size(); ++j) {
            const QPointF& m = mounts[j];
            // This 10×10 square around each mount point, its own included, keeps labels off every
            // dot.
            if (r.intersects(QRectF(m.x() - 5, m.y() - 5, 10, 10))) return false;
            if (nearestOwn && j != own && distance(m, r) <= mine) return false;
        }
        return true;
    };
    for (size_t i : order) {
        const QPointF m = mounts[i];
        // The label is as wide as its text plus 4 px of padding, and one line high.
        const QSizeF size(fm.horizontalAdvance(connectorLabel(sensors[i].connector)) + 4,
                          fm.height());
        const double w = size.width(), h = size.height();
        // The eight places around the point by their direction (degrees,
        // the view's y down), the outward one first.
        const QPointF out = m - centre;
        // The outward direction is measured in view degrees, so -90 points up the screen. A mount
        // point within 1 px of the centre has no outward direction and uses -30 instead.
        const double outward =
            std::hypot(out.x(), out.y()) < 1 ? -30 : std::atan2(out.y(), out.x()) * 180 / kPi;
        // The angle between a place and the outward direction, folded into 0..180. For outward 170
        // and place -135: |−305| mod 360 = 305, and min(305, 55) = 55.
        const auto apartFromOut = [outward](double deg) {
            const double d = std::fmod(std::abs(deg - outward), 360.0);
            return std::min(d, 360 - d);
        };
        std::optional<QRectF> chosen;
        // The first pass demands that the label lie nearest its own point. Only if no place
        // qualifies does the second pass drop that demand.
        for (bool nearestOwn : {true, false}) {
            // The gap g from the point starts at 6 px and grows by one label height per ring. With
            // h = 14 the gaps are 6, 20, 34, 48, 62 and 76 px.
            for (int ring = 0; ring < 6 && !chosen; ++ring) {
                const double g = 6 + ring * h;
                // Each entry pairs a direction with the label's top-left corner. The diagonal
                // places are offset by 0.7·g on both axes.
                std::pair<double, QPointF> places[] = {
                    {0, {m.x() + g, m.y() - h / 2}},
                    {-45, {m.x() + g * 0.7, m.y() - g * 0.7 - h}},
                    {-90, {m.x() - w / 2, m.y() - g - h}},
                    {-135, {m.x() - g * 0.7 - w, m.y() - g * 0.7 - h}},
                    {180, {m.x() - g - w, m.y() - h / 2}},
                    {135, {m.x() - g * 0.7 - w, m.y() + g * 0.7}},
                    {90, {m.x() - w / 2, m.y() + g}},
                    {45, {m.x() + g * 0.7, m.y() + g * 0.7}},
                };
                // Places are tried in order of nearness to the outward direction. The stable sort
                // keeps the listed order among places that are equally near.
                std::stable_sort(std::begin(places), std::end(places),
                                 [&](const auto& a, const auto& b) {
                                     return apartFromOut(a.first) < apartFromOut(b.first);
                                 });
                for (const auto& [deg, at] : places) {
                    const QRectF r(at, size);
                    if (free(i, r, nearestOwn)) {
                        chosen = r;
                        break;
                    }
                }
            }
            if (chosen) break;
        }
        // After 2 passes × 6 rings × 8 places with nothing free, the label goes above and to the
        // right of its point. Every entry of placed is therefore set, which the dereference below
        // relies on.
        placed[i] = chosen.value_or(QRectF(QPointF(m.x() + 6, m.y() - 2 - h), size));
    }
    std::vector<QRectF> rects;
    rects.reserve(placed.size());
    for (const auto& r : placed) rects.push_back(*r);
    return rects;
}

// While the user is dragging or turning the robot, poses from the run are dropped so they don't
// fight the hand.
void WorldView::setRobot(const Pose& pose) {
    if (drag_ == Drag::Move || drag_ == Drag::Turn) return;  // the user holds it
    pose_ = pose;
    update();
}

// A replaced path has to be redrawn from scratch, so the cache is rebuilt. appendPath only needs
// update(), because paintEvent draws only the new points into the cache.
void WorldView::setPath(std::vector<Vec> path) {
    path_ = std::move(path);
    invalidate();
}

void WorldView::appendPath(const std::vector<Vec>& points) {
    path_.insert(path_.end(), points.begin(), points.end());
    if (!points.empty()) update();
}

// The ghost is part of the cache, so a new ghost rebuilds it.
void WorldView::setGhost(std::vector<Vec> ghost) {
    ghost_ = std::move(ghost);
    invalidate();
}

// finishTape runs while tool_ still holds the old tool. A tape drawn with the Tape tool is kept;
// points from any other tool are dropped.
void WorldView::setTool(Tool tool) {
    finishTape();
    tool_ = tool;
    setCursor(tool == Tool::None ? Qt::ArrowCursor : Qt::CrossCursor);
    update();
}

// Scales the field to fit with a 10 px margin on each side. For a 400×300 view and a 1800×1200
// field: the scale is min(380/1800, 280/1200) = 0.211, origin x = (400 − 380)/2 = 10, and origin y
// = (300 + 253)/2 ≈ 277, the view row of the field's bottom edge. A view 20 px wide or less falls
// back to a scale of 0.1.
void WorldView::fit() {
    const double w = std::max(1.0, world_.field.width), h = std::max(1.0, world_.field.height);
    scale_ = std::min((width() - 20) / w, (height() - 20) / h);
    if (scale_ <= 0) scale_ = 0.1;
    origin_ = QPointF((width() - w * scale_) / 2, (height() + h * scale_) / 2);
    userPlaced_ = false;
    invalidate();
}

QPointF WorldView::toView(Vec p) const {
    return QPointF(origin_.x() + p.x * scale_, origin_.y() - p.y * scale_);
}

Vec WorldView::toField(QPointF p) const {
    return Vec{(p.x() - origin_.x()) / scale_, (origin_.y() - p.y()) / scale_};
}

void WorldView::invalidate() {
    cache_ = QPixmap();
    update();
}

void WorldView::resizeEvent(QResizeEvent*) {
    // The field fills the view until the user scales or pans it.
    if (!userPlaced_) {
        fit();
    } else {
        invalidate();
    }
}

// A list of fewer than two points draws nothing, so a one-point path or drawing is invisible.
void WorldView::drawPolyline(QPainter& p, const std::vector<Vec>& points) const {
    if (points.size() < 2) return;
    QPolygonF poly;
    poly.reserve(static_cast<int>(points.size()));
    for (const Vec& v : points) poly << toView(v);
    p.drawPolyline(poly);
}

void WorldView::drawStatic(QPainter& p) const {
    p.fillRect(rect(), kBackdrop);
    // The field's view rectangle runs from field point (0, height), its top-left on screen, to
    // (width, 0).
    const QRectF field(toView({0, world_.field.height}), toView({world_.field.width, 0}));
    if (!floorImage_.isNull())
        p.drawImage(field, floorImage_);
    else
        p.fillRect(field, grey(world_.field.shade));
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& t : world_.tapes) {
        p.setPen(QPen(grey(t.shade), std::max(1.0, t.width * scale_), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        std::vector<Vec> pts = t.points;
        // A closed tape repeats its first point so the loop shuts.
        if (t.closed && !pts.empty()) pts.push_back(pts.front());
        drawPolyline(p, pts);
    }
    // A block is a rectangle turned by angleDeg: u is half its length along that angle and v is
    // half its depth across it. The corners are center ± u ± v.
    const auto drawBlock = [&](const simulation::Block& b, const QColor& colour) {
        const double a = b.angleDeg * kPi / 180;
        const Vec u{std::cos(a) * b.length / 2, std::sin(a) * b.length / 2};
        const Vec v{-std::sin(a) * b.depth / 2, std::cos(a) * b.depth / 2};
        QPolygonF poly;
        poly << toView({b.center.x - u.x - v.x, b.center.y - u.y - v.y})
             << toView({b.center.x + u.x - v.x, b.center.y + u.y - v.y})
             << toView({b.center.x + u.x + v.x, b.center.y + u.y + v.y})
             << toView({b.center.x - u.x + v.x, b.center.y - u.y + v.y});
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(colour);
        p.drawPolygon(poly);
    };
    // Blocks 30 units deep or thinner are drawn in the wall colour, so the 10-deep walls drawn
    // with the Wall tool look like walls.
    for (const auto& b : world_.blocks) drawBlock(b, b.depth <= 30 ? kWall : kBox);
    for (const auto& c : world_.cylinders) {
        p.setPen(QPen(kBox.darker(140), 1));
        p.setBrush(kBox);
        p.drawEllipse(toView(c.center), c.radius * scale_, c.radius * scale_);
    }
    if (world_.field.fence) {
        // The fence pen is 10 field units wide, but never thinner than 2 px.
        p.setPen(QPen(kWall, std::max(2.0, 10 * scale_)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(field);
    }
    for (const auto& l : world_.lights) {
        const QPointF c = toView(l.at);
        // The glow spans 120 field units plus 8 px, so it stays visible when zoomed far out.
        QRadialGradient glow(c, 120 * scale_ + 8);
        glow.setColorAt(0, QColor(255, 240, 120, 220));
        glow.setColorAt(1, QColor(255, 240, 120, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 120 * scale_ + 8, 120 * scale_ + 8);
        p.setBrush(QColor(255, 210, 0));
        p.setPen(QPen(QColor(140, 100, 0), 1));
        p.drawEllipse(c, 5, 5);
    }
}

void WorldView::drawRobot(QPainter& p) const {
    const auto& body = world_.robot;
    const QPointF c = toView({pose_.x, pose_.y});
    const double h = pose_.headingDeg * kPi / 180;
    // Sensors first: what they look at under the body's outline.
    for (const auto& s : body.sensors) {
        const Vec at = simulation::toField(pose_, s.at);
        const QPointF m = toView(at);
        const double dir = pose_.headingDeg + s.angleDeg;
        using K = simulation::SensorKind;
        if (s.kind == K::Distance || s.kind == K::Ping) {
            // A sensor with no range of its own, 0 or less, reaches 3000 units for Ping and 800
            // for Distance.
            const double range = s.range > 0 ? s.range : (s.kind == K::Ping ? 3000 : 800);
            // When castRay finds nothing within range, the ray is drawn dashed out to the full
            // range.
            const auto hit = simulation::castRay(world_, at, dir, range);
            const double d = hit ? *hit : range;
            const double r = dir * kPi / 180;
            p.setPen(QPen(kRay, 1.5, hit ? Qt::SolidLine : Qt::DashLine));
            p.drawLine(m, toView({at.x + std::cos(r) * d, at.y + std::sin(r) * d}));
            if (s.kind == K::Ping) {
                p.setPen(QPen(QColor(0xe0, 0x30, 0x30, 70), 1));
                // A Ping sensor also gets faint lines at ±cone degrees on either side of its
                // direction.
                for (double side : {-s.cone, s.cone}) {
                    const double rr = (dir + side) * kPi / 180;
                    p.drawLine(m, toView({at.x + std::cos(rr) * d, at.y + std::sin(rr) * d}));
                }
            }
        } else if (s.kind == K::Light) {
            const double r = dir * kPi / 180;
            p.setPen(QPen(QColor(0xe0, 0xa0, 0x00), 1.5));
            p.drawLine(m, toView({at.x + std::cos(r) * 40, at.y + std::sin(r) * 40}));
        } else if (s.kind == K::Floor) {
            p.setPen(QPen(kRay, 1));
            p.setBrush(Qt::NoBrush);
            // The floor sensor's spot is drawn at no less than 2 px radius, so it stays visible
            // when zoomed out.
            const double spot = std::max(2.0, s.spot * scale_);
            p.drawEllipse(m, spot, spot);
        }
    }
    // The body, its wheels and a nose that shows the heading.
    p.setPen(QPen(kBody.darker(150), 1.5));
    QColor fill = kBody;
    fill.setAlpha(150);
    p.setBrush(fill);
    p.drawEllipse(c, body.radius * scale_, body.radius * scale_);
    p.setPen(QPen(Qt::black, std::max(2.0, 12 * scale_), Qt::SolidLine, Qt::FlatCap));
    for (double side : {-1.0, 1.0}) {
        // (−sin h, cos h) is the left-hand normal of the heading, so side +1 is the left wheel and
        // −1 the right, each half the track from the centre. Each wheel is drawn 50 units long.
        const Vec w{pose_.x - std::sin(h) * side * body.track / 2,
                    pose_.y + std::cos(h) * side * body.track / 2};
        p.drawLine(toView({w.x - std::cos(h) * 25, w.y - std::sin(h) * 25}),
                   toView({w.x + std::cos(h) * 25, w.y + std::sin(h) * 25}));
    }
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(c,
               toView({pose_.x + std::cos(h) * body.radius, pose_.y + std::sin(h) * body.radius}));
    // Labels are placed again on every frame because they depend on the robot's current pose.
    const std::vector<QRectF> labels = connectorLabelRects();
    for (size_t i = 0; i < body.sensors.size(); ++i) {
        const auto& s = body.sensors[i];
        const QPointF m = toView(simulation::toField(pose_, s.at));
        const QRectF& r = labels[i];
        // A label set farther out is tied to its point by a thin line.
        const QPointF near(std::clamp(m.x(), r.left(), r.right()),
                           std::clamp(m.y(), r.top(), r.bottom()));
        // The leader line appears only when the label's nearest edge is more than 12 px from its
        // point.
        if (QLineF(m, near).length() > 12) {
            p.setPen(QPen(QColor(255, 255, 255, 160), 1));
            p.drawLine(m, near);
        }
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xff, 0x40, 0x40));
        p.drawEllipse(m, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawRoundedRect(r, 2, 2);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, connectorLabel(s.connector));
    }
}

void WorldView::paintEvent(QPaintEvent*) {
    // The world, the ghost and the path so far are kept in a picture: a frame
    // adds only the path's new points to it, then draws the robot over it.
    if (cache_.isNull() || cache_.size() != size() * devicePixelRatioF()) {
        cache_ = QPixmap(size() * devicePixelRatioF());
        cache_.setDevicePixelRatio(devicePixelRatioF());
        QPainter cp(&cache_);
        drawStatic(cp);
        cp.setBrush(Qt::NoBrush);
        cp.setPen(QPen(kGhost, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        drawPolyline(cp, ghost_);
        // A fresh cache holds none of the path yet, so the whole path is drawn on the next step.
        pathDrawn_ = 0;
    }
    // pathDrawn_ is the index of the last point already drawn. Drawing restarts from that point so
    // the new segments join the old ones: with 10 points drawn (pathDrawn_ = 9) and 4 appended,
    // points 9 to 13 are drawn. At least one new segment is needed.
    if (pathDrawn_ + 1 < path_.size()) {
        QPainter cp(&cache_);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.setPen(QPen(kPath, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const auto from = path_.begin() + static_cast<std::ptrdiff_t>(pathDrawn_);
        drawPolyline(cp, std::vector<Vec>(from, path_.end()));
        pathDrawn_ = path_.size() - 1;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
    p.setRenderHint(QPainter::Antialiasing);
    drawRobot(p);
    // Points of a drawing in progress get a dashed rubber line out to the pointer.
    if (tool_ != Tool::None) {
        p.setPen(QPen(QColor(0, 0, 0, 160), 2, Qt::DashLine));
        std::vector<Vec> pts = drawing_;
        if (!pts.empty()) pts.push_back(toField(hover_));
        drawPolyline(p, pts);
    }
}

void WorldView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units of angleDelta, and each notch zooms by a factor of 1.2, clamped
    // to 0.02..20. The origin is then recomputed so that the field point under the pointer stays
    // under it.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const QPointF at = event->position();
    const Vec fixed = toField(at);
    scale_ = std::clamp(scale_ * std::pow(1.2, steps), 0.02, 20.0);
    origin_ = QPointF(at.x() - fixed.x * scale_, at.y() + fixed.y * scale_);
    userPlaced_ = true;
    invalidate();
}

void WorldView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const Vec f = toField(at);
    if (tool_ != Tool::None && event->button() == Qt::LeftButton) {
        if (tool_ == Tool::Light) {
            // A light is added where the user clicked.
            world_.lights.push_back({f, 1});
            invalidate();
            emit worldEdited();
        } else {
            drawing_.push_back(f);
            // The second click of the Wall tool makes a 10-deep block between the two points. Its
            // length is increased by 10, which extends it 5 units past each clicked point.
            if (tool_ == Tool::Wall && drawing_.size() == 2) {
                const Vec a = drawing_[0], b = drawing_[1];
                simulation::Block wall;
                wall.center = {(a.x + b.x) / 2, (a.y + b.y) / 2};
                wall.length = std::hypot(b.x - a.x, b.y - a.y) + 10;
                wall.depth = 10;
                wall.angleDeg = std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi;
                world_.blocks.push_back(wall);
                drawing_.clear();
                invalidate();
                emit worldEdited();
            }
            update();
        }
        return;
    }
    if (tool_ == Tool::Tape && event->button() == Qt::RightButton) {
        finishTape();
        return;
    }
    // The robot can be grabbed within its radius, or within 12 px converted to field units,
    // whichever is larger.
    const bool onRobot =
        std::hypot(f.x - pose_.x, f.y - pose_.y) <= std::max(world_.robot.radius, 12 / scale_);
    dragFrom_ = at;
    originFrom_ = origin_;
    // A right click away from the robot starts no drag.
    if (onRobot && event->button() == Qt::LeftButton)
        drag_ = Drag::Move;
    else if (onRobot && event->button() == Qt::RightButton)
        drag_ = Drag::Turn;
    else if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        drag_ = Drag::Pan;
    if (drag_ == Drag::Move || drag_ == Drag::Turn) setCursor(Qt::ClosedHandCursor);
}

void WorldView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    hover_ = at;
    switch (drag_) {
        case Drag::Pan:
            // The origin follows the pointer's movement since the press, measured from the origin
            // at that time.
            origin_ = originFrom_ + (at - dragFrom_);
            userPlaced_ = true;
            invalidate();
            break;
        case Drag::Move: {
            const Vec f = toField(at);
            // A dragged robot is kept inside the field.
            pose_.x = std::clamp(f.x, 0.0, world_.field.width);
            pose_.y = std::clamp(f.y, 0.0, world_.field.height);
            update();
            break;
        }
        case Drag::Turn: {
            const Vec f = toField(at);
            // Within 1 unit of the centre the direction is undefined, so the heading is left as it
            // is. Otherwise the heading points at the pointer, in whole degrees shifted into
            // 0..360.
            if (std::hypot(f.x - pose_.x, f.y - pose_.y) > 1) {
                double deg = std::atan2(f.y - pose_.y, f.x - pose_.x) * 180 / kPi;
                if (deg < 0) deg += 360;
                pose_.headingDeg = std::round(deg);
            }
            update();
            break;
        }
        case Drag::None:
            if (tool_ != Tool::None && !drawing_.empty()) update();
            break;
    }
}

// Only moving or turning the robot emits robotPlaced; a pan emits nothing.
void WorldView::mouseReleaseEvent(QMouseEvent*) {
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was == Drag::Move || was == Drag::Turn) {
        setCursor(tool_ == Tool::None ? Qt::ArrowCursor : Qt::CrossCursor);
        emit robotPlaced(pose_);
    }
}

// With the Tape tool, a double click ends the tape instead of being passed on.
void WorldView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (tool_ == Tool::Tape) {
        finishTape();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void WorldView::keyPressEvent(QKeyEvent* event) {
    if (tool_ == Tool::Tape && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        finishTape();
        return;
    }
    // Escape drops the points in progress for any tool but commits nothing.
    if (event->key() == Qt::Key_Escape && tool_ != Tool::None) {
        drawing_.clear();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A tape drawn with at least two points joins the world.
void WorldView::finishTape() {
    // A double click leaves its second press as a point of its own.
    while (drawing_.size() >= 2) {
        // Trailing points within 1 unit of the point before them are dropped, down to two points
        // at least.
        const Vec& a = drawing_[drawing_.size() - 1];
        const Vec& b = drawing_[drawing_.size() - 2];
        if (std::hypot(a.x - b.x, a.y - b.y) > 1) break;
        drawing_.pop_back();
    }
    // Only the Tape tool turns its points into a tape. A single Wall point, for example, is simply
    // cleared.
    if (tool_ == Tool::Tape && drawing_.size() >= 2) {
        simulation::Tape t;
        t.points = drawing_;
        world_.tapes.push_back(t);
        invalidate();
        emit worldEdited();
    }
    drawing_.clear();
    update();
}

}  // namespace flowtile::ui
