// The sandbox of the child that runs a pupil's program, put in place by our
// own code in the forked process before the program is executed - so no
// definition in the program (of prctl, setrlimit, a constructor, ...) can
// switch it off or run ahead of it:
//   - limits: no core file, no file written, few descriptors, bounded
//     memory and processor time; no new privileges; where the kernel can
//     confine files, none reachable but the program itself;
//   - a system-call filter that lets through only what the child needs: the
//     channel (read descriptor 3, write 3 and the /dev/null on 1 and 2), the
//     shared page, memory without PROT_EXEC, clocks, signals to itself, the
//     C library's start-up, exit - and the one execveat of the program's own
//     descriptor. Anything else is refused: the call waits while the
//     simulator, told by the kernel which call it was, ends the child (or,
//     on a kernel that cannot tell the simulator, it raises SIGSYS, whose
//     handler names the call, or the signal ends the child).
// The program's start-up (sim_main.c) forbids any further exec before the
// C library starts, so the execveat is usable only once.
#pragma once

#include <linux/filter.h>

#include <string>
#include <vector>

#include "core/support/confine.h"
#include "core/support/status.h"

namespace flowtile::simulation {

// The descriptor the program's executable is opened on for the execveat;
// it closes on exec.
inline constexpr int kExecutableFd = 5;

class ChildSandbox {
public:
    // Prepares the limits and the filter for `executable` (before fork).
    static support::Expected<ChildSandbox> prepare(const std::string& executable);

    // In the forked child, async-signal-safe, in this order:
    // confine() sets the limits and the file rules (false when it failed);
    // then, with descriptors 0-4 in place, `kExecutableFd` open on the
    // executable and every other descriptor closed, execute() installs the
    // filter and executes the program - it returns only when that failed.
    bool confine() const;
    void execute(char* const argv[], char* const envp[]);

private:
    support::PreparedConfinement confinement_;
    std::vector<sock_filter> filter_;
    std::vector<size_t> pidSlots_;      // instructions that compare with our own pid
    std::vector<size_t> refusalSlots_;  // instructions that refuse a call
};

}  // namespace flowtile::simulation
