/*
 * Implements the whole-program commands of the main window over the ProgramStore in ctx, in two
 * styles: the C-Code style keeps Main's content as text lines in slot 0 and writes them directly,
 * while the Flowtile style keeps rows in several slots, each written by document::writeProgram.
 * Commands that replace programs first ask about modified work (askDiscard), then close
 * sub-programs, clear rows and undo history, and only then load or start anew. Saving runs through
 * saveWithDialog or, before a build, saveBeforeBuild, which applies the build save policy: 0
 * saves, 1 asks first, 2 writes under a history name. Saving a sub-program renames Main's call
 * rows to the new file.
 */
#include "core/app/file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/app/open_program.h"
#include "core/codegen/build_target.h"
#include "core/codegen/code_library.h"
#include "core/context/app_context.h"
#include "core/context/message_ids.h"
#include "core/context/program_window.h"
#include "core/dialogs/repeat_dialog.h"
#include "core/document/captions.h"
#include "core/document/program_loading.h"
#include "core/editor/editing.h"
#include "core/model/program_file.h"
#include "core/support/text_file.h"

namespace flowtile::app {

using model::kProgramSlots;
using model::Program;

// localtime_r fills a local tm; the year is made four digits and the month 1-based, as LocalTime
// expects.
LocalTime systemClock() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

long long fileModificationTime(const std::string& path) {
    struct stat st {};
    // An empty path or a failed stat gives 0, so a missing file never counts as newer than a
    // non-negative recorded textFileTime.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    // Seconds and the nanosecond part of st_mtim are combined into one nanosecond count.
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

using model::withExtension;
using model::withoutExtension;

static const char* styleExtension(bool codeStyle) { return codeStyle ? ".c" : ".Fwt"; }

// The folder stays in the result, because only the extension and a trailing history suffix are cut
// from name.
std::string historyName(const std::string& name, const LocalTime& time, bool codeStyle) {
    const std::string rest = withoutExtension(name);
    const size_t n = rest.size();
    std::string base = rest;
    int counter = 0;
    // An earlier history suffix "_#ccc-yymmdd-hhnnss" is 19 characters long.
    if (n >= 19 && rest[n - 19] == '_' && rest[n - 18] == '#') {
        // Example: rest "Prog_#004-xxxxxx-xxxxxx" has '_' at n-19 and '#' at n-18, so digits is
        // "004", counter becomes 4, base "Prog", and the result is "Prog_#005-<stamp>.Fwt". A
        // plain "Prog" is shorter than 19, so counter stays 0 and the result is
        // "Prog_#001-<stamp>.Fwt".
        const std::string digits = rest.substr(n - 17, 3);
        bool number = true;
        // All three characters must be digits; otherwise the whole suffix stays in base and the
        // counter starts again from 0.
        for (char c : digits) number = number && c >= '0' && c <= '9';
        if (number) {
            counter = dialogs::parseIntOrZero(digits);
            base = rest.substr(0, n - 19);
        }
    }
    char stamp[32];
    // year % 100 gives the two-digit year, and each field is padded to two digits: 13 characters,
    // well inside stamp.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d%02d", time.year % 100, time.month,
                  time.day, time.hour, time.minute, time.second);
    char number[16];
    std::snprintf(number, sizeof number, "%03d", counter + 1);
    return base + "_#" + number + "-" + stamp + styleExtension(codeStyle);
}

std::string buildSaveModeText(const context::AppContext& ctx) {
    int m = ctx.settings.buildSavePolicy;
    // An out-of-range policy is shown as mode 1; the text is message kMsgSavePolicyFirst + m.
    if (m < 0 || m > 2) m = 1;
    return "Mode : " + ctx.msg(kMsgSavePolicyFirst + m);
}

// A program that is neither modified nor has rows shows empty status panels
// and the caption of a new window.
static void refreshEmptyStatus(context::AppContext& ctx, int slot) {
    Program& p = ctx.store.at(slot);
    // In the C-Code style Main's content is its text lines, so a Main that still holds its
    // template keeps its caption.
    const bool hasRows = (slot == 0 && ctx.codeStyle()) ? !p.textLines.empty() : p.count() > 0;
    if (!p.modified && !hasRows) {
        p.statusText.clear();
        p.caption = model::windowCaption(slot, "New");
    }
    ctx.store.notifyStatus(slot);
}

// The Main program's count in the C-Code style: its text lines.
static bool hasContent(const context::AppContext& ctx, int slot) {
    const Program& p = ctx.store.at(slot);
    if (slot == 0 && ctx.codeStyle()) return !p.textLines.empty();
    return p.count() > 0;
}

FileCommands::FileCommands(editor::Editor& ed, Clock c)
    : editor(ed), ctx(ed.ctx), clock(std::move(c)) {
    // Runs here so that buildModeText is filled before any command reads it.
    refreshBuildMode();
}

std::string FileCommands::historyName(const std::string& name) const {
    return app::historyName(name, clock(), ctx.codeStyle());
}

bool FileCommands::askDiscard(int message) {
    model::ProgramStore& store = ctx.store;
    bool anyModified = false;
    // Only open slots count, and one modified program is enough to ask; any answer other than Yes
    // cancels.
    for (int s = 0; s < kProgramSlots; ++s) anyModified |= store.isOpen(s) && store.at(s).modified;
    if (anyModified) {
        const context::Answer a = ctx.ui->ask(ctx.msg(message), ctx.msg(kMsgWarningCaption),
                                              context::Icon::Question, context::Buttons::YesNo);
        if (a != context::Answer::Yes) return false;
    }
    return true;
}

bool FileCommands::confirmDiscard(int message) {
    // Sub-programs are closed only after Yes, or when nothing was modified.
    if (!askDiscard(message)) return false;
    discardSubPrograms();
    return true;
}

void FileCommands::discardSubPrograms() {
    model::ProgramStore& store = ctx.store;
    for (int s = 1; s < kProgramSlots; ++s) {
        if (!store.isOpen(s)) continue;
        // Each open sub-program is marked unmodified before its window is closed; slot 0 is kept
        // open and made current.
        store.at(s).modified = false;
        context::closeProgramWindow(ctx, s);
    }
    store.setCurrent(0);
    context::applySetupPolicy(ctx);
}

void FileCommands::clearAllPrograms() {
    editor.clearClipboard();
    editor.history.clearAll();
    model::ProgramStore& store = ctx.store;
    const int current = store.currentProgram;
    // Only the current slot and the slots above it are cleared. The current one stays open with a
    // refreshed status, and the higher ones are closed. With Main current (0), every open program
    // is cleared.
    for (int s = current; s < kProgramSlots; ++s) {
        if (!store.isOpen(s)) continue;
        Program& p = store.at(s);
        p.clearRows();
        p.copyChecked = false;
        p.modified = false;
        store.notifyRows(s);
        if (s != current) {
            context::closeProgramWindow(ctx, s);
        } else {
            refreshEmptyStatus(ctx, s);
        }
    }
}

void FileCommands::startNewProgram() {
    model::ProgramStore& store = ctx.store;
    if (!store.isOpen(0)) store.openProgram(0);
    store.setCurrent(0);
    Program& main = store.at(0);
    main.clearRows();
    main.modified = false;
    // Only Main's undo history is cleared here, unlike clearAllPrograms, which clears all of it.
    editor.history.clear(0);
    // A new program has no file yet: a later save must not land on the old one.
    main.filePath.clear();
    main.statusText.clear();
    main.caption = model::windowCaption(0, "New");
    // In either style the text is refilled from the template for the current target and tab width.
    main.textLines = codegen::cCodeTemplate(codegen::chooseTarget(ctx), ctx.settings.tabSpaces);
    // No file time is recorded yet; saveBeforeBuild goes through the save dialog while filePath is
    // empty anyway.
    main.textFileTime = 0;
    store.notifyRows(0);
    store.notifyStatus(0);
}

bool FileCommands::newProgram(int message) {
    if (!confirmDiscard(message)) return false;
    // In the C-Code style the clipboard and the undo history of other slots are kept;
    // confirmDiscard has already closed the sub-programs.
    if (!ctx.codeStyle()) clearAllPrograms();
    startNewProgram();
    return true;
}

void FileCommands::closing() {
    // The settings are saved first, before any program is torn down. Sub-programs are destroyed,
    // while Main is cleared but left open.
    context::saveSettings(ctx);
    editor.clearClipboard();
    editor.history.clearAll();
    model::ProgramStore& store = ctx.store;
    for (int s = 1; s < kProgramSlots; ++s) {
        if (!store.isOpen(s)) continue;
        store.at(s).clearRows();
        store.destroyProgram(s);
    }
    if (store.isOpen(0)) store.clearProgram(0);
}

bool FileCommands::open() {
    // The programs are cleared only once the chosen file has been read.
    if (!askDiscard(kMsgDiscardChanges)) return false;
    const bool code = ctx.codeStyle();
    const Program& main = ctx.store.at(0);
    editor::FileDialogRequest req;
    req.initialPath =
        main.filePath.empty() ? std::string() : withExtension(main.filePath, styleExtension(code));
    req.folder = ctx.userFolder;
    req.filter = code ? context::kCodeFilter : context::kFlowtileFilter;
    req.defaultExtension = code ? "c" : "Fwt";
    const std::string path = editor.port.chooseOpenFile(req);
    // Cancelling the dialog after the discard was accepted still closes the sub-programs; on
    // success openFile closes them itself.
    if (path.empty()) {
        discardSubPrograms();
        return false;
    }
    return openFile(path);
}

bool FileCommands::openFile(const std::string& path) {
    model::ProgramStore& store = ctx.store;
    if (!store.isOpen(0)) store.openProgram(0);
    editor.history.clearAll();
    if (ctx.codeStyle()) {
        // Main's text is replaced only when the file was read; on failure a status line and a
        // warning box appear. The undo history is already cleared by then.
        if (!readCodeTextIntoMain(ctx, path)) {
            Program& main = store.at(0);
            main.statusText = "Can't Open ... " + path;
            store.notifyStatus(0);
            ctx.ui->ask(main.statusText, "Warning", context::Icon::Warning, context::Buttons::Ok);
            return false;
        }
        afterCodeFileChange(path);
        openDialogName = path;
        recent.add(path);
        return true;
    }
    // Nothing changes before the file has been read whole.
    const support::Expected<model::ParsedProgramFile> parsed = checkOpen(ctx, path);
    if (!parsed) return false;
    discardSubPrograms();
    editor.clearClipboard();
    // Slot 0 has its rows cleared but stays open; each sub-program is marked unmodified and
    // closed.
    for (int s = kProgramSlots - 1; s >= 0; --s) {
        if (!store.isOpen(s)) continue;
        Program& p = store.at(s);
        p.clearRows();
        p.copyChecked = false;
        store.notifyRows(s);
        if (s > 0) {
            p.modified = false;
            context::closeProgramWindow(ctx, s);
        }
    }
    readIntoMain(ctx, path, *parsed);
    // readIntoMain has just moved userFolder to the file's folder; a failed chdir is ignored.
    if (::chdir(ctx.userFolder.c_str()) != 0) {
        // The current folder only matters to relative names; keep going.
    }
    // The recent entry is Main's filePath as set while reading, not the path as passed in.
    recent.add(store.at(0).filePath);
    return true;
}

bool FileCommands::openRecent(const std::string& path) {
    // A file of the other style is refused before the discard question is asked.
    if (!fitsStyle(path, ctx.codeStyle())) return false;
    if (!confirmDiscard(kMsgDiscardChanges)) return false;
    return openFile(path);
}

void FileCommands::afterCodeFileChange(const std::string& path) {
    Program& main = ctx.store.at(0);
    main.modified = false;
    main.statusText = path;
    main.filePath = path;
    main.caption = model::windowCaption(0, model::fileNamePart(path));
    // Recording the file time lets saveBeforeBuild notice when the file was changed outside the
    // editor.
    main.textFileTime = fileModificationTime(path);
    const std::string folder = absoluteFolder(path);
    if (!folder.empty()) ctx.userFolder = folder;
    ctx.store.notifyRows(0);
    ctx.store.notifyStatus(0);
}

bool FileCommands::writeCodeText(const std::string& path) {
    Program& main = ctx.store.at(0);
    // On failure only the status changes; modified stays set, which callers such as
    // saveBeforeBuild check.
    if (!support::writeTextFileAtomic(path, main.textLines, true)) {
        main.statusText = "Can't Save ... " + path;
        ctx.store.notifyStatus(0);
        return false;
    }
    afterCodeFileChange(path);
    return true;
}

// After a sub-program was written under `fileName`: Main's call rows name it.
// The rename is a change of Main's rows of its own (one undo step).
static void afterSubProgramSaved(context::AppContext& ctx, editor::UndoHistory& history, int slot,
                                 const std::string& fileName) {
    // Only sub-programs (slot > 0) are called from Main, and nothing is renamed while Main is
    // closed.
    if (slot <= 0 || !ctx.store.isOpen(0)) return;
    const editor::UndoHistory::Scope change(history, 0);
    model::ProgramStore& store = ctx.store;
    std::vector<std::string> before;
    // The old comment texts let the loop below tell a real caption change from a call row that
    // already named this file.
    for (const auto& r : store.at(0).items) before.push_back(r.cmt);
    const std::vector<int> rows = store.updateCallRows(slot, fileName);
    if (rows.empty()) return;
    // Captions are computed with Main as the current program.
    const int current = store.currentProgram;
    // currentProgram is switched directly, not through setCurrent, and restored after the loop.
    store.currentProgram = 0;
    bool changed = false;
    for (int r : rows) {
        document::refreshCaption(ctx, 0, r);
        changed |= before[static_cast<size_t>(r)] != store.at(0).items[static_cast<size_t>(r)].cmt;
    }
    store.currentProgram = current;
    // Main now calls the new name: it has to be saved too.
    if (changed) store.setModified(0, true);
    store.notifyRows(0);
}

bool FileCommands::saveWithDialog(int slot) {
    model::ProgramStore& store = ctx.store;
    const bool code = ctx.codeStyle();
    // The C-Code style always saves Main, whatever slot was asked for.
    if (code) slot = 0;
    Program& p = store.at(slot);
    std::string path = p.filePath;
    if (path.empty()) {
        char buf[32];
        // A program without a file gets a default name in the user folder; slot 3, for example,
        // gives "NewFile-03" before the extension is added.
        std::snprintf(buf, sizeof buf, "NewFile-%02d", slot);
        path = ctx.userFolder + buf;
    }
    editor::FileDialogRequest req;
    req.initialPath = withExtension(path, styleExtension(code));
    req.folder = ctx.userFolder;
    req.filter = code ? context::kCodeFilter : context::kFlowtileFilter;
    req.defaultExtension = code ? "c" : "Fwt";
    const bool history = ctx.settings.buildSavePolicy == 2;
    // The chosen file is not written in the history mode: ask about the
    // history name instead, and only when a file of that name exists.
    req.confirmOverwrite = !history;
    std::string chosen = editor.port.chooseSaveFile(req);
    if (chosen.empty()) return false;
    if (history) {
        // The chosen name only serves as the base; for "Prog.Fwt" the file written is
        // "Prog_#001-<stamp>.Fwt" in the same folder.
        chosen = historyName(chosen);
        if (support::fileExists(chosen)) {
            const context::Answer a = ctx.ui->ask(
                model::fileNamePart(chosen) + ctx.msg(kMsgReplaceFile), ctx.msg(kMsgWarningCaption),
                context::Icon::Question, context::Buttons::YesNo);
            if (a != context::Answer::Yes) return false;
        }
    }
    if (code) {
        if (!writeCodeText(chosen)) return false;
        openDialogName = chosen;
        recent.add(chosen);
        return true;
    }
    if (!document::writeProgram(ctx, slot, chosen)) return false;
    // Main's call rows are renamed before the sub-program is marked saved; markSaved records the
    // save point in that slot's undo history.
    afterSubProgramSaved(ctx, editor.history, slot, chosen);
    store.setModified(slot, false);
    editor.history.markSaved(slot);
    recent.add(chosen);
    const std::string folder = absoluteFolder(chosen);
    if (!folder.empty()) ctx.userFolder = folder;
    return true;
}

bool FileCommands::save() {
    // Nothing is saved while the current slot is closed.
    if (!ctx.store.isOpen(ctx.store.currentProgram)) return false;
    return saveWithDialog(ctx.store.currentProgram);
}

bool FileCommands::confirmOrHistory(std::string& name) {
    if (ctx.settings.buildSavePolicy == 1) {
        // Policy 1 asks through message dialog 0 and continues only on OK; the policy is read
        // again afterwards, before the history check.
        const context::Answer a = ctx.ui->messageDialog(0);
        refreshBuildMode();
        if (a != context::Answer::Ok) return false;
    }
    if (ctx.settings.buildSavePolicy == 2) name = historyName(name);
    return true;
}

bool FileCommands::saveBeforeBuild() {
    model::ProgramStore& store = ctx.store;
    if (ctx.codeStyle()) {
        store.setCurrent(0);
        Program& main = store.at(0);
        // Without a file, the save dialog runs, and the build goes on only when Main ends
        // unmodified. An unmodified Main therefore proceeds even if the dialog is cancelled.
        if (main.filePath.empty()) {
            save();
            return !main.modified;
        }
        const std::string path = main.filePath;
        // A file newer than the time recorded at the last read or write blocks the build until it
        // is reloaded; a missing file gives 0 and passes.
        if (fileModificationTime(path) > main.textFileTime) {
            char buf[1024];
            std::snprintf(buf, sizeof buf, "%s Modified. Please Reload File.",
                          model::fileNamePart(path).c_str());
            ctx.ui->ask(buf, ctx.msg(kMsgWarningCaption), context::Icon::Question,
                        context::Buttons::Ok);
            return false;
        }
        std::string name = path;
        // An unmodified Main is not written, but saveDialogName is still set to its file.
        if (main.modified) {
            if (!confirmOrHistory(name)) return false;
            if (!writeCodeText(name)) return false;
            recent.add(name);
        }
        // In history mode this is the history name just written, not filePath.
        saveDialogName = name;
        return true;
    }

    // Highest slots first: saving a sub-program can rename Main's call rows and mark Main
    // modified, and the later pass over slot 0 then saves Main too.
    for (int s = kProgramSlots - 1; s >= 0; --s) {
        if (!store.isOpen(s) || !store.at(s).modified) continue;
        editor.port.showProgramWindow(s);
        Program& p = store.at(s);
        if (p.filePath.empty()) {
            store.setCurrent(s);
            saveWithDialog(s);
        } else {
            std::string name = withExtension(p.filePath, ".Fwt");
            // saveDialogName takes the plain name before confirmOrHistory may turn name into a
            // history name.
            saveDialogName = name;
            if (!confirmOrHistory(name)) return false;
            if (document::writeProgram(ctx, s, name)) {
                afterSubProgramSaved(ctx, editor.history, s, name);
                store.setModified(s, false);
                editor.history.markSaved(s);
                recent.add(name);
                const std::string folder = absoluteFolder(name);
                if (!folder.empty()) ctx.userFolder = folder;
            }
        }
        // A program still modified (dialog cancelled or write failed) stops the build with that
        // program current.
        if (store.at(s).modified) {
            store.setCurrent(s);
            return false;
        }
    }
    store.setCurrent(0);
    const Program& main = store.at(0);
    // Main ends current, and saveDialogName is empty when Main has no file.
    saveDialogName = main.filePath.empty() ? std::string() : withExtension(main.filePath, ".Fwt");
    return true;
}

bool FileCommands::prepareBuild() {
    const int current = ctx.store.currentProgram;
    // The current program must be open and have content: rows, or text lines for Main in the
    // C-Code style.
    if (!ctx.store.isOpen(current) || !hasContent(ctx, current)) return false;
    return saveBeforeBuild();
}

bool FileCommands::closeQuery() {
    model::ProgramStore& store = ctx.store;
    for (int s = 0; s < kProgramSlots; ++s) {
        // Only programs that are open, have content and are modified are asked about; programs
        // answered No lose their changes.
        if (!store.isOpen(s) || !hasContent(ctx, s) || !store.at(s).modified) continue;
        const context::Answer a = ctx.ui->ask(store.at(s).caption + ctx.msg(kMsgSaveChangesOf),
                                              ctx.msg(kMsgWarningCaption), context::Icon::Question,
                                              context::Buttons::YesNoCancel);
        if (a == context::Answer::Yes) {
            store.setCurrent(s);
            // A save that leaves the program modified (dialog cancelled, write failed) keeps the
            // window open.
            save();
            if (store.at(s).modified) return false;
        } else if (a == context::Answer::No) {
            continue;
        } else {
            // Cancel makes that program current and keeps the window open.
            store.setCurrent(s);
            return false;
        }
    }
    return true;
}

bool FileCommands::switchToFlowtile() {
    model::ProgramStore& store = ctx.store;
    if (!store.isOpen(0)) store.openProgram(0);
    store.setCurrent(0);
    Program& main = store.at(0);
    // Only Main's modified flag is asked about here.
    if (main.modified) {
        const context::Answer a =
            ctx.ui->ask(ctx.msg(kMsgStyleDiscard), ctx.msg(kMsgWarningCaption),
                        context::Icon::Question, context::Buttons::YesNo);
        if (a != context::Answer::Yes) return false;
    }
    ctx.settings.codeStyle = false;
    editor.history.clearAll();
    main.textLines.clear();
    main.clearRows();
    main.modified = false;
    main.filePath.clear();
    main.textFileTime = 0;
    store.notifyRows(0);
    refreshEmptyStatus(ctx, 0);
    // The set-up policy runs only when it is not 0.
    if (ctx.settings.setupPolicy != 0) context::applySetupPolicy(ctx);
    context::refreshPalette(ctx);
    return true;
}

bool FileCommands::switchToCode() {
    model::ProgramStore& store = ctx.store;
    if (!store.isOpen(0)) store.openProgram(0);
    store.setCurrent(0);
    // Switching clears every program: ask when any of them holds unsaved work.
    bool unsaved = false;
    for (int s = 0; s < kProgramSlots; ++s) {
        unsaved |= store.isOpen(s) && store.at(s).modified && hasContent(ctx, s);
    }
    if (unsaved) {
        const context::Answer a =
            ctx.ui->ask(ctx.msg(kMsgStyleDiscard), ctx.msg(kMsgWarningCaption),
                        context::Icon::Question, context::Buttons::YesNo);
        if (a != context::Answer::Yes) return false;
    }
    ctx.settings.codeStyle = true;
    // With Main made current above, clearAllPrograms clears every open slot and closes each
    // sub-program.
    for (int s = 1; s < kProgramSlots; ++s) {
        if (store.isOpen(s)) store.at(s).modified = false;
    }
    clearAllPrograms();
    ctx.palette.setupOption = true;
    startNewProgram();
    if (ctx.settings.setupPolicy != 0) context::applySetupPolicy(ctx);
    context::refreshPalette(ctx);
    return true;
}

void FileCommands::setupAccepted() {
    model::ProgramStore& store = ctx.store;
    if (ctx.codeStyle()) {
        if (!store.isOpen(0)) return;
        // Only the include lines change for the new target, and the whole text is marked modified.
        codegen::rewriteIncludes(store.at(0).textLines, codegen::chooseTarget(ctx));
        store.notifyRows(0);
        store.setModified(0, true);
        return;
    }
    context::refreshPalette(ctx);
    // The current program is marked modified only when its slot is open.
    if (store.isOpen(store.currentProgram)) store.setModified(store.currentProgram, true);
}

void FileCommands::setBuildJob(int mode) {
    // An out-of-range mode is ignored here, while buildSaveModeText shows one as mode 1.
    if (mode < 0 || mode > 2) return;
    ctx.settings.buildSavePolicy = mode;
    refreshBuildMode();
}

void FileCommands::refreshBuildMode() { buildModeText = buildSaveModeText(ctx); }

void FileCommands::setLanguage(int index) {
    // Any index other than 1 selects language 0.
    ctx.settings.language = index == 1 ? 1 : 0;
    refreshBuildMode();
    // The rows on screen speak the new language at once.
    document::refreshAllCaptions(ctx);
}

}  // namespace flowtile::app
