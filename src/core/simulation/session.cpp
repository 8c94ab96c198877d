/*
 * Gets a simulation run ready from the application state. It makes a throwaway folder, writes the
 * generated source there and compiles it into the child executable. It also derives, from the open
 * programs and the I/O set-up, the row and sub-program call layout the runner needs, the simulator
 * configuration and the connector display names.
 */
#include "core/simulation/session.h"

#include <stdlib.h>

#include <filesystem>

#include "core/context/app_context.h"
#include "core/model/io_config.h"
#include "core/simulation/child_build.h"

namespace flowtile::simulation {

WorkFolder::WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/flowtile-sim-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; on failure path_ stays
    // empty, so ok() reports false and the destructor removes nothing.
    if (const char* made = ::mkdtemp(pattern.data())) path_ = std::string(made) + "/";
}

WorkFolder::~WorkFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor; such a
    // failure is ignored.
    std::filesystem::remove_all(path_, ec);
}

std::string simulationKitFolder(const context::AppContext& ctx) {
    return ctx.kitFolder() + "Build/";
}

support::Expected<PreparedRun> prepareRun(context::AppContext& ctx, const std::string& kitFolder,
                                          const std::string& folder,
                                          support::ProcessLauncher& launcher) {
    // Stops at the first failure and returns its reason unchanged: no compile is tried when
    // writing the source failed.
    auto source = writeSimulationSource(ctx, folder);
    if (!source) return source.failure();
    auto executable = compileChild(*source, kitFolder, ctx.language(), launcher);
    if (!executable) return executable.failure();
    return PreparedRun{std::move(*source), std::move(*executable)};
}

ProgramShape programShape(const context::AppContext& ctx) {
    ProgramShape shape;
    shape.rows.assign(model::kProgramSlots, 0);
    shape.calls.resize(model::kProgramSlots);
    for (int slot = 0; slot < model::kProgramSlots; ++slot) {
        // A slot with no open program keeps 0 rows and an empty calls list.
        if (!ctx.store.isOpen(slot)) continue;
        const model::Program& p = ctx.store.at(slot);
        const auto i = static_cast<size_t>(slot);
        shape.rows[i] = p.count();
        // One calls entry per item in order: a SubProg item stores the called slot from val1, and
        // any other item stores -1.
        for (const model::FLOWTILE& r : p.items)
            shape.calls[i].push_back(r.sno == model::SubProg ? r.val1 : -1);
    }
    return shape;
}

SimulatorConfig simulatorConfig(const context::AppContext& ctx, World world) {
    SimulatorConfig c;
    c.world = std::move(world);
    c.arm = ctx.io.boardArm;
    // Clamped so a connector count outside 0..kMaxConnectors from the I/O set-up cannot index past
    // the role arrays.
    c.connectorCount = std::clamp(ctx.io.connectorCount, 0, kMaxConnectors);
    for (size_t i = 0; i < c.roles.size(); ++i) c.roles[i] = ctx.io.role[i];
    c.language = ctx.language();
    return c;
}

std::array<std::string, kMaxConnectors> connectorNames(const model::IoConfig& io) {
    std::array<std::string, kMaxConnectors> names;
    for (size_t i = 0; i < names.size(); ++i) {
        // Spaces around a name are not part of it (a space byte is never
        // the second byte of a double-byte character), and spaces alone are
        // no name.
        const std::string& name = io.name[i];
        const size_t first = name.find_first_not_of(' ');
        // Example: "  L-Line " gives "L-Line"; an empty or all-space name at index 2 gives "CN3".
        names[i] = first == std::string::npos
                       ? "CN" + std::to_string(i + 1)
                       : name.substr(first, name.find_last_not_of(' ') - first + 1);
    }
    return names;
}

}  // namespace flowtile::simulation
