// GraphWindow (frmGraph): the modal sensor graph, a view over the core's
// tools::GraphRecorder. It draws
// the model on a Qt chart — its axes and the 20 connectors' lines, decimated
// to the pixel columns of the visible span, painted straight into the plot
// area and redrawn at most every 16 ms — forwards clicks, runs the start,
// file and communication settings dialogs, plays the chime and saves the
// chart as a PNG picture.
#pragma once

#include <QDialog>
#include <QSoundEffect>
#include <QTimer>
#include <array>

#include "core/tools/graph_plot.h"
#include "core/tools/graph_recorder.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QValueAxis;

namespace flowtile::ui {

class GraphWindow : public QDialog, private tools::GraphView {
    Q_OBJECT
public:
    GraphWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent = nullptr);
    ~GraphWindow() override;
    tools::GraphRecorder& model() { return model_; }
    // Shows the window modally: opening first, the closing sequence after.
    int run();
    // Redraws the chart from the buffer now (plotChanged() schedules it).
    void replot();
    QChartView* chartView() const { return chartView_; }
    // The chart as a PNG picture; false when it could not be written.
    bool savePicture(const QString& path);
    // The points drawn for a connector at the last redraw.
    int drawnPoints(int channel) const;

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // GraphView
    void refresh() override;
    void plotChanged() override;
    void playChime() override;
    void focusClose() override;
    bool askStart(bool& saveToFile) override;
    std::string chooseSavePath(const std::string& proposed, const std::string& folder) override;
    std::string chooseOpenPath(const std::string& filter, const std::string& folder) override;
    bool showComSettings() override;
    void closeWindow() override;
    void pictureClicked();
    // The time axis's ticks and label format for a span, the value axis.
    void setTimeTicks(std::int64_t spanMs, int wanted);
    void setValueAxis(const tools::ValueAxis& axis);

    context::AppContext& ctx_;
    serial::Link& link_;
    tools::GraphRecorder model_;
    QTimer plotTimer_;
    QSoundEffect chime_;
    tools::PlotLines plotPoints_;  // reused from one redraw to the next
    tools::BlockIndex blockIndex_;
    class PlotLines;
    PlotLines* lines_;
    bool closingFromLink_ = false;
    QChart* chart_;
    QChartView* chartView_;
    QDateTimeAxis* axisX_;
    QValueAxis* axisY_;
    std::array<QLineSeries*, tools::kGraphChannels> series_{};
    std::array<QCheckBox*, tools::kGraphChannels> chkCN_{};
    std::array<QLabel*, tools::kGraphChannels> lblCN_{};
    std::array<QLabel*, tools::kGraphChannels> lblCNCol_{};
    QRadioButton* rdoWired_;
    QRadioButton* rdoWireless_;
    QPushButton* btnDispStart_;
    QPushButton* btnFileSel_;
    QPushButton* btnCsv_;
    QPushButton* btnCommSet_;
    QPushButton* btnPicture_;
    QLabel* lblXAxis_;
    QComboBox* cmbXAxis_;
    QPushButton* btnYAxis_;
    QLabel* lblYAxis_;
    QPushButton* btnClose_;
    QStatusBar* sBar_;
    QLabel* sBar0_;
    QLabel* sBar1_;
    QLabel* sBarNotice_;
    tools::ValueAxis valueAxis_;
};

}  // namespace flowtile::ui
