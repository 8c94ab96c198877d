/*
 * Builds the modal Pixy camera dialog as a view over tools::PixyMonitor: four Ruler widgets frame
 * a PixyGraph picture of the model's rectangles, and beside them sit a signature legend, the block
 * text, the threshold spin box and the close button. The constructor registers the window with the
 * model through setView, and the destructor clears that registration. Clicks and threshold changes
 * go straight to the model. refresh, the PixyView hook, copies the model's caption, visibility
 * flag and text into the widgets and repaints the picture. run brackets exec between the model's
 * activate/show calls and its close call.
 */
#include "ui/tools/pixy_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"

namespace flowtile::ui {

namespace {

constexpr int kMargin = 10;       // ruler start and end beyond the picture's edges (left, right)
constexpr int kWideMargin = 16;   // the same for the top and bottom rulers, whose labels are wider
constexpr int kRulerDepth = 44;   // left and right rulers' width
constexpr int kRulerHeight = 30;  // top and bottom rulers' height

QColor toQt(tools::Rgb c) { return {c.r, c.g, c.b}; }

enum class Side { Left, Top, Right, Bottom };

// One ruler picture beside the camera picture.
class Ruler : public QWidget {
public:
    Ruler(Side side, QWidget* parent) : QWidget(parent), side_(side) {
        const bool vertical = side == Side::Left || side == Side::Right;
        // Vertical rulers scale to 200 and horizontal ones to 320. Both ends get the same margin,
        // kMargin vertically and kWideMargin horizontally, which must match the offsets the
        // constructor of PixyWindow uses to place the rulers.
        scale_.maxValue = vertical ? 200 : 320;
        scale_.startMargin = vertical ? kMargin : kWideMargin;
        scale_.endMargin = scale_.startMargin;
        // Indexed by Side's underlying value, so this order must stay Left, Top, Right, Bottom
        // like the enum.
        const char* names[] = {"imgLeft", "imgTop", "imgRight", "imgBottom"};
        setObjectName(QLatin1String(names[static_cast<int>(side)]));
        // The long side is the picture's length plus both margins. For example, a vertical ruler
        // is kPixyGraphHeight + 20 pixels tall, so its tick range covers exactly the picture once
        // it is raised by kMargin.
        if (vertical)
            setFixedSize(kRulerDepth, tools::kPixyGraphHeight + 2 * kMargin);
        else
            setFixedSize(tools::kPixyGraphWidth + 2 * kWideMargin, kRulerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The rulers reach past the picture's corners and overlap there: the
        // panel behind them carries the background, so none hides another's ticks.
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1));
        const bool vertical = side_ == Side::Left || side_ == Side::Right;
        const int length = vertical ? height() : width();
        // The base line lies on the edge next to the picture.
        const int base = side_ == Side::Left ? width() - 1 : side_ == Side::Top ? height() - 1 : 0;
        // Ticks grow away from the picture. On the Left ruler (width 44, base 43), a tick of
        // length 6 runs from x 43 to x 37.
        const int dir = side_ == Side::Left || side_ == Side::Top ? -1 : 1;
        const QFontMetrics fm(font());
        if (scale_.drawBaseline) {
            if (vertical)
                p.drawLine(base, scale_.startMargin, base, length - scale_.endMargin);
            else
                p.drawLine(scale_.startMargin, base, length - scale_.endMargin, base);
        }
        // Tick positions are measured along the whole widget, margins included.
        for (const tools::RulerTick& t : tools::rulerTicks(scale_, length)) {
            const int tip = base + dir * t.length;
            if (vertical)
                p.drawLine(base, t.position, tip, t.position);
            else
                p.drawLine(t.position, base, t.position, tip);
            if (!t.labelled || !scale_.drawLabels) continue;
            const QString text = QString::number(t.value);
            const int w = fm.horizontalAdvance(text);
            // Shifts the label's baseline so its ascent is roughly centred on the tick's row.
            const int mid = fm.ascent() / 2 - 1;
            switch (side_) {
                case Side::Left:
                    // Right-aligned, ending 2 pixels before the tick's tip.
                    p.drawText(tip - 2 - w, t.position + mid, text);
                    break;
                case Side::Right:
                    p.drawText(tip + 2, t.position + mid, text);
                    break;
                case Side::Top:
                    // Centred on the tick, with its baseline 2 pixels above the tip.
                    p.drawText(t.position - w / 2, tip - 2, text);
                    break;
                case Side::Bottom:
                    // Adding the ascent puts the text's top just below the tip, since drawText
                    // takes a baseline.
                    p.drawText(t.position - w / 2, tip + 1 + fm.ascent(), text);
                    break;
            }
        }
    }

private:
    Side side_;
    tools::RulerScale scale_;
};

// A legend picture: the signature's rectangle.
class LegendBox : public QWidget {
public:
    LegendBox(int signature, QWidget* parent) : QWidget(parent), signature_(signature) {
        // Gives the names imgNo1 to imgNo8.
        setObjectName(QStringLiteral("imgNo%1").arg(signature));
        setFixedSize(34, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(QPen(toQt(tools::signatureColour(signature_)), 2));
        // Inset by one pixel with a width and height 3 smaller, so the 2-pixel pen stays inside
        // the 34x18 widget.
        p.drawRect(QRect(1, 1, width() - 3, height() - 3));
    }

private:
    int signature_;
};

}  // namespace

// imgGraph: black, white centre lines, the latest frame's blocks in their colours.
class PixyGraph : public QWidget {
public:
    PixyGraph(tools::PixyMonitor& model, QWidget* parent) : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("imgGraph"));
        setFixedSize(tools::kPixyGraphWidth, tools::kPixyGraphHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(QPen(Qt::white, 1));
        // White cross through the picture's centre; the vertical line is drawn next.
        p.drawLine(0, height() / 2, width(), height() / 2);
        p.drawLine(width() / 2, 0, width() / 2, height());
        p.setBrush(Qt::NoBrush);
        for (const tools::PixyRect& r : model_.rectangles()) {
            p.setPen(QPen(toQt(r.colour), 1));
            // Each rectangle is given by its corner points in picture pixels, as the model stores
            // them.
            p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
        }
    }

private:
    tools::PixyMonitor& model_;
};

