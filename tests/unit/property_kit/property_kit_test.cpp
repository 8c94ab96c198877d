// A property check of code generation: random valid programs (block rules
// kept, values inside the dialogs' ranges, Main calling sub-programs, both
// boards) from a fixed seed. Every program must list with the depths it was
// built with, its User.c must build with the ARM kit (ARM set-ups) and against
// the host back end, and its host run must end by itself or at the call bound
// (a loop always calls the library, so no run spins without calls).
//
// More programs or another seed: unit_property_kit --programs=500 --seed=7
// (or FLOWTILE_PROPERTY_PROGRAMS / FLOWTILE_PROPERTY_SEED).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kit_programs.h"

using namespace flowtile::testing::kitprograms;
using flowtile::testing::haveCommand;
using flowtile::testing::readBytes;
using flowtile::testing::shellQuoted;

namespace {

// A numeric option given as --name=N on the test's command line or as an
// environment variable.
long option(const std::string& name, const char* env, long fallback) {
    // Each argument is checked for a "--name=" prefix at its start, and the first match wins
    // before the environment variable is read; only when neither is present does the fallback
    // apply.
    for (const std::string& arg : ::testing::internal::GetArgvs()) {
        const std::string prefix = "--" + name + "=";
        if (arg.rfind(prefix, 0) == 0) return std::strtol(arg.c_str() + prefix.size(), nullptr, 10);
    }
    if (const char* v = std::getenv(env)) return std::strtol(v, nullptr, 10);
    return fallback;
}

// Builds one random Program from a seeded mt19937, so the same seed and board always give the same
// program. While Main is being built, each row's nesting depth is recorded in depths_, and make()
// exposes it as mainDepths for comparison with the listing.
class ProgramGenerator {
public:
    ProgramGenerator(unsigned seed, bool arm) : rng_(seed), arm_(arm) {}

    // Main with `subs` sub-programs Sub1..SubN, each called at least once.
    Program make(const std::string& name, int subs) {
        // The setup values differ by board, so a PIC program keeps the PIC set-up fields rather
        // than the ARM ones.
        Program p;
        p.name = name;
        if (arm_) {
            p.setup.v2 = 410010;  // motor board, servo, outputs, advanced
            p.setup.v3 = 16;      // LCD, nine-axis sensor
        } else {
            p.setup.arm = false;
            p.setup.v1 = 211111;
            p.setup.v2 = 403310;
            p.setup.v3 = 20;
        }
        subs_ = subs;
        main_ = true;
        depths_.clear();
        // Main opens with one call row per sub-program, Sub1 to SubN in order at depth 0, which is
        // how every sub is called at least once; with subs 0 no call rows are added.
        for (int n = 1; n <= subs; ++n) add(p.rows, {SubProg, SubProg, n, 0, 0, sub(n)}, 0);
        // The budget is passed by reference through every nested block, so it caps Main's
        // statement choices as a whole. Each choice costs one unit but may add several rows, for
        // example If, ElseIf, Else and EndIf for a single unit.
        int budget = pick(10, 60);
        block(p.rows, 0, false, budget);
        // The call bound lets a program whose loops never end still stop; the test accepts that
        // exit as well as a normal end.
        p.hostArgs = {"--max-calls", "20000"};
        // Depths are copied before the subs are built, and main_ is then cleared so sub rows are
        // neither recorded nor allowed to call other subs.
        mainDepths = depths_;
        main_ = false;
        for (int n = 1; n <= subs; ++n) {
            std::vector<Row> rows;
            int subBudget = pick(3, 25);
            block(rows, 0, false, subBudget);
            // A closing Return is added to about half the subs, so both forms get built.
            if (pick(0, 1)) rows.push_back({Return, Return});
            p.subs.emplace_back(sub(n), rows);
        }
        return p;
    }

    std::vector<int> mainDepths;

private:
    static std::string sub(int n) { return "Sub" + std::to_string(n); }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    void add(std::vector<Row>& rows, const Row& row, int depth) {
        rows.push_back(row);
        if (main_) depths_.push_back(depth);
    }

    // Range of connector indices for sensor, output and servo values on each board.
    int connectors() const { return arm_ ? 20 : 10; }

    // A loop body starts with a Wait, so every pass calls the library.
    void loopBody(std::vector<Row>& rows, int depth, int& budget) {
        // The wait length is a multiple of 100 from 0 to 2000, so a zero wait is possible but the
        // call still happens.
        add(rows, stmt(Wait, 100 * pick(0, 20)), depth);
        block(rows, depth, true, budget);
    }

