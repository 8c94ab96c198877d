/*
 * Builds the modal compass monitor as a view over tools::CompassMonitor. CompassDial paints the
 * dial's marks, labels and disc into a cached pixmap, redrawing it only when the model's
 * dialDrawings counter differs from the last one drawn, and paints the needle over it on every
 * paint. CompassWindow lays out the dial, a column of pitch lamps, a row of roll lamps, the close
 * button and a two-panel status bar. refresh copies the model's caption, status text and lamp
 * colours into them and schedules a dial repaint, and run calls onShow, refreshes, runs the modal
 * loop and calls onClose.
 */
#include "ui/tools/compass_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"

namespace flowtile::ui {

namespace {

constexpr int kDialSize = 380;
const QColor kSkyBlue(166, 202, 240);

QPoint toQt(tools::Point p) { return {p.x, p.y}; }

QString lampStyle(tools::Lamp lamp) {
    // Blue and Green get their own colours; any other lamp value is shown white.
    const char* colour = lamp == tools::Lamp::Blue    ? "#0000ff"
                         : lamp == tools::Lamp::Green ? "#00c000"
                                                      : "#ffffff";
    return QStringLiteral("QFrame { background: %1; border: 1px solid #606060; }")
        .arg(QLatin1String(colour));
}

}  // namespace

// imgScale: the dial drawn once per show, the needle over it.
class CompassDial : public QWidget {
public:
    CompassDial(tools::CompassMonitor& model, QWidget* parent) : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("imgScale"));
        setFixedSize(kDialSize, kDialSize);
    }
    void redrawDial() {
        // The cache is the widget's own size, the fixed kDialSize square, filled with the window
        // colour so that it blends with the dialog around it.
        dial_ = QPixmap(size());
        dial_.fill(palette().color(QPalette::Window));
        QPainter p(&dial_);
        p.setRenderHint(QPainter::Antialiasing);
        const QPoint c = toQt(model_.centre);
        p.setPen(QPen(Qt::black, 1));
        // Every mark is a line from the centre to its end; only marks flagged labelled also get
        // text at labelAt.
        for (const tools::DialMark& m : tools::dialMarks(model_.centre)) {
            p.drawLine(c, toQt(m.end));
            if (!m.labelled) continue;
            const QString text = QString::fromStdString(m.label);
            // The font metrics measure each label's width, so the text can be centred on its
            // point.
            const QFontMetrics fm(font());
            const int w = fm.horizontalAdvance(text);
            // Centred on the point at radius 170, standing 4 pixels above it.
            p.drawText(m.labelAt.x - w / 2, m.labelAt.y - 4 + fm.ascent() / 2, text);
        }
        // The disc is painted after the marks, so it hides the part of each mark inside
        // kDialRadius and only the part beyond the rim stays visible.
        p.setBrush(kSkyBlue);
        p.drawEllipse(c, tools::kDialRadius, tools::kDialRadius);
        // Records which dial drawing the cache holds; paintEvent compares this with the model's
        // counter.
        drawn_ = model_.dialDrawings;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The cache is null on the first paint and is rebuilt whenever the model has bumped
        // dialDrawings since the last build.
        if (dial_.isNull() || drawn_ != model_.dialDrawings) redrawDial();
        QPainter p(this);
        p.drawPixmap(0, 0, dial_);
        p.setRenderHint(QPainter::Antialiasing);
        // The needle is red while the model's needleMoved is set and blue otherwise; it goes over
        // the cached dial each time, so moving it never redraws the dial.
        p.setPen(QPen(model_.needleMoved ? Qt::red : Qt::blue, 2));
        p.drawLine(toQt(model_.centre), toQt(model_.needleEnd));
        p.setBrush(Qt::black);
        p.drawEllipse(toQt(model_.centre), 3, 3);
    }

private:
    tools::CompassMonitor& model_;
    QPixmap dial_;
    // -1 until the first build; paintEvent also rebuilds while the cache is null.
    int drawn_ = -1;
};

