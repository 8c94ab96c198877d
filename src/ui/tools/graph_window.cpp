/*
 * Builds the sensor-graph dialog as a view over tools::GraphRecorder. The model calls refresh when
 * captions or states change and plotChanged when the data does; plotChanged starts a 16 ms
 * single-shot timer so a burst of changes ends in one replot. replot reads the sample buffer,
 * settles the time range, decimates each shown channel to about one point per plot column and
 * hands the polygons to PlotLines, which paints them over the chart, while the chart's axes carry
 * the time and value scales. The window also asks the start question, runs the file dialogs for
 * data and pictures, and routes closing through the model's closeQuery unless the link closed it.
 */
#include "ui/tools/graph_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <vector>

#include "core/context/message_ids.h"
#include "core/tools/graph_plot.h"
#include "ui/common/qt_text.h"
#include "ui/common/widget_parts.h"
#include "ui/serial/com_window.h"

namespace flowtile::ui {

namespace {

QColor seriesQColor(int channel) {
    // The colour comes packed as 0xRRGGBB: for example 0x00C000 splits into red 0, green 192, blue
    // 0.
    const unsigned rgb = tools::seriesColour(channel);
    return QColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Milliseconds to add to a civil time count to get the epoch time the axis
// shows (the local time zone's offset at that moment).
qint64 epochOffset(const tools::GraphSample& s) {
    const QDate date(s.time.year, s.time.month, s.time.day);
    const QTime time(s.time.hour, s.time.minute, s.time.second, s.time.millisecond);
    // An invalid date or time gives offset 0, and the axis then shows the raw millisecond count as
    // if it were epoch time.
    if (!date.isValid() || !time.isValid()) return 0;
    // Example: a sample with ms 5000 stamped 12:00:05 local gives offset = epoch(12:00:05) − 5000,
    // so a sample with ms 0 is shown at 12:00:00.
    return QDateTime(date, time).toMSecsSinceEpoch() - s.ms;
}

// Ticks of the time axis that fall on round times for each span.
int spanTicks(int spanIndex) {
    static constexpr int kTicks[tools::kSpanCount] = {11, 7, 7, 6, 6, 7, 7, 7};
    // Any index outside the table gets 7 ticks.
    return spanIndex >= 0 && spanIndex < tools::kSpanCount ? kTicks[spanIndex] : 7;
}

}  // namespace

// The 20 lines, painted straight into the chart's plot area from the
// decimated points: the chart's own line series rebuild their geometry for
// every point on every change of the data or the axes, which at a full
// buffer costs more than a frame.
class GraphWindow::PlotLines : public QGraphicsItem {
public:
    // As a child of the chart it sits in the chart's scene; the high z value paints it over the
    // plot background and the chart's own series.
    explicit PlotLines(QChart* chart) : QGraphicsItem(chart), chart_(chart) { setZValue(1000); }

    std::array<QPolygonF, tools::kGraphChannels> lines;  // x: ms from xMin, y: the value
    std::array<QPen, tools::kGraphChannels> pens;
    std::array<bool, tools::kGraphChannels> shown{};
    // xSpan is the time range in ms, yMin the value at the plot's bottom edge, ySpan the value
    // range; when either span is zero or less, paint draws nothing.
    double xSpan = 0, yMin = 0, ySpan = 0;

    void changed() {
        // The bounding rectangle follows plotArea, which may have moved, so the scene is told of
        // the geometry change before the repaint.
        prepareGeometryChange();
        update();
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF area = chart_->plotArea();
        // Nothing is drawn until replot has set both spans and while the plot area is empty.
        if (xSpan <= 0 || ySpan <= 0 || area.isEmpty()) return;
        painter->save();
        painter->setClipRect(area);
        QTransform t;
        t.translate(area.left(), area.bottom());
        t.scale(area.width() / xSpan, -area.height() / ySpan);
        // x runs 0..xSpan from the left edge to the right and y runs yMin..yMin+ySpan from the
        // bottom up: with a 500-pixel-wide area and xSpan 10000, a point at 5000 ms lands 250
        // pixels from the left.
        t.translate(0, -yMin);
        // A line two pixels wide is drawn as two one-pixel lines a pixel
        // apart: thin lines take the painter's fast path, wide ones are
        // outlined point by point.
        const QTransform upper = t * painter->transform();
        // The translation is applied after the painter's transform, so the second pass sits one
        // device pixel below the first.
        const QTransform lower = upper * QTransform::fromTranslate(0, 1);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!shown[k] || lines[k].isEmpty()) continue;
            painter->setPen(pens[k]);
            for (const QTransform& pass : {upper, lower}) {
                painter->setTransform(pass);
                // A channel with one point is drawn as a point rather than as a polyline.
                if (lines[k].size() == 1) {
                    painter->drawPoints(lines[k]);
                } else {
                    painter->drawPolyline(lines[k]);
                }
            }
        }
        painter->restore();
    }

private:
    QChart* chart_;
};

