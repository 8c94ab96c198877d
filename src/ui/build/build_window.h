// BuildWindow (frmBuild): the modal build window over the shared build runner. It shows
// the generated User.c while the compiler kit runs, the progress bar, the
// compiler's messages and the status panels; a double click on a compiler
// line leads to the row it names.
#pragma once

#include <QDialog>
#include <functional>

#include "core/app/build_command.h"
#include "core/codegen/build_runner.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::support {
class ProcessLauncher;
}  // namespace flowtile::support

namespace flowtile::ui {

class BuildWindow : public QDialog, public app::BuildWindowPort {
    Q_OBJECT
public:
    static constexpr int kClientHeight = 460;

    BuildWindow(context::AppContext& ctx, support::ProcessLauncher& launcher,
                QWidget* parent = nullptr);

    QPushButton* okButton() const { return btnOk_; }
    QPushButton* cancelButton() const { return btnCancel_; }
    QCheckBox* downLoadBox() const { return ckDownLoad_; }
    QCheckBox* pwrOnRunBox() const { return ckPwrOnRun_; }
    QPlainTextEdit* buildText() const { return memoBuild_; }
    QPlainTextEdit* errorList() const { return memoErr_; }
    QProgressBar* progressBar() const { return prgBar_; }
    QLabel* statusPanel(int i) const { return panels_[i]; }

    // The "Build Path" file dialog: the chosen file or empty (tests replace it).
    std::function<std::string(const std::string& initialFile)> askBatchFile;
    // A double click on an error line that names a place (set by the Build command).
    std::function<void(const codegen::ErrorPlace&)> onErrorPlace;
    // After a new path batch file was chosen (the main menu shows its folder).
    std::function<void()> onBuildFolderChanged;

    // btnOkClick and btnCancelClick.
    void okClick();
    void cancelClick();
    // A click / double click on line `line` (0-based) of the error list.
    void errorListClick(int line, int column);
    void errorListDoubleClick(int line);
    // The "Build Path" chooser outside a run (main menu mmBuildPathName).
    void chooseBatchFile();

    // ---- app::BuildWindowPort --------------------------------------------------------
    int runModal() override { return exec(); }
    bool downloadTicked() const override;
    int resultFlag() const override { return runner_.view.Tag; }
    void resetResultFlag() override { runner_.view.Tag = 0; }

public slots:
    void reject() override;  // Escape and the title bar's close

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void setErrorListVisible(bool on);
    void fitHeight(int clientHeight);
    void setBusy(bool busy);

    context::AppContext& ctx_;
    codegen::BuildRunner runner_;
    bool closeAfterRun_ = false;

    QWidget* pnlTop_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QLabel* pnlFwtFname_ = nullptr;
    QCheckBox* ckDownLoad_ = nullptr;
    QCheckBox* ckPwrOnRun_ = nullptr;
    QProgressBar* prgBar_ = nullptr;
    QSplitter* spltErr_ = nullptr;
    QPlainTextEdit* memoBuild_ = nullptr;
    QPlainTextEdit* memoErr_ = nullptr;
    QStatusBar* sBar_ = nullptr;
    QLabel* panels_[2] = {};
};

}  // namespace flowtile::ui