    // Adds 1 to 5 statements at the given depth, stopping early once the budget reaches 0.
    // Compound rows only open below depth 4; at depth 4, a roll under 22 falls through to
    // Continue/Break when in a loop, then a sub call when building Main, then an action.
    void block(std::vector<Row>& rows, int depth, bool inLoop, int& budget) {
        const int count = pick(1, 5);
        for (int i = 0; i < count && budget > 0; ++i) {
            --budget;
            const int r = pick(0, 99);
            // The If, optional ElseIf (one in three) and optional Else rows sit at the outer depth
            // with their bodies at depth + 1, matching the depth the listing shows. inLoop passes
            // into the bodies, so a Break inside an If inside a loop is still allowed.
            if (r < 10 && depth < 4) {
                add(rows, condition(If), depth);
                block(rows, depth + 1, inLoop, budget);
                if (pick(0, 2) == 0) {
                    add(rows, condition(ElseIf), depth);
                    block(rows, depth + 1, inLoop, budget);
                }
                if (pick(0, 1)) {
                    add(rows, els(), depth);
                    block(rows, depth + 1, inLoop, budget);
                }
                add(rows, end(EndIf), depth);
            } else if (r < 16 && depth < 4) {
                add(rows, condition(While), depth);
                loopBody(rows, depth + 1, budget);
                add(rows, end(EndWhile), depth);
            } else if (r < 22 && depth < 4) {
                // The For row's repeat count ranges 0 to 100, so a loop that never runs is also
                // generated.
                add(rows, {For, Repeat, pick(0, 100)}, depth);
                loopBody(rows, depth + 1, budget);
                add(rows, end(EndFor), depth);
            } else if (r < 26 && inLoop) {
                add(rows, pick(0, 1) ? Row{Continue, 0} : Row{Break, 0}, depth);
            } else if (r < 30 && main_ && subs_ > 0) {
                const int n = pick(1, subs_);
                add(rows, {SubProg, SubProg, n, 0, 0, sub(n)}, depth);
            } else {
                add(rows, action(), depth);
            }
        }
    }

    Row condition(int kind) {
        switch (pick(0, 6)) {
            case 0:
                return cond(kind, InfiniteLoop);
            case 1:
                // The second value packs a connector index and a 0–2 choice as connector * 10 +
                // choice, for example connector 7 and choice 2 give 72.
                return cond(kind, Sensor, pick(0, 100),
                            pick(0, connectors() - 1) * 10 + pick(0, 2));
            case 2:
                return cond(kind, Timer, 100 * pick(0, 600), pick(0, 3) * 10000 + pick(0, 1));
            case 3:
                return cond(kind, Var, pick(0, 15) * 10000 + pick(1, 6) * 1000,
                            pick(-99999, 999999));
            case 4: {
                // LED 0 and LEDs 4 and up use kind base 34, the others base 36, plus the on flag;
                // for example LED 2 switched on gives kind 37. LEDs 4 and 5 exist only on ARM.
                const int led = pick(0, arm_ ? 5 : 3);
                const bool green = led == 0 || led >= 4;
                const int on = pick(0, 1);
                return cond(kind, (green ? 34 : 36) + on, led, on);
            }
            case 5:
                return cond(kind, Out, pick(0, connectors() - 1), pick(0, 1));
            default:
                return cond(kind, Code, 0, 0, 0, "gV[VAR_B] < 5");
        }
    }

