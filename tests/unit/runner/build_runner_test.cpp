/*
 * Tests the build runner in three layers: the pure rules for reading compiler lines, building the
 * child's PATH and choosing the batch file; runs through the real process launcher with tiny shell
 * scripts standing in as batch files; and runs with FakeLauncher scripting the child's output,
 * files, slices and failures. BuildFixture makes a temporary program folder with the ARM build
 * folder, a path batch file, a saved one-row Main and message texts named "msgN". RecordingUi
 * records every message box and counts dispatches. Most tests call show() to fill the view, then
 * run(), then check the outcome, the view, the boxes and the files copied beside the program.
 */
#include "core/codegen/build_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/temp_folder.h"
#include "core/context/app_context.h"
#include "core/support/process.h"
#include "core/support/text_file.h"
#include "fake_process.h"

using namespace flowtile;
using codegen::BuildRunner;
using codegen::RunOutcome;
using flowtile::testing::FakeLauncher;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// One message box as the runner asked it, kept for later checks.
struct Box {
    std::string text;
    std::string caption;
    context::Icon icon;
};

// Answers every question with Ok, so any confirmation the runner asks goes ahead; dispatch calls
// are counted to check the UI is pumped while the compiler runs.
class RecordingUi : public context::UiPort {
public:
    std::vector<Box> boxes;
    int dispatches = 0;
    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons) override {
        boxes.push_back({text, caption, icon});
        return context::Answer::Ok;
    }
    void dispatch() override { ++dispatches; }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
};

// Lets a fake child write onto the output descriptor the runner reads. An ASSERT here returns only
// from this helper, but the failure is still recorded.
void writeToFd(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A program folder with an ARM build folder, a saved Main program and messages.
struct BuildFixture {
    TempFolder tmp;
    context::AppContext ctx;
    RecordingUi ui;
    std::string buildFolder;
    std::string programPath;

    // Messages 43, 53, 54, 55, 57, 58 and 59 become "msgN", so each test can tell which message
    // the runner used. The path batch file holds only an empty PATH= line, so the child keeps the
    // inherited PATH, and the one Fwd row gives the generator a row to emit.
    BuildFixture() {
        ctx.ui = &ui;
        ctx.programFolder = tmp.path();
        ctx.settingsPath = tmp / "flowtile.ini";
        for (int n : {43, 53, 54, 55, 57, 58, 59})
            ctx.lang.LangMsg[0][n] = "msg" + std::to_string(n);
        buildFolder = tmp / "Build/ARM/Build_V2.0.0/";
        std::filesystem::create_directories(buildFolder);
        std::filesystem::create_directories(tmp / "User");
        ctx.settings.batchFile = buildFolder + "BuildPath_cltm4c1233.Bat";
        writeBytes(ctx.settings.batchFile, "PATH=\r\n");
        ctx.store.openProgram(0);
        programPath = tmp / "User/Robot.Fwt";
        ctx.store.at(0).filePath = programPath;
        model::appendRow(ctx.store.at(0), model::Fwd, model::Fwd);
    }
    // Writes a script into the build folder under the given name; the runner runs cltm4c1233.Bat
    // from there on the ARM board.
    void batch(const std::string& name, const std::string& script) {
        writeBytes(buildFolder + name, script);
    }
};

}  // namespace

// ---- pure rules -----------------------------------------------------------------

TEST(ErrorLineRule, NumberAfterUserC) {
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        {"User.c:57:5: Error: expected ';'", 57},
        {"/tmp/b/User.c:57: Error: x", 57},
        {"Error: in User.c:12:", 12},
        {"User.c:1: Error: first line", 1},
        {"User.c:0: Error: zero stays zero", 0},
        {"User.c:abc: Error: not a number", 0},
        {"User.c:: Error: empty", 0},
        {"User.c:57:5: error: lower case is no error line", -1},
        {"Q_Main.h:57: Error: another file", -1},
        {"", -1},
    };
    // errorSourceLine gives -1 for lines that are not a case-sensitive "Error:" line about User.c
    // (other files and empty lines included), the number after "User.c:" when it has digits, and 0
    // when the text there is not a number.
    for (const auto& c : cases) EXPECT_EQ(codegen::errorSourceLine(c.line), c.expected) << c.line;
}

