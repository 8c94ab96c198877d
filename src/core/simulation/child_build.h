// Compiling the simulation's User.c with the host controller library into
// the child program. tcc compiles it in tens of milliseconds; gcc stands in
// when tcc is missing, and for a Japanese User.c whose text has a character
// ending in the byte of a backslash (tcc would join a // comment to the next
// line; gcc reads the file as CP932).
//
// A PIC program's variables A..P are 16-bit as on the board (Q_VAR_INT is
// short); its other ints stay 32-bit here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/codegen/line_map.h"
#include "core/simulation/markers.h"
#include "core/support/confine.h"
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

// One program run of a compile.
struct CompileStep {
    std::string program;
    std::vector<std::string> args;
};

// The command lines that make `output`, run in the source's build folder,
// with the host library's files from the kit folder (holding common/ and
// host/): with tcc, its compile then gcc's static link; with gcc, one run.
// The child is linked statically with the entry point that seals it.
std::vector<CompileStep> childCompileSteps(const ChildCompiler& compiler, const std::string& gcc,
                                           const codegen::BuildTarget& target,
                                           const std::string& kitFolder, bool needCp932,
                                           const std::string& output);

// The limits a compile of a pupil's C runs under: memory, processor time,
// output size, and (where the kernel confines files) no file to read but
// the kit's headers and sources, the build folder, and the compilers' own.
support::Confinement compileConfinement(const std::string& kitFolder,
                                        const std::string& buildFolder,
                                        const std::vector<std::string>& compilers);

// A User.c line that names a file beyond the kit's headers: an #include by
// a path, a name made by a macro, an assembler .incbin or .include.
struct UnsafeLine {
    int line = 0;      // 1-based
    std::string file;  // as the line names it
};
std::optional<UnsafeLine> firstUnsafeLine(const std::vector<std::string>& userCLines);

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
