// The sensor graph window over the virtual board: it records the board's
// stream as a user would start it (start dialog, save dialog), draws the
// series decimated to the chart's width, shows its captions in both
// languages, loads a full `.dat` file and saves the chart as a picture. With
// FLOWTILE_SHOTS set to a folder the window is also saved there as PNG.
#include "ui/tools/graph_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include "../integration/vboard_process.h"
#include "core/context/message_ids.h"
#include "core/support/codepage.h"
#include "core/support/text_file.h"
#include "core/tools/graph_files.h"
#include "core/tools/tool_texts.h"
#include "ui/common/qt_text.h"
#include "ui/serial/link_host.h"
#include "ui/tools/robot_tools.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui::test;

namespace {

// Answers every question with the preset answer and keeps its text. Tests count the boxes shown
// this way and steer the close query by setting Cancel or No.
class ScriptedUi : public context::UiPort {
public:
    context::Answer answer = context::Answer::Ok;
    std::vector<std::string> texts;
    context::Answer ask(const std::string& text, const std::string&, context::Icon,
                        context::Buttons) override {
        texts.push_back(text);
        return answer;
    }
};

// The start dialog: Yes, with the save box as given; then the save dialog
// (when the box is ticked) takes `path`.
void answerStart(bool saveBox, const QString& path, const QString& shot) {
    answerNextModal([saveBox, path, shot](QWidget* box) {
        QCOMPARE(box->objectName(), QString("dlgStart"));
        shoot(box, shot);
        auto* check = child<QCheckBox>(box, "chkSaveToFile");
        auto* buttons = child<QDialogButtonBox>(box, "btnsStart");
        // The save box sits 10 pixels below the buttons, 24 from the left, 200 wide.
        const QRect b = buttons->geometry();
        // The check box's top-left is mapped into the dialog's coordinates so that it can be
        // compared with the button box's geometry.
        const QRect c = QRect(check->mapTo(box, QPoint(0, 0)), check->size());
        QCOMPARE(c.top() - (b.top() + b.height()), 10);
        QCOMPARE(c.left(), 24);
        QCOMPARE(c.width(), 200);
        QVERIFY(check->isChecked());
        check->setChecked(saveBox);
        if (saveBox) {
            // Queued before Yes is clicked, because the save dialog opens from that click.
            answerNextModal(
                [path](QWidget* next) {
                    auto* dialog = qobject_cast<QFileDialog*>(next);
                    QVERIFY(dialog);
                    QCOMPARE(dialog->objectName(), QString("dlgSave"));
                    // The save dialog must already propose a .dat name before the path is put in.
                    QVERIFY(dialog->selectedFiles().value(0).endsWith(".dat"));
                    dialog->selectFile(path);
                    QMetaObject::invokeMethod(dialog, "accept");
                },
                box);
        }
        buttons->buttons().value(0)->click();  // Yes
    });
}

// The next modal must be a file dialog. It is answered by choosing path and accepting.
void answerOpen(const QString& path) {
    answerNextModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

int pointsOf(ui::GraphWindow& w, int channel) { return w.drawnPoints(channel); }

}  // namespace

class GraphWindowTest : public QObject {
    Q_OBJECT

    struct Setup {
        // Declared first so that the folder exists when startContext uses it and is removed only
        // after ctx.
        QTemporaryDir dir;
        context::AppContext ctx;
        ScriptedUi ui;
        std::unique_ptr<ui::LinkHost> host;
        explicit Setup(int language) {
            startContext(ctx, dir);
            // Routes the context's questions to ui, so their texts can be counted and their
            // answers scripted.
            ctx.ui = &ui;
            ctx.settings.language = language;
            ctx.settings.graphDataFolder = dir.path().toStdString() + "/";
            // English runs get a plain title and Japanese runs a title converted to CP932.
            // recordsTheBoardAndDrawsIt checks the English one as the chart's title.
            context::setGraphTitle(ctx.settings, ctx.io,
                                   language == 1 ? "Line tracer, run 3"
                                                 : support::utf8ToCp932("ライントレース 3回目"));
            const char* names[] = {"Light L", "Light R", "Sonar", "Touch"};
            for (int i = 0; i < 4; ++i) ctx.io.name[static_cast<size_t>(i)] = names[i];
            // Built last, once ctx has its settings, names and title.
            host = std::make_unique<ui::LinkHost>(ctx);
        }
        QString file(const char* name) const { return dir.filePath(name); }
    };

    // Waits up to 15 s for the recording to start, then for at least `samples` samples. It replots
    // afterwards so the drawn points follow the buffer.
    static void waitRecording(ui::GraphWindow& w, std::size_t samples) {
        QTRY_VERIFY_WITH_TIMEOUT(w.model().record == tools::RecordState::Recording, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w.model().samples().size() >= samples, 15000);
        w.replot();
    }

