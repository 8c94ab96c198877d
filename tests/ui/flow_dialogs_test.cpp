// The sub-program dialog: the file-name box and the icon button both pick
// the called program's file.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/dialogs/flow_views.h"
#include "ui_fixture.h"

using namespace flowtile;
using namespace flowtile::ui;
using namespace flowtile::ui::test;

class FlowDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void fileNameBoxAndIconPickTheFile();
};

// The file-name label and the icon button must each ask through the callback given to SubProgView.
// The callback only counts calls and returns an empty name, so after two asks the label must still
// be empty.
void FlowDialogsTest::fileNameBoxAndIconPickTheFile() {
    QTemporaryDir dir;
    context::AppContext ctx;
    startContext(ctx, dir);
    ctx.store.openProgram(0);
    setCommand(ctx, model::SubProg, model::cell::SubProg, 0, 0);
    int asked = 0;
    SubProgView view(ctx, [&](const editor::FileDialogRequest&) {
        ++asked;
        return std::string();  // cancelled: nothing changes
    });
    view.show();
    QTest::mouseClick(child<QLabel>(&view, "pnlFname"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    child<QPushButton>(&view, "btnProg")->click();
    QCOMPARE(asked, 2);
    QCOMPARE(child<QLabel>(&view, "pnlFname")->text(), QString());
}

QTEST_MAIN(FlowDialogsTest)
#include "flow_dialogs_test.moc"
