// Pieces shared by the flowtilec commands.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "core/app/open_program.h"
#include "core/context/app_context.h"
#include "core/support/codepage.h"

namespace flowtile::cli {

// Prints the text, with its caption when there is one, on standard error and answers at once: Yes
// for the Yes/No button sets, Ok for all others, so a headless run never waits for input.
context::Answer ConsoleUi::ask(const std::string& text, const std::string& caption, context::Icon,
                               context::Buttons buttons) {
    const std::string shown = support::cp932ToUtf8(text);
    if (caption.empty()) {
        std::fprintf(stderr, "%s\n", shown.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", support::cp932ToUtf8(caption).c_str(), shown.c_str());
    }
    return (buttons == context::Buttons::YesNo || buttons == context::Buttons::YesNoCancel)
               ? context::Answer::Yes
               : context::Answer::Ok;
}

// Returns 0 when argv[i] is not one of names, -1 after printing why when the value is missing or
// empty, and otherwise the number of arguments used: 1 for "--name=value", 2 for "--name value".
int takeNamedOption(int argc, char** argv, int i, std::initializer_list<const char*> names,
                    std::string& name, std::string& value) {
    const std::string arg = argv[i];
    name = arg;
    value.clear();
    int used = 1;
    const auto eq = arg.find('=');
    // Only an argument starting with "--" is split at '=': "--port=/dev/ttyUSB0" gives name
    // "--port" and value "/dev/ttyUSB0", while "-x=1" stays whole.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
    }
    bool mine = false;
    for (const char* n : names) mine |= name == n;
    if (!mine) return 0;
    // Without '=' the next argument is taken as the value whatever it looks like, so in "--port
    // --baud" the port is "--baud".
    if (eq == std::string::npos) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "flowtilec: %s needs a value\n", name.c_str());
            return -1;
        }
        value = argv[i + 1];
        used = 2;
    }
    // Catches "--port=" as well as an empty next argument.
    if (value.empty()) {
        std::fprintf(stderr, "flowtilec: %s needs a value\n", name.c_str());
        return -1;
    }
    return used;
}

// Gives its result as takeNamedOption does: 0 for not a core option, -1 for a refused value,
// otherwise the arguments used.
int takeCoreOption(int argc, char** argv, int i, CoreOptions& options) {
    std::string name, value;
    const int used = takeNamedOption(argc, argv, i, {"--ini", "--lang", "--profile"}, name, value);
    if (used <= 0) return used;
    if (name == "--profile") {
        // An unknown profile name comes back as an empty title and is refused.
        options.title = context::productTitle(value);
        if (options.title.empty()) {
            std::fprintf(stderr,
                         "flowtilec: --profile takes Pelta, KS5X, Nimbus, NimbusK or Vantor, "
                         "not '%s'\n",
                         value.c_str());
            return -1;
        }
    } else if (name == "--ini") {
        if (value.empty()) {
            std::fprintf(stderr, "flowtilec: --ini needs a file name\n");
            return -1;
        }
        options.ini = value;
    } else if (value == "en") {
        // Neither --profile nor --ini, so this is --lang: en gives 1 and ja gives 0.
        options.language = 1;
    } else if (value == "ja") {
        options.language = 0;
    } else {
        std::fprintf(stderr, "flowtilec: --lang takes en or ja, not '%s'\n", value.c_str());
        return -1;
    }
    return used;
}

// readlink adds no terminator, so the string is built from the length n; when the link cannot be
// read the name falls back to one in the current folder.
std::string executablePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./flowtilec";
    return std::string(buf, static_cast<size_t>(n));
}

void startCore(context::AppContext& ctx, context::UiPort& ui, const CoreOptions& options) {
    // ctx keeps only a pointer to ui, so the caller's ui must live as long as ctx is used.
    ctx.ui = &ui;
    ctx.requestedTitle = options.title;
    // The tool shares the desktop app's settings file (flowtile.ini, beside
    // them or in the user's configuration folder).
    context::startApplication(ctx, model::folderPart(executablePath()) + "flowtile", options.ini);
    // A language below 0 leaves the one from the settings file in place.
    if (options.language >= 0) ctx.settings.language = options.language;
}

// With a file name, the text is that name followed by the converted detail; without one, just the
// converted reason.
std::string failureText(const support::Failure& failure) {
    const std::string detail = support::cp932ToUtf8(failure.detail());
    return failure.file.empty() ? support::cp932ToUtf8(failure.reason) : failure.file + detail;
}

// Always returns the usage status, so callers can return the result directly.
int usageError(const char* usageLine, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "flowtilec: %s\n", why.c_str());
    std::fprintf(stderr, "usage: %s\n", usageLine);
    return kExitUsage;
}

std::optional<int> readFileCommandLine(const char* command, const char* usageLine, int argc,
                                       char** argv, CoreOptions& options, std::string& file,
                                       const OwnOptionHandler& ownOption) {
    // Each argument is tried as a core option, then as one of the command's own, and whatever is
    // left is the program file.
    for (int i = 1; i < argc; ++i) {
        const int used = takeCoreOption(argc, argv, i, options);
        if (used < 0) return usageError(usageLine);
        if (used > 0) {
            i += used - 1;
            continue;
        }
        if (ownOption) {
            const OwnOption own = ownOption(argc, argv, i);
            if (own == OwnOption::Bad) return kExitUsage;
            if (own == OwnOption::Taken) continue;
        }
        const std::string arg = argv[i];
        // A lone "-" counts as a file name; an unknown option returns the error status, not the
        // usage status.
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "flowtilec %s: unknown option '%s'\n", command, arg.c_str());
            return kExitError;
        }
        // A second file name is refused.
        if (!file.empty()) return usageError(usageLine, std::string(command) + " takes one file");
        file = arg;
    }
    if (file.empty()) return usageError(usageLine, std::string(command) + " needs a program file");
    return std::nullopt;
}

bool openMainOrReport(context::AppContext& ctx, const std::string& file) {
    // The failure goes to standard error once, not also as a message box.
    if (app::openIntoMain(ctx, file, false)) return true;
    // On failure the reason shown is the status text of store slot 0, converted to UTF-8.
    std::fprintf(stderr, "%s\n", support::cp932ToUtf8(ctx.store.at(0).statusText).c_str());
    return false;
}

bool openIconProgramOrReport(context::AppContext& ctx, const std::string& file, const char* command,
                             const char* verb) {
    ctx.settings.codeStyle = false;  // a program file is an icon program
    if (!openMainOrReport(ctx, file)) return false;
    // A file that opens but has no rows fails too, naming the command and the verb, as in
    // "flowtilec print: F has no rows to print".
    if (ctx.store.at(0).count() > 0) return true;
    std::fprintf(stderr, "flowtilec %s: %s has no rows to %s\n", command, file.c_str(), verb);
    return false;
}

}  // namespace flowtile::cli
