/*
 * Tests the file commands over an editor fixture with fakes: history names built from a counter
 * and a time stamp, saves under the overwrite, confirm and history policies, saving every modified
 * program before a build, discarding, opening, closing and switching between the Flowtile and
 * C-Code styles. FileCommandsTest points the context at a scratch folder and gives FileCommands a
 * clock that starts at 10:11:12 and moves on one second per call, so successive history names
 * differ in their last digits. The fakes `port` and `ui` record each save or open request and each
 * box, and answer from queued choices. An empty save or open queue acts as a cancelled dialog,
 * while an empty answer queue answers Yes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "app/temp_folder.h"
#include "core/app/file_commands.h"
#include "core/document/captions.h"
#include "core/document/program_loading.h"
#include "core/model/program_file.h"
#include "core/support/text_file.h"
#include "editor/editing_fakes.h"

using namespace flowtile;
using namespace flowtile::document;
using namespace flowtile::model;
using app::FileCommands;
using app::LocalTime;
using context::Answer;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;

namespace {

TEST(HistoryName, CounterAndTimeSuffix) {
    // The time is written as two-digit year, month and day, then zero-padded hour, minute and
    // second, so this one gives "261213-090507".
    const LocalTime t{2026, 12, 13, 9, 5, 7};
    struct Case {
        const char* name;
        bool code;
        const char* expected;
    };
    // The cases show how the suffix is handled. A valid `_#NNN-date-time` suffix is replaced and
    // its counter raised, so #041 becomes #042 and #999 becomes #1000. A counter that is not
    // digits, as in #0x1, is kept, and a new suffix is appended after it. A dot in a folder name
    // is not taken for an extension. A name with no extension gets ".Fwt".
    const Case cases[] = {
        {"/u/Robot.Fwt", false, "/u/Robot_#001-261213-090507.Fwt"},
        {"/u/Robot_#001-261201-235959.Fwt", false, "/u/Robot_#002-261213-090507.Fwt"},
        {"/u/Robot_#041-261201-235959", false, "/u/Robot_#042-261213-090507.Fwt"},
        {"/u/prog.c", true, "/u/prog_#001-261213-090507.c"},
        {"/u/My.Robot/Robot", false, "/u/My.Robot/Robot_#001-261213-090507.Fwt"},
        {"Robot_#0x1-261201-235959.Fwt", false, "Robot_#0x1-261201-235959_#001-261213-090507.Fwt"},
        {"_#001-261201-235959.Fwt", false, "_#002-261213-090507.Fwt"},
        {"ab.Fwt", false, "ab_#001-261213-090507.Fwt"},
        {"R_#999-261201-235959.Fwt", false, "R_#1000-261213-090507.Fwt"},
    };
    for (const Case& c : cases) {
        // Names the failing case, since every case shares the one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::historyName(c.name, t, c.code), c.expected);
    }
}

class FileCommandsTest : public ::testing::Test, public flowtile::testing::EditorFixture {
protected:
    void SetUp() override {
        // The current folder is saved here so that TearDown can restore it. This keeps a command
        // that changes it from affecting later tests; it falls back to "/" when getcwd fails.
        char buf[PATH_MAX];
        cwd = getcwd(buf, sizeof buf) ? buf : "/";
        ctx->userFolder = dir.path();
        ctx->settings.dataFolder = dir.path();
        ctx->settingsPath = dir / "Flowtile.ini";
        // Both policies start at 0. For the build save this is the overwrite mode, in which no
        // question is asked before writing.
        ctx->settings.setupPolicy = 0;
        ctx->settings.buildSavePolicy = 0;
        // Each call returns the current time and then moves it on one second. The first save
        // therefore stamps 101112 and the next one 101113.
        fc = std::make_unique<FileCommands>(*ed, [this] {
            LocalTime t = now;
            now.second += 1;
            return t;
        });
    }
    void TearDown() override {
        if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "could not restore the current folder";
    }

    // A program with one Wait row, marked modified.
    void modifiedProgram(int slot, const std::string& path = {}) {
        if (!ctx->store.isOpen(slot)) ctx->store.openProgram(slot);
        appendRow(prog(slot), Wait, Wait);
        prog(slot).items.back().val1 = 1000 + slot;
        prog(slot).filePath = path;
        prog(slot).statusText = path;
        ctx->store.setModified(slot, true);
    }

    TempFolder dir;
    std::string cwd;
    LocalTime now{2026, 12, 13, 10, 11, 12};
    std::unique_ptr<FileCommands> fc;
};

TEST_F(FileCommandsTest, SaveWithHistoryNamesCountsUp) {
    ctx->settings.buildSavePolicy = 2;
    modifiedProgram(0);
    // The user picks Robot.Fwt, but in history mode only the stamped name is written, as the next
    // three checks show.
    port.saveChoices = {dir / "Robot.Fwt"};
    ASSERT_TRUE(fc->save());
    const std::string first = dir / "Robot_#001-261213-101112.Fwt";
    EXPECT_TRUE(support::fileExists(first));
    EXPECT_FALSE(support::fileExists(dir / "Robot.Fwt"));
    EXPECT_EQ(prog().filePath, first);
    EXPECT_FALSE(prog().modified);
    ASSERT_EQ(port.saveRequests.size(), 1u);
    // A program with no file is offered NewFile-NN, where NN is its two-digit slot.
    EXPECT_EQ(port.saveRequests[0].initialPath, dir / "NewFile-00.Fwt");
    EXPECT_EQ(port.saveRequests[0].filter, context::kFlowtileFilter);

    ctx->store.setModified(0, true);
    // The second dialog opens on the history file itself. Its counter is raised to #002 and the
    // clock has moved to 101113.
    port.saveChoices = {first};
    ASSERT_TRUE(fc->save());
    EXPECT_EQ(port.saveRequests[1].initialPath, first);
    EXPECT_TRUE(support::fileExists(dir / "Robot_#002-261213-101113.Fwt"));
    EXPECT_EQ(ctx->userFolder, dir.path());

    // A cancelled dialog saves nothing.
    ctx->store.setModified(0, true);
    // No save choice is left, so the dialog counts as cancelled and the program stays modified.
    EXPECT_FALSE(fc->save());
    EXPECT_TRUE(prog().modified);
}

TEST_F(FileCommandsTest, SaveBeforeBuildWritesSubProgramsBeforeMain) {
    modifiedProgram(0, dir / "Main.Fwt");
    // Main gets a call row pointing at slot 2 (val1 2) under a stale name, so the renaming done by
    // the save can be seen.
    appendRow(prog(0), SubProg, cell::SubProg);
    prog(0).items.back().val1 = 2;
    prog(0).items.back().cmt = "OldName";
    modifiedProgram(2, dir / "Lift.Fwt");
    ctx->store.setCurrent(2);

    ASSERT_TRUE(fc->saveBeforeBuild());
    // The sub-program is shown and saved before Main, so that Main is written with the call row's
    // new name.
    EXPECT_EQ(port.shown, (std::vector<int>{2, 0}));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.messageDialogs.empty());
    EXPECT_FALSE(prog(0).modified);
    EXPECT_FALSE(prog(2).modified);
    // The build save ends with Main current again, even though slot 2 was current before it.
    EXPECT_EQ(ctx->store.currentProgram, 0);
    EXPECT_EQ(fc->saveDialogName, dir / "Main.Fwt");
    // Main was written after the sub-program and names it.
    EXPECT_EQ(prog(0).items[1].cmt, "Lift");
    // The written file carries the renamed comment, with the CRLF line end used by program files.
    EXPECT_NE(readBytes(dir / "Main.Fwt").find("cmt:Lift\r\n"), std::string::npos);
    EXPECT_TRUE(support::fileExists(dir / "Lift.Fwt"));
}

TEST_F(FileCommandsTest, SaveBeforeBuildAsksUnderTheConfirmPolicy) {
    // Policy 1 asks first through message dialog 0; a Cancel answer writes nothing.
    ctx->settings.buildSavePolicy = 1;
    modifiedProgram(0, dir / "Main.Fwt");
    ui.dialogAnswers = {Answer::Cancel};
    EXPECT_FALSE(fc->saveBeforeBuild());
    EXPECT_EQ(ui.messageDialogs, (std::vector<int>{0}));
    EXPECT_FALSE(support::fileExists(dir / "Main.Fwt"));
    EXPECT_TRUE(prog().modified);

    // The dialog may switch to history names; the save follows the new policy.
    ui.onMessageDialog = [&](int) { ctx->settings.buildSavePolicy = 2; };
    ui.dialogAnswers = {Answer::Ok};
    ASSERT_TRUE(fc->saveBeforeBuild());
    EXPECT_TRUE(support::fileExists(dir / "Main_#001-261213-101112.Fwt"));
    EXPECT_EQ(fc->buildModeText, "Mode : #18");
}

TEST_F(FileCommandsTest, SaveBeforeBuildStopsAtAProgramThatStaysUnsaved) {
    modifiedProgram(0, dir / "Main.Fwt");
    modifiedProgram(5);  // no file: the save dialog is cancelled
    EXPECT_FALSE(fc->saveBeforeBuild());
    // The build stops at the first program left unsaved and leaves it current, so the user sees
    // slot 5.
    EXPECT_EQ(ctx->store.currentProgram, 5);
    EXPECT_EQ(port.saveRequests.size(), 1u);
    // Main is not written either, because the stop comes before its turn.
    EXPECT_FALSE(support::fileExists(dir / "Main.Fwt"));
    EXPECT_FALSE(fc->prepareBuild());
}

TEST_F(FileCommandsTest, DiscardAnsweredNoChangesNothing) {
    modifiedProgram(0);
    modifiedProgram(2);
    ctx->store.setCurrent(0);
    ui.answers = {Answer::No};
    fc->newProgram();
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The discard question is message 41 with Yes and No only; answering No leaves both programs
    // as they were.
    EXPECT_EQ(ui.boxes[0].text, "#41");
    EXPECT_EQ(ui.boxes[0].buttons, context::Buttons::YesNo);
    EXPECT_TRUE(ctx->store.isOpen(2));
    EXPECT_EQ(prog(2).count(), 1);
    EXPECT_TRUE(prog(2).modified);
    EXPECT_EQ(prog(0).count(), 1);

    // The answer queue is empty now, which answers Yes. Sub-program 2 is closed and Main is
    // emptied back to a new, unmodified program.
    fc->newProgram();  // answered Yes
    EXPECT_FALSE(ctx->store.isOpen(2));
    EXPECT_EQ(prog(0).count(), 0);
    EXPECT_FALSE(prog(0).modified);
    EXPECT_EQ(prog(0).caption, "Main - [ New ]");
}

TEST_F(FileCommandsTest, ClosingTheMainWindowStartsAnewOnlyWhenAllowed) {
    modifiedProgram(0, dir / "Main.Fwt");
    modifiedProgram(1);
    ui.answers = {Answer::No};
    // The number passed in picks the question's message. Answering No leaves everything open and
    // returns false.
    EXPECT_FALSE(fc->newProgram(189));
    EXPECT_EQ(ui.boxes.back().text, "#189");
    EXPECT_EQ(prog(0).count(), 1);
    EXPECT_TRUE(ctx->store.isOpen(1));
    EXPECT_TRUE(fc->newProgram(189));
    EXPECT_EQ(prog(0).count(), 0);
    EXPECT_EQ(prog(0).filePath, "");  // a later save does not land on Main.Fwt
    EXPECT_FALSE(ctx->store.isOpen(1));

    modifiedProgram(2);
    ctx->store.clipboard.push_back(FLOWTILE{});
    // Closing closes the sub-programs, empties the clipboard, sets the port status and writes the
    // settings file.
    fc->closing();
    EXPECT_FALSE(ctx->store.isOpen(2));
    EXPECT_EQ(prog(0).count(), 0);
    EXPECT_TRUE(ctx->store.clipboard.empty());
    EXPECT_EQ(ctx->mainStatus0, "COM1:OK");
    EXPECT_TRUE(support::fileExists(dir / "Flowtile.ini"));
}

TEST_F(FileCommandsTest, OpenClosesTheSubProgramsAndReadsIntoMain) {
    modifiedProgram(0);
    ASSERT_TRUE(writeProgram(*ctx, 0, dir / "Robot.Fwt"));
    // Main is emptied and sub-programs are opened, so the open can be seen reading the file and
    // closing them.
    ctx->store.clearProgram(0);
    ctx->store.openProgram(1);
    modifiedProgram(3);
    ctx->store.clipboard.push_back(FLOWTILE{});
    port.openChoices = {dir / "Robot.Fwt"};
    // The open dialog starts in the user folder, and after a successful open the user folder
    // follows the opened file's folder.
    ctx->userFolder = "/";

    ASSERT_TRUE(fc->open());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "#189");
    EXPECT_FALSE(ctx->store.isOpen(1));
    EXPECT_FALSE(ctx->store.isOpen(3));
    EXPECT_EQ(ctx->store.currentProgram, 0);
    ASSERT_EQ(prog(0).count(), 1);
    EXPECT_EQ(prog(0).items[0].val1, 1000);
    EXPECT_TRUE(ctx->store.clipboard.empty());
    EXPECT_EQ(ctx->userFolder, dir.path());
    ASSERT_EQ(port.openRequests.size(), 1u);
    EXPECT_EQ(port.openRequests[0].folder, "/");
    EXPECT_EQ(port.openRequests[0].filter, context::kFlowtileFilter);

    // A cancelled open dialog leaves Main as it is.
    EXPECT_FALSE(fc->open());
    EXPECT_EQ(prog(0).count(), 1);
    EXPECT_EQ(port.openRequests[1].initialPath, dir / "Robot.Fwt");
}

// Opening a file that cannot be read changes nothing: the programs, the
// sub-program windows and the clipboard stay, and a box says why.
TEST_F(FileCommandsTest, AFailedOpenLeavesEveryProgramAsItWas) {
    modifiedProgram(0);
    ASSERT_TRUE(writeProgram(*ctx, 0, dir / "Robot.Fwt"));
    // This makes Robot.Fwt Main's path, so the check below can show that a failed open keeps it.
    ASSERT_TRUE(fc->openFile(dir / "Robot.Fwt"));
    appendRow(prog(0), Wait, Wait);  // new, unsaved work on top
    ctx->store.setModified(0, true);
    modifiedProgram(2, dir / "Arm.Fwt");
    ctx->store.setCurrent(0);
    ctx->store.clipboard.push_back(FLOWTILE{});
    const std::string before = readBytes(dir / "Robot.Fwt");
    flowtile::testing::writeBytes(
        dir / "Bad.Fwt",
        "Title:x\r\n[0000]:sno:08,cno:07,val:111111-110000-000000,cmt:\r\n"
        "[0001]:sno:21,cno:21,val:00x050-000050-000000,cmt:\r\n");
    struct Case {
        std::string file;
        std::string why;
    };
    const Case cases[] = {{dir / "Missing.Fwt", ": no such file"},
                          {dir / "Bad.Fwt", " (line 3): val1 is not a number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ui.boxes.clear();
        // Yes discards the unsaved work, but only the read that comes after it can fail.
        ui.answers = {Answer::Yes};
        port.openChoices = {c.file};
        ASSERT_FALSE(fc->open());
        ASSERT_EQ(ui.boxes.size(), 2u);  // the discard question, then why
        EXPECT_EQ(ui.boxes[1].text, "Can't Open ... " + c.file + c.why);
        EXPECT_EQ(ui.boxes[1].icon, context::Icon::Warning);
        // The status text carries the same message as the box.
        EXPECT_EQ(prog(0).statusText, ui.boxes[1].text);
        EXPECT_EQ(prog(0).count(), 2);
        EXPECT_TRUE(prog(0).modified);
        EXPECT_EQ(prog(0).filePath, dir / "Robot.Fwt");
        EXPECT_TRUE(ctx->store.isOpen(2));
        EXPECT_EQ(prog(2).count(), 1);
        EXPECT_EQ(ctx->store.clipboard.size(), 1u);
    }
    // The failed opens never touched the file already open.
    EXPECT_EQ(readBytes(dir / "Robot.Fwt"), before);
}

// In the history mode the chosen file is not written: the dialog must not ask
// to replace it, and a question comes only when the history name exists.
TEST_F(FileCommandsTest, HistorySaveAsksOnlyAboutTheFileItWrites) {
    ctx->settings.buildSavePolicy = 2;
    modifiedProgram(0);
    port.saveChoices = {dir / "Robot.Fwt"};
    ASSERT_TRUE(fc->save());
    ASSERT_EQ(port.saveRequests.size(), 1u);
    // The chosen file is not written, so the dialog is told not to ask about replacing it.
    EXPECT_FALSE(port.saveRequests[0].confirmOverwrite);
    EXPECT_TRUE(ui.boxes.empty());

    // The next history name already exists: asked, and No keeps it.
    const std::string next = dir / "Robot_#001-261213-101113.Fwt";
    flowtile::testing::writeBytes(next, "keep");
    ctx->store.setModified(0, true);
    port.saveChoices = {dir / "Robot.Fwt"};
    ui.answers = {Answer::No};
    EXPECT_FALSE(fc->save());
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The box names the stamped file, followed by message 192, and No cancels the save.
    EXPECT_EQ(ui.boxes[0].text, "Robot_#001-261213-101113.Fwt#192");
    EXPECT_EQ(readBytes(next), "keep");
    EXPECT_TRUE(prog().modified);

    // Overwrite mode: the dialog itself asks before replacing.
    ctx->settings.buildSavePolicy = 0;
    port.saveChoices = {dir / "Robot.Fwt"};
    ASSERT_TRUE(fc->save());
    // In overwrite mode the chosen file is written, so the dialog does the asking.
    EXPECT_TRUE(port.saveRequests.back().confirmOverwrite);
}

TEST_F(FileCommandsTest, CloseQueryAsksForEveryModifiedProgram) {
    modifiedProgram(0);
    modifiedProgram(1);
    // Main is answered No and program 1 Cancel, so the window may not close. Program 1 is left
    // current as the one last asked about.
    ui.answers = {Answer::No, Answer::Cancel};
    EXPECT_FALSE(fc->closeQuery());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Main - [ New ]#40");
    EXPECT_EQ(ui.boxes[0].buttons, context::Buttons::YesNoCancel);
    EXPECT_EQ(ctx->store.currentProgram, 1);

    // Yes saves; a save that is cancelled keeps the window from closing.
    ui.answers = {Answer::Yes};
    // Yes needs a save dialog, and with no choice queued it is cancelled, which also blocks the
    // close.
    EXPECT_FALSE(fc->closeQuery());
    ui.answers = {Answer::Yes, Answer::No};
    port.saveChoices = {dir / "Main.Fwt"};
    EXPECT_TRUE(fc->closeQuery());
    EXPECT_FALSE(prog(0).modified);
    EXPECT_TRUE(support::fileExists(dir / "Main.Fwt"));
}

// Main's call row points at slot 1 (val1 1), so saving slot 1 as Arm.Fwt renames the row to "Arm".
TEST_F(FileCommandsTest, SavingASubProgramRenamesMainsCallRows) {
    appendRow(prog(0), SubProg, cell::SubProg);
    prog(0).items[0].val1 = 1;
    prog(0).items[0].cmt = "Sub";
    modifiedProgram(1);
    port.saveChoices = {dir / "Arm.Fwt"};
    ASSERT_TRUE(fc->save());
    EXPECT_EQ(port.saveRequests[0].initialPath, dir / "NewFile-01.Fwt");
    EXPECT_EQ(prog(0).items[0].cmt, "Arm");
    EXPECT_TRUE(prog(0).modified);  // Main must be saved with the new name
    EXPECT_FALSE(prog(1).modified);
}

TEST_F(FileCommandsTest, CodeStyleTemplateSaveAndChangedFileOnDisk) {
    modifiedProgram(0);
    // Main is modified, so switching asks first, and No keeps the Flowtile style and Main's row.
    ui.answers = {Answer::No};
    EXPECT_FALSE(fc->switchToCode());
    EXPECT_FALSE(ctx->codeStyle());
    EXPECT_EQ(prog(0).count(), 1);

    // With the answers used up the reply is Yes. Main is replaced by the C template, saved state,
    // with the setup option on.
    ASSERT_TRUE(fc->switchToCode());
    EXPECT_TRUE(ctx->codeStyle());
    EXPECT_TRUE(ctx->palette.setupOption);
    const auto& text = prog(0).textLines;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], "#include \"Q_Main.h\"");
    EXPECT_NE(std::find(text.begin(), text.end(), "void user_main(void)"), text.end());
    EXPECT_FALSE(prog(0).modified);

    prog(0).textLines.push_back("// more");
    ctx->store.setModified(0, true);
    port.saveChoices = {dir / "prog.c"};
    ASSERT_TRUE(fc->saveBeforeBuild());  // no path yet: the save dialog
    EXPECT_EQ(port.saveRequests[0].filter, context::kCodeFilter);
    EXPECT_EQ(port.saveRequests[0].initialPath, dir / "NewFile-00.c");
    const std::string bytes = readBytes(dir / "prog.c");
    // rfind with position 0 checks that the file starts with the include line, written with a CRLF
    // end.
    EXPECT_EQ(bytes.rfind("#include \"Q_Main.h\"\r\n", 0), 0u);
    EXPECT_EQ(prog(0).statusText, dir / "prog.c");
    EXPECT_EQ(prog(0).caption, "Main - [ prog.c ]");

    // Changed on disk since it was saved: the build stops with the box.
    struct timespec times[2];
    // Both times of the file are pushed 10 seconds into the future, so the file on disk looks
    // newer than the last save.
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += 10;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "prog.c").c_str(), times, 0), 0);
    EXPECT_FALSE(fc->saveBeforeBuild());
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "prog.c Modified. Please Reload File.");

    // Opening a C text reads its lines into Main.
    ASSERT_TRUE(
        support::writeTextFileAtomic(dir / "other.c", {"int x;", "void user_main(void) {}"}));
    port.openChoices = {dir / "other.c"};
    ASSERT_TRUE(fc->open());
    EXPECT_EQ(prog(0).textLines, (std::vector<std::string>{"int x;", "void user_main(void) {}"}));
    EXPECT_FALSE(prog(0).modified);
    // The freshly opened text is unmodified and unchanged on disk, so the build save has nothing
    // to do and succeeds.
    EXPECT_TRUE(fc->saveBeforeBuild());  // unchanged, not modified
}

TEST_F(FileCommandsTest, SetupOkRewritesTheIncludesOfACodeProgram) {
    ASSERT_TRUE(fc->switchToCode());
    const size_t lines = prog(0).textLines.size();
    ctx->io.setBoard(false);  // PIC master: three include lines instead of five
    // Accepting the setup rewrites the include block in place. The rest of the text stays, and
    // Main is marked modified.
    fc->setupAccepted();
    EXPECT_EQ(prog(0).textLines.size(), lines - 2);
    EXPECT_EQ(prog(0).textLines[2], "#include \"Q_SIO.h\"");
    EXPECT_TRUE(prog(0).modified);
}

TEST_F(FileCommandsTest, FlowtileStyleSwitchAsksAboutModifiedMain) {
    ASSERT_TRUE(fc->switchToCode());
    ctx->store.setModified(0, true);
    ui.answers = {Answer::No};
    // A modified Main makes the switch ask; No keeps the C text.
    EXPECT_FALSE(fc->switchToFlowtile());
    EXPECT_TRUE(ctx->codeStyle());
    EXPECT_FALSE(prog(0).textLines.empty());
    // Yes drops the text lines and leaves Main unmodified, after the box with message 42.
    ASSERT_TRUE(fc->switchToFlowtile());
    EXPECT_FALSE(ctx->codeStyle());
    EXPECT_TRUE(prog(0).textLines.empty());
    EXPECT_FALSE(prog(0).modified);
    EXPECT_EQ(ui.boxes.back().text, "#42");
}

TEST_F(FileCommandsTest, BuildSaveModeAndLanguage) {
    // Only language 1 gets texts. Language 0 has none, so its messages show as "#N".
    ctx->lang.LangMsg[1][17] = "Confirm";
    ctx->lang.LangMsg[1][126] = "sec";
    modifiedProgram(0);
    modifiedProgram(3);
    refreshCaption(*ctx, 0, 0);
    refreshCaption(*ctx, 3, 0);
    const std::string mainBefore = prog(0).captions[0];
    // Policy 1 shows message 17, which language 0 cannot name.
    fc->setBuildJob(1);
    EXPECT_EQ(fc->buildModeText, "Mode : #17");
    // The language change also refreshes the build mode text and the captions of every open
    // program, not only the current one.
    fc->setLanguage(1);
    EXPECT_EQ(ctx->settings.language, 1);
    EXPECT_EQ(fc->buildModeText, "Mode : Confirm");
    // The rows already captioned speak the new language, every program's.
    EXPECT_NE(prog(0).captions[0], mainBefore);
    EXPECT_EQ(prog(0).captions[0], caption(*ctx, prog(0).items[0]));
    EXPECT_NE(prog(0).captions[0].find("sec"), std::string::npos) << prog(0).captions[0];
    EXPECT_NE(prog(3).captions[0].find("sec"), std::string::npos) << prog(3).captions[0];
    // 5 is not a policy number, so the policy stays at the 1 set above.
    fc->setBuildJob(5);  // not a policy: ignored
    EXPECT_EQ(ctx->settings.buildSavePolicy, 1);
}

}  // namespace
