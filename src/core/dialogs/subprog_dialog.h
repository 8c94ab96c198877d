// The sub-program dialog: a call of a sub-program (cno 9) or a return (10).
#pragma once

#include <optional>
#include <string>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct SubProgDialog {
    bool callMode = true;  // cno 9; false for a Return row
    std::string name;      // pnlFname: the chosen name, no folder or extension
    bool editTicked = false;
    std::string comment;  // Return mode

    void load(const context::AppContext& ctx);
    // The file picked in the open dialog (full path). A refusal leaves the
    // dialog open; "Can't Open Sub Inside Itself" also clears the name.
    std::optional<Refusal> pickFile(const context::AppContext& ctx, const std::string& path);
    // OK: refused in a sub-program when Main calls no sub-program of that
    // name; otherwise editCommand.cmt is written.
    std::optional<Refusal> accept(context::AppContext& ctx);

    // The open dialog of btnProg: user program folder, current name, the
    // style's filter.
    std::string initialFolder(const context::AppContext& ctx) const;
    // The file the open dialog starts on: the current name's file in that
    // folder (with the style's extension) when it exists, so that Open can
    // be pressed at once; else the bare name.
    std::string initialFile(const context::AppContext& ctx) const;
    static std::string fileFilter(const context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