TEST(ErrorLineRule, StatusTexts) {
    // Zero-based row 2 and column 9 become one-based "3" and "10", right-aligned in widths of 6
    // and 3 around the colon; sourceLine stays empty when the line names no User.c number.
    auto info = codegen::errorLineInfo("User.c:57:5: Error: x", 2, 9);
    EXPECT_EQ(info.position, "     3: 10");
    EXPECT_EQ(info.sourceLine, "57");
    info = codegen::errorLineInfo("make: *** [all] 1", 0, 0);
    EXPECT_EQ(info.position, "     1:  1");
    EXPECT_EQ(info.sourceLine, "");
}

TEST(ErrorLineRule, UserCLineForTheDoubleClick) {
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        {"Error: User.c:57: 'x' undeclared", 57},
        {"Warning: User.c:12: unused", 12},
        {"/tmp/b/User.c:9:5: error: lower case too", 9},
        {"In file included from User.c:3:", 3},
        {"Error: MyUser.c:57: another file", 0},
        {"Error: User.c:0: no line 0", 0},
        {"Error: User.c:57 no colon after the number", 0},
        {"Error: User.c:: empty", 0},
        {"Error: build failed", 0},
        {"x User.c:abc: User.c:8: the second names it", 8},
    };
    // userCLineNumber is looser than errorSourceLine: any prefix or case is accepted. It still
    // needs "User.c:" not preceded by another name character (MyUser.c gives 0), a positive number
    // and a colon after it. A failed match is skipped for a later one, so the second "User.c:8:"
    // gives 8.
    for (const auto& c : cases) EXPECT_EQ(codegen::userCLineNumber(c.line), c.expected) << c.line;
}

TEST(ChildPath, ToolFoldersComeFirst) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"PATH=/kit/bin;", "/kit/bin:/usr/bin"},
        {"PATH=/kit/bin;%PATH%", "/kit/bin:/usr/bin"},
        {"path=/kit/bin:$PATH", "/kit/bin:/usr/bin"},
        {"PATH=/a/bin;/b/bin", "/a/bin:/b/bin:/usr/bin"},
        {"PATH=", "/usr/bin"},
        {"@echo off", "/usr/bin"},
        {"", "/usr/bin"},
    };
    // The PATH= name matches in any case; folders split on ';' or ':' lose %PATH% and $PATH
    // references, are joined with ':' and have the inherited path appended. A non-PATH line or an
    // empty value gives just the inherited path, and an empty inherited path leaves no trailing
    // colon.
    for (const auto& c : cases)
        EXPECT_EQ(codegen::childPath(c.line, "/usr/bin"), c.expected) << c.line;
    EXPECT_EQ(codegen::childPath("PATH=/kit/bin", ""), "/kit/bin");
    // A 300-character folder checks that no length limit cuts the line.
    const std::string longFolders = "/" + std::string(300, 'x') + "/bin";
    EXPECT_EQ(codegen::childPath("PATH=" + longFolders + ";%PATH%", "/usr/bin"),
              longFolders + ":/usr/bin");
}

TEST(BuildRunnerHelpers, ExtensionAndBoardText) {
    // Only the file-name part's extension is replaced; the dot in "/u.d" is ignored, so ".Hex" is
    // appended.
    EXPECT_EQ(codegen::withExtension("/u/Robot.Fwt", ".bin"), "/u/Robot.bin");
    EXPECT_EQ(codegen::withExtension("/u.d/Robot", ".Hex"), "/u.d/Robot.Hex");
    context::AppContext ctx;
    // A default context shows the ARM board's text; on PIC, mcu2620 picks between the two PIC
    // texts.
    EXPECT_EQ(codegen::boardStatusText(ctx), "TM4C1233");
    ctx.io.setBoard(false);
    ctx.io.mcu2620 = true;
    EXPECT_EQ(codegen::boardStatusText(ctx), "18F2620");
    ctx.io.mcu2620 = false;
    EXPECT_EQ(codegen::boardStatusText(ctx), "18F2520");
}

