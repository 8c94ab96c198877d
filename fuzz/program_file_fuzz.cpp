// The program file reader. A refused file changes nothing; an accepted file
// can always be written again, and what is written reads back to the same
// rows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/context/app_context.h"
#include "core/document/program_loading.h"
#include "fuzz_files.h"

using namespace flowtile;

namespace {

bool sameRows(const model::Program& a, const model::Program& b) {
    if (a.count() != b.count()) return false;
    for (int r = 0; r < a.count(); ++r) {
        const auto& x = a.items[static_cast<size_t>(r)];
        const auto& y = b.items[static_cast<size_t>(r)];
        if (x.sno != y.sno || x.cno != y.cno || x.indent != y.indent || x.val1 != y.val1 ||
            x.val2 != y.val2 || x.val3 != y.val3 || x.cmt != y.cmt) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::writeScratch("in.Fwt", data, size);
    context::AppContext ctx;
    ctx.userFolder = fuzz::scratchFolder();
    ctx.store.openProgram(0);
    model::appendRow(ctx.store.at(0), model::Wait, model::cell::Wait);
    const int before = ctx.store.at(0).count();
    if (!document::readProgram(ctx, 0, file)) {
        if (ctx.store.at(0).count() != before) std::abort();  // a refused file changed the program
        return 0;
    }
    const std::string copy = fuzz::scratchFolder() + "out.Fwt";
    if (!document::writeProgram(ctx, 0, copy)) std::abort();  // what was read must save
    context::AppContext again;
    again.userFolder = fuzz::scratchFolder();
    again.store.openProgram(0);
    if (!document::readProgram(again, 0, copy)) std::abort();
    if (!sameRows(ctx.store.at(0), again.store.at(0))) std::abort();
    return 0;
}
