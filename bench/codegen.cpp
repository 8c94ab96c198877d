// Generating User.c for a Main program that calls 29 sub-programs of 1000
// rows each: reading every sub-program file, generating all 30 functions and
// writing the type header and User.c.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/context/app_context.h"
#include "core/support/text_file.h"
#include "core/codegen/assembly.h"
#include "core/model/command.h"

namespace {

using namespace flowtile;
namespace fs = std::filesystem;

// A realistic mix of rows: blocks with conditions, motors, waits, variables,
// LEDs, PWM and LCD lines.
model::FLOWTILE sampleRow(int i) {
    using namespace model;
    // The switch repeats a ten-row cycle that opens and closes its own blocks: the While at case 0
    // is closed by the EndWhile at case 4, and the If at case 5 has its Else at case 7 and its
    // EndIf at the default (9). For example, i = 14 gives case 4.
    switch (i % 10) {
        case 0:
            return {While, 0, cell::Sensor, 50, 20021, 0, "edge"};
        case 1:
            return {Fwd, 0, Fwd, 60, 60, 0, "forward"};
        case 2:
            return {Wait, 0, Wait, 1500, 0, 0, {}};
        case 3:
            return {Var, 0, cell::VarConst, 21, 3, 0, {}};
        case 4:
            return {BlockEnd, 0, cell::EndWhile, 0, 0, 0, {}};
        case 5:
            return {If, 0, cell::VarSource, 25001, 21, 0, {}};
        case 6:
            return {Pwm, 0, Pwm, 250050, 401999, 999999, {}};
        case 7:
            return {Else, 0, cell::None, 0, 0, 0, {}};
        case 8:
            return {GLedOn, 0, GLedOn, 0, 1, 0, {}};
        default:
            return {BlockEnd, 0, cell::EndIf, 0, 0, 0, {}};
    }
}

// The text is a sub-program file with CRLF line ends: a title line, twenty empty CN lines, the
// ARM_CN line and row [0000], then one numbered line per generated row.
std::string fwtFile(int rows) {
    std::string text = "Title:Sub [ bench ] Flowtile\r\nARMuse\r\n";
    for (int n = 1; n <= 20; ++n) {
        char buf[16];
        // %02d numbers the lines CN01 to CN20, and the 16-byte buffer holds the longest one,
        // "CN20:\r\n" plus its terminator.
        std::snprintf(buf, sizeof buf, "CN%02d:\r\n", n);
        text += buf;
    }
    text += "ARM_CN:111111-111100\r\n";
    // Row [0000] is written before the loop, so the generated rows are numbered from [0001], which
    // is why the loop prints i + 1.
    text += "[0000]:sno:08,cno:07,val:111111-110000-000000,cmt:\r\n";
    for (int i = 0; i < rows; ++i) {
        const model::FLOWTILE r = sampleRow(i);
        char buf[96];
        // Each value is zero-padded to six digits. For example, i = 6 (Pwm) gives
        // val:250050-401999-999999. The comment text is appended after the buffer, so its length
        // is not limited by the buffer.
        std::snprintf(buf, sizeof buf, "[%04d]:sno:%02d,cno:%02d,val:%06d-%06d-%06d,cmt:", i + 1,
                      r.sno, r.cno, r.val1, r.val2, r.val3);
        text += buf + r.cmt + "\r\n";
    }
    return text;
}

// Fixture builds a temporary folder with User and Build subfolders and writes the sub-program
// files into User. It opens program 0 as a Main whose rows call each sub-program, and the
// destructor deletes everything under the folder.
struct Fixture {
    fs::path dir;
    context::AppContext ctx;

    Fixture() {
        // The process id in the folder name keeps runs that happen at the same time from sharing
        // one folder.
        dir = fs::temp_directory_path() / ("flowtile_bench_codegen_" + std::to_string(::getpid()));
        fs::create_directories(dir / "User");
        fs::create_directories(dir / "Build");
        // The trailing slash is needed because file names are joined to userFolder by plain string
        // concatenation.
        ctx.userFolder = (dir / "User").string() + "/";
        ctx.settings.batchFile = (dir / "Build" / "BuildPath.Bat").string();
        // The sub-program text is generated once and the same text is written to every Sub file.
        const std::string sub = fwtFile(model::kMaxRows);
        for (int n = 1; n <= model::kMaxSubProgram; ++n) {
            // A sub-program that could not be written fails the run, naming it.
            static_cast<void>(
                support::writeFileAtomic(ctx.userFolder + "Sub" + std::to_string(n) + ".Fwt", sub));
        }
        // The program has to be opened before at(0) can return it.
        ctx.store.openProgram(0);
        model::Program& main = ctx.store.at(0);
        main.filePath = ctx.userFolder + "Main.Fwt";
        // Each SubProg row carries its sub-program's number in val1, and its comment matches the
        // Sub<n> file name.
        for (int n = 1; n <= model::kMaxSubProgram; ++n) {
            model::appendRow(main, model::SubProg, model::cell::SubProg);
            main.items.back().val1 = n;
            main.items.back().cmt = "Sub" + std::to_string(n);
        }
    }
    ~Fixture() { fs::remove_all(dir); }
};

// The target is chosen once, outside the timed loop, so each iteration times only assembleUserC.
void BM_AssembleUserC(benchmark::State& state) {
    Fixture f;
    const codegen::BuildTarget target = codegen::chooseTarget(f.ctx);
    // memo is reused across iterations, and after each call its size gives the number of generated
    // lines.
    codegen::TextLines memo;
    size_t lines = 0;
    for (auto _ : state) {
        const support::Expected<std::string> r = codegen::assembleUserC(f.ctx, target, memo);
        // On failure, the run is marked skipped with the error's text and the loop stops.
        if (!r) {
            state.SkipWithError(r.failure().text().c_str());
            break;
        }
        lines = memo.size();
        benchmark::DoNotOptimize(memo.data());
    }
    // The lines counter reports the line count from the last successful iteration.
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_AssembleUserC)->Unit(benchmark::kMillisecond);

}  // namespace
