#include "core/document/conditions.h"

#include <cstdarg>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/model/command_tables.h"
#include "core/model/fields.h"

namespace flowtile::document {

namespace f = model::fields;
using model::FLOWTILE;

// Formats into a 256-byte stack buffer first. If vsnprintf reports a longer result, for example
// 300 characters, the string is sized to 301, formatted again and trimmed back to 300 to drop the
// terminator. A negative result gives an empty string.
std::string cformat(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    // The first vsnprintf consumes `ap`, so the second pass needs its own copy of the arguments.
    va_copy(again, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<size_t>(n) < sizeof buf) {
        out.assign(buf, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

namespace {

char letter(int n) { return f::variableLetter(n); }

// "gV[VAR_X]" of a 1-based variable number.
std::string gvName(int n) { return cformat("gV[VAR_%c]", letter(n)); }

// Sensor comparison: the connector, comparand, boards and operator of a
// sensor condition record.
std::string sensorCondition(const context::AppContext& ctx, const FLOWTILE& r) {
    const model::IoConfig& io = ctx.io;
    const int N = io.connectorCount;
    const char* op = comparisonText(f::sensorOp(r.val2));
    // The generator reads the connector with two digits whatever the board.
    const int n = f::sensorConnector(r.val2, true);
    const int k = f::sensorOperand(r.val2);
    const int sb = f::sensorBoard(r.val3);
    const int kb = f::sensorOperandBoard(r.val3);
    // The scaled percentage is used for constants on sub-board and analog connectors. Ping
    // connectors use val1 * 10 instead, so 30 becomes 300.
    const int scaled = scalePercent(r.val1, io.boardArm);

    // A sensor on another board is read with sub_io_get_sensor. A comparand board kb that is
    // non-zero reads the variable or connector from that board. A comparand code outside 0..N+16
    // leaves only the left side and the operator.
    if (sb >= 1) {
        std::string t = cformat("sub_io_get_sensor(%d, CN%d) %s ", sb, n + 1, op);
        if (k == 0) {
            t += cformat("%d", scaled);
        } else if (k >= 1 && k <= 16) {
            t += kb != 0 ? cformat("sub_io_get_gV(%d, VAR_%c)", kb, letter(k)) : gvName(k);
        } else if (k > 16 && k <= N + 16) {
            t += kb != 0 ? cformat("sub_io_get_sensor(%d, CN%d)", kb, k - 16)
                         : cformat("gAD[CN%d]", k - 16);
        }
        return t;
    }
    if (io.isPing(n)) {
        if (k == 0) return cformat("get_ping(CN%d) %s %d", n + 1, op, r.val1 * 10);
        // A ping comparison with a comparand code outside the handled ranges returns empty text.
        if (k > N + 16) return {};
        if (k > 16) {
            return kb != 0 ? cformat("get_ping(CN%d) %s sub_io_get_sensor(%d, CN%d)", n + 1, op, kb,
                                     k - 16)
                           : cformat("get_ping(CN%d) %s gAD[CN%d]", n + 1, op, k - 16);
        }
        if (k >= 1) {
            return kb != 0 ? cformat("get_ping(CN%d) %s sub_io_get_gV(%d, VAR_%c)", n + 1, op, kb,
                                     letter(k))
                           : cformat("get_ping(CN%d) %s gV[VAR_%c]", n + 1, op, letter(k));
        }
        return {};
    }
    // Analog connectors on this board: the constant form names the connector as CN n+1.
    if (k == 0) return cformat("gAD[CN%d] %s %d", n + 1, op, scaled);
    if (k > 16) {
        if (k > N + 16) return {};
        // Connector comparands are indexed by number here, not by name.
        return kb != 0 ? cformat("gAD[%d] %s sub_io_get_sensor(%d, CN%d)", n, op, kb, k - 16)
                       : cformat("gAD[%d] %s gAD[%d]", n, op, k - 17);
    }
    if (k >= 1) {
        // A variable comparand is indexed from 0, so k = 1 gives gV[0]. With a comparand board the
        // left side uses the connector's number rather than its CN name.
        return kb != 0 ? cformat("gAD[%d] %s sub_io_get_gV(%d, %d)", n, op, kb, k - 1)
                       : cformat("gAD[CN%d] %s gV[%d]", n + 1, op, k - 1);
    }
    return {};
}

std::string dirCondition(const context::AppContext& ctx, const FLOWTILE& r) {
    const model::IoConfig& io = ctx.io;
    // HMC takes no axis argument, while BNO and the default take the axis first. Axis 0 with angle
    // 90 and tolerance 10 gives "judge_dir(0, 90, 10)".
    std::string t = io.useHmc   ? std::string("judge_hmc(")
                    : io.useBno ? cformat("judge_bno(%d, ", f::dirAxis(r.val2))
                                : cformat("judge_dir(%d, ", f::dirAxis(r.val2));
    const int a = f::dirAngleVar(r.val2);
    t += a != 0 ? gvName(a) : cformat("%d", f::dirAngle(r.val1));
    const int b = f::dirToleranceVar(r.val2);
    t += b != 0 ? cformat(", gV[VAR_%c])", letter(b)) : cformat(", %d)", f::dirTolerance(r.val1));
    return t;
}

std::string timerCondition(const FLOWTILE& r) {
    const int a = f::timerVar(r.val2);
    // A constant time gets an "L" suffix, so timer 0 with a "<" operator and 30 gives
    // "get_timer(T1) < 30L".
    const std::string value = a != 0 ? gvName(a) : cformat("%dL", r.val1);
    return cformat("get_timer(T%d) %s %s", f::timerIndex(r.val2) + 1,
                   comparisonText(f::timerOp(r.val2)), value.c_str());
}

// A C-code condition carries its comment behind two spaces, a tab and "//".
std::string codeCondition(const FLOWTILE& r) {
    // Only the first "//" counts, and the three characters before it are cut. In "x > 1", two
    // blanks, a tab and "// note", the "//" sits at index 8, so keep is 5 and the result is "x >
    // 1". A "//" at index 2 or earlier leaves nothing.
    const auto pos = r.cmt.find("//");
    if (pos == std::string::npos) return r.cmt;
    // 1-based position p = pos + 1; keep the first p - 4 characters.
    const long keep = static_cast<long>(pos) + 1 - 4;
    return keep > 0 ? r.cmt.substr(0, static_cast<size_t>(keep)) : std::string();
}

// Connector-backed source (21-30 → CN1-CN10, 34-43 → CN11-CN20).
std::string connectorSource(const context::AppContext& ctx, int number) {
    // `number` is the 1-based CN number, while isPing takes the 0-based connector index.
    return ctx.io.isPing(number - 1) ? cformat("get_ping(CN%d)", number)
                                     : cformat("gAD[CN%d]", number);
}

std::string axisSource(const context::AppContext& ctx, int axis) {
    // HMC reads a single heading, so the axis is ignored.
    if (ctx.io.useHmc) return "get_hmc()";
    return ctx.io.useBno ? cformat("get_bno(%d)", axis) : cformat("get_dir(%d)", axis);
}

// The right-hand operand: the typed constant, or the chosen second source.
std::string rightBuild(const context::AppContext& ctx, const FLOWTILE& r) {
    // A VarSource row reads val2 in the second-source numbering, and a VarConst row prints val2 as
    // a number.
    return r.cno == model::cell::VarSource ? secondSourceText(ctx, r.val2) : cformat("%d", r.val2);
}

// Which of the two sub-board assignment forms a chosen second source takes:
// 1 = direct argument, 2 = through gTmpUint, 0 = none (empty text).
int subAssignFormForSource(const context::AppContext& ctx, int t) {
    // Codes up to 30 cover timers, variables and CN1..CN10 and pass straight into the call.
    // Compass codes 31..33 go through gTmpUint. Codes 34..43 are direct only on an ARM board;
    // anything else yields form 0, which subAssign turns into empty text.
    if (t <= 30) return 1;
    if (t <= 33) return 2;
    if (t <= 43 && ctx.io.boardArm) return 1;
    return 0;
}

// Form 1 passes the expression as the argument. Form 2 first stores it in gTmpUint and passes
// that. Any other form gives empty text.
std::string subAssign(int form, int db, char dest, const std::string& expr) {
    if (form == 1) return cformat("sub_io_set_gV(%d, VAR_%c, %s);", db, dest, expr.c_str());
    if (form == 2) {
        return cformat("gTmpUint = %s; sub_io_set_gV(%d, VAR_%c, gTmpUint);", expr.c_str(), db,
                       dest);
    }
    return {};
}

std::string varBuild(const context::AppContext& ctx, const FLOWTILE& r) {
    const bool arm = ctx.io.boardArm;
    const int dest = f::varDest(r.val1);
    // The destination is stored 0-based, so 0 is variable A.
    const char destLetter = letter(dest + 1);
    const int op1 = f::varOp1(r.val1);
    const int s = f::varSource(r.val1);
    const int op2 = f::varOp2(r.val1);
    const int db = f::varDestBoard(r.val3);
    const int sbd = f::varSourceBoard(r.val3);
    const bool isConst = r.cno != model::cell::VarSource;
    const std::string right = rightBuild(ctx, r);

    // An assignment to another board's variable becomes one sub_io_set_gV call. With no source the
    // right operand alone is sent. Compass sources and high connectors always go through gTmpUint.
    // Other sources go directly, unless an operator combines them with a chosen second source,
    // whose form then decides.
    if (db != 0 && r.sno == model::Var) {
        if (s == 0) {
            if (isConst) return cformat("sub_io_set_gV(%d, VAR_%c, %d);", db, destLetter, r.val2);
            return subAssign(subAssignFormForSource(ctx, r.val2), db, destLetter, right);
        }
        if (s >= 31) {
            // Codes above 33 are accepted only up to 43 and only on an ARM board.
            if (!(s <= 33 || (s <= 43 && arm))) return {};
            std::string expr = sourceText(ctx, s);
            if (op2 != 0) expr += std::string(" ") + varOp2Text(op2) + " " + right;
            return subAssign(2, db, destLetter, expr);
        }
        if (s < 1) return {};
        if (op2 == 0) return subAssign(1, db, destLetter, sourceText(ctx, s));
        const std::string expr = sourceText(ctx, s) + " " + varOp2Text(op2) + " " + right;
        // A typed constant never takes the source-code range tests.
        if (isConst) return subAssign(1, db, destLetter, expr);
        return subAssign(subAssignFormForSource(ctx, r.val2), db, destLetter, expr);
    }

    // Conditions and assignments on this board read the destination, from another board when db is
    // non-zero. The result reads "dest op1 [source] [op2] [right]".
    std::string t = db != 0 ? cformat("sub_io_get_gV(%d, VAR_%c)", db, destLetter)
                            : cformat("gV[VAR_%c]", destLetter);
    t += std::string(" ") + varOp1Text(op1);
    std::string first;
    // A source on another board is read through its sub_io getter. A code with no match leaves
    // `first` empty, but a blank is still added for it.
    if (s != 0 && sbd != 0) {
        if (s >= 1 && s <= 16) {
            first = cformat("sub_io_get_gV(%d, VAR_%c)", sbd, letter(s));
        } else if (s >= 17 && s <= 20) {
            first = cformat("sub_io_get_gT(%d, T%d)", sbd, s - 16);
        } else if (s >= 21 && s <= 30) {
            first = cformat("sub_io_get_sensor(%d, CN%d)", sbd, s - 20);
        } else if (s >= 31 && s <= 43 && arm) {
            first = cformat("sub_io_get_sensor(%d, CN%d)", sbd, s - 23);
        }
    } else {
        first = sourceText(ctx, s);
    }
    if (s != 0) t += " " + first;
    if (op2 != 0) t += std::string(" ") + varOp2Text(op2);
    // The right operand appears when there is no source ("A = 5") or when an operator follows the
    // source. A Var row with op1 "=", source 2, op2 "+" and constant 3 gives "gV[VAR_A] =
    // gV[VAR_B] + 3;".
    if (s == 0 || op2 != 0) t += " " + right;
    if (r.sno == model::Var) t += ";";
    return t;
}

// Display name of a source code in the range shared by both operands
// (connectors and compass axes); empty outside it.
std::string displaySourceName(const context::AppContext& ctx, int code) {
    // Codes 34..43 show as CN11..CN20 only on an ARM board; elsewhere they give empty text.
    if (code >= 21 && code <= 30) return cformat("CN%d", code - 20);
    if (code == 31) return ctx.io.useHmc ? "Dir(HMC)" : "Dir";
    if (code == 32) return "Pitch";
    if (code == 33) return "Roll";
    if (code >= 34 && code <= 43 && ctx.io.boardArm) return cformat("CN%d", code - 23);
    return {};
}

std::string varDisplay(const context::AppContext& ctx, const FLOWTILE& r) {
    const int dest = f::varDest(r.val1);
    const char destLetter = letter(dest + 1);
    const int s = f::varSource(r.val1);
    const int op2 = f::varOp2(r.val1);
    const int db = f::varDestBoard(r.val3);
    const int sbd = f::varSourceBoard(r.val3);

    // Boards appear as an "I/O[n]:" prefix. The source gets its board prefix only for codes up to
    // 30.
    std::string t = db != 0 ? cformat("I/O[%d]:%c", db, destLetter) : cformat("%c", destLetter);
    t += std::string(" ") + varOp1Text(f::varOp1(r.val1));
    if (s != 0) {
        std::string first;
        if (s >= 1 && s <= 16) {
            first = std::string(1, letter(s));
        } else if (s >= 17 && s <= 20) {
            first = cformat("Timer%d", s - 16);
        } else {
            first = displaySourceName(ctx, s);
        }
        if (sbd > 0 && s <= 30) first = cformat("I/O[%d]:%s", sbd, first.c_str());
        t += " " + first;
    }
    if (op2 != 0) t += std::string(" ") + varOp2Text(op2);
    if (s == 0 || op2 != 0) {
        std::string right;
        if (r.cno == model::cell::VarSource) {
            const int v = r.val2;
            // Second-source codes 1..4 are timers and 5..20 are letters by character code: 5 + 60
            // is 'A' and 20 + 60 is 'P'. Higher codes use the shared display names.
            if (v <= 4) {
                right = cformat("Timer%d", v);
            } else if (v <= 20) {
                right = std::string(1, static_cast<char>(v + 60));
            } else {
                right = displaySourceName(ctx, v);
            }
        } else {
            right = cformat("%d", r.val2);
        }
        t += " " + right;
    }
    return t;
}

}  // namespace

const char* comparisonText(int index) { return listText(model::compareNames, index); }
const char* varOp1Text(int index) { return listText(model::varOperators1, index); }
const char* varOp2Text(int index) { return listText(model::varOperators2, index); }

std::string conditionText(const context::AppContext& ctx, const FLOWTILE& rec) {
    namespace c = model::cell;
    // Variable kinds always take the build form here. The four LED kinds share one get_Led format,
    // and kinds without a condition give empty text.
    switch (rec.cno) {
        case c::InfiniteLoop:
            return "TRUE";
        case c::Sensor:
            return sensorCondition(ctx, rec);
        case c::Dir:
            return dirCondition(ctx, rec);
        case c::Timer:
            return timerCondition(rec);
        case c::VarConst:
        case c::VarSource:
            return varExpressionText(ctx, rec, true);
        case c::Code:
            return codeCondition(rec);
        case c::GLedOff:
        case c::GLedOn:
        case c::RLedOff:
        case c::RLedOn:
            return cformat("get_Led(%d) == %s", rec.val1,
                           listText(model::ledStateMacros, rec.val2));
        case c::Out:
            return cformat("get_Lat(%d) == %s", rec.val1, listText(model::levelMacros, rec.val2));
        default:
            return {};
    }
}

std::string conditionText(const context::AppContext& ctx, int slot, int row) {
    const model::Program& p = ctx.store.at(slot);
    // A row outside the program gives empty text.
    if (row < 0 || row >= p.count()) return {};
    return conditionText(ctx, p.items[static_cast<size_t>(row)]);
}

std::string varExpressionText(const context::AppContext& ctx, const FLOWTILE& rec, bool buildForm) {
    return buildForm ? varBuild(ctx, rec) : varDisplay(ctx, rec);
}

std::string varExpressionText(const context::AppContext& ctx, const FLOWTILE& rec) {
    // Without an explicit flag the form follows ctx.buildRunning: build text while a build runs,
    // display text otherwise.
    return varExpressionText(ctx, rec, ctx.buildRunning);
}

std::string sourceText(const context::AppContext& ctx, int s) {
    // Codes 34..43 map to CN11..CN20, so 35 gives gAD[CN12], or get_ping(CN12) when that connector
    // is a ping connector. Unknown codes give empty text.
    if (s >= 1 && s <= 16) return gvName(s);
    if (s >= 17 && s <= 20) return cformat("get_timer(T%d)", s - 16);
    if (s >= 21 && s <= 30) return connectorSource(ctx, s - 20);
    if (s >= 31 && s <= 33) return axisSource(ctx, s - 31);
    if (s >= 34 && s <= 43) return connectorSource(ctx, s - 23);
    return {};
}

std::string secondSourceText(const context::AppContext& ctx, int t) {
    // Code 0 is read as the first timer. Codes 5..20 are shifted down by 4, so 5 is gvName(1).
    // Codes from 21 up share sourceText's numbering.
    if (t == 0) t = 1;
    if (t >= 1 && t <= 4) return cformat("get_timer(T%d)", t);
    if (t >= 5 && t <= 20) return gvName(t - 4);
    return sourceText(ctx, t);
}

}  // namespace flowtile::document
