/*
 * Edits a sub-program call row, whose cmt holds the called name, or a Return row, whose cmt is a
 * plain comment. load picks the mode from cno. pickFile reduces a path from the open dialog to a
 * base name, refusing Main or the program being edited. accept, from inside a sub-program, refuses
 * a name that Main never calls before writing it. initialFolder, initialFile and fileFilter
 * prepare the open dialog.
 */
#include "core/dialogs/subprog_dialog.h"

#include "core/context/app_context.h"
#include "core/context/ui_port.h"
#include "core/support/text_file.h"

namespace flowtile::dialogs {

using model::baseName;

void SubProgDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    callMode = ec.cno != model::cell::Return;
    if (callMode) {
        name = ec.cmt;
        // A call with no name yet opens with the box ticked.
        editTicked = ec.cmt.empty();
        // In call mode cmt holds the name, so there is no separate comment.
        comment.clear();
    } else {
        name.clear();
        editTicked = false;
        comment = ec.cmt;
    }
}

std::optional<Refusal> SubProgDialog::pickFile(const context::AppContext& ctx,
                                               const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string& mainPath = ctx.store.at(0).filePath;
    // Full paths are compared; an unsaved Main with an empty path never matches.
    if (!mainPath.empty() && path == mainPath) {
        return Refusal{0, "Can't Open MAIN as SUB", "Warning", 0, context::Icon::Warning};
    }
    name = baseName(path);
    const std::string& editedPath = ctx.store.current().filePath;
    // Base names are compared, so a same-named file from another folder is refused too; clearing
    // the name stops OK from keeping it.
    if (!editedPath.empty() && name == baseName(editedPath)) {
        name.clear();
        return Refusal{0, "Can't Open Sub Inside Itself", "Warning", 0, context::Icon::Warning};
    }
    return std::nullopt;
}

std::optional<Refusal> SubProgDialog::accept(context::AppContext& ctx) {
    model::EditCommand& ec = ctx.store.editCommand;
    if (!callMode) {
        ec.cmt = comment;
        return std::nullopt;
    }
    const std::string chosen = baseName(name);
    // Only inside a sub-program; in Main (program 0) any name, even an empty one, is accepted.
    if (ctx.store.currentProgram != 0) {
        bool called = false;
        if (!chosen.empty()) {
            for (const model::FLOWTILE& r : ctx.store.at(0).items) {
                // Only Main's rows count: a name called only from another sub-program is refused.
                if (r.cno == model::cell::SubProg && baseName(r.cmt) == chosen) {
                    called = true;
                    break;
                }
            }
        }
        if (!called) {
            return Refusal{0, "Can't Open Undefined Sub-Program", "Warning", 0,
                           context::Icon::Warning};
        }
    }
    ec.cmt = chosen;
    return std::nullopt;
}

std::string SubProgDialog::initialFolder(const context::AppContext& ctx) const {
    return ctx.settings.dataFolder;
}

std::string SubProgDialog::initialFile(const context::AppContext& ctx) const {
    // With no name the open dialog starts on no file.
    if (name.empty()) return name;
    std::string folder = initialFolder(ctx);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // Folder "data" and name "motor" give "data/motor.Fwt", or "data/motor.c" in code style.
    const std::string path = folder + name + (ctx.codeStyle() ? ".c" : ".Fwt");
    return support::fileExists(path) ? path : name;
}

std::string SubProgDialog::fileFilter(const context::AppContext& ctx) {
    return ctx.codeStyle() ? context::kCodeFilter : context::kFlowtileFilter;
}

}  // namespace flowtile::dialogs
