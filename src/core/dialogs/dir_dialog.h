// The direction condition (cell kind 15): compass axis, angle and tolerance,
// each value a constant or a variable.
#pragma once

#include <string>
#include <vector>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct DirDialog {
    static constexpr int kMaxAngle = 360;
    static constexpr int kMaxTolerance = 100;
    static constexpr int kShownForZeroTolerance = 10;

    bool hmc = false;  // HMC6352 compass: one axis, the axis buttons hidden
    int axis = 0;      // 0 Dir, 1 Pitch, 2 Roll
    // The vertical track bars run inverted: position = maximum - value.
    model::Stepper angleBar{0, kMaxAngle, kMaxAngle};
    model::Stepper toleranceBar{0, kMaxTolerance, kMaxTolerance - kShownForZeroTolerance};
    int angleEntry = 0;      // cmbJudge: 0 the constant, 1..16 variable A..P
    int toleranceEntry = 0;  // cmbLimit
    std::string comment;

    void load(const context::AppContext& ctx);

    int angle() const { return kMaxAngle - angleBar.position; }
    int tolerance() const { return kMaxTolerance - toleranceBar.position; }

    // Group caption: message 112, or "HMC6352 Sensor".
    std::string groupCaption(const context::AppContext& ctx) const;
    std::string angleText() const;      // "%3d Deg"
    std::string toleranceText() const;  // "%3d Deg"
    std::vector<std::string> angleList(const context::AppContext& ctx) const;
    std::vector<std::string> toleranceList(const context::AppContext& ctx) const;

    // User actions. Steps are in degrees of the value (the up buttons add).
    void setAxis(int a);
    void setAnglePosition(int position);  // track bar moved
    void setTolerancePosition(int position);
    void stepAngle(int degrees);      // +30, +1, -1, -30
    void stepTolerance(int degrees);  // +10, +1, -1, -10
    void chooseAngleEntry(int entry);
    void chooseToleranceEntry(int entry);

    // OK: writes val1, val2 and cmt; cno is kept.
    int accept(context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