// The kit's default path batch file follows the program's board when the
// build starts; one the user chose stays as chosen.
TEST(BuildRunnerHelpers, TheDefaultBatchFileIsTheProgramsBoards) {
    context::AppContext ctx;
    ctx.programFolder = "/opt/ft/";
    const std::string arm = "/opt/ft/" + std::string(context::kArmBatchPath);
    const std::string pic = "/opt/ft/" + std::string(context::kPicBatchPath);
    struct Case {
        bool armBoard;
        std::string setting;
        std::string used;
    };
    // Either kit default is swapped to the one for the current board; any other path is used as
    // given on both boards.
    const Case cases[] = {
        {false, arm, pic},
        {true, pic, arm},
        {true, arm, arm},
        {false, pic, pic},
        {false, "/home/t/MyKit/BuildPath.Bat", "/home/t/MyKit/BuildPath.Bat"},
        {true, "/home/t/MyKit/BuildPath.Bat", "/home/t/MyKit/BuildPath.Bat"},
    };
    for (const Case& c : cases) {
        ctx.io.setBoard(c.armBoard);
        ctx.settings.batchFile = c.setting;
        EXPECT_EQ(codegen::buildBatchFile(ctx), c.used) << c.setting;
    }
}

// ---- runs with the real process launcher and tiny batch files ----------------------

TEST(BuildRunnerReal, SuccessCopiesImageAndUserCBesideTheProgram) {
    BuildFixture f;
    // The script exits 3 unless the runner has already written User.c and Q_Type.h into the build
    // folder, and it produces User.bin only after that check.
    f.batch("cltm4c1233.Bat",
            "echo compiling\n"
            "test -f User.c && test -f Q_Type.h || exit 3\n"
            "printf 'IMAGE' > User.bin\n");
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    int lastProgress = -1;
    runner.onProgress = [&](const codegen::BuildView& v) { lastProgress = v.progress; };
    runner.show();
    // show() fills the status texts before any build: the board, the build folder, the program's
    // file name and the OK caption.
    EXPECT_EQ(runner.view.status0, "TM4C1233");
    EXPECT_EQ(runner.view.status1, f.buildFolder);
    EXPECT_EQ(runner.view.programFileName, "Robot.Fwt");
    EXPECT_EQ(runner.view.okCaption, "msg53");

    // Success sets Tag to 1, shows a single msg58 "Complete!" box, copies User.bin beside the
    // program as Robot.bin and User.c as Robot.c, and lists the child's output lines.
    EXPECT_EQ(runner.run(), RunOutcome::Success);
    EXPECT_EQ(runner.view.Tag, 1);
    EXPECT_EQ(runner.closeResult, 1);  // download box checked: the window closes
    EXPECT_FALSE(runner.view.errorListVisible);
    EXPECT_EQ(lastProgress, 100);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "msg58");
    EXPECT_EQ(f.ui.boxes[0].caption, "Complete!");
    EXPECT_EQ(readBytes(f.tmp / "User/Robot.bin"), "IMAGE");
    EXPECT_EQ(readBytes(f.tmp / "User/Robot.c"), readBytes(f.buildFolder + "User.c"));
    EXPECT_NE(readBytes(f.tmp / "User/Robot.c").find("user_main"), std::string::npos);
    EXPECT_EQ(runner.view.errorLines, (std::vector<std::string>{"compiling"}));
}

TEST(BuildRunnerReal, SuccessWithoutDownloadKeepsTheWindowOpen) {
    BuildFixture f;
    f.batch("cltm4c1233.Bat", "printf 'IMAGE' > User.bin\n");
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    runner.show();
    // cancelResult is 2 before a build and 1 after a success with download off; with download off
    // the window stays open (closeResult 0) and the error list stays visible.
    EXPECT_EQ(runner.cancelResult(), 2);
    runner.view.downLoad = false;
    EXPECT_EQ(runner.run(), RunOutcome::Success);
    EXPECT_EQ(runner.closeResult, 0);
    EXPECT_EQ(runner.view.cancelCaption, "msg55");
    EXPECT_EQ(runner.cancelResult(), 1);
    EXPECT_TRUE(runner.view.errorListVisible);
}

