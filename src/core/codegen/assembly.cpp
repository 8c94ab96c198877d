/*
 * Produces the two files written before a compile: a type header of #define lines taken from the
 * io configuration and product profile, and User.c. assembleUserC writes the header first. Then,
 * with buildRunning set, it adds include lines, prototypes and one function for each sub-program
 * Main calls, reading each file into its slot only for that step. The current program's function
 * comes last. Reading sub-program files overwrites live io values and the current program, so
 * LiveValues takes a snapshot first and restores it on both the failure path and the normal path.
 */
#include "core/codegen/assembly.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/codegen/line_map.h"
#include "core/context/app_context.h"
#include "core/context/program_window.h"
#include "core/document/conditions.h"
#include "core/document/program_loading.h"
#include "core/model/program_file.h"
#include "core/support/text_file.h"

namespace flowtile::codegen {
using namespace flowtile::document;

using model::FLOWTILE;

namespace {

// Cap on distinct sub-program numbers collected from Main; scanning stops when a 31st new number
// is met.
constexpr size_t kMaxCollectedCalls = 30;

// Returns the path it wrote so callers can report it; a failed write passes its failure through
// unchanged.
support::Expected<std::string> save(const std::string& path, const TextLines& lines) {
    if (const support::Status written = support::writeTextFileAtomic(path, lines, true); !written)
        return written.failure();
    return path;
}

// The live values that reading a program file overwrites, kept across the
// loading of the called sub-programs.
struct LiveValues {
    int currentProgram;
    bool boardArm;
    int connectorCount;
    int setupCellKind;
    std::array<int, 5> setupValues;
    std::string setupComment;
    std::string graphTitle;
    // Connector names come from every file read; a build must not leave the
    // names of the last sub-program behind in the user's configuration.
    std::array<std::string, model::kMaxConnectors> names;

    // Copies every overwritten value at construction, so it must be built before any sub-program
    // file is read.
    explicit LiveValues(const context::AppContext& ctx)
        : currentProgram(ctx.store.currentProgram),
          boardArm(ctx.io.boardArm),
          connectorCount(ctx.io.connectorCount),
          setupCellKind(ctx.io.setupCellKind),
          setupValues(ctx.io.setupValues),
          setupComment(ctx.io.setupComment),
          graphTitle(ctx.io.graphTitle),
          names(ctx.io.name) {}

