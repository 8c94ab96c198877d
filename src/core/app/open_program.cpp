/*
 * Provides the opening steps shared by Flowtile program files and C text. checkOpen parses a file
 * in full before anything in the store changes; openIntoMain then empties every slot, and
 * readIntoMain applies the parsed result to Main and moves the user folder to the file's folder.
 * readCodeTextIntoMain instead splits a file's bytes into Main's text lines. openName decides
 * whether a bare name is a file in the current folder or a sub-program name.
 */
#include "core/app/open_program.h"

#include <filesystem>
#include <system_error>

#include "core/context/app_context.h"
#include "core/context/ui_port.h"
#include "core/document/program_loading.h"
#include "core/model/program_file.h"
#include "core/support/text_file.h"

namespace flowtile::app {

std::string openName(const std::string& path) {
    // A file name in the current folder ("Sample.Fwt") is a file, not a
    // sub-program name to look up in the user folder.
    if (path.find('/') != std::string::npos) return path;
    // "dir/A.Fwt" is returned as is, and so is a dotless "Sub". "A.Fwt" becomes an absolute,
    // normalised path in the current folder, and the name is kept when that fails.
    if (model::fileNamePart(path).find('.') == std::string::npos) return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

support::Expected<model::ParsedProgramFile> checkOpen(context::AppContext& ctx,
                                                      const std::string& path, bool showBox) {
    support::Expected<model::ParsedProgramFile> parsed =
        document::parseProgram(ctx, openName(path));
    // On failure Main is opened if needed so its status panel can carry the failure text; the box
    // appears only with showBox.
    if (!parsed) {
        if (!ctx.store.isOpen(0)) ctx.store.openProgram(0);
        const std::string text = document::openFailureText(parsed.failure());
        model::Program& main = ctx.store.at(0);
        main.statusText = text;
        ctx.store.notifyStatus(0);
        if (showBox) ctx.ui->ask(text, "Warning", context::Icon::Warning, context::Buttons::Ok);
    }
    return parsed;
}

bool openIntoMain(context::AppContext& ctx, const std::string& path, bool showBox) {
    const support::Expected<model::ParsedProgramFile> parsed = checkOpen(ctx, path, showBox);
    if (!parsed) return false;
    model::ProgramStore& store = ctx.store;
    store.clearClipboard();
    store.openProgram(0);  // makes Main current; creates it when it is not open yet
    // Every sub-program slot is destroyed, highest first, before Main is cleared and read.
    for (int slot = model::kProgramSlots - 1; slot >= 1; --slot) store.destroyProgram(slot);
    model::Program& main = store.at(0);
    store.clearProgram(0);
    main.cutChecked = false;
    main.copyChecked = false;
    context::applySetupPolicy(ctx);
    readIntoMain(ctx, path, *parsed);
    return true;
}

void readIntoMain(context::AppContext& ctx, const std::string& path,
                  const model::ParsedProgramFile& parsed) {
    model::ProgramStore& store = ctx.store;
    store.setCurrent(0);
    model::Program& main = store.at(0);
    main.scrollV = 0;
    main.scrollH = 0;
    main.filePath.clear();
    store.setModified(0, false);
    const std::string name = openName(path);
    document::applyProgram(ctx, 0, name, parsed);
    // The folder of the file actually read (a bare name lives in the user
    // folder already), kept absolute so that later bare names resolve
    // whatever the process's current folder is.
    const std::string folder = absoluteFolder(document::completeProgramName(ctx, name));
    if (!folder.empty()) ctx.userFolder = folder;
    store.notifyRows(0);
    context::refreshPalette(ctx);
}

std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When absolute fails, the folder part of the path as given is returned.
    return model::folderPart(ec ? path : absolute.lexically_normal().string());
}

support::Status readCodeTextIntoMain(context::AppContext& ctx, const std::string& path) {
    const support::Expected<std::string> bytes = support::readFileBytes(path);
    // A read failure returns before Main is opened or changed.
    if (!bytes) return bytes.failure();
    model::ProgramStore& store = ctx.store;
    if (!store.isOpen(0)) store.openProgram(0);
    store.setCurrent(0);
    model::Program& main = store.at(0);
    main.textLines = support::splitLines(*bytes);
    // Rows are cleared because in the C-Code style Main's content is its text lines.
    main.clearRows();
    return {};
}

bool startInCodeStyle(const context::AppContext& ctx, const std::string& startFile) {
    // With no start file the stored style decides; otherwise only a ".c" or ".C" extension chooses
    // the C-Code style, and a name without a dot chooses Flowtile.
    if (startFile.empty()) return ctx.codeStyle();
    const std::string name = model::fileNamePart(startFile);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot);
    return ext == ".c" || ext == ".C";
}

}  // namespace flowtile::app
