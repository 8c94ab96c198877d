// Views over the flow-control dialog models: the condition chooser
// (ConditionView), the repeat count (RepeatView) and the sub-program dialog
// (SubProgView). Each reads its model at show and forwards the clicks.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "core/context/editor_port.h"
#include "core/dialogs/condition_dialog.h"
#include "core/dialogs/repeat_dialog.h"
#include "core/dialogs/subprog_dialog.h"
#include "ui/dialogs/frame_dialog.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class ConditionView : public FrameDialog {
    Q_OBJECT
public:
    ConditionView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);

private:
    context::AppContext& ctx_;
    dialogs::ConditionDialog model_;
};

class RepeatView : public FrameDialog {
    Q_OBJECT
public:
    RepeatView(context::AppContext& ctx, QWidget* parent = nullptr);
    int run(const QRect& icon);

private:
    context::AppContext& ctx_;
    dialogs::RepeatDialog model_;
    QLineEdit* edtRepeat_;
    QLineEdit* edtCmt_;
};

class SubProgView : public FrameDialog {
    Q_OBJECT
public:
    // `chooseFile` runs the open dialog of btnProg (empty: cancelled).
    using FileChooser = std::function<std::string(const editor::FileDialogRequest&)>;
    SubProgView(context::AppContext& ctx, FileChooser chooseFile, QWidget* parent = nullptr);
    int run(const QRect& icon, editor::DialogRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickFile();

    context::AppContext& ctx_;
    FileChooser chooseFile_;
    dialogs::SubProgDialog model_;
    QPushButton* btnProg_;
    QLabel* lblFname_;
    QLabel* pnlFname_;
    QCheckBox* ckEdit_;
    QLabel* lblCmt_;
    QLineEdit* edtCmt_;
};

}  // namespace flowtile::ui
