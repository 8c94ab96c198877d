#include "core/tools/fields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace flowtile::tools {

std::string_view charsAt(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos == 0 || pos > text.size()) return {};
    return text.substr(pos - 1, count);
}

char charAt(std::string_view text, std::size_t pos) {
    return pos == 0 || pos > text.size() ? '\0' : text[pos - 1];
}

int intOr(std::string_view field, int fallback) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && field[i] == '+' && i + 1 < field.size() && field[i + 1] != '-') ++i;
    const char* begin = field.data() + i;
    const char* end = field.data() + field.size();
    if (begin == end) return fallback;
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return fallback;
    if (value > 2147483647LL || value < -2147483647LL) return fallback;
    return static_cast<int>(value);
}

int valuePosition(int k) {
    if (k <= 1) return 5;
    return k <= 9 ? 5 + 9 * (k - 1) : 77 + 10 * (k - 9);
}

std::string formatInt(const char* format, int value) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, format, value);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(std::min(n, 47)));
}

}  // namespace flowtile::tools