TEST(BuildRunnerReal, CompileErrorShowsWarningAndLoadsErrTxt) {
    BuildFixture f;
    f.batch("cltm4c1233.Bat",
            "echo 'User.c:57:3: Error: expected ;'\n"
            "echo 'on stderr' >&2\n"
            "exit 1\n");
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    runner.show();
    // A Tag left over from an earlier build must be cleared by the failure, as checked below.
    runner.view.Tag = 1;  // from an earlier build
    EXPECT_EQ(runner.run(), RunOutcome::Failure);
    EXPECT_EQ(runner.view.Tag, 0);
    EXPECT_FALSE(runner.view.downLoad);
    EXPECT_EQ(runner.closeResult, 0);
    EXPECT_TRUE(runner.view.errorListVisible);
    EXPECT_FALSE(runner.view.progressVisible);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "msg59");
    EXPECT_EQ(f.ui.boxes[0].caption, "Warning!");
    EXPECT_EQ(f.ui.boxes[0].icon, context::Icon::Warning);
    // ARM sends standard error to err.txt too.
    EXPECT_EQ(runner.view.errorLines,
              (std::vector<std::string>{"User.c:57:3: Error: expected ;", "on stderr"}));
    EXPECT_FALSE(support::fileExists(f.tmp / "User/Robot.bin"));
    // Row 0 and column 4 show as "     1:  5", and status1 takes the User.c line number from the
    // clicked line; row 1 names no User.c line, so status1 is emptied.
    runner.errorListClick(0, 4);
    EXPECT_EQ(runner.view.status0, "     1:  5");
    EXPECT_EQ(runner.view.status1, "57");  // the line the compiler names
    runner.errorListClick(1, 0);
    EXPECT_EQ(runner.view.status1, "");
}

TEST(BuildRunnerReal, CompilerLinesLeadToTheRowTheyName) {
    BuildFixture f;
    // The Wait row makes User.c contain wait_ms, so the script can look up that line's number and
    // report it as an error.
    model::appendRow(f.ctx.store.at(0), model::Wait, model::Wait);
    f.ctx.store.at(0).items.back().val1 = 5;
    // A kit that names the line of the wait row, a line outside any row and
    // a line of another file.
    f.batch("cltm4c1233.Bat",
            "n=$(grep -n 'wait_ms' User.c | cut -d: -f1)\n"
            "echo \"Error: User.c:$n: 'w' undeclared\"\n"
            "echo 'Error: User.c:1: in an include line'\n"
            "echo 'Error: Q_Main.h:4: elsewhere'\n"
            "exit 1\n");
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.run(), RunOutcome::Failure);
    ASSERT_EQ(runner.view.errorLines.size(), 3u);
    using Kind = codegen::ErrorPlace::Kind;
    // The wait-row line leads to program 0, row 1, the second row after Fwd. The include line, the
    // other file's line and indexes 3 and -1 outside the list all give None.
    EXPECT_EQ(runner.errorListPlace(0), (codegen::ErrorPlace{Kind::Row, 0, 1}));
    EXPECT_EQ(runner.errorListPlace(1).kind, Kind::None);
    EXPECT_EQ(runner.errorListPlace(2).kind, Kind::None);
    EXPECT_EQ(runner.errorListPlace(3).kind, Kind::None);
    EXPECT_EQ(runner.errorListPlace(-1).kind, Kind::None);
    // The single click keeps the status rule: the User.c line number - 1.
    runner.errorListClick(0, 0);
    EXPECT_FALSE(runner.view.status1.empty());
}

TEST(BuildRunnerReal, OldOutputsAreDeletedBeforeTheCompile) {
    BuildFixture f;
    // Stale outputs are placed in the build folder; the script lists any that survive and then
    // exits 0 without making an image.
    for (const char* old : {"User.bin", "User.o", "User.out"})
        writeBytes(f.buildFolder + old, "stale");
    f.batch("cltm4c1233.Bat", "ls User.bin User.o User.out 2>/dev/null; exit 0\n");
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.run(), RunOutcome::Failure);  // a stale User.bin must not count
    EXPECT_TRUE(runner.view.errorLines.empty());   // the batch saw none of them
    EXPECT_EQ(f.ui.boxes.back().text, "msg59");
}

