// The sensor, direction, output, LED and LCD dialog views show their models
// and forward the user's actions; placed from the palette they fill the row,
// its caption and its C text.
// With FLOWTILE_SHOTS set to a folder, every dialog is also saved there as a
// picture, in English and in Japanese.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/codegen/statements.h"
#include "core/document/captions.h"
#include "core/document/conditions.h"
#include "ui/app/main_window.h"
#include "ui/common/glyphs.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/sensor_views.h"
#include "ui/editor/prog_canvas.h"
#include "ui/editor/prog_window.h"
#include "ui/editor/row_geometry.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

namespace {

// Records the message boxes a dialog shows.
class RecordingUi : public context::UiPort {
public:
    // Each ask call appends its text and its caption at the same index, so a test can count the
    // boxes a dialog raised and read each one back in order; ask always answers Ok.
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon,
                        context::Buttons) override {
        texts.push_back(text);
        captions.push_back(caption);
        return context::Answer::Ok;
    }
};

}  // namespace

// Each slot builds its own AppContext over a fresh QTemporaryDir, so settings, I/O roles, names
// and the edit command never carry over from one slot to the next.
class SensorDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void sensorViewForwards();
    void sensorBoardsAndTouchMode();
    void directionView();
    void outputViewAndItsRefusal();
    void ledView();
    void lcdView();
    void pictures();
    void placedFromThePalette();
};

// With the ARM board and connector 9 set to RolePing, this walks the sensor dialog from a blank If
// condition to OK and reads back what it wrote into ctx.store.editCommand.
void SensorDialogsTest::sensorViewForwards() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 1;
    ctx.io.setBoard(true);
    ctx.io.role[9] = model::RolePing;
    ctx.io.name[9] = "Sonar";
    ctx.io.name[2] = "L-Touch";
    setCommand(ctx, model::If, model::cell::Sensor, 0, 0);
    SensorView view(ctx);
    view.show();

    QCOMPARE(child<QGroupBox>(&view, "pnlSensor")->title(), fromCp(ctx.msg(107)));
    auto* cmbSens = child<QComboBox>(&view, "cmbSens");
    auto* cmbVar = child<QComboBox>(&view, "cmbVar");
    auto* tBar = child<QSlider>(&view, "tBar");
    auto* cmp = child<QPushButton>(&view, "btnIsUpper");
    // The value list holds one threshold entry, then 16 variables, then 20 connectors; entry 0
    // shows the slider value with its unit, so it reads " 30%" while the slider sits at 30.
    QCOMPARE(cmbSens->count(), 20);
    QCOMPARE(cmbVar->count(), 1 + 16 + 20);
    QCOMPARE(cmbVar->itemText(0), QStringLiteral(" 30%"));
    QCOMPARE(cmbVar->itemText(1), QStringLiteral("Variable A"));
    QCOMPARE(tBar->value(), 30);
    QCOMPARE(cmp->text(), QStringLiteral("<"));
    QVERIFY(!child<QPushButton>(&view, "btnID1")->isVisible());

    // Clicking the comparison button flips its text from "<" to ">", and the flipped state is what
    // makes the last digit of val2 a 1 at OK.
    cmp->click();
    QCOMPARE(cmp->text(), QStringLiteral(">"));
    // Connector 9 was given RolePing above, so choosing it switches the unit of entry 0 from % to
    // cm and shows that connector's name beside the list.
    pick(cmbSens, 9);  // a PING sensor: the threshold in cm
    QCOMPARE(child<QLabel>(&view, "lblSensSym")->text(), QStringLiteral("Sonar"));
    QCOMPARE(cmbVar->itemText(0), QStringLiteral(" 30cm"));
    // The slider moves by the button steps: 30 + 10 - 1 = 39, and entry 0 of the value list is
    // rewritten to follow it.
    child<QPushButton>(&view, "btn10Up")->click();
    child<QPushButton>(&view, "btn1Down")->click();
    QCOMPARE(tBar->value(), 39);
    QCOMPARE(cmbVar->itemText(0), QStringLiteral(" 39cm"));

    // A connector as the value hides the track panel and narrows the dialog.
    const int wide = view.width();
    // Index 16 + 3 = 19 skips the threshold entry and the 16 variables, leaving connector index 2,
    // which is the one named "L-Touch" above.
    pick(cmbVar, 16 + 3);
    QVERIFY(!child<QWidget>(&view, "pnlTrack")->isVisible());
    QCOMPARE(child<QLabel>(&view, "lblVarSym")->text(), QStringLiteral("L-Touch"));
    QVERIFY(view.width() <= wide);
    // After the track panel hides, the dialog is expected to shrink to at most its new size hint,
    // not just to stop growing.
    QVERIFY(view.height() < view.sizeHint().height() + 1);
    // Moving the bar selects the threshold again.
    tBar->setValue(50);
    // Moving the slider puts the value list back on entry 0 and shows the track panel again.
    QCOMPARE(cmbVar->currentIndex(), 0);
    QVERIFY(child<QWidget>(&view, "pnlTrack")->isVisible());
    // The connector is chosen again before OK so that val2 carries index 19, not the threshold
    // entry.
    pick(cmbVar, 16 + 3);

    // OK copies the model into ctx.store.editCommand: val1 keeps the slider's 50 though a
    // connector is the value; val2 = 19 * 10000 + 9 * 10 + 1 = 190091, built from the value index,
    // the sensor and the ">" comparison; cmt takes the sensor's name.
    view.okButton()->click();
    QCOMPARE(view.result(), int(editor::kDialogOk));
    const model::EditCommand& ec = ctx.store.editCommand;
    QCOMPARE(ec.val1, 50);
    QCOMPARE(ec.val2, 19 * 10000 + 9 * 10 + 1);
    QCOMPARE(ec.cmt, std::string("Sonar"));
}