    Row action() {
        const int speed = pick(1, 100);
        switch (pick(0, 14)) {
            case 0:
                return stmt(20);
            case 1:
                return stmt(21, speed, speed);
            case 2:
                return stmt(22, -speed, -speed);
            case 3:
                return stmt(23, -speed, speed);
            case 4:
                return stmt(24, speed, -speed);
            case 5:
                return stmt(19, 0, 0, pick(1, 16) * 1000 + pick(1, 16));
            case 6:
                return pick(0, 1) ? stmt(Wait, 100 * pick(0, 600))
                                  : stmt(Wait, 0, pick(1, 16) * 100);
            case 7:
                return stmt(Timer, 0, pick(0, 3) * 10000);
            case 8: {
                // dest = source op constant; no division, so no run divides by zero.
                const int source = pick(0, 16);
                // When source is 0 the operator is forced to 0.
                const int op2 = source ? pick(0, 3) : 0;
                // Packs dest * 10000 + source * 10 + op2; for example dest 3, source 12 and op 2
                // give 30122.
                return stmt(Var, pick(0, 15) * 10000 + source * 10 + op2, pick(-99999, 999999));
            }
            case 9: {
                const int led = pick(0, arm_ ? 5 : 3);
                const bool green = led == 0 || led >= 4;
                const int on = pick(0, 1);
                return {(green ? 34 : 36) + on, (green ? 34 : 36) + on, led, on};
            }
            case 10:
                return stmt(Out, pick(0, connectors() - 1), pick(0, 1));
            case 11:
                // Servo connectors are drawn from 1 to connectors(), not from 0 like outputs, and
                // are packed as connector * 10000 + position 0–100.
                return stmt(Servo, pick(1, connectors()) * 10000 + pick(0, 100));
            case 12:
                // Signed speed times 100, for example speed 45 reversed gives -4500.
                return stmt(ExMotor, (pick(0, 1) ? speed : -speed) * 100);
            case 13:
                return stmt(Code, 0, 0, 0, "gV[VAR_A] += 1;");
            default:
                return stmt(Lcd, pick(0, 1) * 100000, 0, 0, "Hello");
        }
    }

    std::mt19937 rng_;
    bool arm_;
    int subs_ = 0;
    bool main_ = true;
    std::vector<int> depths_;
};

// The depth column of `flowtilec list` (row, depth, kinds, caption).
std::vector<int> listedDepths(const std::string& listing) {
    // A line counts only when its first two fields parse as integers, so headers and blank lines
    // are skipped; the row number is read and then dropped.
    std::vector<int> depths;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int row = 0, depth = -1;
        if (fields >> row >> depth) depths.push_back(depth);
    }
    return depths;
}

class GeneratedPrograms : public KitCorpus {};

TEST_F(GeneratedPrograms, ListBuildAndRunWithinTheirBounds) {
    const long count = option("programs", "FLOWTILE_PROPERTY_PROGRAMS", 12);
    const long seed = option("seed", "FLOWTILE_PROPERTY_SEED", 20261213);
    const bool armKit = haveCommand("arm-none-eabi-gcc");
    for (long i = 0; i < count; ++i) {
        // Two programs in three are ARM (i % 3 of 0 or 1), and the sub count cycles 0, 1, 2, 3
        // with i.
        const bool arm = i % 3 != 2;
        // Each program gets its own seed, seed + i, so a failing program can be rebuilt alone from
        // the seed shown in the trace.
        ProgramGenerator gen(static_cast<unsigned>(seed + i), arm);
        const Program p = gen.make("gen" + std::to_string(i), static_cast<int>(i % 4));
        SCOPED_TRACE("program " + p.name + " (seed " + std::to_string(seed + i) + ")");
        const std::string out = generate(p);
        const std::string userC = readBytes(out + "User.c");
        ASSERT_FALSE(userC.empty());

        const auto listed = flowtile::testing::runFlowtilec(
            {"list", (dir / (p.name + "/Main.Fwt")), "--ini", dir / "kit.ini", "--lang", "en"});
        ASSERT_EQ(listed.status, 0) << listed.out;
        // The listing must show exactly the depths the generator used, row for row.
        EXPECT_EQ(listedDepths(listed.out), gen.mainDepths) << listed.out;

        // The ARM build runs only for ARM programs and only when arm-none-eabi-gcc is on PATH; the
        // host build below runs for every program.
        if (arm && armKit) {
            const ShellResult r = armBuild(out);
            EXPECT_EQ(r.status, 0) << readBytes(armFolder + "err.txt") << "\n" << userC;
        }
        const ShellResult built =
            shell("sh " + shellQuoted(kit + "host/build-host.sh") + " -Werror " + shellQuoted(out));
        ASSERT_EQ(built.status, 0) << built.out << "\n" << userC;
        std::string cmd =
            shellQuoted(out + "user_host") + " --trace " + shellQuoted(out + "trace.txt");
        for (const auto& a : p.hostArgs) cmd += " " + shellQuoted(a);
        const ShellResult ran = shell(cmd);
        // The two exits the property allows: the run ending by itself, or stopping at the call
        // bound.
        EXPECT_TRUE(ran.status == 0 || ran.status == 3)
            << "exit " << ran.status << " " << ran.out << "\n"
            << userC;
        // HasFailure also sees EXPECT failures, so the loop stops after the first program with any
        // failure.
        if (HasFailure()) return;  // the first failing program is enough to read
    }
}

}  // namespace
