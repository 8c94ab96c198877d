/*
 * Edits an icon program's rows while keeping each row's indent consistent with the blocks around
 * it, and decides where block commands may go. createRow and appendRow take a new row's depth from
 * the row above, and deleteRows re-derives the depth of every row that moves up. Each edit keeps
 * captions and highlighted as long as items. blockExtent, canPlace and loopEncloses only read rows
 * and rely on those indents to find block ends and enclosing loops.
 */
#include "core/model/program.h"

#include <algorithm>

namespace flowtile::model {

void Program::clearRows() {
    items.clear();
    captions.clear();
    highlighted.clear();
}

int depthForNewRow(const std::vector<FLOWTILE>& items, int row, int sno) {
    // For example, after an If at depth 0 a new row takes depth 1, and a new BlockEnd there takes
    // 0+1-1 = 0.
    if (row <= 0 || items.empty()) return 0;
    const FLOWTILE& above = items[static_cast<size_t>(row - 1)];
    int depth = above.indent;
    if (opensLevel(above.sno)) depth += 1;
    if (sno == BlockEnd || sno == ElseIf || sno == Else) depth -= 1;
    return depth < 0 ? 0 : depth;
}

static void insertAt(Program& p, int row, FLOWTILE rec) {
    p.items.insert(p.items.begin() + row, std::move(rec));
    p.captions.insert(p.captions.begin() + std::min<size_t>(row, p.captions.size()), std::string());
    p.highlighted.insert(p.highlighted.begin() + std::min<size_t>(row, p.highlighted.size()), false);
}

bool createRow(Program& p, int row, int sno, int blockEndCno) {
    if (p.count() >= kMaxRows || row < 0 || row > p.count()) return false;
    // The parallel vectors are first brought to the length of items, so the new row's caption and
    // mark land at the same index.
    p.captions.resize(p.items.size());
    p.highlighted.resize(p.items.size());
    FLOWTILE rec;
    rec.sno = sno;
    rec.cno = sno == BlockEnd ? blockEndCno : 0;
    rec.indent = depthForNewRow(p.items, row, sno);
    insertAt(p, row, std::move(rec));
    return true;
}

bool appendRow(Program& p, int sno, int cno) {
    if (!createRow(p, p.count(), sno, cno)) return false;
    // createRow keeps cno only for a BlockEnd, so the given cno is set here on every appended row.
    p.items.back().cno = cno;
    return true;
}

// Depth of a row that moved up under row `p` (the compaction rule).
static int compactedDepth(const FLOWTILE& above, int sno) {
    const bool aboveOpens = opensLevel(above.sno);
    // For example, a BlockEnd under a plain row at depth 2 moves to depth 1, while under an If at
    // depth 2 it stays at 2.
    if (sno == BlockEnd) return aboveOpens ? above.indent : std::max(0, above.indent - 1);
    if (sno == ElseIf || sno == Else) {
        return (above.sno == If || above.sno == ElseIf) ? above.indent
                                                          : std::max(0, above.indent - 1);
    }
    return aboveOpens ? above.indent + 1 : above.indent;
}

void deleteRows(Program& p, int first, int last) {
    const int n = p.count();
    if (first < 0) first = 0;
    if (last >= n) last = n - 1;
    if (first > last) return;
    p.captions.resize(p.items.size());
    p.highlighted.resize(p.items.size());
    p.items.erase(p.items.begin() + first, p.items.begin() + last + 1);
    p.captions.erase(p.captions.begin() + first, p.captions.begin() + last + 1);
    p.highlighted.erase(p.highlighted.begin() + first, p.highlighted.begin() + last + 1);
    // Every row from `first` on has moved up: re-depth them in order.
    for (int r = first; r < p.count(); ++r) {
        FLOWTILE& rec = p.items[static_cast<size_t>(r)];
        // Each row is measured against the already corrected row above it, and the top row always
        // gets depth 0.
        rec.indent = r == 0 ? 0 : compactedDepth(p.items[static_cast<size_t>(r - 1)], rec.sno);
    }
}

int blockExtent(const std::vector<FLOWTILE>& items, int row) {
    const int n = static_cast<int>(items.size());
    // Out-of-range rows and rows other than If, While or For are their own extent. A head with no
    // BlockEnd at its depth extends to the last row.
    if (row < 0 || row >= n) return row;
    const FLOWTILE& head = items[static_cast<size_t>(row)];
    if (head.sno != If && head.sno != While && head.sno != For) return row;
    for (int r = row + 1; r < n; ++r) {
        const FLOWTILE& rec = items[static_cast<size_t>(r)];
        if (rec.sno == BlockEnd && rec.indent == head.indent) return r;
    }
    return n - 1;
}

bool canPlace(const std::vector<FLOWTILE>& items, int s, int tag) {
    const int n = static_cast<int>(items.size());
    // An IoSetup fits only at the top, and only when the first row is not already one.
    if (tag == IoSetup) return s == 0 && (n == 0 || items[0].sno != IoSetup);
    if (tag != Else && tag != ElseIf && tag != Continue && tag != Break) return true;
    if (s < 0 || s >= n) return false;
    const int d = items[static_cast<size_t>(s)].indent;
    auto at = [&](int r) -> const FLOWTILE& { return items[static_cast<size_t>(r)]; };

    if (tag == Else || tag == ElseIf) {
        bool closed = false;
        // Scanning down at the new row's depth, the block must close with a BlockEnd (for ElseIf,
        // also with a later ElseIf or Else). An Else is refused when a further ElseIf or Else
        // follows it.
        for (int r = s; r < n; ++r) {
            if (at(r).indent != d) continue;
            const int k = at(r).sno;
            if (tag == Else && (k == ElseIf || k == Else)) return false;
            if (k == BlockEnd || (tag == ElseIf && (k == ElseIf || k == Else))) {
                closed = true;
                break;
            }
        }
        if (!closed) return false;
        // Scanning up at that depth, an ElseIf allows either tag. An Else allows only an ElseIf
        // placed directly before it. The If must lie above the row the new one goes before.
        for (int r = s; r >= 0; --r) {
            if (at(r).indent != d) continue;
            const int k = at(r).sno;
            if (k == ElseIf) return true;
            if (k == Else) return tag == ElseIf && r == s;
            if (k == If) return r != s;
        }
        return false;
    }

    // Continue / Break: a BlockEnd must follow, and a loop must be above.
    bool endFollows = false;
    // This needs some BlockEnd below, at any depth. The nearest While or For at or above must not
    // be the row the new one goes before.
    for (int r = s; r < n; ++r) {
        if (at(r).sno == BlockEnd) {
            endFollows = true;
            break;
        }
    }
    if (!endFollows) return false;
    bool loopAbove = false;
    for (int r = s; r >= 0; --r) {
        if (at(r).sno == While || at(r).sno == For) {
            loopAbove = r != s;
            break;
        }
    }
    return loopAbove && loopEncloses(items, s);
}

bool loopEncloses(const std::vector<FLOWTILE>& items, int s) {
    if (s <= 0 || s > static_cast<int>(items.size())) return false;
    auto isOpener = [](int k) { return k >= If && k <= For; };
    const FLOWTILE& above = items[static_cast<size_t>(s - 1)];
    // The depth the new row takes; each opener above at a smaller depth
    // holds it, the nearest first.
    int depth = above.indent + (isOpener(above.sno) ? 1 : 0);
    // For example, with rows While (0) and If (1), inserting at 2 gives depth 2. The If at 1 is
    // not a loop, so the depth becomes 1, and then the While at 0 encloses the row, giving true.
    for (int r = s - 1; r >= 0 && depth > 0; --r) {
        const FLOWTILE& row = items[static_cast<size_t>(r)];
        if (!isOpener(row.sno) || row.indent >= depth) continue;
        if (row.sno == While || row.sno == For) return true;
        depth = row.indent;
    }
    return false;
}

}  // namespace flowtile::model