// In sub-board mode the sensor dialog shows two ID buttons; this checks their labels, the board
// menu behind them and the change that reaches val3.
void SensorDialogsTest::sensorBoardsAndTouchMode() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.subBoardMode = true;
    ctx.io.subBoardId = 0;
    setCommand(ctx, model::While, model::cell::Sensor, 40, 3 * 10000 + 10 + 2, 200000);
    {
        SensorView view(ctx);
        view.show();
        auto* id1 = child<QPushButton>(&view, "btnID1");
        auto* id2 = child<QPushButton>(&view, "btnID2");
        QVERIFY(id1->isVisible());
        QVERIFY(id2->isVisible());
        QCOMPARE(id1->text(), QStringLiteral("I/O[2]"));
        QCOMPARE(id2->text(), QStringLiteral("I/O[0]"));
        id2->click();
        QMenu* menu = view.boardMenu();
        // The board menu holds 11 actions; its labels carry a space ("I/O [5]") that the button
        // text does not ("I/O[5]").
        QCOMPARE(menu->actions().size(), 11);
        QCOMPARE(menu->actions()[5]->text(), QStringLiteral("I/O [5]"));
        menu->actions()[5]->trigger();
        menu->close();
        QCOMPARE(id2->text(), QStringLiteral("I/O[5]"));
        view.okButton()->click();
        // Only the second ID changed, from 0 to 5, and val3 moved from 200000 to 250000.
        QCOMPARE(ctx.store.editCommand.val3, 250000);
    }

    // The touch condition of old files: only the icon, which cycles.
    setCommand(ctx, model::If, model::cell::Sensor13, 0, 1, 0, "bump");
    // For a Sensor13 cell the sensor list and the track panel are hidden; only the icon button is
    // left, and each click steps the touch value.
    SensorView view(ctx);
    view.show();
    QVERIFY(!child<QComboBox>(&view, "cmbSens")->isVisible());
    QVERIFY(!child<QWidget>(&view, "pnlTrack")->isVisible());
    // The icon is captured as an image before the click so that the later compare can detect a
    // different picture, not merely a repaint.
    const QImage right = child<QPushButton>(&view, "btnSensor")->icon().pixmap(48, 32).toImage();
    child<QPushButton>(&view, "btnSensor")->click();
    QCOMPARE(view.model().touch, 2);
    QVERIFY(child<QPushButton>(&view, "btnSensor")->icon().pixmap(48, 32).toImage() != right);
    view.okButton()->click();
    // OK writes the stepped touch value into val2 and keeps the comment "bump" that came in with
    // the command.
    QCOMPARE(ctx.store.editCommand.val2, 2);
    QCOMPARE(ctx.store.editCommand.cmt, std::string("bump"));
}