GraphWindow::GraphWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent)
    : QDialog(parent), ctx_(ctx), link_(link), model_(ctx, link) {
    setObjectName("frmGraph");
    setWindowTitle("Sensor Graph");
    model_.setView(this);
    // The chime is loaded from chimes.wav in the program folder and played when the model calls
    // playChime.
    chime_.setSource(QUrl::fromLocalFile(fromPath(ctx_.programFolder + "chimes.wav")));
    // Single-shot and 16 ms: changes arriving before it fires are covered by the same replot.
    plotTimer_.setSingleShot(true);
    plotTimer_.setInterval(16);
    connect(&plotTimer_, &QTimer::timeout, this, [this] { replot(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(4);

    auto* top = new QHBoxLayout;
    rdoWired_ = named(new QRadioButton(this), "rdoWired");
    rdoWireless_ = named(new QRadioButton(this), "rdoWireless");
    btnCommSet_ = named(new QPushButton(this), "btnCommSet");
    btnDispStart_ = named(new QPushButton(this), "btnDispStart");
    btnDispStart_->setMinimumWidth(110);
    btnFileSel_ = named(new QPushButton(this), "btnFileSel");
    btnCsv_ = named(new QPushButton(this), "btnCsv");
    btnPicture_ = named(new QPushButton(this), "btnPicture");
    lblXAxis_ = named(new QLabel(this), "lblXAxis");
    cmbXAxis_ = named(new QComboBox(this), "cmbXAxis");
    btnYAxis_ = named(new QPushButton(this), "btnYAxis");
    lblYAxis_ = named(new QLabel(this), "lblYAxis");
    // The Y-axis button and label stay hidden, though refresh still sets the button's text.
    btnYAxis_->hide();
    lblYAxis_->hide();
    btnClose_ = named(new QPushButton(this), "btnClose");
    top->addWidget(rdoWired_);
    top->addWidget(rdoWireless_);
    top->addWidget(btnCommSet_);
    top->addSpacing(12);
    top->addWidget(btnDispStart_);
    top->addSpacing(12);
    top->addWidget(btnFileSel_);
    top->addWidget(btnCsv_);
    top->addWidget(btnPicture_);
    top->addSpacing(12);
    top->addWidget(lblXAxis_);
    top->addWidget(cmbXAxis_);
    top->addWidget(btnYAxis_);
    top->addWidget(lblYAxis_);
    top->addStretch(1);
    top->addWidget(btnClose_);
    root->addLayout(top);

    auto* middle = new QHBoxLayout;
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    // A grey wall so that the white and near-white series stay visible.
    chart_->setPlotAreaBackgroundBrush(QColor(214, 214, 214));
    chart_->setPlotAreaBackgroundVisible(true);
    axisX_ = new QDateTimeAxis(chart_);
    axisX_->setFormat("hh:mm:ss");
    axisX_->setLabelsAngle(-90);
    axisX_->setTickCount(7);
    axisY_ = new QValueAxis(chart_);
    axisY_->setLabelFormat("%d");
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    setValueAxis(valueAxis_);  // the axis and what the window thinks it shows agree from the start
    // replot only clears these series or hides them and never gives them points; what shows on
    // screen comes from PlotLines.
    for (int k = 0; k < tools::kGraphChannels; ++k) {
        auto* s = new QLineSeries(chart_);
        s->setName(QString::fromStdString(tools::seriesTitle(k)));
        QPen pen(seriesQColor(k));
        pen.setWidth(2);
        s->setPen(pen);
        chart_->addSeries(s);
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
        series_[static_cast<size_t>(k)] = s;
    }
    lines_ = new PlotLines(chart_);
    // The plot area moves when the axes' labels change width or the window
    // is laid out again (a dialog over it closing): the lines' place moves
    // with it, or the part of them outside the old place is not redrawn.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { lines_->changed(); });
    for (int k = 0; k < tools::kGraphChannels; ++k) {
        QPen pen(seriesQColor(k));
        pen.setWidth(1);
        pen.setCosmetic(true);  // one pixel whatever the scale, drawn twice
        lines_->pens[static_cast<size_t>(k)] = pen;
    }
    chartView_ = named(new QChartView(chart_, this), "Chart1");
    // Antialiasing is off for the whole view, the PlotLines item included.
    chartView_->setRenderHint(QPainter::Antialiasing, false);
    chartView_->setMinimumSize(480, 320);
    middle->addWidget(chartView_, 1);

    auto* pnlCN = named(new QWidget(this), "pnlCN");
    auto* grid = new QGridLayout(pnlCN);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(1);
    for (int k = 0; k < tools::kGraphChannels; ++k) {
        // Zero-padded to two digits: channel 0 becomes "01", giving lblCN01Col, chkCN01 and
        // lblCN01.
        const QString number = QString("%1").arg(k + 1, 2, 10, QChar('0'));
        auto* col = named(new QLabel(pnlCN), "lblCN" + number + "Col");
        col->setFixedSize(14, 14);
        col->setStyleSheet(QString("background-color: %1; border: 1px solid #606060;")
                               .arg(seriesQColor(k).name()));
        auto* chk = named(new QCheckBox("CN" + number, pnlCN), "chkCN" + number);
        chk->setChecked(true);
        auto* name = named(new QLabel(pnlCN), "lblCN" + number);
        name->setMinimumWidth(90);
        grid->addWidget(col, k, 0);
        grid->addWidget(chk, k, 1);
        grid->addWidget(name, k, 2);
        chkCN_[static_cast<size_t>(k)] = chk;
        lblCN_[static_cast<size_t>(k)] = name;
        lblCNCol_[static_cast<size_t>(k)] = col;
        // toggled also fires on setChecked, which is why refresh blocks these boxes' signals while
        // it sets them.
        connect(chk, &QCheckBox::toggled, this,
                [this, k](bool on) { model_.connectorToggled(k, on); });
    }
    // The stretch row after the last channel keeps the rows packed at the top.
    grid->setRowStretch(tools::kGraphChannels, 1);
    middle->addWidget(pnlCN);
    root->addLayout(middle, 1);

    const StatusPanels panels = makeStatusPanels(this, true, 120);
    sBar_ = panels.bar;
    sBar0_ = panels.panel0;
    sBar1_ = panels.panel1;
    // Why a recording stopped by itself, in red beside the file.
    sBarNotice_ = named(new QLabel(sBar_), "sBarNotice");
    sBarNotice_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    sBar_->addPermanentWidget(sBarNotice_);
    root->addWidget(sBar_);

    // Only Wired is connected: the two radio buttons share a parent and so exclude each other, and
    // choosing Wireless unchecks Wired, which sends false.
    connect(rdoWired_, &QRadioButton::toggled, this, [this](bool on) { model_.wiredChosen(on); });
    connect(btnDispStart_, &QPushButton::clicked, this, [this] { model_.dispStartClicked(); });
    connect(btnFileSel_, &QPushButton::clicked, this, [this] { model_.fileSelClicked(); });
    connect(btnCsv_, &QPushButton::clicked, this, [this] { model_.csvClicked(); });
    connect(btnCommSet_, &QPushButton::clicked, this, [this] { model_.commSetClicked(); });
    connect(btnPicture_, &QPushButton::clicked, this, [this] { pictureClicked(); });
    connect(btnClose_, &QPushButton::clicked, this, [this] { reject(); });
    // activated fires only on the user's choice, not when refresh calls setCurrentIndex.
    connect(cmbXAxis_, &QComboBox::activated, this,
            [this](int index) { model_.spanChosen(index); });
    // Keys beyond the buttons: open a data file, save the picture.
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, [this] {
        // The Open shortcut does nothing while the open button is disabled; the Save shortcut
        // below always works.
        if (btnFileSel_->isEnabled()) model_.fileSelClicked();
    });
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
            [this] { pictureClicked(); });
    btnFileSel_->setToolTip(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText));
    btnPicture_->setToolTip(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));

    resize(1060, 680);
}

