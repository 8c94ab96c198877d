// The core's UI port in Qt: message boxes, the question dialog of the save
// and set-up policies, and the event pump of long reads and waits.
#pragma once

#include <functional>

#include "core/context/app_context.h"

class QWidget;

namespace flowtile::ui {

class QtUiPort : public context::UiPort {
public:
    // Boxes are modal to `parent`. `afterPolicyDialog` runs after the policy
    // question dialog, whose Update button may have changed a policy and
    // written the settings.
    QtUiPort(context::AppContext& ctx, QWidget* parent,
             std::function<void()> afterPolicyDialog = {});

    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons buttons) override;
    context::Answer messageDialog(int tag) override;
    void dispatch() override;

private:
    context::AppContext& ctx_;
    QWidget* parent_;
    std::function<void()> afterPolicyDialog_;
};

}  // namespace flowtile::ui
