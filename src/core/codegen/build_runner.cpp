/*
 * Runs a build. show prepares the view. run picks the target, checks the build folder, calls
 * generate and then compile. generate writes the header and User.c: assembled from the programs in
 * the Flowtile style, copied from the C text in the C-Code style. compile runs the target's batch
 * file under sh, with a PATH taken from the batch file's first line, sending its output to an
 * error file. Progress and error lines live in `view`, which the onGenerated and onProgress
 * callbacks receive. Once a build has run, errorListClick and errorListPlace map error lines back
 * to positions, using the style and lineMap recorded by generate.
 */
#include "core/codegen/build_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/codegen/assembly.h"
#include "core/context/app_context.h"
#include "core/support/codepage.h"
#include "core/support/numbers.h"
#include "core/support/process.h"
#include "core/support/text_file.h"

namespace flowtile::codegen {

namespace {

// Compares byte by byte after toupper; an empty prefix matches any string.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(s[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // Checks the tail with startsWithNoCase, so "RUN.SH" ends with ".sh".
    return s.size() >= n && startsWithNoCase(s.substr(s.size() - n), suffix);
}

// Copies `from` over `to` without ever leaving a half-written `to`.
support::Status copyFile(const std::string& from, const std::string& to) {
    // The whole source is read into memory first, so a failed read leaves `to` untouched.
    const support::Expected<std::string> bytes = support::readFileBytes(from);
    if (!bytes) return bytes.status();
    return support::writeFileAtomic(to, *bytes);
}

std::string absoluteFolder(const std::string& folder) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(folder, ec).string();
    // If absolute() fails, the folder comes back exactly as given, possibly without a trailing
    // '/'.
    if (ec) return folder;
    if (!abs.empty() && abs.back() != '/') abs += '/';
    return abs;
}

}  // namespace

// ---- pure rules -------------------------------------------------------------------

std::string childPath(const std::string& line, const std::string& current) {
    // A first line that does not start with "PATH=" (any case), a blank one for example, leaves
    // the current PATH as it is.
    if (!startsWithNoCase(line, "PATH=")) return current;
    std::string value = line.substr(5);
    // The kit's tool folders come first; whatever stood for the old PATH at
    // the end is where `current` goes.
    auto trimEnd = [&value] {
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' ||
                value.back() == ';' || value.back() == ':'))
            value.pop_back();
    };
    trimEnd();
    // At most one old-PATH reference is removed from the end: the first of these that matches.
    for (const char* tail : {"%PATH%", "${PATH}", "$PATH"}) {
        if (endsWithNoCase(value, tail)) {
            value.resize(value.size() - std::strlen(tail));
            trimEnd();
            break;
        }
    }
    std::replace(value.begin(), value.end(), ';', ':');
    // "PATH=%PATH%" leaves nothing after stripping, so the child gets the current PATH unchanged.
    if (value.empty()) return current;
    if (current.empty()) return value;
    // Example: "PATH=/kit/bin;/kit/gcc;$PATH" becomes "/kit/bin:/kit/gcc" followed by ":" and the
    // current PATH.
    return value + ":" + current;
}

int errorSourceLine(const std::string& text) {
    const size_t at = text.find("User.c:");
    // A line must contain both "Error:" and "User.c:", or the result is -1.
    if (text.find("Error:") == std::string::npos || at == std::string::npos) return -1;
    // 7 is the length of "User.c:", so `after` begins right after the colon.
    const std::string after = text.substr(at + 7);
    // The line number: any white space before it, blanks after it; 0 when none.
    constexpr support::IntSyntax kLineNumber{support::Blanks::AnySpace};
    // Only the text up to the next colon is parsed: "User.c: 12: x" gives 12, and a non-number
    // gives 0.
    const int n = support::parseInt(after.substr(0, after.find(':')), kLineNumber).value_or(0);
    return n > 0 ? n : 0;
}

