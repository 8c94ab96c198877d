// The repeat count of a For row.
#pragma once

#include <string>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct RepeatDialog {
    int count = 1;  // up-down position 0..100
    std::string comment;

    void load(const context::AppContext& ctx);
    // OK with the typed count (not a number counts 0, clamped to 0..100).
    int accept(context::AppContext& ctx, const std::string& countText);
};

// Integer of a typed text, 0 when it is no number (white space around it and
// a sign allowed, the whole rest must be digits).
int parseIntOrZero(const std::string& text);

}  // namespace flowtile::dialogs
