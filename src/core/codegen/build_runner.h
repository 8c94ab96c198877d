// The build window's logic without the window: what it shows, the run
// (generate, compile through the board's batch file, judge by the image
// file, copy the results beside the program file), the error list and the
// choice of the path batch file. The Qt build window and flowtilec share it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/codegen/build_target.h"
#include "core/codegen/line_map.h"
#include "core/codegen/statements.h"
#include "core/context/message_ids.h"
#include "core/model/program_store.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::support {
class ProcessLauncher;
}  // namespace flowtile::support

namespace flowtile::codegen {

// Literal texts and the error file of the build window (its numbered
// messages are in message_ids.h).
inline constexpr const char* kProcessError = "Prosess Error!";
inline constexpr const char* kBuildWindowCaption = "Flowtile Build";
inline constexpr const char* kErrorFileName = "err.txt";

// ---- pure rules ---------------------------------------------------------------

// The child's PATH for the first line `line` of the path batch file and our
// own PATH `current`: a line "PATH=<folders>" puts those folders first (a
// trailing "%PATH%" / "$PATH" and separators are dropped, ';' separators
// become ':'). Any other line leaves `current` as it is. No length limit.
std::string childPath(const std::string& line, const std::string& current);

// The error list's status texts for a caret at (line, column), both 0-based,
// in the error list line `text`.
struct ErrorLineInfo {
    std::string position;    // status panel 0: "%6d:%3d" of line + 1, column + 1
    std::string sourceLine;  // status panel 1: the User.c line number, or empty
};
ErrorLineInfo errorLineInfo(const std::string& text, int line, int column);

// The number after "User.c:" up to the next ":" (0 when none), for a line
// holding "Error:" and "User.c:"; -1 for any other line. It is the line as
// the compiler counts it and the text editor shows it, from 1.
int errorSourceLine(const std::string& text);

// The line n named by "User.c:<n>:" in a compiler line (any message, error
// or warning, with or without a folder before the name); 0 when the line
// names none.
int userCLineNumber(const std::string& text);

// What a line of the error list leads to: the row of a program whose
// generated C holds the line, a line of Main's C text (C-Code style), or
// nothing (a line outside any row, or no User.c line at all).
struct ErrorPlace {
    enum class Kind { None, Row, TextLine };
    Kind kind = Kind::None;
    int slot = -1;
    int row = -1;  // row of the program, or 0-based line of Main's text
    bool operator==(const ErrorPlace&) const = default;
};

// "TM4C1233", "18F2620" or "18F2520".
std::string boardStatusText(const context::AppContext& ctx);

// The default path batch file of the current board kind.
std::string defaultBatchFile(const context::AppContext& ctx);

// The path batch file a build of the current program uses: the one the user
// chose, or - while the setting holds a kit's default (the ARM or the PIC
// kit's) - the default of the program's own board kind, so a PIC program
// never runs the ARM kit because the setting was made for an ARM program.
std::string buildBatchFile(const context::AppContext& ctx);

// `path` with its extension (if any) replaced by `extension` (".bin", ".c" ...).
using model::withExtension;

// ---- the window state -----------------------------------------------------------

struct BuildView {
    std::string caption = kBuildWindowCaption;
    std::string status0;          // board, or the caret position of the error list
    std::string status1;          // build folder, or the User.c line of an error
    std::string programFilePath;  // the current program's file
    std::string programFileName;  // pnlFwtFname
    std::string okCaption;
    std::string cancelCaption;
    bool buttonsEnabled = true;
    bool downLoad = true;   // ckDownLoad
    bool pwrOnRun = false;  // ckPwrOnRun
    bool pwrOnRunVisible = false;
    bool progressVisible = false;
    int progress = 0;  // 0..100
    bool errorListVisible = false;
    std::vector<std::string> errorLines;  // memoErr: err.txt, 8-bit lines
    TextLines memoBuild;                  // the generated text last written
    int Tag = 0;                          // result flag: 1 after a successful compile
};

enum class RunOutcome {
    NoBuildFolder,   // message 57 shown, BatFile_ reset, chooser offered; nothing built
    GenerateFailed,  // a generated file could not be written
    Success,
    Failure,
};

class BuildRunner {
public:
    BuildRunner(context::AppContext& ctx, support::ProcessLauncher& launcher);

    BuildView view;
    BuildTarget target;  // chosen when shown (and again by run)

    // Called with the progress bar (visible, 0..100) after every change.
    std::function<void(const BuildView&)> onProgress;
    // The batch file dialog ("Build Path"); returns the chosen file, or empty
    // when cancelled. Unset: no dialog (nothing chosen).
    std::function<std::string(const std::string& initialFile)> askBatchFile;
    // Called once the generated text is in view.memoBuild, before the compile.
    std::function<void(const BuildView&)> onGenerated;
    // Pause between the steps that fill the bar after the compiler ended.
    std::function<void(int ms)> sleepMs;

    // FormShow: the state shown before a run.
    void show();
    // btnOkClick. Closes with result 1 (closeResult) after a success with
    // the download box checked.
    RunOutcome run();
    // Called by the UI while run() is busy: ends the compiler at once (the
    // build then fails as a compile without image would).
    void abort() { abortRequested_ = true; }
    // A click in the error list at (line, column), 0-based.
    void errorListClick(int line, int column);
    // Where a double click on error list line `line` (0-based) leads.
    ErrorPlace errorListPlace(int line) const;
    // True while run() is busy.
    bool running() const { return running_; }
    // A new path batch file chosen in the "Build Path" dialog: BatFile_, build
    // folder and status, then the settings are saved. Empty: nothing happens.
    void chooseBatchFile(const std::string& path);
    // The file dialog, then chooseBatchFile.
    void runBatchFileDialog();
    // Cancel: 1 when its caption became message 55 (the build succeeded), else 2.
    int cancelResult() const;
    // 1 when the window closed itself after run(), else 0.
    int closeResult = 0;
    // User.c line -> program and row, for the text last generated in the
    // icon style (empty in the C-Code style, where User.c is Main's text).
    LineMap lineMap;

    static constexpr const char* kBatchDialogTitle = "Build Path";
    static constexpr const char* kBatchDialogFilter =
        "Batch Files (B*.Bat)|B*.Bat|All Files (*.*)|*.*";

private:
    // Writes the type header and User.c (or copies Main's C text as User.c).
    support::Status generate();
    bool compile();
    void runProcess(const std::string& folder, const std::string& path, int outFd);
    void setProgress(int value, bool visible);

    context::AppContext& ctx_;
    support::ProcessLauncher& launcher_;
    bool abortRequested_ = false;
    bool running_ = false;
    bool generatedFromText_ = false;  // the last User.c was Main's C text
    bool cancelCloses_ = false;
};

}  // namespace flowtile::codegen