TEST(BuildRunnerReal, LongPathLineReachesTheChildOnly) {
    BuildFixture f;
    // A tool folder whose name makes the PATH line 200 characters long.
    std::string toolFolder = f.tmp / "tools-";
    const size_t target = 200 - std::string("PATH=").size() - std::string(";%PATH%").size();
    toolFolder += std::string(target - toolFolder.size(), 'x');
    const std::string line = "PATH=" + toolFolder + ";%PATH%";
    ASSERT_EQ(line.size(), 200u);
    std::filesystem::create_directories(toolFolder);
    writeBytes(toolFolder + "/kitcc", "#!/bin/sh\nprintf 'IMAGE' > User.bin\n");
    // Owner execute permission is needed for the child shell to run kitcc.
    std::filesystem::permissions(toolFolder + "/kitcc", std::filesystem::perms::owner_all);
    writeBytes(f.ctx.settings.batchFile, line + "\r\nrem second line\r\n");
    f.batch("cltm4c1233.Bat", "echo \"$PATH\"\npwd\nkitcc\n");

    const char* ownBefore = std::getenv("PATH");
    const std::string ownPath = ownBefore ? ownBefore : "";
    const auto ownFolder = std::filesystem::current_path();
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.run(), RunOutcome::Success);
    // The child sees the tool folder before the test's own PATH and runs in the build folder
    // (compared canonically, since the temp path may go through links), while the test process
    // keeps its own PATH and current folder afterwards.
    ASSERT_EQ(runner.view.errorLines.size(), 2u);
    EXPECT_EQ(runner.view.errorLines[0], toolFolder + ":" + ownPath);
    EXPECT_EQ(std::filesystem::path(runner.view.errorLines[1]),
              std::filesystem::canonical(f.buildFolder));
    const char* ownAfter = std::getenv("PATH");
    EXPECT_EQ(ownAfter ? ownAfter : "", ownPath);
    EXPECT_EQ(std::filesystem::current_path(), ownFolder);
}

TEST(BuildRunnerReal, MissingBatchFileIsAProcessError) {
    BuildFixture f;  // no cltm4c1233.Bat in the build folder
    BuildRunner runner(f.ctx, support::systemProcessLauncher());
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.run(), RunOutcome::Failure);
    // Expects the process-error box, with the text exactly as the runner spells it, followed by
    // the build-failed box; the only error line names the missing batch file.
    EXPECT_EQ(f.ui.texts(), (std::vector<std::string>{"Prosess Error!", "msg59"}));
    ASSERT_EQ(runner.view.errorLines.size(), 1u);
    EXPECT_NE(runner.view.errorLines[0].find("cltm4c1233.Bat"), std::string::npos);
}

TEST(BuildRunnerReal, MissingBuildFolderResetsTheBatchFile) {
    BuildFixture f;
    // The batch file points into a folder that does not exist, so the runner must ask for a new
    // one through askBatchFile.
    f.ctx.settings.batchFile = f.tmp / "gone/BuildPath.Bat";
    FakeLauncher launcher;
    BuildRunner runner(f.ctx, launcher);
    std::string offered;
    runner.askBatchFile = [&](const std::string& initial) {
        offered = initial;
        return f.buildFolder + "BuildPath_cltm4c1233.Bat";
    };
    runner.show();
    // The result is NoBuildFolder and no process starts, even though a file is chosen. The chooser
    // is offered the ARM kit default, and the chosen path is stored, shown as the build folder and
    // written to the settings file.
    EXPECT_EQ(runner.run(), RunOutcome::NoBuildFolder);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "msg57");
    EXPECT_EQ(f.ui.boxes[0].caption, "msg43");
    EXPECT_EQ(offered, f.tmp / "Build/ARM/Build_V2.0.0/BuildPath_cltm4c1233.Bat");
    EXPECT_TRUE(launcher.started.empty());
    // The chosen file is kept and saved.
    EXPECT_EQ(f.ctx.settings.batchFile, f.buildFolder + "BuildPath_cltm4c1233.Bat");
    EXPECT_EQ(runner.view.status1, f.buildFolder);
    EXPECT_EQ(f.ctx.mainStatus0, "COM1:OK");
    EXPECT_NE(readBytes(f.ctx.settingsPath).find("BuildPath_cltm4c1233.Bat"), std::string::npos);
}

