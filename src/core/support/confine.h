// Confining a process we start to run code we did not write (a pupil's C):
// resource limits, and - where the kernel offers it (Landlock) - the files
// it may reach at all. Everything is prepared before fork; the forked child
// only applies it, with async-signal-safe system calls, before exec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/support/status.h"

namespace flowtile::support {

struct Confinement {
    // Resource limits; 0 leaves a limit as it is.
    std::uint64_t memoryBytes = 0;  // address space
    int cpuSeconds = 0;             // processor time
    std::uint64_t fileBytes = 0;    // size of any file it writes (0: none at all when set)
    bool noFiles = false;           // fileBytes 0 means "none" rather than "as it is"
    std::uint64_t stackBytes = 0;
    int openFiles = 0;  // descriptors
    // The files it may reach. With `confineFiles`, only these folders (and
    // files) are reachable: read (and run) beneath `readPaths`, read and
    // write beneath `writePaths`, run `executePaths` alone.
    bool confineFiles = false;
    std::vector<std::string> readPaths;
    std::vector<std::string> writePaths;
    std::vector<std::string> executePaths;
};

// What the forked child applies: the limits and a prepared file rule set.
class PreparedConfinement {
public:
    PreparedConfinement() = default;
    ~PreparedConfinement();
    PreparedConfinement(PreparedConfinement&& other) noexcept;
    PreparedConfinement& operator=(PreparedConfinement&& other) noexcept;
    PreparedConfinement(const PreparedConfinement&) = delete;
    PreparedConfinement& operator=(const PreparedConfinement&) = delete;

    // In the forked child, before exec: sets the limits, no new privileges,
    // and restricts the files. Async-signal-safe; false (errno set) when a
    // step failed - the child must then not exec.
    bool applyInChild() const;
    // True when the file rules are in force (the kernel confines files).
    bool confinesFiles() const { return rulesetFd_ >= 0; }

private:
    friend Expected<PreparedConfinement> prepareConfinement(const Confinement& c);
    struct Limit {
        int resource;
        std::uint64_t value;
    };
    Limit limits_[6] = {};
    int limitCount_ = 0;
    int rulesetFd_ = -1;
};

// Prepares `c`. Fails when a path cannot be opened. When the kernel cannot
// confine files, the result confines none (confinesFiles() is false) and
// the caller decides whether that is acceptable.
Expected<PreparedConfinement> prepareConfinement(const Confinement& c);

// Whether this kernel can confine files (Landlock), read once.
bool kernelConfinesFiles();

}  // namespace flowtile::support