int userCLineNumber(const std::string& text) {
    static constexpr const char kName[] = "User.c:";
    // Every occurrence is tried, so a line that names another file first can still match a later
    // User.c.
    for (size_t at = text.find(kName); at != std::string::npos; at = text.find(kName, at + 1)) {
        // "MyUser.c:" is another file.
        if (at > 0) {
            const auto before = static_cast<unsigned char>(text[at - 1]);
            if (std::isalnum(before) || before == '_' || before == '.' || before == '-') continue;
        }
        // sizeof counts the terminating NUL, so subtracting 1 gives 7, the index just past the
        // colon.
        size_t i = at + sizeof kName - 1;
        long n = 0;
        const size_t digits = i;
        // Stops once n reaches 100000000; the next character is then a digit, not ':', so a number
        // that long is rejected instead of overflowing.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
               n < 100000000)
            n = n * 10 + (text[i++] - '0');
        // Needs at least one digit, a ':' after it and a positive value: "User.c:42:5: error"
        // gives 42, while "User.c:0:" is skipped.
        if (i > digits && i < text.size() && text[i] == ':' && n > 0) return static_cast<int>(n);
    }
    return 0;
}

ErrorLineInfo errorLineInfo(const std::string& text, int line, int column) {
    ErrorLineInfo info;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6d:%3d", line + 1, column + 1);
    info.position = buf;
    const int n = errorSourceLine(text);
    // A non-error line (-1) leaves sourceLine empty; an error line without a number shows "0".
    if (n >= 0) info.sourceLine = std::to_string(n);
    return info;
}

std::string boardStatusText(const context::AppContext& ctx) {
    if (ctx.io.boardArm) return "TM4C1233";
    return ctx.io.mcu2620 ? "18F2620" : "18F2520";
}

std::string defaultBatchFile(const context::AppContext& ctx) {
    return ctx.kitFolder() + (ctx.io.boardArm ? context::kArmBatchPath : context::kPicBatchPath);
}

std::string buildBatchFile(const context::AppContext& ctx) {
    const std::string& chosen = ctx.settings.batchFile;
    // A batch file equal to either kit default is derived again from the current board kind, so
    // changing the board switches defaults; a batch file the user chose is kept.
    const bool kitDefault = chosen == ctx.kitFolder() + context::kArmBatchPath ||
                            chosen == ctx.kitFolder() + context::kPicBatchPath;
    return kitDefault ? defaultBatchFile(ctx) : chosen;
}

// ---- the window -------------------------------------------------------------------

