// The sensor graph at a full buffer, offscreen: a timed harness printing one
// line per figure.
//   - append + repaint: the receive side hands in a "CN1=" line, the model
//     decodes and stores it, the chart is rebuilt from the buffer (decimated
//     to its pixel columns) and painted; per sample while the buffer goes
//     from 71000 to 72000 samples, with the 1-minute span and with "All".
//     Target: < 16 ms, so the window keeps 60 frames a second.
//   - one redraw of the full buffer the window's way, and through the chart's
//     own line series instead (decimated, and every sample a point), to show
//     what painting the lines and decimating them save.
//   - `.dat` load + full plot of 72000 samples × 20 channels. Target: < 300 ms.
//   - peak memory of the process with the full graph (VmHWM).
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/serial/link.h"
#include "core/serial/poll_pump.h"
#include "core/serial/posix_port.h"
#include "core/tools/graph_files.h"
#include "core/tools/graph_plot.h"
#include "peak_memory.h"
#include "ui/tools/graph_window.h"

using namespace flowtile;

namespace {

// The board's value line for sample i: 20 slowly moving values.
std::string valueLine(std::size_t i) {
    std::string line;
    char field[16];
    for (int k = 1; k <= 20; ++k) {
        const int v =
            2048 + static_cast<int>(k * 90 * std::sin((static_cast<double>(i) + k * 700) / 3000.0));
        std::snprintf(field, sizeof field, "CN%d=%04d ", k, v);
        line += field;
    }
    return line + "LED=000 GLED2=0 GLED3=0";
}

// A clock that moves 100 ms per sample, as the board streams.
struct SteppingClock {
    long ms = 0;
    tools::GraphTime operator()() {
        tools::GraphTime t{2018,
                           2,
                           8,
                           static_cast<std::uint8_t>(10 + ms / 3600000),
                           static_cast<std::uint8_t>(ms / 60000 % 60),
                           static_cast<std::uint8_t>(ms / 1000 % 60),
                           static_cast<std::uint16_t>(ms % 1000)};
        ms += 100;
        return t;
    }
};

void paint(ui::GraphWindow& w) {
    w.replot();
    w.chartView()->viewport()->repaint();
}

// The way the window does not draw, kept here to measure what it would cost:
// the points handed to the chart's own line series (decimated to the plot
// area's columns as the window's lines are, or every sample a point), which
// rebuild their geometry for every point. The window's own lines are hidden
// first (every connector switched off in the model), so that only the series
// paint.
struct SeriesDrawing {
    tools::PlotLines points;
    tools::BlockIndex index;

    static void hideWindowLines(ui::GraphWindow& w) {
        for (int k = 0; k < tools::kGraphChannels; ++k) w.model().connectorToggled(k, false);
        w.replot();
    }

    void draw(ui::GraphWindow& w, bool decimated) {
        QChart* chart = w.chartView()->chart();
        const tools::SampleBuffer& buffer = w.model().samples();
        const auto samples = buffer.samples();
        tools::AxisRange a = w.model().axis;
        if (a.automatic) {
            a.minMs = samples.front().ms;
            a.maxMs = samples.back().ms;
        }
        if (a.maxMs <= a.minMs) a.maxMs = a.minMs + 1000;
        const int columns = std::max(100, static_cast<int>(chart->plotArea().width()));
        const tools::SampleWindow window =
            decimated ? tools::visibleSamples(samples, buffer.ordered(), a.minMs, a.maxMs)
                      : tools::SampleWindow{0, samples.size()};
        std::array<bool, tools::kGraphChannels> all;
        all.fill(true);
        index.update(buffer);
        tools::decimateAll(samples, window, all, a.minMs, a.maxMs,
                           decimated ? columns : static_cast<int>(samples.size()), points,
                           decimated && buffer.ordered() ? &index : nullptr);
        const QList<QAbstractSeries*> series = chart->series();
        QList<QPointF> qpoints;
        for (int k = 0; k < tools::kGraphChannels && k < series.size(); ++k) {
            const std::vector<tools::PlotPoint>& line = points[static_cast<std::size_t>(k)];
            qpoints.resize(static_cast<qsizetype>(line.size()));
            for (std::size_t j = 0; j < line.size(); ++j)
                qpoints[static_cast<qsizetype>(j)] =
                    QPointF(static_cast<double>(line[j].ms), line[j].value);
            auto* s = static_cast<QLineSeries*>(series[k]);
            s->replace(qpoints);
            s->setVisible(true);
        }
        if (auto* x = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0)))
            x->setRange(QDateTime::fromMSecsSinceEpoch(a.minMs),
                        QDateTime::fromMSecsSinceEpoch(a.maxMs));
        w.chartView()->viewport()->repaint();
    }
};