// The direction dialog is checked in language 1, first with the direction sensor and then with
// useHmc switched on.
void SensorDialogsTest::directionView() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 1;
    setCommand(ctx, model::If, model::cell::Dir, 90015, 100000);
    {
        DirView view(ctx);
        view.show();
        QCOMPARE(child<QGroupBox>(&view, "pnlDir")->title(), fromCp(ctx.msg(112)));
        QVERIFY(child<QRadioButton>(&view, "rbPitch")->isChecked());
        auto* angle = child<QSlider>(&view, "tBarJudge");
        auto* limit = child<QSlider>(&view, "tBarLimit");
        // The slider runs opposite to the shown angle: slider 270 shows " 90 Deg" and, after one
        // 30-degree step, slider 240 shows "120 Deg"; both pairs fit shown = 360 - slider.
        QCOMPARE(angle->value(), 270);
        QCOMPARE(limit->value(), 85);
        QCOMPARE(child<QComboBox>(&view, "cmbJudge")->itemText(0), QStringLiteral(" 90 Deg"));
        QCOMPARE(child<QComboBox>(&view, "cmbLimit")->count(), 17);
        child<QPushButton>(&view, "btnUp30Deg")->click();
        QCOMPARE(angle->value(), 240);
        QCOMPARE(child<QComboBox>(&view, "cmbJudge")->itemText(0), QStringLiteral("120 Deg"));
        child<QPushButton>(&view, "btnDown10Limit")->click();
        pick(child<QComboBox>(&view, "cmbLimit"), 4);
        child<QRadioButton>(&view, "rbRoll")->click();
        view.okButton()->click();
        // The expected values are compared whole after the angle step, the limit change, the pick
        // of limit entry 4 and the switch to roll; their parts are not split apart here.
        QCOMPARE(ctx.store.editCommand.val1, 120005);
        QCOMPARE(ctx.store.editCommand.val2, 200004);
    }
    // With useHmc on, the group title changes, the rbDir choice is hidden and the limit list
    // starts at " 10 Deg".
    ctx.io.useHmc = true;
    setCommand(ctx, model::If, model::cell::Dir, 0, 0);
    DirView view(ctx);
    view.show();
    QCOMPARE(child<QGroupBox>(&view, "pnlDir")->title(), QStringLiteral("HMC6352 Sensor"));
    QVERIFY(!child<QRadioButton>(&view, "rbDir")->isVisible());
    QCOMPARE(child<QComboBox>(&view, "cmbLimit")->itemText(0), QStringLiteral(" 10 Deg"));
}

// Only connectors whose role is RoleOutput are listed, here 1 and 4, shown one-based as CN2 and
// CN5; val1 = 4 therefore selects CN5 and the name "Lamp".
void SensorDialogsTest::outputViewAndItsRefusal() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    RecordingUi ui;
    ctx.ui = &ui;
    ctx.io.role.fill(model::RoleInput);
    ctx.io.role[1] = model::RoleOutput;
    ctx.io.role[4] = model::RoleOutput;
    ctx.io.name[1] = "Buzzer";
    ctx.io.name[4] = "Lamp";
    setCommand(ctx, model::Out, model::cell::Out, 4, 1);
    {
        OutView view(ctx);
        view.show();
        auto* list = child<QComboBox>(&view, "cmbOutCn");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), QStringLiteral("CN5"));
        QCOMPARE(child<QLabel>(&view, "lblOutSym")->text(), QStringLiteral("Lamp"));
        QVERIFY(child<QRadioButton>(&view, "rbOn")->isChecked());
        // The icon button steps to the next output connector and wraps from the last one back to
        // the first.
        child<QPushButton>(&view, "btnIcon")->click();  // wraps to CN2
        QCOMPARE(list->currentText(), QStringLiteral("CN2"));
        QCOMPARE(child<QLabel>(&view, "lblOutSym")->text(), QStringLiteral("Buzzer"));
        child<QRadioButton>(&view, "rbOff")->click();
        view.okButton()->click();
        QCOMPARE(view.result(), int(editor::kDialogOk));
        // OK stores the zero-based connector index 1 in val1, 0 for off in val2, and the
        // connector's name in cmt.
        QCOMPARE(ctx.store.editCommand.val1, 1);
        QCOMPARE(ctx.store.editCommand.val2, 0);
        QCOMPARE(ctx.store.editCommand.cmt, std::string("Buzzer"));
    }
    // No output connector: OK is refused with a message, the dialog stays.
    ctx.io.role.fill(model::RoleInput);
    OutView view(ctx);
    view.show();
    QCOMPARE(child<QComboBox>(&view, "cmbOutCn")->count(), 0);
    view.okButton()->click();
    QVERIFY(view.isVisible());
    QCOMPARE(ui.texts.size(), size_t(1));
    QCOMPARE(ui.texts[0], ctx.msg(190));
    QVERIFY(!ui.texts[0].empty());
    QCOMPARE(ui.captions[0], ctx.msg(43));
    view.cancelButton()->click();
    QCOMPARE(view.result(), int(editor::kDialogCancel));
}

