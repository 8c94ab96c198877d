// Running the built flowtilec, the compiler kits and other commands from a test.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/temp_folder.h"

namespace flowtile::testing {

inline const std::string kPortableDir = FLOWTILE_PORTABLE_DIR;
inline const std::string kSourceDir = FLOWTILE_SOURCE_DIR;
inline const std::string kFlowtilec = kPortableDir + "/flowtilec";

// A word for sh, in single quotes (names with spaces and quotes stay one word).
inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct CommandRun {
    int status = -1;  // exit status; -1 when it did not run or did not exit
    std::string out;
    std::string err;  // only where errors went to their own file
};

// Runs a shell command line and collects its standard output.
inline CommandRun runShell(const std::string& cmd) {
    CommandRun r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Runs flowtilec with the arguments. Its errors go to errFile and come back
// in `err`; without an errFile they are mixed into `out`.
inline CommandRun runFlowtilec(const std::vector<std::string>& args,
                               const std::string& errFile = {}) {
    std::string cmd = shellQuoted(kFlowtilec);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    cmd += errFile.empty() ? std::string(" 2>&1") : " 2>" + shellQuoted(errFile);
    CommandRun r = runShell(cmd);
    if (!errFile.empty()) r.err = readBytes(errFile);
    return r;
}

// Whether sh finds the command.
inline bool haveCommand(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Copies a folder of the source tree (e.g. "kit/ARM") with everything in it to `to`.
inline void copySourceFolder(const std::string& part, const std::string& to) {
    std::filesystem::copy(kSourceDir + "/" + part, to, std::filesystem::copy_options::recursive);
}

}  // namespace flowtile::testing
