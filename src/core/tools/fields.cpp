/*
 * Small helpers for reading and writing the board's fixed-column text, shared by the tool windows.
 */
#include "core/tools/fields.h"

#include <algorithm>
#include <cstdio>

#include "core/support/numbers.h"

namespace flowtile::tools {

std::string_view charsAt(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos == 0 || pos > text.size()) return {};
    // substr clamps count, so a field that runs past the end is cut short.
    return text.substr(pos - 1, count);
}

char charAt(std::string_view text, std::size_t pos) {
    return pos == 0 || pos > text.size() ? '\0' : text[pos - 1];
}

int intOr(std::string_view field, int fallback) {
    constexpr support::IntSyntax kField{support::Blanks::Space, support::Blanks::None, true,
                                        -2147483647};
    return support::parseInt(field, kField).value_or(fallback);
}

int valuePosition(int k) {
    if (k <= 1) return 5;
    // k 2 starts at 14, k 9 at 77 and k 10 at 87.
    return k <= 9 ? 5 + 9 * (k - 1) : 77 + 10 * (k - 9);
}

std::string formatInt(const char* format, int value) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, format, value);
    // snprintf reports the full length even when the output is cut; 47 is all the buffer holds
    // before its NUL.
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(std::min(n, 47)));
}

}  // namespace flowtile::tools