    // The buffer fills while recording: the recording stops, the button
    // starts again, the status bar and a box say why.
    void fullBufferStopsTheRecordingAndSaysSo(int language) {
        Setup s(language);
        ui::GraphWindow w(s.ctx, s.host->link());
        w.model().onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Recording is set directly on the model with no board attached, so samples come only from
        // addSample below.
        w.model().record = tools::RecordState::Recording;
        w.model().startCaption = s.ctx.msg(kMsgGraphStop);
        // Two hours of the board's 100 ms samples.
        std::int64_t tick = 0;
        // Each call moves the clock 100 ms on from 12:00. Call 36000 gives 3600000 ms, which is
        // 13:00:00.000, so the full buffer spans two hours.
        w.model().clock = [&tick] {
            const std::int64_t ms = 100 * tick++;
            return tools::GraphTime{2018,
                                    2,
                                    8,
                                    static_cast<std::uint8_t>(12 + ms / 3600000),
                                    static_cast<std::uint8_t>(ms / 60000 % 60),
                                    static_cast<std::uint8_t>(ms / 1000 % 60),
                                    static_cast<std::uint16_t>(ms % 1000)};
        };
        tools::GraphValues v{};
        // Every add must succeed. The last one fills the buffer, after which the state must be
        // Idle and exactly one box must have been shown. Its text names 72000 samples: 7200
        // seconds at ten a second.
        for (std::size_t i = 0; i < tools::kGraphCapacity; ++i) {
            // Channel 0 swings between 500 and 3500. Channel 1 climbs from 0 to 2995 in steps of 5
            // and restarts every 600 samples.
            v[0] = static_cast<std::int16_t>(2000 + 1500 * std::sin(static_cast<double>(i) / 50));
            v[1] = static_cast<std::int16_t>(i % 600 * 5);
            QVERIFY(w.model().addSample(v));
        }
        QCOMPARE(w.model().record, tools::RecordState::Idle);
        QCOMPARE(child<QPushButton>(w, "btnDispStart")->text(), ui::fromCp(s.ctx.msg(176)));
        QCOMPARE(child<QLabel>(w, "sBarNotice")->text(),
                 ui::fromCp(tools::bufferFullStatus(language)));
        QCOMPARE(s.ui.texts.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(s.ui.texts[0]).contains("72000"));
        w.replot();
        auto* value =
            qobject_cast<QValueAxis*>(w.chartView()->chart()->axes(Qt::Vertical).value(0));
        // The value axis starts at 0 and reaches at least 3999, above both channels' peaks.
        QVERIFY(value && value->min() == 0.0 && value->max() >= 3999);
        shoot(&w, language == 1 ? "graph_full_stopped_en" : "graph_full_stopped_ja");
        w.close();
        w.model().onClose();
    }

private slots:
    void recordsTheBoardAndDrawsIt() {
        Setup s(1);
        // The virtual board streams every 50 ms. Its port path goes into the settings before the
        // link is opened.
        VboardProcess board({"--board", "Vantor", "--stream-ms", "50"});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        serial::Link& link = s.host->link();
        QVERIFY(link.comOpen(true));
        ui::GraphWindow w(s.ctx, link);
        w.model().onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QCOMPARE(child<QRadioButton>(w, "rdoWired")->text(), QString("Wired"));
        QVERIFY(child<QRadioButton>(w, "rdoWired")->isChecked());
        QCOMPARE(child<QPushButton>(w, "btnDispStart")->text(), QString("Start"));
        QCOMPARE(child<QPushButton>(w, "btnClose")->text(), QString("Close"));
        QCOMPARE(child<QLabel>(w, "lblXAxis")->text(), QString("Time Span"));
        QVERIFY(child<QPushButton>(w, "btnYAxis")->isHidden());
        QVERIFY(child<QLabel>(w, "lblYAxis")->isHidden());
        auto* spans = child<QComboBox>(w, "cmbXAxis");
        // Eight time spans, with 1min shown when no span was chosen beforehand.
        QCOMPARE(spans->count(), 8);
        QCOMPARE(spans->currentText(), QString("1min"));
        QCOMPARE(child<QLabel>(w, "lblCN01")->text(), QString("Light L"));
        QCOMPARE(child<QCheckBox>(w, "chkCN20")->text(), QString("CN20"));
        // CN09 is orange, not white on white.
        QVERIFY(child<QLabel>(w, "lblCN09Col")->styleSheet().contains("#ff8000"));
        QCOMPARE(w.chartView()->chart()->title(), QString("Line tracer, run 3"));
        // One series per connector, CN01 to CN20.
        QCOMPARE(w.chartView()->chart()->series().size(), 20);

        answerStart(true, s.file("run.dat"), "graph_start_en");
        QTest::mouseClick(child<QPushButton>(w, "btnDispStart"), Qt::LeftButton);
        waitRecording(w, 40);
        QCOMPARE(child<QPushButton>(w, "btnDispStart")->text(), QString("Stop"));
        QVERIFY(!child<QPushButton>(w, "btnFileSel")->isEnabled());
        QVERIFY(!child<QRadioButton>(w, "rdoWireless")->isEnabled());
        // The status bar's second label shows the file being recorded to.
        QCOMPARE(child<QStatusBar>(w, "sBar")->findChildren<QLabel*>().value(1)->text(),
                 s.file("run.dat"));
        QVERIFY(pointsOf(w, 0) >= 40);
        shoot(&w, "graph_en");

        // A hidden connector draws nothing.
        child<QCheckBox>(w, "chkCN02")->setChecked(false);
        // Unticking CN02 clears index 1 of shown, because connectors count from 0 there.
        QVERIFY(!w.model().shown[1]);

        QTest::mouseClick(child<QPushButton>(w, "btnDispStart"), Qt::LeftButton);
        QCOMPARE(child<QPushButton>(w, "btnDispStart")->text(), QString("Start"));
        QVERIFY(child<QPushButton>(w, "btnFileSel")->isEnabled());
        const auto bytes = support::readFileBytes(s.file("run.dat").toStdString());
        QVERIFY(bytes.ok());
        // After Stop the file holds one fixed-size record per sample kept, so the whole recording
        // reached the file.
        QCOMPARE(bytes->size(), w.model().samples().size() * tools::kDatRecordSize);

        QVERIFY(w.savePicture(s.file("chart.png")));
        QVERIFY(QImage(s.file("chart.png")).width() > 300);
        QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        w.model().onClose();
        link.comClose();
    }

