// flowtilec commands. Each command lives in its own file and is listed in the
// dispatch table of main.cpp; argv[0] of a command is the command's name. Its
// usage line is written once, here: `flowtilec --help` lists it and the
// command prints it on a usage error.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/context/ui_port.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::cli {

inline constexpr const char* kListUsage =
    "flowtilec list FILE.Fwt [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runList(int argc, char** argv);

inline constexpr const char* kGenerateUsage =
    "flowtilec generate FILE.Fwt --out DIR [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runGenerate(int argc, char** argv);

inline constexpr const char* kBuildUsage =
    "flowtilec build FILE.Fwt [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runBuild(int argc, char** argv);

inline constexpr const char* kDownloadUsage =
    "flowtilec download IMAGE --port PATH [--baud N] [--ini INI] [--lang en|ja] [--profile ROBOT] "
    "[--board arm|pic] "
    "[--flash-size BYTES] [--pwron-run]";
int runDownload(int argc, char** argv);

inline constexpr const char* kPortsUsage =
    "flowtilec ports [--search] [--port P] [--baud N] [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runPorts(int argc, char** argv);

inline constexpr const char* kMonitorUsage =
    "flowtilec monitor --port P [--baud N] [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runMonitor(int argc, char** argv);

inline constexpr const char* kSimulateUsage =
    "flowtilec simulate PROGRAM.Fwt|PROGRAM.c [--world W.ftw] [--until SECONDS] [--speed X|max] "
    "[--trace FILE.csv] [--seed N] [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runSimulate(int argc, char** argv);

inline constexpr const char* kPrintUsage =
    "flowtilec print PROGRAM.Fwt --pdf OUT.pdf [--ini INI] [--lang en|ja] [--profile ROBOT]";
int runPrint(int argc, char** argv);  // only in a build with the desktop application

// Exit statuses shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

// Message boxes of the core, printed to stderr as "<caption>: <text>" in
// UTF-8; every question is answered with its first button (OK / Yes).
class ConsoleUi : public context::UiPort {
public:
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons buttons) override;
};

// Options every command that starts the core understands.
struct CoreOptions {
    std::string ini;    // settings file; empty: flowtile.ini beside the executable
    int language = -1;  // LANG_NO_ override: 0 Japanese, 1 English, -1 as set
    std::string title;  // the robot (--profile Pelta|KS5X|Nimbus|NimbusK|Vantor); empty: as set
};

// Takes "--ini PATH" / "--ini=PATH", "--lang en|ja" and "--profile ROBOT" at argv[i]. Returns 1
// when it used one argument, 2 when it used two, 0 when argv[i] is not one of
// them, and -1 (after printing why) for a missing or bad value.
int takeCoreOption(int argc, char** argv, int i, CoreOptions& options);
// The same for any "--name VALUE" / "--name=VALUE" option of `names`: sets
// name and value (never empty) and returns 1 or 2, 0 when argv[i] is none of
// them, -1 (after printing why) when the value is missing.
int takeNamedOption(int argc, char** argv, int i, std::initializer_list<const char*> names,
                    std::string& name, std::string& value);

// Path of the running executable (from /proc/self/exe).
std::string executablePath();

// Starts the application core as the desktop app does, with the options; its
// message boxes go to `ui`. Every command starts the core this way.
void startCore(context::AppContext& ctx, context::UiPort& ui, const CoreOptions& options);

// Prints the usage line of a command to stderr and returns kExitUsage.
// A failure for the terminal: its file as the system names it, the rest
// (the line and the reason, in the core's code page) in UTF-8.
std::string failureText(const support::Failure& failure);

int usageError(const char* usageLine, const std::string& why = {});

// What a command's own option handler made of argv[i].
enum class OwnOption {
    NotMine,  // not one of its options
    Taken,    // taken; i moved past any value it used
    Bad,      // a usage error, already printed
};
using OwnOptionHandler = std::function<OwnOption(int argc, char** argv, int& i)>;

// The command line of a command on one program file: the core options, the
// command's own options (through ownOption), and exactly one FILE. Returns the
// status to exit with when the line is wrong (after printing why), nothing
// when it is good.
std::optional<int> readFileCommandLine(const char* command, const char* usageLine, int argc,
                                       char** argv, CoreOptions& options, std::string& file,
                                       const OwnOptionHandler& ownOption = {});

// Opens FILE into Main; on failure prints Main's status text to stderr and
// returns false.
bool openMainOrReport(context::AppContext& ctx, const std::string& file);
// Opens FILE into Main as an icon program that has rows; otherwise says why
// ("flowtilec COMMAND: FILE has no rows to VERB") and returns false.
bool openIconProgramOrReport(context::AppContext& ctx, const std::string& file, const char* command,
                             const char* verb);

}  // namespace flowtile::cli