TEST(BuildRunnerReal, CancelledChooserLeavesTheDefaultUnsaved) {
    BuildFixture f;
    f.ctx.io.setBoard(false);
    f.ctx.settings.batchFile = f.tmp / "gone/BuildPath.Bat";
    FakeLauncher launcher;
    BuildRunner runner(f.ctx, launcher);
    // An empty answer means the chooser was cancelled; this test calls run() without show().
    runner.askBatchFile = [](const std::string&) { return std::string(); };
    EXPECT_EQ(runner.run(), RunOutcome::NoBuildFolder);
    // The setting falls back to the PIC kit default because the board is PIC, and no settings file
    // is written.
    EXPECT_EQ(f.ctx.settings.batchFile, f.tmp / "Build/PIC/Build_V130515/BuildPath.Bat");
    EXPECT_FALSE(support::fileExists(f.ctx.settingsPath));
}

// ---- scripted process --------------------------------------------------------------

TEST(BuildRunnerFake, PicSubBoardBuildsInSlvWithItsBatch) {
    BuildFixture f;
    f.ctx.io.setBoard(false);
    f.ctx.io.mcu2620 = true;
    f.ctx.io.subBoardMode = true;
    f.ctx.io.subBoardId = 3;
    // The kit's default batch file: a PIC program builds in the PIC kit.
    const std::string slv = model::folderPart(f.ctx.kitFolder() + context::kPicBatchPath) + "Slv/";
    std::filesystem::create_directories(slv);
    writeBytes(slv + "cl2620s.Bat", "");
    FakeLauncher launcher;
    // Stands in for the compiler: writes a hex image in the working folder and one line of output.
    launcher.work = [&](const support::ProcessSpec& spec) {
        writeBytes(spec.workingFolder + "User.Hex", ":00000001FF\r\n");
        writeToFd(spec.stdoutFd, "pic ok\n");
    };
    BuildRunner runner(f.ctx, launcher);
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.view.status0, "18F2620");
    EXPECT_EQ(runner.view.status1, slv);
    EXPECT_EQ(runner.run(), RunOutcome::Success);
    ASSERT_EQ(launcher.started.size(), 1u);
    const support::ProcessSpec& spec = launcher.started[0];
    // The batch file runs through sh with the Slv folder as working folder, and standard error is
    // discarded on PIC. The generated headers and User.c use the Qs_ names in this mode.
    EXPECT_EQ(spec.program, "sh");
    EXPECT_EQ(spec.args, (std::vector<std::string>{slv + "cl2620s.Bat"}));
    EXPECT_EQ(spec.workingFolder, slv);
    EXPECT_EQ(spec.stderrMode, support::StderrMode::Discard);  // PIC: only standard output
    EXPECT_TRUE(support::fileExists(slv + "Qs_Type.h"));
    EXPECT_NE(readBytes(slv + "User.c").find("#include \"Qs_Main.h\""), std::string::npos);
    EXPECT_EQ(readBytes(f.tmp / "User/Robot.Hex"), ":00000001FF\r\n");
    EXPECT_EQ(runner.view.errorLines, (std::vector<std::string>{"pic ok"}));
}

TEST(BuildRunnerFake, ProgressAdvancesPerSliceAndKeepsTheUiResponsive) {
    BuildFixture f;
    f.batch("cltm4c1233.Bat", "");
    FakeLauncher launcher;
    launcher.slices = 40;
    std::vector<int> shown;
    int sleeps = 0;
    BuildRunner runner(f.ctx, launcher);
    runner.sleepMs = [&](int ms) {
        // Every sleep during the fill-up to 100 is 10 ms.
        EXPECT_EQ(ms, 10);
        ++sleeps;
    };
    runner.onProgress = [&](const codegen::BuildView& v) {
        if (v.progressVisible) shown.push_back(v.progress);
    };
    runner.show();
    runner.run();
    // 39 slices while running (the 40th ends it), then filled to 100 in steps of 10 ms.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown[39], 39);
    EXPECT_EQ(shown.back(), 100);
    // 100 - 39 = 61 sleeps cover the fill from 39 to 100, and UI dispatches total 100.
    EXPECT_EQ(sleeps, 100 - 39);
    EXPECT_EQ(f.ui.dispatches, 100);
}

