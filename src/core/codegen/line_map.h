// Where each line of a generated User.c came from: the program and row whose
// statement it is, or no row at all (include lines, prototypes, the frame of
// a function). Filled alongside the text while it is generated; the text
// itself is never touched by it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace flowtile::codegen {

struct LineOrigin {
    int slot = -1;  // program slot (0 Main, n Sub-n); -1 for a line of no row
    int row = -1;   // 0-based row of that program
    bool isRow() const { return slot >= 0 && row >= 0; }
    bool operator==(const LineOrigin&) const = default;
};

class LineMap {
public:
    void clear() {
        entries_.clear();
        finished_ = false;
    }
    // The text entries from the last one recorded up to (not including)
    // entry `end` belong to `origin`.
    void extendTo(size_t end, LineOrigin origin = {}) {
        if (entries_.size() < end) entries_.resize(end, origin);
    }
    // Called once the text is complete: lines not yet recorded belong to no
    // row, and an entry holding line breaks of its own (a code row of
    // several lines) counts as the file lines it becomes.
    void finish(const std::vector<std::string>& text);
    // Origin of line `line` (1-based) of the written file; no row when the
    // line is outside the text.
    LineOrigin at(int line) const;
    size_t lineCount() const { return entries_.size(); }

private:
    std::vector<LineOrigin> entries_;
    bool finished_ = false;
};

}  // namespace flowtile::codegen