GraphWindow::~GraphWindow() { model_.setView(nullptr); }

int GraphWindow::run() {
    // Cleared for each run so that only a closeWindow during this run lets reject skip the close
    // question.
    closingFromLink_ = false;
    model_.onActivate();
    // Plots at once rather than waiting for the timer, so the first frame shows the current
    // buffer.
    replot();
    const int result = exec();
    // A replot still pending when the modal loop ends is dropped.
    plotTimer_.stop();
    model_.onClose();
    refresh();
    return result;
}

void GraphWindow::refresh() {
    const tools::GraphRecorder& m = model_;
    const tools::GraphCaptions& c = m.captions;
    rdoWired_->setText(fromCp(c.wired));
    rdoWireless_->setText(fromCp(c.wireless));
    {
        // Blocks Wired's toggled signal so that mirroring the model's choice doesn't call
        // wiredChosen back.
        const QSignalBlocker block(rdoWired_);
        rdoWired_->setChecked(m.wired);
        rdoWireless_->setChecked(!m.wired);
    }
    btnCommSet_->setText(fromCp(c.comSetup));
    btnDispStart_->setText(fromCp(m.startCaption));
    btnFileSel_->setText(fromCp(c.open));
    btnCsv_->setText(fromCp(c.csv));
    btnPicture_->setText(fromCp(c.picture));
    lblXAxis_->setText(fromCp(c.span));
    btnYAxis_->setText(fromCp(c.yAxis));
    btnClose_->setText(fromCp(c.close));
    for (QWidget* w : {static_cast<QWidget*>(rdoWired_), static_cast<QWidget*>(rdoWireless_),
                       static_cast<QWidget*>(btnCommSet_), static_cast<QWidget*>(btnFileSel_),
                       static_cast<QWidget*>(btnCsv_)})
        w->setEnabled(m.optionsEnabled);
    // The combo is refilled only when its item count or first label differs from the model's;
    // otherwise its items are left as they are.
    if (cmbXAxis_->count() != static_cast<int>(m.spanLabels.size()) ||
        (cmbXAxis_->count() > 0 && cmbXAxis_->itemText(0) != fromCp(m.spanLabels[0]))) {
        cmbXAxis_->clear();
        for (const std::string& label : m.spanLabels) cmbXAxis_->addItem(fromCp(label));
    }
    cmbXAxis_->setCurrentIndex(m.spanIndex);
    for (int k = 0; k < tools::kGraphChannels; ++k) {
        const auto i = static_cast<size_t>(k);
        lblCN_[i]->setText(fromCp(m.names[i]));
        const QSignalBlocker block(chkCN_[i]);
        chkCN_[i]->setChecked(m.shown[i]);
    }
    chart_->setTitle(fromCp(m.chartTitle));
    axisX_->setTitleText(fromCp(c.timeAxis));
    axisY_->setTitleText(fromCp(c.valueAxis));
    sBar0_->setText(fromPath(m.status0));
    sBar1_->setText(fromPath(m.status1));
    sBarNotice_->setText(fromCp(m.notice));
}