// A GLedOff command opens on "Green" with off checked; each icon click steps to the next LED name,
// and the chosen colour and state decide the command kind OK writes.
void SensorDialogsTest::ledView() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.setBoard(true);
    setCommand(ctx, model::GLedOff, model::cell::GLedOff, 0, 0);
    LedView view(ctx);
    view.show();
    auto* name = child<QLabel>(&view, "pnlLedName");
    auto* icon = child<QPushButton>(&view, "btnIcon");
    QCOMPARE(name->text(), QStringLiteral("Green"));
    QVERIFY(child<QRadioButton>(&view, "rbOff")->isChecked());
    const QImage greenOff = icon->icon().pixmap(48, 32).toImage();
    icon->click();
    QCOMPARE(name->text(), QStringLiteral("Green2"));
    child<QRadioButton>(&view, "rbOn")->click();
    QVERIFY(icon->icon().pixmap(48, 32).toImage() != greenOff);
    icon->click();
    icon->click();
    // After Green2, two more clicks land on "Red1", and the name label is painted red through its
    // style sheet.
    QCOMPARE(name->text(), QStringLiteral("Red1"));
    QVERIFY(name->styleSheet().contains(QStringLiteral("255, 0, 0")));
    view.okButton()->click();
    const model::EditCommand& ec = ctx.store.editCommand;
    QCOMPARE(ec.val1, 1);
    QCOMPARE(ec.val2, 1);
    // Both cno and sno switch to the red-on kinds, so OK can change what kind of row the command
    // is, not only its values.
    QCOMPARE(ec.cno, int(model::cell::RLedOn));
    QCOMPARE(ec.sno, int(model::RLedOn));
}