CompassWindow::CompassWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent)
    : QDialog(parent), model_(ctx, link) {
    setObjectName(QStringLiteral("frmCmps"));
    model_.setView(this);
    setWindowTitle(fromCp(model_.caption));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* pnlBase = new QWidget(this);
    pnlBase->setObjectName(QStringLiteral("pnlBase"));
    auto* grid = new QGridLayout(pnlBase);
    grid->setContentsMargins(10, 10, 10, 6);
    grid->setSpacing(8);
    imgScale_ = new CompassDial(model_, pnlBase);
    // The model gets the dial's pixel size, the same kDialSize square the dial widget is fixed to.
    model_.setPictureSize(kDialSize, kDialSize);
    grid->addWidget(imgScale_, 0, 0);

    // Each lamp is a 26-pixel square frame that starts white until refresh paints the model's
    // colours.
    auto lamp = [&](const QString& name, QWidget* host) {
        auto* f = new QFrame(host);
        f->setObjectName(name);
        f->setFixedSize(26, 26);
        f->setStyleSheet(lampStyle(tools::Lamp::White));
        return f;
    };
    auto* pitchBox = new QVBoxLayout;
    pitchBox->setSpacing(4);
    auto* pitchLabel = new QLabel(QStringLiteral("Pitch"), pnlBase);
    pitchLabel->setAlignment(Qt::AlignCenter);
    pitchBox->addWidget(pitchLabel);
    pitchBox->addStretch(1);
    // Pitch lamps stack vertically between two stretches, centred under the "Pitch" label; the
    // roll lamps below run horizontally.
    for (int i = 0; i < tools::kLamps; ++i) {
        pitch_[static_cast<std::size_t>(i)] =
            lamp(QStringLiteral("pnlPitch%1").arg(i + 1), pnlBase);
        pitchBox->addWidget(pitch_[static_cast<std::size_t>(i)], 0, Qt::AlignHCenter);
    }
    pitchBox->addStretch(1);
    grid->addLayout(pitchBox, 0, 1);

    auto* rollBox = new QHBoxLayout;
    rollBox->setSpacing(4);
    rollBox->addStretch(1);
    rollBox->addWidget(new QLabel(QStringLiteral("Roll"), pnlBase));
    for (int i = 0; i < tools::kLamps; ++i) {
        roll_[static_cast<std::size_t>(i)] = lamp(QStringLiteral("pnlRoll%1").arg(i + 1), pnlBase);
        rollBox->addWidget(roll_[static_cast<std::size_t>(i)]);
    }
    rollBox->addStretch(1);
    grid->addLayout(rollBox, 1, 0);
    btnClose_ = new QPushButton(pnlBase);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setAutoDefault(false);
    grid->addWidget(btnClose_, 1, 1);
    root->addWidget(pnlBase);

    sBar_ = new QStatusBar(this);
    sBar_->setObjectName(QStringLiteral("sBar"));
    sBar_->setSizeGripEnabled(false);
    sBar0_ = new QLabel(sBar_);
    sBar0_->setMinimumWidth(40);
    sBar1_ = new QLabel(sBar_);
    sBar_->addWidget(sBar0_);
    sBar_->addWidget(sBar1_, 1);
    root->addWidget(sBar_);
    // The dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Close goes through the model; the model ends the dialog by calling closeWindow, which
    // finishes exec with Accepted.
    connect(btnClose_, &QPushButton::clicked, this, [this] { model_.closeClicked(); });
}

// Clears the model's view pointer so the model no longer reaches this window.
CompassWindow::~CompassWindow() { model_.setView(nullptr); }

int CompassWindow::run() {
    model_.onShow();
    // Refreshing right after onShow puts the model's captions, lamps and status on screen before
    // the modal loop starts.
    refresh();
    const int result = exec();
    model_.onClose();
    return result;
}

void CompassWindow::refresh() {
    btnClose_->setText(fromCp(model_.closeCaption));
    sBar1_->setText(fromCp(model_.status));
    for (int i = 0; i < tools::kLamps; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Stylesheets are set again on every refresh, whether or not a lamp's colour changed.
        pitch_[at]->setStyleSheet(lampStyle(model_.pitch[at]));
        roll_[at]->setStyleSheet(lampStyle(model_.roll[at]));
    }
    // update only schedules a repaint; the dial's paintEvent then decides whether the cached dial
    // must be rebuilt.
    imgScale_->update();
}

}  // namespace flowtile::ui