    void japaneseWireless() {
        Setup s(0);
        VboardProcess board({"--board", "Vantor", "--wireless", "--stream-ms", "50"});
        QVERIFY(board.started());
        s.ctx.settings.portName = board.path();
        serial::Link& link = s.host->link();
        QVERIFY(link.comOpen(true));
        ui::GraphWindow w(s.ctx, link);
        // Span 0 is set before onActivate, so the combo box opens on the first span.
        w.model().spanIndex = 0;
        w.model().onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QPushButton>(w, "btnDispStart")->text(), QString::fromUtf8("表示開始"));
        QCOMPARE(child<QComboBox>(w, "cmbXAxis")->currentText(), QString::fromUtf8("10秒"));
        QCOMPARE(child<QPushButton>(w, "btnClose")->text(), QString::fromUtf8("閉じる"));
        QTest::mouseClick(child<QRadioButton>(w, "rdoWireless"), Qt::LeftButton);
        QVERIFY(!w.model().wired);
        // The save box is unticked, so no save dialog follows Yes and the recording goes to no
        // file.
        answerStart(false, {}, "graph_start_ja");
        QTest::mouseClick(child<QPushButton>(w, "btnDispStart"), Qt::LeftButton);
        waitRecording(w, 30);
        QCOMPARE(child<QPushButton>(w, "btnDispStart")->text(), QString::fromUtf8("停止"));
        shoot(&w, "graph_ja");
        // Closing while recording without a file asks nothing.
        QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(s.ui.texts.empty());
        w.model().onClose();
        link.comClose();
    }

