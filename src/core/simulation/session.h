// Getting a run ready: a private work folder, the simulation's User.c
// generated and compiled there, and the simulator's configuration from the
// live I/O set-up. Shared by flowtilec simulate and the simulator window.
#pragma once

#include <array>
#include <string>

#include "core/simulation/markers.h"
#include "core/simulation/runner.h"
#include "core/simulation/simulator.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::model {
struct IoConfig;
}  // namespace flowtile::model
namespace flowtile::support {
class ProcessLauncher;
}  // namespace flowtile::support

namespace flowtile::simulation {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it
// when this goes.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }  // ends in '/'

private:
    std::string path_;
};

// The folder holding the controller library's common/ and host/ parts: the
// kit beside the program ("Build/").
std::string simulationKitFolder(const context::AppContext& ctx);

struct PreparedRun {
    SimulationSource source;
    std::string executable;
};

// Generates the current program's User.c with markers in `folder` and
// compiles it; a failure's reason is the text for the user (a compile error
// names the row).
support::Expected<PreparedRun> prepareRun(context::AppContext& ctx, const std::string& kitFolder,
                                          const std::string& folder,
                                          support::ProcessLauncher& launcher);

// The rows of the programs open in the store and the sub-program each row
// calls (a Sub-n call runs the rows marked with slot n).
ProgramShape programShape(const context::AppContext& ctx);

// The simulator's configuration for the live board and I/O set-up.
SimulatorConfig simulatorConfig(const context::AppContext& ctx, World world);

// What the simulator calls each connector: the name the program's I/O
// set-up gives it ("L-Line", bytes in the file code page), or "CN1".. when
// it has none.
std::array<std::string, kMaxConnectors> connectorNames(const model::IoConfig& io);

}  // namespace flowtile::simulation
