#include "core/app/open_program.h"

#include <filesystem>
#include <system_error>

#include "core/context/app_context.h"
#include "core/document/program_loading.h"
#include "core/model/program_file.h"

namespace flowtile::app {

bool openIntoMain(AppContext& ctx, const std::string& path) {
    model::ProgramStore& store = ctx.store;
    store.clearClipboard();
    store.openProgram(0);  // makes Main current; creates it when it is not open yet
    for (int slot = model::kProgramSlots - 1; slot >= 1; --slot) store.destroyProgram(slot);
    model::Program& main = store.at(0);
    store.clearProgram(0);
    main.cutChecked = false;
    main.copyChecked = false;
    applySetupPolicy(ctx);
    return readIntoMain(ctx, path);
}

bool readIntoMain(AppContext& ctx, const std::string& path) {
    model::ProgramStore& store = ctx.store;
    store.setCurrent(0);
    model::Program& main = store.at(0);
    main.scrollV = 0;
    main.scrollH = 0;
    main.filePath.clear();
    store.setModified(0, false);
    const bool ok = document::readProgram(ctx, 0, path);
    if (ok) {
        // The folder of the file actually read (a bare name lives in the user
        // folder already), kept absolute so that later bare names resolve
        // whatever the process's current folder is.
        const std::string folder = absoluteFolder(document::completeProgramName(ctx, path));
        if (!folder.empty()) ctx.userFolder = folder;
    }
    store.notifyRows(0);
    refreshPalette(ctx);
    return ok;
}

std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return model::folderPart(ec ? path : absolute.lexically_normal().string());
}

bool startInCodeStyle(const AppContext& ctx, const std::string& startFile) {
    if (startFile.empty()) return ctx.codeStyle();
    const std::string name = model::fileNamePart(startFile);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot);
    return ext == ".c" || ext == ".C";
}

}  // namespace flowtile::app