    void fullFileDrawsDecimatedAndTheCloseQueryCanKeepItOpen() {
        Setup s(1);
        // Two hours of samples at 100 ms: the full buffer.
        tools::SampleBuffer full;
        tools::GraphTime t{2018, 2, 8, 12, 0, 0, 0};
        // Channel k is a sine around 2048 with amplitude (k+1)*90, shifted by k*700 samples so the
        // lines differ. Timestamps advance 100 ms from 12:00, like the recording clock above.
        for (std::size_t i = 0; i < tools::kGraphCapacity; ++i) {
            tools::GraphValues v{};
            for (int k = 0; k < tools::kGraphChannels; ++k)
                v[static_cast<size_t>(k)] = static_cast<std::int16_t>(
                    2048 + (k + 1) * 90 * std::sin((i + k * 700) / 3000.0));
            const long ms = static_cast<long>(i) * 100;
            t.hour = static_cast<std::uint8_t>(12 + ms / 3600000);
            t.minute = static_cast<std::uint8_t>(ms / 60000 % 60);
            t.second = static_cast<std::uint8_t>(ms / 1000 % 60);
            t.millisecond = static_cast<std::uint16_t>(ms % 1000);
            full.append(t, v);
        }
        QVERIFY(tools::saveDatFile(s.file("full.dat").toStdString(), full).ok());

        ui::GraphWindow w(s.ctx, s.host->link());
        w.model().onActivate();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        answerOpen(s.file("full.dat"));
        QTest::mouseClick(child<QPushButton>(w, "btnFileSel"), Qt::LeftButton);
        QCOMPARE(w.model().samples().size(), tools::kGraphCapacity);
        w.replot();
        const int width = static_cast<int>(w.chartView()->chart()->plotArea().width());
        // Decimation keeps the drawn points near the plot's width: more than half of it, and at
        // most twice it (or twice 100 for a narrow plot) plus 2.
        QVERIFY(pointsOf(w, 0) > width / 2);
        QVERIFY(pointsOf(w, 0) <= 2 * std::max(100, width) + 2);
        shoot(&w, "graph_full");

        // Recording to a file: Cancel in the close query keeps the window.
        w.model().saveToFile = true;
        w.model().record = tools::RecordState::Recording;
        s.ui.answer = context::Answer::Cancel;
        QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(s.ui.texts.size(), std::size_t{1});
        s.ui.answer = context::Answer::No;
        QTest::mouseClick(child<QPushButton>(w, "btnClose"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        w.model().onClose();
    }

    // A file of three samples within a second: every tick of the time axis
    // has its own label, the value axis starts at 0 for values that never
    // go below it, and the lines are still drawn after a dialog covered them.
    void smallFileAxesAndLinesAfterADialog() {
        Setup s(1);
        tools::SampleBuffer three;
        for (int i = 0; i < 3; ++i) {
            tools::GraphValues v{};
            v.fill(tools::kNoValue);
            // Only CN01 has values (100, 1100 and 2100), 20 ms apart from 12:00:00.100. Every
            // other channel stays kNoValue.
            v[0] = static_cast<std::int16_t>(100 + 1000 * i);
            three.append({2018, 2, 8, 12, 0, 0, static_cast<std::uint16_t>(100 + 20 * i)}, v);
        }
        QVERIFY(tools::saveDatFile(s.file("three.dat").toStdString(), three).ok());
        ui::GraphWindow w(s.ctx, s.host->link());
        w.model().onActivate();
        w.resize(1060, 680);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        answerOpen(s.file("three.dat"));
        QTest::mouseClick(child<QPushButton>(w, "btnFileSel"), Qt::LeftButton);
        QCOMPARE(w.model().samples().size(), std::size_t{3});
        w.replot();
        QChart* chart = w.chartView()->chart();
        auto* time = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
        auto* value = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(time && value);
        QSet<QString> labels;
        // Rebuilds the label at evenly spaced ticks from the axis minimum to its maximum, in the
        // axis's own format. Any duplicate label would make the set smaller than tickCount.
        const qint64 from = time->min().toMSecsSinceEpoch(), to = time->max().toMSecsSinceEpoch();
        for (int i = 0; i < time->tickCount(); ++i)
            labels.insert(
                QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (time->tickCount() - 1))
                    .toString(time->format()));
        QCOMPARE(labels.size(), time->tickCount());
        QCOMPARE(value->min(), 0.0);
        QVERIFY(value->max() >= 2100);
        shoot(&w, "graph_three_samples_en");

        // CN01's red line, before and after the picture's save dialog.
        const auto redPixels = [&] {
            const QImage image = w.chartView()->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == qRgb(255, 0, 0)) ++n;
            return n;
        };
        const int before = redPixels();
        QVERIFY(before > 50);
        // Ctrl+S opens the picture dialog. It is moved over the chart and held 100 ms before being
        // rejected, and once events are processed the red count must match the count before.
        answerNextModal([](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QString("dlgPicture"));
            dialog->move(0, 0);
            QTest::qWait(100);
            QMetaObject::invokeMethod(dialog, "reject");
        });
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        QCOMPARE(redPixels(), before);
        w.close();
        w.model().onClose();
    }

    void fullBufferEnglish() { fullBufferStopsTheRecordingAndSaysSo(1); }
    void fullBufferJapanese() { fullBufferStopsTheRecordingAndSaysSo(0); }

    void offeredOnTheArmBoardOnly() {
        Setup s(1);
        // Without the board the graph is unavailable: openSensorGraph returns 0 and leaves the
        // link closed. Setting the board back makes it available again.
        s.ctx.io.setBoard(false);
        QVERIFY(!tools::graphAvailable(s.ctx));
        QCOMPARE(ui::openSensorGraph(s.ctx, s.host->link(), nullptr), 0);
        QVERIFY(!s.host->link().opened());
        s.ctx.io.setBoard(true);
        QVERIFY(tools::graphAvailable(s.ctx));
    }
};

QTEST_MAIN(GraphWindowTest)
#include "graph_window_test.moc"
