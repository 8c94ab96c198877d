/*
 * Turns the rows of a program into C text for User.c. generateFunction writes the header lines and
 * the function frame, declares one loop counter per For row, then asks statementLines for each
 * row's lines and indents them by the row's indent plus one level. statementText maps each command
 * number to one line, with helpers for motors, waits, LCD and channel arguments; PWM alone yields
 * several lines. An optional hook may change a row's lines before they are written, and an
 * optional LineMap records which output entries came from which row.
 */
#include "core/codegen/statements.h"

#include <algorithm>

#include "core/codegen/line_map.h"
#include "core/context/app_context.h"
#include "core/document/conditions.h"
#include "core/model/command_tables.h"
#include "core/model/fields.h"

namespace flowtile::codegen {
using namespace flowtile::document;

namespace f = model::fields;
using model::FLOWTILE;

namespace {

char letter(int n) { return f::variableLetter(n); }

// Two-wheel motor: one call with both speeds.
std::string motorStatement(const FLOWTILE& r) {
    // val3 0 means both speeds are constants. Otherwise it packs a variable for either wheel, and
    // a wheel without one falls back to its constant speed in val1 or val2.
    if (r.val3 == 0) return cformat("motor(%d, %d);", r.val1, r.val2);
    const int a = f::motorLeftVar(r.val3);
    const int b = f::motorRightVar(r.val3);
    if (a != 0 && b != 0) return cformat("motor(gV[VAR_%c], gV[VAR_%c]);", letter(a), letter(b));
    if (a != 0) return cformat("motor(gV[VAR_%c], %d);", letter(a), r.val2);
    return cformat("motor(%d, gV[VAR_%c]);", r.val1, letter(b));
}

// Wait: a time variable is passed by its 0-based gV index.
std::string waitStatement(const FLOWTILE& r) {
    const int c = f::waitVar(r.val2);
    // The time variable number c is 1-based and gV is indexed directly by c - 1 rather than by a
    // VAR_ name; for example, c 3 gives "wait_ms((UINT)gV[2]);".
    const std::string arg = c != 0 ? cformat("(UINT)gV[%d]", c - 1) : cformat("%d", r.val1);
    return "wait_ms(" + arg + ");";
}

// PWM: one assignment per changed channel, then pwm_out().
void pwmStatements(const FLOWTILE& r, std::vector<std::string>& lines) {
    // Six channels are decoded from val1..val3, and the value range picks the form. Below 200 is a
    // constant; 200..399 is the value minus 200 with 0x80 set. 400..499 and 500..599 are a
    // variable whose sign sets 0x80 in opposite ways. 600 or more gives no line for that channel.
    // For example, 250 gives "gPwm[i] = 0x32 | 0x80;", and pwm_out() follows in every case.
    for (int i = 0; i < 6; ++i) {
        const int g = f::pwmChannel(r.val1, r.val2, r.val3, i);
        const char v = f::pwmVariableLetter(g);
        if (g < 200) {
            lines.push_back(cformat("gPwm[%d] = 0x%02X;", i, static_cast<unsigned>(g)));
        } else if (g < 400) {
            lines.push_back(
                cformat("gPwm[%d] = 0x%02X | 0x80;", i, static_cast<unsigned>(g - 200)));
        } else if (g < 500) {
            lines.push_back(cformat(
                "gPwm[%d] = gV[VAR_%c] < 0 ? (gV[VAR_%c] * -1) | 0x80 : gV[VAR_%c];", i, v, v, v));
        } else if (g < 600) {
            lines.push_back(cformat(
                "gPwm[%d] = gV[VAR_%c] < 0 ? gV[VAR_%c] * -1 : gV[VAR_%c] | 0x80;", i, v, v, v));
        }
    }
    lines.push_back("pwm_out();");
}

// LCD: empty when the mode's items fail their test.
std::string lcdStatement(const FLOWTILE& r) {
    // The LCD line is stored 0-based and written 1-based.
    const int line = f::lcdLine(r.val1) + 1;
    const int mode = f::lcdMode(r.val1);
    const int a = f::lcdItem1(r.val1);
    const int b = f::lcdItem2(r.val1);
    const int c = f::lcdItem3(r.val2);
    const int d = f::lcdItem4(r.val2);
    switch (mode) {
        case 0:
            // Mode 0 puts the row's cmt text between quotes as it stands, as a string literal.
            return cformat("lcd_putX(%d, (ROMC *)\"", line) + r.cmt + "\");";
        case 1:
            if (a >= 1) return cformat("lcd_puts_var1(%d, VAR_%c);", line, letter(a));
            break;
        case 2:
            if (a >= 1 && b >= 1) {
                return cformat("lcd_puts_var2(%d, VAR_%c, VAR_%c);", line, letter(a), letter(b));
            }
            break;
        case 3:
            if (a >= 1 && b >= 1 && c >= 1) {
                return cformat("lcd_puts_var3(%d, VAR_%c, VAR_%c, VAR_%c);", line, letter(a),
                               letter(b), letter(c));
            }
            break;
        case 4:
            if (a >= 1 && b >= 1 && c >= 1 && d >= 1) {
                return cformat("lcd_puts_var4(%d, VAR_%c, VAR_%c, VAR_%c, VAR_%c);", line,
                               letter(a), letter(b), letter(c), letter(d));
            }
            break;
        case 5:
            // Sensor items are 17 or more, and each is written as its connector number.
            if (a >= 17 && b >= 17 && c >= 17 && d >= 17) {
                return cformat("lcd_puts_sensor(%d, CN%d, CN%d, CN%d, CN%d);", line,
                               f::lcdItemConnector(a), f::lcdItemConnector(b),
                               f::lcdItemConnector(c), f::lcdItemConnector(d));
            }
            break;
        default:
            break;
    }
    return {};
}

// Argument of one extra-motor / three-channel channel value.
std::string channelArgument(int value) {
    // A channel value holds either a variable, passed as its gV element, or a plain speed.
    const int var = f::channelVar(value);
    return var != 0 ? cformat("gV[VAR_%c]", letter(var)) : cformat("%d", f::channelSpeed(value));
}

int countFor(const model::Program& p) {
    int k = 0;
    // Each For row gets its own counter, so their number sizes the declaration.
    for (const FLOWTILE& r : p.items) k += r.sno == model::For;
    return k;
}

}  // namespace

const std::string& separatorLine() {
    static const std::string line = "//" + std::string(80, '-');
    return line;
}

void emitLine(const context::AppContext& ctx, TextLines& out, int depth, const std::string& text) {
    // The indent is the clamped tab setting times depth + 1, so depth 0 still sits one level
    // inside the braces and a depth of -1 or less gets none. For example, tabSpaces 4 and depth 1
    // give 8 spaces.
    const int unit = std::clamp(ctx.settings.tabSpaces, 0, context::kMaxTabSpaces);
    const int levels = depth + 1 > 0 ? depth + 1 : 0;
    std::string line(static_cast<size_t>(unit) * static_cast<size_t>(levels), ' ');
    line += text;
    out.push_back(std::move(line));
}

void emitDeclarations(const context::AppContext& ctx, TextLines& out, int slot) {
    const int k = countFor(ctx.store.at(slot));
    if (k == 0) return;
    std::string decl = "int ";
    // For example, three For rows give "int n1,n2,n3;" at depth 0.
    for (int i = 1; i <= k; ++i) {
        if (i > 1) decl += ",";
        decl += "n" + std::to_string(i);
    }
    decl += ";";
    emitLine(ctx, out, 0, decl);
}

namespace {

bool statementText(const context::AppContext& ctx, const FLOWTILE& r, int forOrdinal,
                   std::string& text) {
    using namespace model;
    text.clear();
    // k is this For row's 1-based number within the program, matching the nk declared for it.
    const int k = forOrdinal;
    switch (r.sno) {
        case BlockEnd:
            text = "}";
            return true;
        case If:
            text = "if (" + conditionText(ctx, r) + ") {";
            return true;
        case ElseIf:
            text = "} else if (" + conditionText(ctx, r) + ") {";
            return true;
        case Else:
            text = "} else {";
            return true;
        case While:
            text = "while (" + conditionText(ctx, r) + ") {";
            return true;
        case For:
            // val1 is the loop count: n runs from 0 to val1 - 1.
            text = cformat("for (n%d = 0; n%d < %d; n%d++) {", k, k, r.val1, k);
            return true;
        case Continue:
            text = "continue;";
            return true;
        case Break:
            text = "break;";
            return true;
        case SubProg:
            text = cformat("user_sub_%d();", r.val1);
            return true;
        case Return:
            text = "return;";
            return true;
        case Wait:
            text = waitStatement(r);
            return true;
        case Timer:
            text = cformat("clr_timer(%d);", f::timerIndex(r.val2));
            return true;
        case Var:
            text = varExpressionText(ctx, r, true);
            return true;
        case Code:
            // A Code row's cmt may hold a code and comment joined with "  \t// ", and both come
            // out together on one line.
            text = r.cmt;
            return true;
        case Servo:
            text = cformat("cn%d_servo(%d);", f::servoConnector(r.val1),
                           500 + 20 * f::servoPosition(r.val1));
            return true;
        case Out:
            text = cformat("set_Lat(%d, %s);", r.val1, listText(model::levelMacros, r.val2));
            return true;
        case Lcd:
            text = lcdStatement(r);
            return true;
        case ExMotor:
            text = "ex_motor(" + channelArgument(r.val1) + ");";
            return true;
        default:
            break;
    }
    if (isTwoWheelMotor(r.sno)) {
        text = motorStatement(r);
        return true;
    }
    if (isLed(r.sno)) {
        text = cformat("set_Led(%d, %s);", r.val1, listText(model::ledStateMacros, r.val2));
        return true;
    }
    if (isThreeChannel(r.sno)) {
        // Left, extra, right: the extra motor sits in val3.
        text = "three_ch_motor(" + channelArgument(r.val1) + ", " + channelArgument(r.val3) + ", " +
               channelArgument(r.val2) + ");";
        return true;
    }
    return false;  // IoSetup, 11-18, 32, above 52: no line
}

}  // namespace

void statementLines(const context::AppContext& ctx, const FLOWTILE& rec, int forOrdinal,
                    TextLines& lines) {
    // PWM is handled first because it is the only command that yields several lines.
    if (rec.sno == model::Pwm) {
        pwmStatements(rec, lines);
        return;
    }
    std::string text;
    // A row with no text adds nothing, so lines may stay empty.
    if (statementText(ctx, rec, forOrdinal, text)) lines.push_back(std::move(text));
}

std::string programNameLine(const context::AppContext& ctx, int slot) {
    const model::Program& p = ctx.store.at(slot);
    // The file the program was read from or saved to; the status text may
    // hold a failure note and never names the program.
    std::string name = model::fileNamePart(p.filePath);
    const auto dot = name.find_last_of('.');
    // Only the last extension is cut, and a name without a dot is used whole, so "Robot.fwt" gives
    // "// Program Name : Robot.C".
    if (dot != std::string::npos) name.resize(dot);
    return "// Program Name : " + name + ".C";
}

void generateFunction(const context::AppContext& ctx, TextLines& out, int slot, bool mainFlag,
                      LineMap* lineMap, const RowHook* rowHook) {
    const model::Program& p = ctx.store.at(slot);
    out.push_back(separatorLine());
    out.push_back(programNameLine(ctx, slot));
    out.push_back(separatorLine());
    // mainFlag alone decides the name; otherwise the slot number gives user_sub_n, the function a
    // SubProg row calls by its val1.
    out.push_back(mainFlag ? std::string("void user_main(void)")
                           : "void user_sub_" + std::to_string(slot) + "(void)");
    out.push_back("{");
    emitDeclarations(ctx, out, slot);
    int forOrdinal = 0;
    TextLines lines;
    for (size_t row = 0; row < p.items.size(); ++row) {
        const FLOWTILE& r = p.items[row];
        // The counter rises before the row's text is built, so the first For row uses n1.
        if (r.sno == model::For) ++forOrdinal;
        lines.clear();
        statementLines(ctx, r, forOrdinal, lines);
        // The hook runs only for rows that produced lines and may change them before they are
        // indented.
        if (rowHook && *rowHook && !lines.empty())
            (*rowHook)(slot, static_cast<int>(row), r, lines);
        // Entries written since the last row, such as the frame and declarations before the first
        // row, are marked as no row. The row's own entries are then marked with its slot and row;
        // a row with no lines marks none.
        if (lineMap) lineMap->extendTo(out.size());
        // Every line of a row, for example each PWM line, gets the same indent.
        for (const auto& l : lines) emitLine(ctx, out, r.indent, l);
        if (lineMap) lineMap->extendTo(out.size(), {slot, static_cast<int>(row)});
    }
    out.push_back("}");
    // Only the main function ends with a separator line.
    if (mainFlag) out.push_back(separatorLine());
}

}  // namespace flowtile::codegen
