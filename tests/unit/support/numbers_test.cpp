// The one integer reader and the rules its callers choose.
#include "core/support/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace flowtile::support {
namespace {

// Each IntSyntax names the blanks allowed before and after the digits, whether a plus sign is
// taken and the lowest value. These cases show that field takes spaces but no tab before the
// digits and nothing after them, that lineNumber takes a trailing tab but not a trailing line
// break, that -INT_MAX as the lowest value rejects INT_MIN, and that bare takes a minus but no
// plus.
TEST(ParseInt, EachCallerKeepsItsOwnBlanksSignAndLowestValue) {
    const IntSyntax settings;  // blanks and tabs around, "+", the whole int range
    const IntSyntax typed{Blanks::AnySpace, Blanks::AnySpace};
    const IntSyntax lineNumber{Blanks::AnySpace};
    const IntSyntax field{Blanks::Space, Blanks::None, true, -INT_MAX};
    const IntSyntax bare{Blanks::None, Blanks::None, false};
    struct Case {
        const char* text;
        const IntSyntax& syntax;
        std::optional<int> value;
    } cases[] = {
        {" \t-12\t ", settings, -12},
        {"\r\n7\n", settings, std::nullopt},
        {"\r\n7\n", typed, 7},
        {"\n 7\t", lineNumber, 7},
        {"7\n", lineNumber, std::nullopt},
        {"  +512", field, 512},
        {"512 ", field, std::nullopt},
        {"\t512", field, std::nullopt},
        {"-2147483648", settings, INT_MIN},
        {"-2147483648", field, std::nullopt},
        {"-2147483647", field, -INT_MAX},
        {"+5", bare, std::nullopt},
        {"-5", bare, -5},
        {" 5", bare, std::nullopt},
        {"+-3", field, std::nullopt},
        {"-", typed, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt(c.text, c.syntax), c.value) << c.text;
}

}  // namespace
}  // namespace flowtile::support
