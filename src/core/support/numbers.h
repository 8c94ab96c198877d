// Decimal integers written as text: in the settings file, the language files,
// the dialogs' edit boxes, the compiler's messages and the board's fixed-width
// fields. Each is an optional sign and at least one digit, and nothing else
// but the blanks its writer may put around it; the writers differ only in
// those blanks, in whether "+" may lead and in the lowest value, so those are
// the rules a caller chooses.
#pragma once

#include <climits>
#include <optional>
#include <string_view>

namespace flowtile::support {

// Characters that may stand before or after the number.
enum class Blanks {
    None,        // nothing
    Space,       // ' '
    SpaceOrTab,  // ' ' and '\t'
    AnySpace,    // whatever std::isspace takes (line ends too)
};

struct IntSyntax {
    Blanks before = Blanks::SpaceOrTab;
    Blanks after = Blanks::SpaceOrTab;
    bool plusSign = true;  // "+12" reads as 12
    int lowest = INT_MIN;  // a smaller value is no integer
};

// The integer the whole text holds, or nothing: letters, "12abc", "0x10",
// "1 2", a lone sign and values outside lowest..INT_MAX are none.
std::optional<int> parseInt(std::string_view text, const IntSyntax& syntax = {});

}  // namespace flowtile::support
