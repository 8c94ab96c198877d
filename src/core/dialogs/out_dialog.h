// The output connector command (Out, 40) and the output condition.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/dialogs/constants.h"
#include "core/context/message_ids.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::dialogs {

struct OutDialog {
    // OK is refused with this message while no connector is an output.

    std::vector<int> connectors;  // cmbOutCn: the output connectors, 0-based, in order
    int selected = -1;            // index into connectors, -1 when the list is empty
    bool high = false;            // rbOn "High" / rbOff "Low"
    std::string comment;

    void load(const context::AppContext& ctx);

    std::vector<std::string> entries() const;  // "CN2", "CN5", ...
    int connector() const;                     // chosen connector index, -1 none
    // lblOutSym: the user name of the chosen connector.
    std::string outName(const context::AppContext& ctx) const;

    void choose(int entry);  // the list closed on an entry
    void next();             // the icon button: next entry, after the last the first
    void setHigh(bool h) { high = h; }

    // OK: writes val1, val2 and cmt (sno and cno are kept), or refuses when
    // no connector is an output.
    std::optional<Refusal> accept(context::AppContext& ctx);
};

}  // namespace flowtile::dialogs
