// ClockWindow (frmTimeSet): the modal controller clock window, a view over
// tools::ClockSetting: six right-aligned number fields that take only digits,
// "." and Backspace, and the set, get and close buttons.
#pragma once

#include <QDialog>
#include <array>

#include "core/tools/clock_setting.h"

class QLineEdit;
class QPushButton;

namespace flowtile::ui {

class ClockWindow : public QDialog, private tools::ClockView {
    Q_OBJECT
public:
    ClockWindow(context::AppContext& ctx, serial::Link& link, QWidget* parent = nullptr);
    ~ClockWindow() override;
    tools::ClockSetting& model() { return model_; }
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh() override;
    void focusField(tools::ClockField field) override;
    void focusClose() override;

    tools::ClockSetting model_;
    std::array<QLineEdit*, tools::kClockFields> fields_{};
    QPushButton* btnTimeSet_ = nullptr;
    QPushButton* btnTimeGet_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

}  // namespace flowtile::ui
