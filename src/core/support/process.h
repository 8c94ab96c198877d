// Starting and watching a child process (the compiler kit's batch files).
//
// The child gets its own working folder, its own PATH and its own standard
// output; our process's working folder and environment never change. The
// program and its arguments are passed as a list, never through a shell
// command line, so file names cannot change what runs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/support/confine.h"
#include "core/support/status.h"

namespace flowtile::support {

// Where the child's standard error goes.
enum class StderrMode {
    Inherit,  // our own standard error
    Merge,    // the same place as its standard output
    Discard,  // /dev/null
};

struct ProcessSpec {
    std::string program;            // a path, or a name looked up in our PATH
    std::vector<std::string> args;  // arguments after the program name
    std::string workingFolder;      // empty: our own working folder
    // Variables set (or replaced) in the child's environment only, e.g.
    // {"PATH", "/opt/kit/bin:/usr/bin"}. Everything else is inherited.
    std::vector<std::pair<std::string, std::string>> environment;
    int stdoutFd = -1;  // descriptor the child's standard output goes to; -1 inherits ours
    StderrMode stderrMode = StderrMode::Inherit;
    // Standard input is always /dev/null: a batch file never waits for a key.
    // Limits and file rules in force before the program runs (a compiler
    // given a pupil's C); none when empty.
    std::optional<Confinement> confinement;
};

class Process {
public:
    virtual ~Process() = default;
    virtual bool isRunning() = 0;
    // Waits at most `timeoutMs` (0: just looks). True once the process has
    // ended; what it started and left running ends with it (its process
    // group), so no stray compiler outlives a build.
    virtual bool wait(int timeoutMs) = 0;
    // Exit status once ended: the exit code, or 128 + signal number; -1 while running.
    virtual int exitCode() const = 0;
    // Ends the process (and the processes it started) at once.
    virtual void kill() = 0;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the process, or says why it could not: the failure names the
    // program (or the working folder) and the system's reason.
    virtual support::Expected<std::unique_ptr<Process>> start(const ProcessSpec& spec) = 0;
};

// The real launcher (fork/exec). The child runs in its own process group so
// that kill() also ends what a batch file started.
class PosixProcessLauncher : public ProcessLauncher {
public:
    support::Expected<std::unique_ptr<Process>> start(const ProcessSpec& spec) override;
};

// A program name looked up as start() would: a path (holding '/') as it is,
// otherwise the first executable of that name in our PATH; empty when none.
std::string findProgram(const std::string& program);

// The launcher shared by the desktop app and flowtilec.
ProcessLauncher& systemProcessLauncher();

}  // namespace flowtile::support
