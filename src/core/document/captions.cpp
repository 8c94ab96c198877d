// Row captions: the kind-specific summary of a row's parameters, followed by
// its comment.
#include "core/document/captions.h"

#include <cstdio>

#include "core/context/app_context.h"
#include "core/document/conditions.h"
#include "core/context/message_ids.h"
#include "core/model/command_tables.h"
#include "core/model/fields.h"

namespace flowtile::document {

namespace f = model::fields;
using document::cformat;
using model::FLOWTILE;

namespace {

using document::listText;

// "無条件ループ" in the file code page (CP932).
const char kInfiniteLoopJa[] = "\x96\xb3\x8f\xf0\x8c\x8f\x83\x8b\x81\x5b\x83\x76";

// Maps a variable number to its letter; callers treat 0 as "no variable" and never pass it here.
char letter(int n) { return f::variableLetter(n); }

// Time of a Wait row or a timer condition: the letter of variable `var`, or
// the milliseconds as seconds followed by the unit word.
std::string timeText(const context::AppContext& ctx, int var, int ms, const char* varFormat) {
    // A non-zero variable number takes precedence over the milliseconds. For example, 2500 ms with
    // no variable becomes secondsText(2.5), which is " 2.5 " followed by the unit word.
    if (var != 0) return cformat(varFormat, letter(var));
    return secondsText(ctx, ms / 1000.0);
}

std::string motorCaption(const FLOWTILE& r) {
    const int a = f::motorLeftVar(r.val3);
    const int b = f::motorRightVar(r.val3);
    // Each wheel shows either its percentage (val1 left, val2 right) or, when its variable field
    // is non-zero, that variable's letter. With val1 50 and val2 -30 and no variables the caption
    // is "L:  50%  R: -30%".
    if (a == 0 && b == 0) return cformat("L:%4d%%  R:%4d%%", r.val1, r.val2);
    if (a == 0) return cformat("L:%4d%%  R: %c%%", r.val1, letter(b));
    if (b == 0) return cformat("L: %c%%    R:%4d%%", letter(a), r.val2);
    return cformat("L: %c%%    R: %c%%", letter(a), letter(b));
}

// One channel of an extra-motor or three-channel row with its label.
std::string channelCaption(int value, const char* label, bool trailing) {
    const int n = f::channelVar(value);
    // A channel field with no variable shows its speed padded to four digits. `trailing` adds
    // blanks so that another channel can follow in a three-channel caption.
    if (n == 0) {
        return cformat(trailing ? "%s:%4d%%  " : "%s:%4d%%", label, f::channelSpeed(value));
    }
    return cformat(trailing ? "%s: %c%%    " : "%s: %c%%", label, letter(n));
}

std::string pwmCaption(const FLOWTILE& r) {
    std::string t;
    // Each of the six channels gets one column. 999 shows "***" and 200 shows "BRK". Values below
    // 200 appear as three digits, and 201..399 appear as "r" plus the value minus 200. Values
    // 400..499 show a variable letter, and 500 and above show "r" plus a letter. For example, 250
    // gives "  r050".
    for (int i = 0; i < 6; ++i) {
        const int c = f::pwmChannel(r.val1, r.val2, r.val3, i);
        if (c == 999) {
            t += "   ***";
        } else if (c == 200) {
            t += "  BRK";
        } else if (c < 200) {
            t += cformat("   %03d", c);
        } else if (c < 400) {
            t += cformat("  r%03d", c - 200);
        } else if (c < 500) {
            t += cformat("   %c  ", f::pwmVariableLetter(c));
        } else {
            t += cformat("  r%c  ", f::pwmVariableLetter(c));
        }
    }
    return t;
}

std::string sensorCaption(const context::AppContext& ctx, const FLOWTILE& r) {
    const model::IoConfig& io = ctx.io;
    // The comparand code x is 0 for the constant in val1, 1..16 for a variable, and
    // 17..16+connectorCount for a connector. Any other code leaves the operand empty.
    const int x = f::sensorOperand(r.val2);
    const int c = f::sensorConnector(r.val2, io.boardArm);
    const char* op = document::comparisonText(f::sensorOp(r.val2));
    const int b = f::sensorBoard(r.val3);
    const int e = f::sensorOperandBoard(r.val3);
    std::string operand;
    if (x == 0) {
        // A constant is shown in centimetres when the compared connector is a ping connector and
        // as a percentage otherwise.
        operand = io.isPing(c) ? cformat("%dcm", r.val1) : cformat("%d%%", r.val1);
    } else if (x >= 1 && x <= 16) {
        operand = std::string(1, letter(x));
    } else if (x >= 17 && x <= 16 + io.connectorCount) {
        operand = cformat("CN%d", x - 16);
    }
    const char* o = operand.c_str();
    // Board numbers of 0 add no prefix, and each non-zero board adds "I/O[n]:" to its side. The
    // connector is stored 0-based, so c = 2 with operator ">" and 40 gives "CN3 > 40%".
    if (b == 0 && e == 0) return cformat("CN%d %s %s", c + 1, op, o);
    if (b == 0) return cformat("CN%d %s I/O[%d]:%s", c + 1, op, e, o);
    if (e == 0) return cformat("I/O[%d]:CN%d %s %s", b, c + 1, op, o);
    return cformat("I/O[%d]:CN%d %s I/O[%d]:%s", b, c + 1, op, e, o);
}

// Angle and tolerance each show a variable letter when their variable field is non-zero. With HMC
// the axis name is replaced by "Dir(HMC)". An angle of 90 with tolerance 15 on HMC gives "Dir(HMC)
// ==  90 Deg (+/-) 15".
std::string dirCaption(const context::AppContext& ctx, const FLOWTILE& r) {
    const int n = f::dirAngleVar(r.val2);
    const std::string angle =
        n != 0 ? std::string(1, letter(n)) : cformat("%3d Deg", f::dirAngle(r.val1));
    std::string t = ctx.io.useHmc
                        ? cformat("Dir(HMC) == %s (+/-)", angle.c_str())
                        : cformat("%s == %s (+/-)",
                                  listText(model::axisNames, f::dirAxis(r.val2)), angle.c_str());
    const int tv = f::dirToleranceVar(r.val2);
    t += tv != 0 ? std::string(1, letter(tv)) : cformat("%3d", f::dirTolerance(r.val1));
    return t;
}

// An LCD item of a variable line: "--" for none, "[X]" for a variable.
std::string lcdItem(int item, bool trailingBlank) {
    std::string t;
    // Items outside 0..16 return an empty string, and the trailing blank is also dropped for them.
    if (item == 0) {
        t = "--";
    } else if (item >= 1 && item <= 16) {
        t = cformat("[%c]", letter(item));
    } else {
        return t;
    }
    if (trailingBlank) t += " ";
    return t;
}

std::string lcdCaption(const FLOWTILE& r) {
    // The line field is 0-based. Mode 0 quotes the row comment, which is why caption() adds no
    // comment suffix to Lcd rows. Modes 2..4 show that many items separated by blanks, so mode 3
    // shows items 0 and 1 with blanks and item 2 without. Mode 5 shows four connectors, and any
    // other mode leaves just "LineN: ".
    std::string t = cformat("Line%d: ", f::lcdLine(r.val1) + 1);
    const int items[4] = {f::lcdItem1(r.val1), f::lcdItem2(r.val1), f::lcdItem3(r.val2),
                          f::lcdItem4(r.val2)};
    const int m = f::lcdMode(r.val1);
    if (m == 0) {
        t += "\"" + r.cmt + "\"";
    } else if (m == 1) {
        t += lcdItem(items[0], true);
    } else if (m >= 2 && m <= 4) {
        for (int i = 0; i < m - 1; ++i) t += lcdItem(items[i], true);
        t += lcdItem(items[m - 1], false);
    } else if (m == 5) {
        int cn[4];
        for (int i = 0; i < 4; ++i) cn[i] = f::lcdItemConnector(items[i]);
        t += cformat("[CN%d] [CN%d] [CN%d] [CN%d]", cn[0], cn[1], cn[2], cn[3]);
    }
    return t;
}

// The kind-specific part of the caption.
std::string kindText(const context::AppContext& ctx, const FLOWTILE& r) {
    namespace c = model::cell;
    const int kind = r.cno;
    // Kinds not listed in the switch fall through to the family tests after it.
    switch (kind) {
        case c::InfiniteLoop:
            // Language 0 shows the CP932 constant above, and every other language shows the
            // English text.
            return ctx.language() == 0 ? kInfiniteLoopJa : "Infinite Loop";
        case c::Repeat:
            return cformat("[ x %d ]", r.val1);
        case c::SubProg:
            return cformat("Sub-%d: ", r.val1);
        case c::Return:
            return "Return";
        case c::Sensor:
            return sensorCaption(ctx, r);
        case c::Dir:
            return dirCaption(ctx, r);
        case c::Wait:
            // Wait puts a blank before a variable letter, while the timer condition below prints
            // the letter directly after the operator's trailing blank.
            return "Wait:" + timeText(ctx, f::waitVar(r.val2), r.val1, " %c");
        case c::Timer:
            // The Timer cell serves both a timer start row (sno Timer) and a timer condition. The
            // timer index is stored 0-based and shown 1-based.
            if (r.sno == model::Timer) return cformat("Timer%d: Start", f::timerIndex(r.val2) + 1);
            return cformat("Timer%d %s ", f::timerIndex(r.val2) + 1,
                           document::comparisonText(f::timerOp(r.val2))) +
                   timeText(ctx, f::timerVar(r.val2), r.val1, "%c");
        case c::VarConst:
        case c::VarSource:
            return document::varExpressionText(ctx, r, false);
        case c::Code:
            return r.cmt;
        case c::Pwm:
            return pwmCaption(r);
        case c::Servo:
            return cformat("CN%d: %3d%%", f::servoConnector(r.val1), f::servoPosition(r.val1));
        case c::Out:
            // The row's sno selects "=" for an output row and "==" for an output test. The
            // connector in val1 is 0-based.
            return cformat(r.sno == model::Out ? "OUT CN%d = %s" : "OUT CN%d == %s", r.val1 + 1,
                           listText(model::lowHighNames, r.val2));
        case c::Lcd:
            return lcdCaption(r);
        case c::ExMotor:
            return channelCaption(r.val1, "EX", true);
        default:
            break;
    }
    // Motor, LED and three-channel kinds are recognised by family predicates, tested in this
    // order.
    if (model::isTwoWheelMotor(kind)) return motorCaption(r);
    if (model::isLed(kind)) {
        return cformat("%s: %s", model::ledName(ctx.io, r.val1),
                       listText(model::offOnNames, r.val2));
    }
    if (model::isThreeChannel(kind)) {
        return channelCaption(r.val1, "L", true) + channelCaption(r.val3, "EX", true) +
               channelCaption(r.val2, "R", false);
    }
    return {};  // None, block ends, Sensor13, anything unknown
}

}  // namespace

std::string caption(const context::AppContext& ctx, const FLOWTILE& row) {
    // Icon-only rows have no caption at all, not even their comment.
    if (model::isIconOnly(row.sno)) return {};
    std::string t = kindText(ctx, row);
    if (!row.cmt.empty()) {
        // A sub-program row appends the file-name part of its comment directly after "Sub-n: ".
        // Code and Lcd rows already show the comment in kindText, so it is not repeated for them.
        if (row.cno == model::cell::SubProg) {
            t += model::fileNamePart(row.cmt);
        } else if (row.cno != model::cell::Code && row.cno != model::cell::Lcd) {
            t += "  //" + row.cmt;
        }
    }
    return t;
}

void refreshCaption(context::AppContext& ctx, int slot, int row) {
    model::Program& p = ctx.store.at(slot);
    // An out-of-range row is ignored. The captions vector is resized to match the items first, so
    // the index is valid even when rows were added since the last refresh.
    if (row < 0 || row >= p.count()) return;
    p.captions.resize(p.items.size());
    p.captions[static_cast<size_t>(row)] = caption(ctx, p.items[static_cast<size_t>(row)]);
}

void refreshAllCaptions(context::AppContext& ctx) {
    model::ProgramStore& store = ctx.store;
    const int current = store.currentProgram;
    // Closed slots are skipped. Each open slot is made current while its rows are refreshed, and
    // the previous current program is restored at the end.
    for (int slot = 0; slot < model::kProgramSlots; ++slot) {
        if (!store.isOpen(slot)) continue;
        store.currentProgram = slot;
        for (int row = 0; row < store.at(slot).count(); ++row) refreshCaption(ctx, slot, row);
    }
    store.currentProgram = current;
}

std::string secondsText(const context::AppContext& ctx, double seconds) {
    char buf[32];
    // One decimal, padded to width 4, then a blank before the unit message: 0.5 gives " 0.5 " and
    // 12.3 gives "12.3 ".
    std::snprintf(buf, sizeof buf, "%4.1f ", seconds);
    return buf + ctx.msg(kMsgSeconds);
}

std::string timeEntryText(const context::AppContext& ctx, int tenths) {
    // The time is in tenths of a second, so 25 becomes 2.5 seconds.
    return secondsText(ctx, tenths / 10.0);
}

}  // namespace flowtile::document