// The LCD dialog is opened with a comment already set; the test checks the lists, the narrowing
// for one variable, and the text rules enforced at OK.
void SensorDialogsTest::lcdView() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    RecordingUi ui;
    ctx.ui = &ui;
    setCommand(ctx, model::Lcd, model::cell::Lcd, 100000 + 50000, 0, 0, "ignored?");
    LcdView view(ctx);
    view.show();
    QCOMPARE(child<QComboBox>(&view, "cmbForm")->count(), 6);
    QCOMPARE(child<QComboBox>(&view, "cmbLineNo")->currentText(), QStringLiteral("2"));
    // Each data list has the same 1 + 16 + 20 layout as the sensor value list.
    QCOMPARE(child<QComboBox>(&view, "cmbDat4")->count(), 1 + 16 + 20);
    QCOMPARE(child<QComboBox>(&view, "cmbDat1")->currentText(), QStringLiteral("CN1"));
    QCOMPARE(child<QComboBox>(&view, "cmbDat4")->currentText(), QStringLiteral("CN4"));
    QVERIFY(child<QComboBox>(&view, "cmbDat4")->isVisible());
    QCOMPARE(child<QLabel>(&view, "lblCmt")->text(), QStringLiteral("Text"));
    const int wide = view.width();

    // One variable shown: three lists fewer, the dialog narrower.
    pick(child<QComboBox>(&view, "cmbForm"), 1);
    QVERIFY(child<QComboBox>(&view, "cmbDat1")->isVisible());
    QVERIFY(!child<QComboBox>(&view, "cmbDat2")->isVisible());
    QCOMPARE(child<QComboBox>(&view, "cmbDat1")->currentText(), QStringLiteral("A"));
    QVERIFY(view.width() < wide);
    // Entry 0 of a data list is "---"; choosing it does not stick, and the list goes back to "A".
    pick(child<QComboBox>(&view, "cmbDat1"), 0);  // "---" closes as "A"
    QCOMPARE(child<QComboBox>(&view, "cmbDat1")->currentText(), QStringLiteral("A"));
    pick(child<QComboBox>(&view, "cmbDat1"), 3);

    // The text: 16 characters at most, no double quote.
    auto* text = child<QLineEdit>(&view, "edtCmt");
    // maxLength makes the box drop typed characters past 16, so 19 key clicks leave
    // "0123456789abcdef".
    QCOMPARE(text->maxLength(), 16);
    text->setText(QStringLiteral("say \"hi\""));
    // A double quote in the text makes OK raise one warning through ui.ask and keeps the dialog
    // open.
    view.okButton()->click();
    QVERIFY(view.isVisible());
    QCOMPARE(ui.texts.size(), size_t(1));
    QCOMPARE(ui.texts[0], std::string("Can't use [ \" ]"));
    QCOMPARE(ui.captions[0], std::string("Warning"));
    text->clear();
    QTest::keyClicks(text, QStringLiteral("0123456789abcdefXYZ"));
    QCOMPARE(text->text(), QStringLiteral("0123456789abcdef"));
    view.okButton()->click();
    QCOMPARE(view.result(), int(editor::kDialogOk));
    // The last term, 3 * 100, follows the pick of entry 3 in cmbDat1 made above.
    QCOMPARE(ctx.store.editCommand.val1, 100000 + 10000 + 3 * 100);
    QCOMPARE(ctx.store.editCommand.val2, 0);
    QCOMPARE(ctx.store.editCommand.cmt, std::string("0123456789abcdef"));
}