void GraphWindow::plotChanged() {
    // A change while the timer runs adds nothing; the pending replot will cover it.
    if (!plotTimer_.isActive()) plotTimer_.start();
}

int GraphWindow::drawnPoints(int channel) const {
    // Channels out of range report 0 points.
    if (channel < 0 || channel >= tools::kGraphChannels) return 0;
    const auto k = static_cast<size_t>(channel);
    return static_cast<int>(lines_->lines[k].size());
}

void GraphWindow::replot() {
    // A direct call covers any pending timed replot.
    plotTimer_.stop();
    const tools::SampleBuffer& buffer = model_.samples();
    lines_->shown = model_.shown;
    // With no samples the axis starts at the current time and spans the chosen span, at least 10
    // seconds, and the value axis takes the default ValueAxis.
    if (buffer.empty()) {
        for (QLineSeries* s : series_) s->clear();
        for (QPolygonF& line : lines_->lines) line.clear();
        const QDateTime now = QDateTime::currentDateTime();
        const int span = std::max(10, tools::spanSeconds(model_.spanIndex));
        axisX_->setRange(now, now.addSecs(span));
        setTimeTicks(static_cast<std::int64_t>(span) * 1000, spanTicks(model_.spanIndex));
        setValueAxis(tools::ValueAxis{});
        lines_->changed();
        return;
    }
    const auto samples = buffer.samples();
    tools::AxisRange a = model_.axis;
    // An automatic range covers the whole buffer, first sample to last.
    if (a.automatic) {
        a.minMs = samples.front().ms;
        a.maxMs = samples.back().ms;
    }
    // Equal or reversed ends become a one-second range: a single sample at 5000 ms gives
    // 5000..6000.
    if (a.maxMs <= a.minMs) a.maxMs = a.minMs + 1000;
    // The decimation target is the plot's width in pixels, at least 100.
    const int columns = std::max(100, static_cast<int>(chart_->plotArea().width()));
    const tools::SampleWindow window =
        tools::visibleSamples(samples, buffer.ordered(), a.minMs, a.maxMs);
    // One offset, taken from the newest sample, converts the whole range to displayed time.
    const qint64 offset = epochOffset(samples.back());
    int low = std::numeric_limits<int>::max();
    // Starting at opposite extremes lets the first value in range set both; if none is found, low
    // stays above high and the value axis falls back to 0..4095.
    int high = std::numeric_limits<int>::min();
    blockIndex_.update(buffer);
    tools::decimateAll(samples, window, model_.shown, a.minMs, a.maxMs, columns, plotPoints_,
                       buffer.ordered() ? &blockIndex_ : nullptr);
    for (int k = 0; k < tools::kGraphChannels; ++k) {
        const auto i = static_cast<size_t>(k);
        QPolygonF& line = lines_->lines[i];
        if (!model_.shown[i]) {
            series_[i]->setVisible(false);
            line.clear();
            continue;
        }
        const std::vector<tools::PlotPoint>& points = plotPoints_[i];
        for (const tools::PlotPoint& p : points) {
            // Points outside minMs..maxMs are still added to the line and clipped by PlotLines,
            // but they don't widen the value range.
            if (p.ms >= a.minMs && p.ms <= a.maxMs) {
                low = std::min(low, p.value);
                high = std::max(high, p.value);
            }
        }
        line.resize(static_cast<qsizetype>(points.size()));
        for (size_t j = 0; j < points.size(); ++j)
            line[static_cast<qsizetype>(j)] =
                QPointF(static_cast<double>(points[j].ms - a.minMs), points[j].value);
    }
    axisX_->setRange(QDateTime::fromMSecsSinceEpoch(a.minMs + offset),
                     QDateTime::fromMSecsSinceEpoch(a.maxMs + offset));
    // An automatic range gets 7 ticks; a fixed span uses that span's tick count.
    setTimeTicks(a.maxMs - a.minMs, a.automatic ? 7 : spanTicks(model_.spanIndex));
    if (low > high) {
        low = 0;
        high = 4095;
    }
    // The value axis is replaced only when valueAxisMoves says so; otherwise the current range
    // stays.
    if (tools::valueAxisMoves(valueAxis_, low, high)) setValueAxis(tools::valueAxisFor(low, high));
    lines_->xSpan = static_cast<double>(a.maxMs - a.minMs);
    // Read back from the axis after any change, so the lines line up with the labels shown.
    lines_->yMin = axisY_->min();
    lines_->ySpan = axisY_->max() - axisY_->min();
    lines_->changed();
}