TEST(BuildRunnerFake, StartFailureShowsProcessError) {
    BuildFixture f;
    f.batch("cltm4c1233.Bat", "");
    FakeLauncher launcher;
    launcher.failStart = true;
    BuildRunner runner(f.ctx, launcher);
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.run(), RunOutcome::Failure);
    EXPECT_EQ(f.ui.texts(), (std::vector<std::string>{"Prosess Error!", "msg59"}));
    // A failed start is reported as "Can't start " followed by the launcher's reason.
    EXPECT_EQ(runner.view.errorLines, (std::vector<std::string>{"Can't start refused"}));
}

TEST(BuildRunnerFake, AbortEndsTheCompilerAndFails) {
    BuildFixture f;
    f.batch("cltm4c1233.Bat", "");
    FakeLauncher launcher;
    launcher.slices = 1000000;
    launcher.work = [&](const support::ProcessSpec& spec) {
        writeBytes(spec.workingFolder + "User.bin", "half");
    };
    BuildRunner runner(f.ctx, launcher);
    runner.sleepMs = nullptr;
    int calls = 0;
    runner.onProgress = [&](const codegen::BuildView&) {
        // abort() is called from inside the fifth progress callback, while the child is still
        // running.
        if (++calls == 5) runner.abort();
    };
    runner.show();
    // The partial User.bin written by the child does not make the build a success; the child is
    // killed and Tag stays 0.
    EXPECT_EQ(runner.run(), RunOutcome::Failure);
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_TRUE(launcher.killed);
    EXPECT_EQ(runner.view.Tag, 0);
}

TEST(BuildRunnerFake, CodeStyleCopiesTheTextAsUserC) {
    BuildFixture f;
    // In the C-code style, Main's file is already C text and is copied byte for byte as User.c.
    f.ctx.settings.codeStyle = true;
    const std::string cFile = f.tmp / "User/Robot.c";
    f.ctx.store.at(0).filePath = cFile;
    writeBytes(cFile, "#include \"Q_Main.h\"\r\nvoid user_main(void)\r\n{\r\n}\r\n");
    f.batch("cltm4c1233.Bat", "");
    FakeLauncher launcher;
    launcher.work = [&](const support::ProcessSpec& spec) {
        writeBytes(spec.workingFolder + "User.bin", "IMAGE");
    };
    BuildRunner runner(f.ctx, launcher);
    runner.sleepMs = nullptr;
    runner.show();
    EXPECT_EQ(runner.run(), RunOutcome::Success);
    EXPECT_EQ(readBytes(f.buildFolder + "User.c"), readBytes(cFile));
    // In the C-Code style a compiler line leads to the line of Main's text.
    runner.view.errorLines = {"Error: User.c:3: x"};
    EXPECT_EQ(runner.errorListPlace(0),
              (codegen::ErrorPlace{codegen::ErrorPlace::Kind::TextLine, 0, 2}));
    EXPECT_TRUE(support::fileExists(f.buildFolder + "Q_Type.h"));
    EXPECT_EQ(readBytes(f.tmp / "User/Robot.bin"), "IMAGE");
}

TEST(BuildRunnerFake, UnwritableHeaderEndsEnabledWithTheError) {
    BuildFixture f;
    // A folder named Q_Type.h with content inside cannot be replaced by the header file.
    std::filesystem::create_directories(f.buildFolder + "Q_Type.h/x");  // cannot be replaced
    FakeLauncher launcher;
    BuildRunner runner(f.ctx, launcher);
    runner.show();
    runner.view.Tag = 1;  // from an earlier build
    // Generation fails before any process starts: Tag and download are reset, the buttons are
    // enabled again, and the single box names the header that could not be written.
    EXPECT_EQ(runner.run(), RunOutcome::GenerateFailed);
    EXPECT_EQ(runner.view.Tag, 0);
    EXPECT_FALSE(runner.view.downLoad);
    EXPECT_TRUE(runner.view.buttonsEnabled);
    EXPECT_TRUE(launcher.started.empty());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Q_Type.h"), std::string::npos);
}
