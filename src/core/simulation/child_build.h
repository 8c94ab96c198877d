// Compiling the simulation's User.c with the host controller library into
// the child program. tcc compiles it in tens of milliseconds; gcc stands in
// when tcc is missing, and for a Japanese User.c whose text has a character
// ending in the byte of a backslash (tcc would join a // comment to the next
// line; gcc reads the file as CP932).
//
// A PIC program's variables A..P are 16-bit as on the board (Q_VAR_INT is
// short); its other ints stay 32-bit here.
#pragma once

#include <string>
#include <vector>

#include "core/codegen/line_map.h"
#include "core/simulation/markers.h"
#include "core/support/status.h"

namespace flowtile::support {
class ProcessLauncher;
}  // namespace flowtile::support

namespace flowtile::simulation {

struct ChildCompiler {
    std::string path;  // the compiler's executable
    bool tcc = false;
};

// Whether the bytes of a User.c need reading as CP932 (a double-byte
// character whose second byte is a backslash).
bool needsCp932Reading(const std::string& bytes);

// tcc (unless `needCp932`) else gcc (or cc), found in PATH; empty path when none.
ChildCompiler findChildCompiler(bool needCp932);

// The compiler's command line, run in the source's build folder: the host
// library files from `hostFolder` (kit/host) and `commonFolder` (kit/common).
std::vector<std::string> childCompileArgs(const ChildCompiler& compiler,
                                          const codegen::BuildTarget& target,
                                          const std::string& kitFolder, bool needCp932,
                                          const std::string& output);

// What a failed compile means to the user: the first error line, led to its
// row through the line map (a link error, which names no line, by the first
// line of User.c naming its symbol); a board register's name said as such.
std::string compileFailureText(int language, const std::vector<std::string>& compilerLines,
                               const codegen::LineMap& lineMap,
                               const std::vector<std::string>& userCLines);

// The User.c line (1-based) of the first error the compiler named, 0 when
// none: the line map leads it to its row.
int compileFailureLine(const std::vector<std::string>& compilerLines,
                       const std::vector<std::string>& userCLines);

// Compiles the source in its build folder into "user_sim" there (kit folder:
// the compiler kit's folder holding common/ and host/), with tcc and, should
// that fail, gcc. The failure's reason is a text for the user, as
// compileFailureText gives it from the last compiler's messages; its file
// and line are User.c's and the line of the error (compileFailureLine).
support::Expected<std::string> compileChild(const SimulationSource& source,
                                            const std::string& kitFolder, int language,
                                            support::ProcessLauncher& launcher);

}  // namespace flowtile::simulation