void GraphWindow::setTimeTicks(std::int64_t spanMs, int wanted) {
    const tools::TimeTicks ticks = tools::timeTicks(spanMs, wanted);
    axisX_->setTickCount(ticks.count);
    // timeTicks decides whether the labels need milliseconds.
    axisX_->setFormat(ticks.milliseconds ? QStringLiteral("hh:mm:ss.zzz")
                                         : QStringLiteral("hh:mm:ss"));
}

void GraphWindow::setValueAxis(const tools::ValueAxis& axis) {
    // valueAxis_ is kept in step with what axisY_ shows, since replot compares new ranges against
    // it.
    valueAxis_ = axis;
    axisY_->setRange(axis.min, axis.max);
    axisY_->setTickCount(axis.ticks);
}

void GraphWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize changes the plot width and so the column count, so a replot is scheduled.
    plotChanged();
}

void GraphWindow::playChime() { chime_.play(); }
void GraphWindow::focusClose() { btnClose_->setFocus(); }

bool GraphWindow::askStart(bool& saveToFile) {
    // A warning box with Yes and No, and the "Save to a file" box 10 pixels
    // below the buttons, 24 from the left, 200 wide; the dialog is that
    // box's height and 5 pixels taller.
    QDialog box(this);
    box.setObjectName("dlgStart");
    box.setWindowTitle(fromCp(ctx_.msg(kMsgGraphStartCaption)));
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 12, 12, 5);
    layout->setSpacing(0);
    auto* message = new QHBoxLayout;
    message->setContentsMargins(12, 0, 0, 0);
    message->setSpacing(12);
    auto* icon = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(
        box.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &box).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(fromCp(ctx_.msg(kMsgGraphStartQuestion)), &box);
    text->setWordWrap(true);
    text->setMinimumWidth(240);
    message->addWidget(icon);
    message->addWidget(text, 1);
    layout->addLayout(message);
    layout->addSpacing(16);
    auto* buttons = named(new QDialogButtonBox(&box), "btnsStart");
    QPushButton* yes =
        buttons->addButton(fromCp(ctx_.msg(kMsgGraphStartYes)), QDialogButtonBox::YesRole);
    buttons->addButton(fromCp(ctx_.msg(kMsgGraphStartNo)), QDialogButtonBox::NoRole);
    yes->setDefault(true);
    layout->addWidget(buttons);
    layout->addSpacing(10);
    auto* check = named(new QCheckBox(fromCp(ctx_.msg(kMsgGraphSaveBox)), &box), "chkSaveToFile");
    check->setChecked(saveToFile);
    check->setFixedWidth(200);
    auto* checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(24, 0, 0, 0);
    checkRow->addWidget(check);
    checkRow->addStretch(1);
    layout->addLayout(checkRow);
    bool answeredYes = false;
    // Either button records whether it was Yes and accepts; closing the box without a button
    // leaves answeredYes false.
    connect(buttons, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* b) {
        answeredYes = b == yes;
        box.accept();
    });
    box.exec();
    // The check box's state is written back whatever the answer.
    saveToFile = check->isChecked();
    return answeredYes;
}