BuildRunner::BuildRunner(context::AppContext& ctx, support::ProcessLauncher& launcher)
    : ctx_(ctx), launcher_(launcher) {
    // runProcess calls this only when it is set, to pace the last steps of the progress bar.
    sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// Resets the view for a fresh window; pwrOnRun keeps its earlier value and only its visibility is
// set.
void BuildRunner::show() {
    ctx_.settings.batchFile = buildBatchFile(ctx_);
    target = chooseTarget(ctx_);
    view.programFilePath = ctx_.store.current().filePath;
    view.programFileName = model::fileNamePart(view.programFilePath);
    view.status0 = boardStatusText(ctx_);
    view.status1 = target.buildFolder;
    view.okCaption = ctx_.msg(kMsgBuildOk);
    view.cancelCaption = ctx_.msg(kMsgBuildCancel);
    view.downLoad = true;
    view.memoBuild.clear();
    view.errorLines.clear();
    view.errorListVisible = false;
    view.progressVisible = false;
    view.progress = 0;
    view.pwrOnRunVisible = view.pwrOnRun;
    view.buttonsEnabled = true;
    closeResult = 0;
    cancelCloses_ = false;
}

RunOutcome BuildRunner::run() {
    running_ = true;
    // Done's destructor clears running_ on every return path out of run.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    closeResult = 0;
    cancelCloses_ = false;
    abortRequested_ = false;
    // The board kind is the program's, known only now.
    ctx_.settings.batchFile = buildBatchFile(ctx_);
    target = chooseTarget(ctx_);
    view.programFilePath = ctx_.store.current().filePath;
    // Without a build folder, nothing is generated; the user is warned, the batch file is reset to
    // the board's default and the batch file dialog is offered.
    if (target.buildFolder.empty() || !support::folderExists(target.buildFolder)) {
        ctx_.ui->ask(ctx_.msg(kMsgNoBuildFolder), ctx_.msg(kMsgWarningCaption),
                     context::Icon::Warning, context::Buttons::Ok);
        ctx_.settings.batchFile = defaultBatchFile(ctx_);
        runBatchFileDialog();
        return RunOutcome::NoBuildFolder;
    }
    view.buttonsEnabled = false;
    // The working folder the batch file sees is the build folder (set for the
    // child only); DatPath_ would be the folder between the steps, which
    // nothing here reads, so our own working folder is left alone.

    RunOutcome outcome;
    if (const support::Status generated = generate(); !generated) {
        ctx_.ui->ask(generated.failure().text(), "File Error", context::Icon::Error,
                     context::Buttons::Ok);
        // Nothing was compiled: no image of this build may be downloaded.
        view.Tag = 0;
        view.downLoad = false;
        outcome = RunOutcome::GenerateFailed;
    } else {
        outcome = compile() ? RunOutcome::Success : RunOutcome::Failure;
    }
    view.buttonsEnabled = true;

    if (outcome == RunOutcome::Success) {
        // Success with download requested closes the window at once with result 1; otherwise
        // Cancel becomes Close and the error list is shown.
        if (view.downLoad) {
            closeResult = 1;
            return outcome;
        }
        view.cancelCaption = ctx_.msg(kMsgBuildClose);
        cancelCloses_ = true;
    }
    view.errorListVisible = true;
    return outcome;
}

support::Status BuildRunner::generate() {
    GenerateOptions options;
    options.pwrOnRun = view.pwrOnRun;
    lineMap.clear();
    // Records the style this build used, so errorListPlace reads line numbers for this build even
    // if the style changes later.
    generatedFromText_ = ctx_.codeStyle();
    if (!ctx_.codeStyle()) {
        options.lineMap = &lineMap;
        const support::Expected<std::string> written =
            assembleUserC(ctx_, target, view.memoBuild, options);
        if (!written) {
            // Cleared on failure so an incomplete map cannot point compiler lines at rows.
            lineMap.clear();
        } else if (onGenerated) {
            onGenerated(view);
        }
        return written.status();
    }
    const support::Expected<std::string> header =
        writeTypeHeader(ctx_, target, view.memoBuild, options);
    if (!header) return header.status();
    if (onGenerated) onGenerated(view);
    // In the C-Code style the header is still written, and the program's own text file becomes
    // User.c unchanged.
    return copyFile(view.programFilePath, target.buildFolder + "User.c");
}

bool BuildRunner::compile() {
    std::string first;
    {
        // Only the batch file's first line is read, for a PATH= setting; an unreadable file leaves
        // it empty, so the child gets this process's PATH.
        if (const auto bytes = support::readFileBytes(ctx_.settings.batchFile)) {
            const auto lines = support::splitLines(*bytes);
            if (!lines.empty()) first = lines.front();
        }
    }
    const char* ownPath = std::getenv("PATH");
    const std::string path = childPath(first, ownPath ? ownPath : "");
    const std::string folder = absoluteFolder(target.buildFolder);
    const std::string image = folder + target.imageName;

    // Old outputs are removed so that only this build can produce the image; a failed delete is
    // caught by the image check below.
    for (const auto& name : target.oldOutputs) std::remove((folder + name).c_str());

    const std::string errPath = folder + kErrorFileName;
    // Truncated so the error file holds only this build's output.
    const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ctx_.ui->ask(kProcessError, "", context::Icon::Error, context::Buttons::Ok);
    } else {
        if (support::fileExists(image)) {
            // An old image that could not be deleted would pass for a fresh one.
            const std::string note = "Can't delete " + image + "\n";
            [[maybe_unused]] ssize_t w = ::write(fd, note.data(), note.size());
        } else {
            runProcess(folder, path, fd);
        }
        ::close(fd);
    }

    // Success needs no abort, an image present and an error file that opened.
    bool success = !abortRequested_ && support::fileExists(image) && fd >= 0;
    if (success) {
        // Copy first: a download must never take an image the build did not copy.
        support::Status copied;
        if (!view.programFilePath.empty()) {
            // The image is copied next to the program file with the target's extension, and in the
            // Flowtile style User.c is also copied as the program's ".c" file.
            copied = copyFile(image, withExtension(view.programFilePath, target.imageExtension));
            if (copied && !ctx_.codeStyle())
                copied = copyFile(folder + "User.c", withExtension(view.programFilePath, ".c"));
        }
        if (copied) {
            view.Tag = 1;
            ctx_.ui->ask(ctx_.msg(kMsgBuildComplete), "Complete!", context::Icon::Information,
                         context::Buttons::Ok);
        } else {
            ctx_.ui->ask("Can't Copy " + copied.failure().text(), "File Error",
                         context::Icon::Error, context::Buttons::Ok);
            success = false;
        }
    }
    if (!success) {
        view.Tag = 0;
        view.downLoad = false;
        ctx_.ui->ask(ctx_.msg(kMsgBuildFailed), "Warning!", context::Icon::Warning,
                     context::Buttons::Ok);
    }

    // Hides the progress bar, which keeps its last value.
    setProgress(view.progress, false);
    const support::Expected<std::string> errors = support::readFileBytes(errPath);
    // Error lines are loaded even after success, so warnings still reach the list.
    view.errorLines = errors ? support::splitLines(*errors) : std::vector<std::string>{};
    return success;
}