PixyWindow::PixyWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent)
    : QDialog(parent), model_(ctx, link) {
    setObjectName(QStringLiteral("frmPixy"));
    model_.setView(this);
    setWindowTitle(fromCp(model_.caption));

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(12);

    // The picture with a ruler on every side, ruler ends reaching past its corners.
    auto* pictures = new QWidget(this);
    const int w = tools::kPixyGraphWidth, h = tools::kPixyGraphHeight;
    // Ruler depth on both sides plus the picture. The rulers are longer than the picture by their
    // margins, so they overlap at the corners.
    pictures->setFixedSize(kRulerDepth * 2 + w, kRulerHeight * 2 + h);
    pictures->setAutoFillBackground(true);
    QPalette face = pictures->palette();
    // The panel takes the button colour, so the corner overlaps, where no ruler paints a
    // background, look uniform.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    pictures->setPalette(face);
    auto* top = new Ruler(Side::Top, pictures);
    // Shifted left by kWideMargin, so the ruler's start margin ends at the picture's left edge: 44
    // − 16 = 28, and 28 + 16 = 44.
    top->move(kRulerDepth - kWideMargin, 0);
    auto* bottom = new Ruler(Side::Bottom, pictures);
    bottom->move(kRulerDepth - kWideMargin, kRulerHeight + h);
    auto* left = new Ruler(Side::Left, pictures);
    // Raised by kMargin: y = 30 − 10 = 20, so its ticks begin at the picture's top, y 30.
    left->move(0, kRulerHeight - kMargin);
    auto* right = new Ruler(Side::Right, pictures);
    // Starts just right of the picture, at kRulerDepth + w.
    right->move(kRulerDepth + w, kRulerHeight - kMargin);
    imgGraph_ = new PixyGraph(model_, pictures);
    imgGraph_->move(kRulerDepth, kRulerHeight);
    root->addWidget(pictures, 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("signature"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    side->addWidget(heading);
    auto* legend = new QGridLayout;
    legend->setHorizontalSpacing(6);
    legend->setVerticalSpacing(3);
    // Grid rows 0–7 hold signatures 1–8.
    for (int s = 1; s <= 8; ++s) {
        auto* label = new QLabel(QStringLiteral("No.%1 : ").arg(s), this);
        auto* box = new LegendBox(s, this);
        legend->addWidget(label, s - 1, 0);
        legend->addWidget(box, s - 1, 1);
        // The eighth entry is not offered.
        label->setVisible(s != 8);
        box->setVisible(s != 8);
    }
    side->addLayout(legend);
    labelData_ = new QLabel(this);
    labelData_->setObjectName(QStringLiteral("labelData"));
    labelData_->setFont(QFont(QStringLiteral("Monospace"), 9));
    labelData_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    labelData_->setMinimumSize(260, 160);
    labelData_->setFrameShape(QFrame::Panel);
    labelData_->setFrameShadow(QFrame::Sunken);
    side->addWidget(labelData_, 1);
    pnlThreshold_ = new QWidget(this);
    pnlThreshold_->setObjectName(QStringLiteral("pnlThreshold"));
    auto* th = new QHBoxLayout(pnlThreshold_);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(new QLabel(QStringLiteral("Threshold"), pnlThreshold_));
    spinEditThreshold_ = new QSpinBox(pnlThreshold_);
    spinEditThreshold_->setObjectName(QStringLiteral("spinEditThreshold"));
    // The spin box keeps values between 0 and kPixyThresholdMax inclusive.
    spinEditThreshold_->setRange(0, tools::kPixyThresholdMax);
    th->addWidget(spinEditThreshold_, 1);
    side->addWidget(pnlThreshold_);
    btnClose_ = new QPushButton(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    // Without autoDefault, pressing Enter in the spin box does not press Close.
    btnClose_->setAutoDefault(false);
    side->addWidget(btnClose_);
    root->addLayout(side);
    // The dialog's size follows its contents' size hint, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnClose_, &QPushButton::clicked, this, [this] { model_.closeClicked(); });
    // valueChanged fires on every change, including each typed digit, so the model sees
    // intermediate values.
    connect(spinEditThreshold_, &QSpinBox::valueChanged, this,
            [this](int v) { model_.thresholdChanged(v); });
}

// Cleared here, before the members are destroyed, so the model is left holding no pointer to this
// window.
PixyWindow::~PixyWindow() { model_.setView(nullptr); }

// onActivate and onShow run before the modal loop starts. onClose runs once exec returns, whether
// through closeWindow's done, Escape, or the window's close box.
int PixyWindow::run() {
    model_.onActivate();
    model_.onShow();
    const int result = exec();
    model_.onClose();
    return result;
}

// Reads only the model's current fields, so it can be called any number of times.
void PixyWindow::refresh() {
    btnClose_->setText(fromCp(model_.closeCaption));
    pnlThreshold_->setVisible(model_.thresholdVisible);
    labelData_->setText(fromCp(model_.labelData));
    // Schedules a repaint; PixyGraph then reads the model's rectangles.
    imgGraph_->update();
}

}  // namespace flowtile::ui
