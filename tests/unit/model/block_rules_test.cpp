/*
 * Checks the editing rules of the program model: how far a new row is indented from the rows above
 * it, where Else, ElseIf, Continue and Break may go, how a block's extent drives deletion, and the
 * row limit. Each test builds a program with the local rows helper, so indents come out as
 * appendRow computes them. It then asks depthForNewRow, canPlace, blockExtent or deleteRows about
 * the program's items and compares the answer, or the rows left, with fixed expectations.
 */
#include <gtest/gtest.h>

#include "core/model/program.h"

using namespace flowtile::model;

namespace {
// Appends each statement kind with cell kind 0, so each row's indent is what appendRow derives
// from the rows before it, just as when rows are added one by one.
Program rows(std::initializer_list<int> snos) {
    Program p;
    for (int s : snos) appendRow(p, s, 0);
    return p;
}
// Collects each row's indent in order, so a whole layout can be compared in one assertion.
std::vector<int> depths(const Program& p) {
    std::vector<int> d;
    for (const auto& r : p.items) d.push_back(r.indent);
    return d;
}
}  // namespace

TEST(DepthRule, FollowsTheRowAbove) {
    // Each For opens a block, so each row sits one level below the row before it: 0, 1, 2.
    Program p = rows({For, For, For});
    EXPECT_EQ(depths(p), (std::vector<int>{0, 1, 2}));
    // A plain statement after the third For (depth 2) goes inside it, at depth 3.
    EXPECT_EQ(depthForNewRow(p.items, 3, Fwd), 3);
    Program q = rows({While, While, Fwd});  // depths 0,1,2
    // A BlockEnd added after the Fwd at depth 2 closes the inner While, so it takes that While's
    // depth 1 and not the Fwd's depth.
    EXPECT_EQ(depthForNewRow(q.items, 3, BlockEnd), 1);
    // With no rows at all, the first row always starts at depth 0, even a BlockEnd with nothing to
    // close.
    EXPECT_EQ(depthForNewRow({}, 0, BlockEnd), 0);
}

TEST(PlacementRule, ElseAndElseIf) {
    Program p = rows({If, Fwd, Else, Fwd, BlockEnd});
    ASSERT_EQ(depths(p), (std::vector<int>{0, 1, 0, 1, 0}));
    // The If already has its Else at row 2, so a second Else before the BlockEnd is refused.
    EXPECT_FALSE(canPlace(p.items, 4, Else));
    EXPECT_FALSE(canPlace(p.items, 1, Else));
    // An ElseIf is accepted where the Else stands, before it, but not after the Else, at row 4.
    EXPECT_TRUE(canPlace(p.items, 2, ElseIf));
    EXPECT_FALSE(canPlace(p.items, 4, ElseIf));
    Program q = rows({If, Fwd, BlockEnd});
    EXPECT_TRUE(canPlace(q.items, 2, Else));
    EXPECT_FALSE(canPlace(q.items, 0, Else));  // the If itself
}

TEST(PlacementRule, ContinueNeedsAnEnclosingLoop) {
    Program p = rows({While, Fwd, BlockEnd});
    EXPECT_TRUE(canPlace(p.items, 1, Continue));
    EXPECT_FALSE(canPlace(p.items, 0, Continue));
    Program q = rows({Fwd});
    EXPECT_FALSE(canPlace(q.items, 0, Break));
    EXPECT_TRUE(canPlace(q.items, 0, Fwd));
    EXPECT_FALSE(canAppendTag(Continue));
    EXPECT_TRUE(canAppendTag(Fwd));
}

// Continue and Break compile only inside a loop: a loop somewhere above and
// an end somewhere below are not enough.
TEST(PlacementRule, ContinueAndBreakOnlyWhereALoopHoldsTheRow) {
    // what names the case in failure output, snos is the program, row is the insert position, and
    // allowed is the expected answer for both Continue and Break.
    struct Case {
        const char* what;
        std::initializer_list<int> snos;
        int row;
        bool allowed;
    };
    const Case cases[] = {
        {"in an If after a closed While",
         {While, Fwd, BlockEnd, If, Fwd, Else, Fwd, BlockEnd},
         4,
         false},
        {"in an Else after a closed While",
         {While, Fwd, BlockEnd, If, Fwd, Else, Fwd, BlockEnd},
         6,
         false},
        {"between a closed For and a While", {For, BlockEnd, Fwd, While, Fwd, BlockEnd}, 2, false},
        {"before the end of an If after a For", {For, BlockEnd, If, Else, BlockEnd}, 3, false},
        {"in a While body", {While, Fwd, BlockEnd}, 1, true},
        {"before the While's end", {While, Fwd, BlockEnd}, 2, true},
        {"in an Else inside a While", {While, If, Fwd, Else, Fwd, BlockEnd, BlockEnd}, 4, true},
        {"after an inner If, inside the While",
         {While, If, Fwd, Else, Fwd, BlockEnd, BlockEnd},
         6,
         true},
        {"in a For inside an If", {If, For, Fwd, BlockEnd, Else, BlockEnd}, 2, true},
        {"in an If after the For closed inside it",
         {If, For, BlockEnd, Fwd, Else, BlockEnd},
         3,
         false},
    };
    // Both kinds share one answer in every case, so each case checks Continue and Break at the
    // same position.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Program p = rows(c.snos);
        EXPECT_EQ(canPlace(p.items, c.row, Continue), c.allowed);
        EXPECT_EQ(canPlace(p.items, c.row, Break), c.allowed);
    }
}

TEST(DeleteRows, BlockExtentAndCompaction) {
    Program p = rows({If, Fwd, Else, Fwd, BlockEnd, Wait});
    // blockExtent gives the index of a block's last row: the If at 0 runs to its BlockEnd at 4,
    // and the Else at 2 covers only itself.
    EXPECT_EQ(blockExtent(p.items, 0), 4);
    EXPECT_EQ(blockExtent(p.items, 2), 2);
    // deleteRows takes an inclusive range, so rows 0 to 4 go and only the trailing Wait is left.
    deleteRows(p, 0, blockExtent(p.items, 0));
    ASSERT_EQ(p.count(), 1);
    EXPECT_EQ(p.items[0].sno, Wait);

    // Deleting an Else alone: its body joins the previous branch.
    Program q = rows({If, Fwd, Else, Bwd, BlockEnd});
    // Removing only the Else (rows 2 to 2) leaves If, Fwd, Bwd, BlockEnd, and the Bwd keeps depth
    // 1 under the If.
    deleteRows(q, 2, 2);
    ASSERT_EQ(q.count(), 4);
    EXPECT_EQ(depths(q), (std::vector<int>{0, 1, 1, 0}));
}

TEST(CreateRow, RefusesTheThousandAndFirstRow) {
    Program p;
    // Each append has to succeed up to kMaxRows; one more row, even inserted at the front with
    // createRow, is refused and the count does not change.
    for (int i = 0; i < kMaxRows; ++i) ASSERT_TRUE(appendRow(p, Fwd, Fwd));
    EXPECT_FALSE(createRow(p, 0, Wait));
    EXPECT_EQ(p.count(), kMaxRows);
}