void BuildRunner::runProcess(const std::string& folder, const std::string& path, int outFd) {
    const std::string batch = folder + target.batchName;
    support::ProcessSpec spec;
    spec.program = "sh";
    spec.args = {batch};
    spec.workingFolder = folder;
    spec.environment = {{"PATH", path}};
    spec.stdoutFd = outFd;
    // The child's stderr goes into the same error file or is discarded, as the target says.
    spec.stderrMode =
        target.redirectStderr ? support::StderrMode::Merge : support::StderrMode::Discard;

    // Starts as a "no such file" failure, so a missing batch file is reported without anything
    // being launched.
    support::Expected<std::unique_ptr<support::Process>> started =
        support::Failure{batch, 0, 0, support::systemErrorText(ENOENT)};
    if (support::fileExists(batch)) started = launcher_.start(spec);
    if (!started) {
        // Why it could not start goes to the error list too.
        const std::string note = "Can't start " + started.failure().text() + "\n";
        [[maybe_unused]] ssize_t w = ::write(outFd, note.data(), note.size());
        ctx_.ui->ask(kProcessError, "", context::Icon::Error, context::Buttons::Ok);
        return;
    }
    const std::unique_ptr<support::Process> process = std::move(*started);

    int value = 0;
    setProgress(value, true);
    // Polls every 10 ms; each poll raises the bar by 1, up to 100, and dispatches UI events, which
    // is where an abort request can be set.
    while (!process->wait(10)) {
        if (abortRequested_) {
            process->kill();
            break;
        }
        value = std::min(value + 1, 100);
        setProgress(value, true);
        ctx_.ui->dispatch();
    }
    // After the child ends, the bar climbs to 100 in 10 ms steps unless aborted; a child that
    // finishes at 40 takes 60 more steps.
    while (value < 100 && !abortRequested_) {
        if (sleepMs) sleepMs(10);
        ++value;
        setProgress(value, true);
        ctx_.ui->dispatch();
    }
}

void BuildRunner::setProgress(int value, bool visible) {
    view.progress = value;
    view.progressVisible = visible;
    if (onProgress) onProgress(view);
}

void BuildRunner::errorListClick(int line, int column) {
    // A line out of range gives empty text, so errorSourceLine returns -1 and sourceLine stays
    // blank, while the position is still shown.
    const std::string text = line >= 0 && static_cast<size_t>(line) < view.errorLines.size()
                                 ? view.errorLines[static_cast<size_t>(line)]
                                 : std::string();
    const ErrorLineInfo info = errorLineInfo(text, line, column);
    view.status0 = info.position;
    view.status1 = info.sourceLine;
}

ErrorPlace BuildRunner::errorListPlace(int line) const {
    if (line < 0 || static_cast<size_t>(line) >= view.errorLines.size()) return {};
    const int n = userCLineNumber(view.errorLines[static_cast<size_t>(line)]);
    if (n <= 0) return {};
    // In the C-Code style User.c is the program text itself, so compiler line n is 0-based text
    // line n-1 of slot 0.
    if (generatedFromText_) return {ErrorPlace::Kind::TextLine, 0, n - 1};
    const LineOrigin origin = lineMap.at(n);
    // Lines with no row origin, such as includes and prototypes, give an empty place.
    if (!origin.isRow()) return {};
    return {ErrorPlace::Kind::Row, origin.slot, origin.row};
}

void BuildRunner::chooseBatchFile(const std::string& path) {
    if (path.empty()) return;
    ctx_.settings.batchFile = path;
    target = chooseTarget(ctx_);
    view.status1 = target.buildFolder;
    // The new choice is saved to the settings file at once.
    context::saveSettings(ctx_);
}

void BuildRunner::runBatchFileDialog() {
    // Without a dialog hook nothing happens; an empty answer leaves the batch file as it was.
    if (!askBatchFile) return;
    chooseBatchFile(askBatchFile(ctx_.settings.batchFile));
}

// 1 once a successful build has turned Cancel into Close, otherwise 2.
int BuildRunner::cancelResult() const { return cancelCloses_ ? 1 : 2; }

}  // namespace flowtile::codegen
