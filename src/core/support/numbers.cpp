/*
 * Reads a decimal int from text under the caller's rules for blanks, a leading '+' and the lowest
 * value, without the locale.
 */
#include "core/support/numbers.h"

#include <cctype>

namespace flowtile::support {

namespace {

bool isBlank(char c, Blanks blanks) {
    switch (blanks) {
        case Blanks::None:
            return false;
        case Blanks::Space:
            return c == ' ';
        case Blanks::SpaceOrTab:
            return c == ' ' || c == '\t';
        case Blanks::AnySpace:
            return std::isspace(static_cast<unsigned char>(c)) != 0;
    }
    return false;
}

}  // namespace

// Blanks are trimmed from both ends first, so "1 2" fails on the inner space. The sum is capped at
// INT_MAX + 1 so INT_MIN can be read: "-2147483648" passes, "2147483648" fails at the final check.
std::optional<int> parseInt(std::string_view text, const IntSyntax& syntax) {
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && isBlank(text[i], syntax.before)) ++i;
    while (end > i && isBlank(text[end - 1], syntax.after)) --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || (syntax.plusSign && text[i] == '+')))
        negative = text[i++] == '-';
    // A lone sign or an empty text is no integer.
    if (i == end) return std::nullopt;
    long long value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < syntax.lowest) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace flowtile::support
