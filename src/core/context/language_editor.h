// The language editor's model: both languages side by side in a grid of 200
// rows (row 0 the titles, rows 1..199 one message each) and 3 columns
// (number, Japanese, English). The view shows and edits it; the rules live here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/context/messages.h"

namespace flowtile::context {

class LanguageEditor {
public:
    static constexpr int kRows = 200;
    static constexpr int kColumns = 3;
    // The longest text a language file line carries whole: a line is read in
    // pieces of 255 characters and "[NNN]:" takes six of them.
    static constexpr size_t kMaxText = 249;

    // Fills the grid from the table.
    explicit LanguageEditor(LangTable& table);

    // Row 0: "No.", the two column titles; column 0: "001" ... "199"; the rest
    // the texts (8-bit, file code page).
    std::string cell(int row, int column) const;
    // Only text cells (rows 1..199, columns 1..2) can be edited. A text is kept
    // as its file would read it back: line breaks become spaces and it is cut
    // to kMaxText bytes at a character boundary. Returns the text kept.
    std::string setCell(int row, int column, const std::string& text);

    // Open: both languages reloaded from their configured files and the grid
    // refilled. Returns the files that could not be read (those languages are
    // empty, as at start-up).
    std::vector<std::string> open();
    // Save: both columns into the table, then both files written to their
    // configured paths. Returns the files that could not be written; the other
    // file is written all the same.
    std::vector<std::string> save();
    // Closing, however it happens: the grid's texts become the texts in use.
    void close();

private:
    void fill();
    void copyColumn(int language);

    LangTable& table_;
    std::array<std::array<std::string, 2>, kRows> texts_{};
};

}  // namespace flowtile::context
