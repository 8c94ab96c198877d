// The JSON reader behind the world files.
#include "core/support/json.h"

#include <gtest/gtest.h>

namespace flowtile::support::json {
namespace {

TEST(Json, ReadsEveryKindOfValueWithItsLine) {
    const auto v = parse(
        "{\n \"a\": [1, -2.5e2, true, false, null],\n \"b\": \"x\\u00e9\\ud83d\\ude00\\n\",\n"
        " \"c\": {}\n}");
    ASSERT_TRUE(v.ok()) << v.failure().reason;
    ASSERT_TRUE(v->isObject());
    const Value* a = v->find("a");
    ASSERT_TRUE(a && a->isArray());
    ASSERT_EQ(a->items.size(), 5u);
    EXPECT_EQ(a->items[0].number, 1);
    EXPECT_EQ(a->items[1].number, -250);
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_TRUE(a->items[3].isBool() && !a->items[3].boolean);
    EXPECT_TRUE(a->items[4].isNull());
    EXPECT_EQ(a->line, 2);
    EXPECT_EQ(v->find("b")->string, "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(v->find("b")->line, 3);
    EXPECT_TRUE(v->find("c")->isObject());
    // find gives a null pointer for a key the object lacks, not a failure.
    EXPECT_EQ(v->find("d"), nullptr);
}

// Each failure gives its line and a reason that begins with the column: a repeated key is reported
// on the line of its second appearance, a number out of range after its last digit, and an unknown
// word such as tru at its first character.
TEST(Json, BadTextNamesLineAndWhatWasExpected) {
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    // Opening brackets only, two more than kMaxDepth, so the nesting stops the parse before the
    // missing closers or the end of the text are reached.
    const std::string deep(kMaxDepth + 2, '[');
    const Case cases[] = {
        {"", 1, "column 1: expected a value, found the end of the file"},
        {"{\"a\": 1,\n \"a\": 2}", 2, "column 5: the key \"a\" appears twice"},
        {"{\"a\" 1}", 1, "column 6: expected ':' after a key"},
        {"[1,\n2\n3]", 3, "column 1: expected ',' or ']'"},
        {"{a: 1}", 1, "column 2: expected a key in quotes"},
        {"\"open", 1, "column 6: a text without its closing quote"},
        {"\"a\nb\"", 1, "column 3: a line break or control character inside a text"},
        {"\"\\x\"", 1, "column 3: an unknown escape after a backslash"},
        {"\"\\ud800\"", 1, "column 8: a lone surrogate in \\u"},
        {"01", 1, "column 2: nothing may follow the value"},
        {"-", 1, "column 2: expected digits"},
        {"1.", 1, "column 3: expected digits after '.'"},
        {"1e999", 1, "column 6: a number out of range"},
        {"tru", 1, "column 1: expected a value"},
        {"{} x", 1, "column 4: nothing may follow the value"},
        {deep, 1, "column 66: nested too deeply"},
    };
    for (const Case& c : cases) {
        const auto v = parse(c.text);
        ASSERT_FALSE(v.ok()) << c.text;
        EXPECT_EQ(v.failure().line, c.line) << c.text;
        EXPECT_EQ(v.failure().reason, c.reason) << c.text;
    }
}

}  // namespace
}  // namespace flowtile::support::json
