#include "core/dialogs/repeat_dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/context/app_context.h"
#include "core/context/editor_port.h"

namespace flowtile::dialogs {

int parseIntOrZero(const std::string& text) {
    size_t i = 0;
    size_t end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) return 0;
    long long value = 0;
    for (; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) return 0;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}

void RepeatDialog::load(const app::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    count = std::clamp(ec.val1, 0, 100);
    comment = ec.cmt;
}

int RepeatDialog::accept(app::AppContext& ctx, const std::string& countText) {
    count = std::clamp(parseIntOrZero(countText), 0, 100);
    model::EditCommand& ec = ctx.store.editCommand;
    ec.val1 = count;
    ec.cmt = comment;
    return editor::kDialogOk;
}

}  // namespace flowtile::dialogs