struct Timing {
    double meanMs = 0, worstMs = 0, replotMs = 0, p95Ms = 0;
};

qint64 replotNs = 0;
Timing appendAndRepaint(ui::GraphWindow& w, std::size_t from, std::size_t to) {
    replotNs = 0;
    QElapsedTimer timer;
    double total = 0, worst = 0;
    std::vector<double> each;
    for (std::size_t i = from; i < to; ++i) {
        const std::string line = valueLine(i);
        timer.start();
        w.model().onSample(line);
        w.replot();
        replotNs += timer.nsecsElapsed();
        w.chartView()->viewport()->repaint();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        each.push_back(ms);
    }
    std::sort(each.begin(), each.end());
    const double n = static_cast<double>(to - from);
    return {total / n, worst, static_cast<double>(replotNs) / 1e6 / n,
            each[each.size() * 95 / 100]};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const double baseMiB = peakResidentMiB();

    QTemporaryDir dir;
    context::AppContext ctx;
    ctx.settings.language = 1;
    ctx.settings.graphDataFolder = dir.path().toStdString() + "/";
    serial::PosixPort port;
    serial::PollPump pump;
    serial::Link link(ctx, port, pump);
    ui::GraphWindow w(ctx, link);
    SteppingClock clock;
    w.model().clock = [&clock] { return clock(); };
    w.model().onActivate();
    w.resize(1060, 680);
    w.show();
    QApplication::processEvents();
    // Recording (the stream itself is not needed: lines are handed in).
    w.model().record = tools::RecordState::Recording;

    const std::size_t full = tools::kGraphCapacity;
    const std::size_t start = full - 1000;
    for (std::size_t i = 0; i < start; ++i) w.model().onSample(valueLine(i));
    const Timing minute = appendAndRepaint(w, start, start + 500);
    w.model().spanChosen(tools::kSpanAll);
    const Timing all = appendAndRepaint(w, start + 500, full);
    const auto report = [](const char* span, const Timing& t) {
        std::printf(
            "graph append+repaint per sample, full buffer, span %s: mean %.2f ms (append and "
            "chart data %.2f ms), 95th percentile %.2f ms, worst %.2f ms (target < 16 ms)\n",
            span, t.meanMs, t.replotMs, t.p95Ms, t.worstMs);
    };
    report("1min", minute);
    report("All", all);

    QElapsedTimer timer;
    const std::string path = dir.filePath("full.dat").toStdString();
    if (!tools::saveDatFile(path, w.model().samples())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        timer.start();
        w.model().openFile(path);
        paint(w);
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "graph .dat load + full plot, 72000 samples x 20 channels: %.1f ms (best of 5; target < "
        "300 ms)\n",
        best);
    std::printf(
        "graph peak memory with the full graph (VmHWM): %.1f MiB (%.1f MiB before the window)\n",
        peakResidentMiB(), baseMiB);

    // What the other ways of drawing would cost: one redraw of the full
    // buffer with the span "All".
    const char* const windowWay = "decimated, painted into the plot area (the window's way)";
    double total = 0;
    for (int round = 0; round < 5; ++round) {
        w.model().connectorToggled(round % 20, true);  // a change that redraws everything
        timer.start();
        paint(w);
        total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("graph full-buffer redraw, span All, %s: %.1f ms\n", windowWay, total / 5);
    SeriesDrawing series;
    SeriesDrawing::hideWindowLines(w);
    const struct {
        bool decimated;
        const char* what;
        int rounds;
    } ways[] = {
        {true, "decimated, through the chart's line series", 5},
        {false, "every sample through the chart's line series", 1},
    };
    for (const auto& way : ways) {
        total = 0;
        for (int round = 0; round < way.rounds; ++round) {
            timer.start();
            series.draw(w, way.decimated);
            total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        std::printf("graph full-buffer redraw, span All, %s: %.1f ms\n", way.what,
                    total / way.rounds);
    }
    w.model().record = tools::RecordState::Idle;
    return w.model().samples().size() == full ? 0 : 1;
}