// For language 0 (suffix _ja) and 1 (_en) each dialog is set up by setCommand and passed to
// shootView, whose returned text is collected; the test fails listing it unless every call returns
// empty.
void SensorDialogsTest::pictures() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.io.name[0] = "Ball";
    ctx.io.name[9] = "Sonar";
    ctx.io.role[9] = model::RolePing;
    ctx.io.role[4] = model::RoleOutput;
    ctx.io.name[4] = "Lamp";
    QString cut;  // what the pictures would show cut off, in both languages
    for (int lang : {0, 1}) {
        ctx.settings.language = lang;
        // subBoardMode is cleared at the top of each pass because the last shot of the pass turns
        // it on.
        ctx.io.subBoardMode = false;
        const QString suffix = lang ? QStringLiteral("_en") : QStringLiteral("_ja");
        setCommand(ctx, model::If, model::cell::Sensor, 0, 9 * 10 + 1);
        cut += shootView<SensorView>(ctx, "sensor" + suffix);
        setCommand(ctx, model::If, model::cell::Sensor13, 0, 2);
        cut += shootView<SensorView>(ctx, "sensor_touch" + suffix);
        setCommand(ctx, model::If, model::cell::Dir, 90015, 100000);
        cut += shootView<DirView>(ctx, "dir" + suffix);
        setCommand(ctx, model::Out, model::cell::Out, 4, 1);
        cut += shootView<OutView>(ctx, "out" + suffix);
        setCommand(ctx, model::GLedOn, model::cell::GLedOn, 4, 1);
        cut += shootView<LedView>(ctx, "led" + suffix);
        setCommand(ctx, model::Lcd, model::cell::Lcd, 40000 + 1 * 100 + 2, 3 * 10000 + 4 * 100);
        cut += shootView<LcdView>(ctx, "lcd" + suffix);
        setCommand(ctx, model::Lcd, model::cell::Lcd, 0, 0, 0, "Hello Robot!");
        cut += shootView<LcdView>(ctx, "lcd_text" + suffix);
        ctx.io.subBoardMode = true;
        ctx.io.subBoardId = 0;
        setCommand(ctx, model::If, model::cell::Sensor, 45, 20 * 10000 + 10, 130000);
        cut += shootView<SensorView>(ctx, "sensor_master" + suffix);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// Placing an LED command and a sensor condition from the palette, editing,
// cancelling and re-editing: the row, its caption and its C text follow.
void SensorDialogsTest::placedFromThePalette() {
    QTemporaryDir dir;
    context::AppContext ctx;
    test::startContext(ctx, dir);
    ctx.settings.language = 1;
    // showForEditing returns the program window whose canvas takes the clicks below; the test
    // stops if it is null.
    MainWindow w(ctx);
    ProgWindow* main = test::showForEditing(w);
    QVERIFY(main);
    ProgCanvas* canvas = main->canvas();
    const model::Program& p = ctx.store.at(0);
    // Returns the first C line generated for the given row of program 0.
    auto statement = [&](int row) {
        return firstStatementLine(ctx, p.items[static_cast<size_t>(row)]);
    };
    // Clicks the centre of the row's caption, mapped from canvas to widget coordinates, which
    // opens that row's edit dialog.
    auto clickCaption = [&](int row) {
        QTest::mouseClick(
            canvas, Qt::LeftButton, {},
            canvas->toWidget(captionRect(row, 0, canvas->captionTextWidth(row)).center()));
    };

    // A new LED: Green2 on.
    w.paletteButton(paletteIndex("btnLed"))->click();
    // answerNextModal must be armed before the click that opens a modal dialog, since that click
    // blocks until the dialog closes.
    answerNextModal([&](QWidget* d) {
        child<QPushButton>(d, "btnIcon")->click();
        child<QRadioButton>(d, "rbOn")->click();
        child<QPushButton>(d, "btnOk")->click();
    });
    // The canvas click places the armed LED; its dialog, answered above, picks Green2 and on.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 200));
    QCOMPARE(p.count(), 1);
    QCOMPARE(p.items[0].sno, int(model::GLedOn));
    QCOMPARE(document::caption(ctx, p.items[0]), std::string("Green2-LED: on"));
    QCOMPARE(statement(0), std::string("set_Led(4, LED_ON);"));

    // Re-edit and cancel: unchanged.
    answerNextModal([&](QWidget* d) {
        child<QPushButton>(d, "btnIcon")->click();
        child<QPushButton>(d, "btnCancel")->click();
    });
    clickCaption(0);
    QCOMPARE(p.count(), 1);
    QCOMPARE(p.items[0].val1, 4);

    // Re-edit to Red3 off: the row's kind and icon change with it.
    answerNextModal([&](QWidget* d) {
        // Four clicks from Green2 reach the red LED, and with off chosen the row's sno becomes
        // RLedOff and its C text changes with it.
        for (int i = 0; i < 4; ++i) child<QPushButton>(d, "btnIcon")->click();
        child<QRadioButton>(d, "rbOff")->click();
        child<QPushButton>(d, "btnOk")->click();
    });
    clickCaption(0);
    QCOMPARE(p.items[0].sno, int(model::RLedOff));
    QCOMPARE(statement(0), std::string("set_Led(3, LED_OFF);"));

    // An If with a sensor condition: CN1 > 30 %.
    w.paletteButton(paletteIndex("btnIf"))->click();
    // The If first opens a chooser; the chooser's handler arms the handler for the sensor dialog
    // that its btnSensor opens.
    answerNextModal([&](QWidget* chooser) {
        child<QPushButton>(chooser, "btnSensor")->click();
        answerNextModal([&](QWidget* d) {
            child<QPushButton>(d, "btnIsUpper")->click();
            child<QPushButton>(d, "btnOk")->click();
        });
    });
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 300));
    // The single If placement adds three rows to the one LED row, giving a count of 4, and the
    // condition is stored in row 1.
    QCOMPARE(p.count(), 4);
    QCOMPARE(p.items[1].cno, int(model::cell::Sensor));
    // The caption ends with connector 0's name as a trailing comment.
    QCOMPARE(document::caption(ctx, p.items[1]), "CN1 > 30%  //" + ctx.io.name[0]);
    QCOMPARE(document::conditionText(ctx, p.items[1]), std::string("gAD[CN1] > 1228"));
}

QTEST_MAIN(SensorDialogsTest)
#include "sensor_dialogs_test.moc"
