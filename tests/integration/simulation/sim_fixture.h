// A program built row by row in Main (and sub-programs in files), compiled
// for the simulator with the source tree's kit and run in a world.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "core/context/app_context.h"
#include "core/model/program.h"
#include "core/simulation/session.h"
#include "core/support/process.h"

namespace flowtile::simulation::testing {

using model::FLOWTILE;

inline FLOWTILE row(int sno, int cno, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return FLOWTILE{sno, 0, cno, v1, v2, v3, std::move(cmt)};
}
inline FLOWTILE code(std::string text) {
    return row(model::Code, model::cell::Code, 0, 0, 0, std::move(text));
}

// A program file of the given rows on an ARM board; `title` is the part of
// its title line before the board's name ("Main - [ t ]", "Sub [ name ]").
inline std::string armProgramFile(const std::string& title, const std::vector<FLOWTILE>& rows) {
    std::string t = "Title:" + title +
                    " Flowtile for Vantor\r\nARMuse\r\nARM_CN:111111-111100\r\n"
                    "[0000]:sno:08,cno:07,val:111111-110000-000004,cmt:\r\n";
    int n = 0;
    for (const auto& r : rows) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "[%04d]:sno:%02d,cno:%02d,val:%06d-%06d-%06d,cmt:", ++n,
                      r.sno, r.cno, r.val1, r.val2, r.val3);
        t += buf + r.cmt + "\r\n";
    }
    return t;
}

inline bool haveChildCompiler() {
    return !support::findProgram("tcc").empty() || !support::findProgram("gcc").empty();
}

class SimFixture : public ::testing::Test {
protected:
    flowtile::testing::TempFolder dir;
    context::AppContext ctx;
    WorkFolder work;

    void SetUp() override {
        if (!haveChildCompiler()) GTEST_SKIP() << "no tcc or gcc for the simulator's child";
        std::filesystem::create_directories(dir / "User");
        std::filesystem::create_directories(dir / "Build");
        ctx.userFolder = dir / "User/";
        ctx.settings.batchFile = dir / "Build/BuildPath.Bat";
        ctx.settings.language = 1;
        ctx.profile = model::ProfileVantor;
        ctx.store.openProgram(0);
        ctx.store.at(0).filePath = ctx.userFolder + "Robot.Fwt";
    }

    void add(const FLOWTILE& r) {
        model::Program& p = ctx.store.at(0);
        ASSERT_TRUE(model::appendRow(p, r.sno, r.cno));
        FLOWTILE& b = p.items.back();
        b.val1 = r.val1;
        b.val2 = r.val2;
        b.val3 = r.val3;
        b.cmt = r.cmt;
    }
    void add(const std::vector<FLOWTILE>& rows) {
        for (const auto& r : rows) add(r);
    }

    // A sub-program file of the given rows (ARM set-up), called by name.
    void writeSub(const std::string& name, const std::vector<FLOWTILE>& rows) {
        flowtile::testing::writeBytes(ctx.userFolder + name + ".Fwt",
                                      armProgramFile("Sub [ " + name + " ]", rows));
    }

    // Compiles the program; a failure's reason is the user's text.
    support::Expected<PreparedRun> prepare() {
        return prepareRun(ctx, std::string(FLOWTILE_SOURCE_DIR) + "/kit/", work.path(),
                          support::systemProcessLauncher());
    }

    // Runs the program in `world` for at most `untilUs` of simulated time.
    std::unique_ptr<Simulator> run(World world, std::int64_t untilUs,
                                   const std::function<void(const Sample&)>& onSample = {}) {
        auto prepared = prepare();
        EXPECT_TRUE(prepared.ok()) << (prepared ? "" : prepared.failure().reason);
        if (!prepared) return nullptr;
        auto sim = std::make_unique<Simulator>(simulatorConfig(ctx, std::move(world)));
        sim->onSample = onSample;
        EXPECT_TRUE(sim->start(prepared->executable, work.path()).ok());
        sim->runUntil(untilUs);
        sim->stop();
        return sim;
    }
};

}  // namespace flowtile::simulation::testing
