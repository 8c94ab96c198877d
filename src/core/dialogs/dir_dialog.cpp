/*
 * Holds the editing state of the direction condition: an axis, an angle and a tolerance, each a
 * constant on a bar or a chosen variable, plus a comment. load unpacks the edit command's two
 * packed values into that state, the setters keep it in range, and accept packs it back. Moving a
 * bar resets its variable entry to 0, the constant, so a value set by hand replaces a variable.
 */
#include "core/dialogs/dir_dialog.h"

#include <algorithm>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"
#include "core/model/fields.h"
#include "core/context/message_ids.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

namespace fields = model::fields;


static std::string degreesText(int degrees) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d Deg", degrees);
    return buf;
}

void DirDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    hmc = ctx.io.useHmc;
    const int a = fields::dirAxis(ec.val2);
    axis = a == 1 || a == 2 ? a : 0;
    // The bar stores kMaxAngle minus the angle, so stepAngle subtracts degrees from the position.
    angleBar.setPosition(kMaxAngle - std::clamp(fields::dirAngle(ec.val1), 0, kMaxAngle));
    int tol = std::clamp(fields::dirTolerance(ec.val1), 0, kMaxTolerance);
    // A stored tolerance of 0 is shown as kShownForZeroTolerance instead.
    if (tol == 0) tol = kShownForZeroTolerance;
    toleranceBar.setPosition(kMaxTolerance - tol);
    // Entry 0 is the constant, matching entry 0 of timerSourceList; 1..kVariableCount pick a
    // variable.
    angleEntry = std::clamp(fields::dirAngleVar(ec.val2), 0, kVariableCount);
    toleranceEntry = std::clamp(fields::dirToleranceVar(ec.val2), 0, kVariableCount);
    comment = ec.cmt;
}

std::string DirDialog::groupCaption(const context::AppContext& ctx) const {
    return hmc ? std::string("HMC6352 Sensor") : ctx.msg(kMsgDirection);
}

std::string DirDialog::angleText() const { return degreesText(angle()); }

std::string DirDialog::toleranceText() const { return degreesText(tolerance()); }

std::vector<std::string> DirDialog::angleList(const context::AppContext& ctx) const {
    return timerSourceList(ctx, angleText());
}

std::vector<std::string> DirDialog::toleranceList(const context::AppContext& ctx) const {
    return timerSourceList(ctx, toleranceText());
}

void DirDialog::setAxis(int a) {
    if (a >= 0 && a <= 2) axis = a;
}

void DirDialog::setAnglePosition(int position) {
    angleBar.setPosition(position);
    angleEntry = 0;
}

void DirDialog::setTolerancePosition(int position) {
    toleranceBar.setPosition(position);
    toleranceEntry = 0;
}

void DirDialog::stepAngle(int degrees) { setAnglePosition(angleBar.position - degrees); }

void DirDialog::stepTolerance(int degrees) {
    setTolerancePosition(toleranceBar.position - degrees);
}

void DirDialog::chooseAngleEntry(int entry) {
    if (entry >= 0 && entry <= kVariableCount) angleEntry = entry;
}

void DirDialog::chooseToleranceEntry(int entry) {
    if (entry >= 0 && entry <= kVariableCount) toleranceEntry = entry;
}

int DirDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    // With angle 90 and tolerance 15, val1 = 90015. With axis 1, angle variable 3 and no tolerance
    // variable, val2 = 103000.
    ec.val1 = angle() * 1000 + tolerance();
    ec.val2 = axis * 100000 + angleEntry * 1000 + toleranceEntry;
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