std::string GraphWindow::chooseSavePath(const std::string& proposed, const std::string& folder) {
    QFileDialog dialog(this);
    dialog.setObjectName("dlgSave");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(qtFilters(tools::kGraphSaveFilter));
    dialog.setDefaultSuffix("dat");
    dialog.setDirectory(fromPath(folder));
    dialog.selectFile(fromPath(proposed));
    // A cancelled dialog, or one with no file chosen, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return toPath(dialog.selectedFiles().first());
}

std::string GraphWindow::chooseOpenPath(const std::string& filter, const std::string& folder) {
    QFileDialog dialog(this);
    dialog.setObjectName("dlgOpen");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(qtFilters(filter));
    dialog.setDirectory(fromPath(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return toPath(dialog.selectedFiles().first());
}

// Runs the serial-port settings on the shared link with this window as parent and returns their
// result.
bool GraphWindow::showComSettings() { return runComSettings(ctx_, link_, this); }

void GraphWindow::closeWindow() {
    // done ends the modal loop with result 2 without passing through reject; the flag, cleared
    // again in run, makes reject skip closeQuery.
    closingFromLink_ = true;
    done(2);
}

void GraphWindow::reject() {
    // Escape, the close button and the window's close box all reach reject; when the model's
    // closeQuery refuses, the dialog stays open.
    if (!closingFromLink_ && !model_.closeQuery()) return;
    QDialog::reject();
}

bool GraphWindow::savePicture(const QString& path) {
    // Replots first so that the saved picture shows the current data rather than waiting for the
    // timer.
    replot();
    // grab renders the chart view as shown on screen; save returns false when the file can't be
    // written.
    return chartView_->grab().save(path, "PNG");
}

void GraphWindow::pictureClicked() {
    QFileDialog dialog(this);
    dialog.setObjectName("dlgPicture");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"PNG (*.png)"});
    dialog.setDefaultSuffix("png");
    dialog.setDirectory(fromPath(ctx_.settings.graphDataFolder));
    dialog.selectFile(fromPath(model_.proposedPicturePath()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    if (!savePicture(path)) {
        // A failed save is reported through the app's ui with the file error's reason and an OK
        // button.
        ctx_.ui->ask(tools::cantWriteFile(toPath(path)).reason, tools::kFileErrorCaption,
                     context::Icon::None, context::Buttons::Ok);
    }
}

}  // namespace flowtile::ui
