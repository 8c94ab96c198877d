// One icon program (Main or a sub-program) and the block rules on its rows.
#pragma once

#include <string>
#include <vector>

#include "core/model/command.h"

namespace flowtile::model {

struct Program {
    std::vector<FLOWTILE> items;  // rows in use; count() == items.size() <= kMaxRows
    // Caption text of each row's caption button, kept beside the rows (a
    // visual element: recomputed when a row is read, edited or pasted, so a
    // language switch shows only on rows refreshed after it).
    std::vector<std::string> captions;
    bool modified = false;
    std::string filePath;    // the program's file (empty for a new program)
    std::string statusText;  // status panel 2: the file path or an open/save error
    std::string caption;     // window caption
    int scrollV = 0;
    int scrollH = 0;
    // Per window clipboard marks: whether the last clipboard operation here
    // was a cut or a copy, and which rows are highlighted.
    bool cutChecked = false;
    bool copyChecked = false;
    std::vector<bool> highlighted;
    // C-Code style: the program text, one entry per line (8-bit bytes).
    std::vector<std::string> textLines;
    long long textFileTime = 0;

    int count() const { return static_cast<int>(items.size()); }
    void clearRows();
};

// Depth of a new row of kind `sno` placed at `row`, from the row above.
int depthForNewRow(const std::vector<FLOWTILE>& items, int row, int sno);

// Inserts a row of kind `sno` at `row` (0..count), moving later rows down,
// with its depth from the depth rule. `cno` is `blockEndCno` for a BlockEnd
// and 0 otherwise; values 0, comment empty. Returns false when the program
// already holds kMaxRows rows or `row` is out of range (nothing changes).
bool createRow(Program& p, int row, int sno, int blockEndCno = 0);

// Appends a row as the file reader and paste do (depth rule, given cno).
bool appendRow(Program& p, int sno, int cno);

// Removes rows first..last (inclusive) and re-depths the rows that move up
// by the compaction rule.
void deleteRows(Program& p, int first, int last);

// Last row of the block that starts at `row`.
int blockExtent(const std::vector<FLOWTILE>& items, int row);

// Whether a new command of palette Tag `tag` may be inserted before `row`.
// Appending (row == count) is handled by the caller (see canAppend).
// Continue and Break also need a While or For whose block holds the new row
// (loopEncloses): after a closed loop the C compiler would refuse them.
bool canPlace(const std::vector<FLOWTILE>& items, int row, int tag);

// Whether a row inserted before `row` stands inside the body of a While or
// For (directly or inside If branches within it).
bool loopEncloses(const std::vector<FLOWTILE>& items, int row);

// Tags 0, 2, 3, 6 and 7 can never be appended after the last row.
constexpr bool canAppendTag(int tag) {
    return !(tag == 0 || tag == 2 || tag == 3 || tag == 6 || tag == 7);
}

}  // namespace flowtile::model
