/*
 * Runs the Build command around a build window reached only through BuildWindowPort, and turns an
 * error-list entry into a shown program row. runBuildCommand lets FileCommands::prepareBuild
 * decide whether the window appears at all. showErrorPlace reopens a closed sub-program from the
 * file name Main's call gives it before moving the editor to the row.
 */
#include "core/app/build_command.h"

#include "core/app/file_commands.h"
#include "core/codegen/assembly.h"
#include "core/context/app_context.h"
#include "core/document/program_loading.h"
#include "core/editor/editing.h"

namespace flowtile::app {

bool runBuildCommand(FileCommands& files, BuildWindowPort& window,
                     const DownloadHandOver& download) {
    if (!files.prepareBuild()) return false;
    const int result = window.runModal();
    // The download runs only after OK (1) with the box ticked and a non-empty callback; the flag
    // is reset whichever way the window closed.
    if (result == 1 && window.downloadTicked() && download) download(window.resultFlag());
    window.resetResultFlag();
    return true;
}

bool showErrorPlace(editor::Editor& editor, const codegen::ErrorPlace& place) {
    context::AppContext& ctx = editor.ctx;
    model::ProgramStore& store = ctx.store;
    using Kind = codegen::ErrorPlace::Kind;
    if (place.kind == Kind::None || place.slot < 0 || place.slot >= model::kProgramSlots)
        return false;
    if (place.kind == Kind::TextLine) {
        if (!store.isOpen(0)) return false;
        editor.port.showProgramWindow(0);
        return place.row >= 0 && place.row < static_cast<int>(store.at(0).textLines.size());
    }
    if (!store.isOpen(place.slot)) {
        // Only a sub-program Main calls can have been generated.
        std::string file;
        for (const auto& call : codegen::collectSubProgramCalls(ctx))
            if (call.number == place.slot) file = call.fileName;
        // Main itself is never reopened here, and a slot with no call in Main cannot be shown.
        if (place.slot == 0 || file.empty()) return false;
        store.openProgram(place.slot);
        document::readProgram(ctx, place.slot, file);
    }
    if (place.row < 0 || place.row >= store.at(place.slot).count()) return false;
    store.setCurrent(place.slot);
    editor.port.showProgramWindow(place.slot);
    editor.setPosition(place.slot, place.row);
    editor.port.scrollToRow(place.slot, place.row);
    return true;
}

}  // namespace flowtile::app
