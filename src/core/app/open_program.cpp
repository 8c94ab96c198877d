#include "app/open_program.h"

#include <filesystem>
#include <system_error>

#include "app/app_context.h"
#include "model/program_file.h"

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
    main.scrollV = 0;
    main.scrollH = 0;
    store.setModified(0, false);
    applySetupPolicy(ctx);

    const bool ok = model::readProgram(ctx, 0, path);
    if (ok) {
        // The folder of the file actually read (a bare name lives in the user
        // folder already), kept absolute so that later bare names resolve
        // whatever the process's current folder is.
        const std::string read = model::completeProgramName(ctx, path);
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(read, ec);
        const std::string folder =
            model::folderPart(ec ? read : absolute.lexically_normal().string());
        if (!folder.empty()) ctx.userFolder = folder;
    }
    refreshPalette(ctx);
    return ok;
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