    // Puts the connector names back too, so the user's configuration ends a build just as it
    // began.
    void restore(context::AppContext& ctx) const {
        ctx.io.boardArm = boardArm;
        ctx.io.connectorCount = connectorCount;
        ctx.io.setupCellKind = setupCellKind;
        ctx.io.setupValues = setupValues;
        ctx.io.setupComment = setupComment;
        ctx.io.graphTitle = graphTitle;
        ctx.io.name = names;
        ctx.store.setCurrent(currentProgram);
    }
};

// Variable texts take the build form while User.c is generated.
class BuildRunningScope {
public:
    // Saves the previous flag and restores it in the destructor, so every return from
    // assembleUserC, early failures included, puts buildRunning back; a nested scope restores the
    // outer value rather than false.
    explicit BuildRunningScope(context::AppContext& ctx) : ctx_(ctx), saved_(ctx.buildRunning) {
        ctx_.buildRunning = true;
    }
    ~BuildRunningScope() { ctx_.buildRunning = saved_; }
    BuildRunningScope(const BuildRunningScope&) = delete;
    BuildRunningScope& operator=(const BuildRunningScope&) = delete;

private:
    context::AppContext& ctx_;
    bool saved_;
};

}  // namespace

// The board line comes first: the ARM board gives the TM4C define (plus I2C slave when subBoardId
// > 0), any other board the 2620 or 2520 MCU define.
TextLines typeHeaderLines(const context::AppContext& ctx, const GenerateOptions& options) {
    const model::IoConfig& io = ctx.io;
    TextLines h;
    if (io.boardArm) {
        h.push_back("#define MCU_TM4C1233H6PZ");
        if (io.subBoardId > 0) h.push_back("#define USE_I2C_SLAVE");
    } else {
        h.push_back(io.mcu2620 ? "#define MCU_2620" : "#define MCU_2520");
    }
    // Nimbus and NimbusK always define USE_LCD; Pelta, KS5X and Vantor do so only when io.useLcd
    // is set.
    switch (ctx.profile) {
        case model::ProfilePelta:
            h.push_back("#define PELTA");
            if (io.useLcd) h.push_back("#define USE_LCD");
            break;
        case model::ProfileKS5X:
            h.push_back("#define KS5X");
            if (io.useLcd) h.push_back("#define USE_LCD");
            break;
        case model::ProfileNimbus:
            h.push_back("#define NIMBUS");
            h.push_back("#define USE_LCD");
            break;
        case model::ProfileNimbusK:
            h.push_back("#define NIMBUS");
            h.push_back("#define USE_LCD");
            h.push_back("#define PRODUCT \"Lumora\"");
            break;
        case model::ProfileVantor:
            h.push_back("#define NIMBUS");
            if (io.useLcd) h.push_back("#define USE_LCD");
            break;
    }
    if (io.subBoardMode) {
        h.push_back("#define ADV_SETUP");
        if (io.subBoardId > 0) {
            // Worked value: subBoardId 1 gives 1*2+46 = 48, written "0x30"; subBoardId 3 gives 52,
            // written "0x34".
            h.push_back("#define SUB_ADRS\t" +
                        cformat("0x%02X", static_cast<unsigned>(io.subBoardId * 2 + 46)));
        }
    }
    // Clamped so an out-of-range count never indexes past the role array; a negative count gives
    // no connector lines.
    const int count = std::clamp(io.connectorCount, 0, model::kMaxConnectors);
    auto roleOf = [&](int n) { return io.role[static_cast<size_t>(n - 1)]; };
    for (int n = 1; n <= count; ++n) {
        // All CNn_OUT lines come first, then all INIT lines, so each group stays together in the
        // header.
        if (roleOf(n) == model::RoleOutput) h.push_back(cformat("#define CN%d_OUT", n));
    }
    for (int n = 1; n <= count; ++n) {
        // Two spaces before a one-digit number so that LOW lines up.
        if (roleOf(n) == model::RoleOutput) {
            // For example, n=3 gives "#define INIT_CN3  LOW" and n=12 gives "#define INIT_CN12
            // LOW".
            h.push_back(cformat("#define INIT_CN%d%sLOW", n, n <= 9 ? "  " : " "));
        }
    }
    // These ranges are fixed and do not follow connectorCount: two-wire inputs on 1 to 10, servos
    // on 7 to 8, ping on 7 to 10.
    for (int n = 1; n <= 10; ++n) {
        if (roleOf(n) == model::RoleInput2W) h.push_back(cformat("#define CN%d_IN2", n));
    }
    for (int n = 7; n <= 8; ++n) {
        if (roleOf(n) == model::RoleServo) h.push_back(cformat("#define CN%d_SERVO", n));
    }
    for (int n = 7; n <= 10; ++n) {
        if (roleOf(n) == model::RolePing) h.push_back(cformat("#define PING_CN%d", n));
    }
    if (options.pwrOnRun) h.push_back("#define PWRON_RUN");
    if (io.usePixy) h.push_back("#define USE_PIXY");
    if (io.useDir) h.push_back("#define USE_DIR");
    if (io.useHmc) h.push_back("#define USE_HMC");
    if (io.useBno) h.push_back("#define USE_BNO");
    // USE_6CHMCB is written only for the ARM board, even when the flag is set.
    if (io.use6chMcb && io.boardArm) h.push_back("#define USE_6CHMCB");
    if (io.useScf) h.push_back("#define USE_SCF");
    if (io.useNb102) h.push_back("#define USE_NB102");
    if (io.useNb103) h.push_back("#define USE_NB103");
    if (io.useNb109) h.push_back("#define USE_NB109");
    if (io.useQlm417) h.push_back("#define USE_QLM417");
    if (io.useS11059) h.push_back("#define USE_S1105902DT");
    return h;
}

support::Expected<std::string> writeTypeHeader(const context::AppContext& ctx,
                                               const BuildTarget& target, TextLines& memoBuild,
                                               const GenerateOptions& options) {
    // memoBuild is replaced rather than appended to; assembleUserC later overwrites it again with
    // User.c's lines.
    memoBuild = typeHeaderLines(ctx, options);
    return save(target.buildFolder + target.headerName, memoBuild);
}

std::vector<SubProgramCall> collectSubProgramCalls(const context::AppContext& ctx) {
    std::vector<SubProgramCall> calls;
    // Only slot 0 (Main) is scanned, whatever program is current.
    const auto& items = ctx.store.at(0).items;
    for (size_t i = 0; i < items.size(); ++i) {
        const FLOWTILE& r = items[i];
        if (r.cno != model::cell::SubProg) continue;
        // Numbers are deduplicated, so a later call of the same sub-program under another comment
        // is ignored and fileName stays the first call's cmt.
        const bool seen = std::any_of(calls.begin(), calls.end(),
                                      [&](const SubProgramCall& c) { return c.number == r.val1; });
        if (seen) continue;
        if (calls.size() >= kMaxCollectedCalls) break;
        // The row is stored 1-based: item index 4 is reported as row 5.
        calls.push_back({r.val1, r.cmt, static_cast<int>(i) + 1});
    }
    return calls;
}

namespace {

// A failure of the program rather than of a file.
support::Failure buildError(std::string text) { return {{}, 0, 0, std::move(text)}; }

// A call that no function can answer: only Sub-1 ... Sub-29 exist, and only
// a hand-edited file holds another number.
std::optional<support::Failure> checkCallNumbers(const std::vector<SubProgramCall>& calls) {
    for (const auto& c : calls) {
        // Any number outside 1..kMaxSubProgram, such as 0 or a negative one, stops the build at
        // the first such call found.
        if (c.number < 1 || c.number > model::kMaxSubProgram) {
            return buildError("Main row " + std::to_string(c.row) + ": a call of sub-program " +
                              std::to_string(c.number) + ", which cannot exist (1 to " +
                              std::to_string(model::kMaxSubProgram) + ")");
        }
    }
    return std::nullopt;
}

}  // namespace

support::Expected<std::string> assembleUserC(context::AppContext& ctx, const BuildTarget& target,
                                             TextLines& memoBuild, const GenerateOptions& options) {
    support::Expected<std::string> header = writeTypeHeader(ctx, target, memoBuild, options);
    // A header failure returns before the build flag is set or the snapshot is taken.
    if (!header) return header;

    BuildRunningScope building(ctx);
    memoBuild = includeLines(target);
    LineMap* const lineMap = options.lineMap;
    // Cleared so the map describes only this run's User.c.
    if (lineMap) lineMap->clear();
    const LiveValues live(ctx);

    // Sub-program functions are added only when Main is current; otherwise User.c holds just the
    // current program's function.
    if (ctx.store.currentProgram == 0) {
        const std::vector<SubProgramCall> calls = collectSubProgramCalls(ctx);
        // Every call number is checked before any slot is opened, so a refused build leaves no
        // slot opened.
        if (auto refused = checkCallNumbers(calls)) return *refused;
        if (!calls.empty()) {
            memoBuild.push_back(separatorLine());
            memoBuild.push_back("// Functions");
            memoBuild.push_back(separatorLine());
            for (const auto& c : calls) {
                memoBuild.push_back("void user_sub_" + std::to_string(c.number) + "(void);");
            }
            memoBuild.push_back("void user_main(void);");
            for (const auto& c : calls) {
                // A sub-program that is already open is generated from its rows in memory; its
                // file is not read again.
                if (!ctx.store.isOpen(c.number)) {
                    ctx.store.openProgram(c.number);
                    const auto parsed = document::parseProgram(ctx, c.fileName);
                    if (!parsed) {
                        // An empty function would be a failure reported as success.
                        context::closeProgramWindow(ctx, c.number);
                        live.restore(ctx);
                        return buildError("Main row " + std::to_string(c.row) + ": sub-program " +
                                          std::to_string(c.number) + " (" +
                                          document::openFailureText(parsed.failure()) + ")");
                    }
                    document::applyProgram(ctx, c.number, c.fileName, *parsed);
                }
                // All functions share one lineMap and rowHook, so recorded positions follow the
                // order of memoBuild.
                generateFunction(ctx, memoBuild, c.number, false, lineMap, &options.rowHook);
                // Closed the ordinary way, so a window with unsaved changes
                // asks first and is kept when the user declines.
                context::closeProgramWindow(ctx, c.number);
            }
        }
    }
    // Restored before the final function, so it is generated with the user's own configuration and
    // current program.
    live.restore(ctx);

    generateFunction(ctx, memoBuild, ctx.store.currentProgram, true, lineMap, &options.rowHook);
    // finish is given the complete User.c lines only after the last function is added.
    if (lineMap) lineMap->finish(memoBuild);
    return save(target.buildFolder + "User.c", memoBuild);
}

}  // namespace flowtile::codegen
