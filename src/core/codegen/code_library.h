// The C code library (functions, defines and variables of the controller
// library, read from C-CodeLibA.Txt / C-CodeLib.Txt) and the rules of the
// C-Code library window: picking an entry, inserting it with blanked
// parameters, the stored text of a code row, the C-Code template and the
// include rewrite. No window here: the Qt dialog binds to CodeLibraryModel.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/codegen/build_target.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::codegen {

struct LibraryEntry {
    std::string no;  // "%3d", numbered from 1 within its list
    std::string type;
    std::string code;
    std::string value;
    std::string comment;
};

enum LibraryTab : int { TabFunc = 0, TabDef = 1, TabVar = 2 };
inline constexpr std::array<const char*, 3> kLibraryTabNames = {"Function", "Defines", "Variable"};
inline constexpr std::array<const char*, 5> kLibraryColumns = {"No.", "Type", "Code", "Value",
                                                               "Comment"};

struct CodeLibrary {
    std::array<std::vector<LibraryEntry>, 3> lists;  // indexed by LibraryTab

    std::vector<LibraryEntry>& list(LibraryTab t) { return lists[static_cast<size_t>(t)]; }
    const std::vector<LibraryEntry>& list(LibraryTab t) const {
        return lists[static_cast<size_t>(t)];
    }
    // Sorts an entry into its list and numbers it.
    void add(LibraryEntry e);
};

// Longest line the reader takes; the rest of a longer line is ignored.
inline constexpr size_t kLibraryLineMax = 1022;

// Parses one line of a library file. False for a skipped line (blank,
// control character first, or a "/" comment line).
bool parseLibraryLine(const std::string& line, LibraryEntry& entry);
// Which list an entry belongs to: "#define" types to Defines, codes with "("
// to Function, the rest to Variable.
LibraryTab libraryTabFor(const LibraryEntry& entry);
// Parses the bytes of a whole library file.
CodeLibrary parseCodeLibrary(const std::string& bytes);
// Reads a library file into `lib`. False (and `lib` untouched) when it cannot be opened.
bool loadCodeLibrary(const std::string& path, CodeLibrary& lib);

// The library file of the board: program folder + "C-CodeLibA.Txt" (ARM)
// or "C-CodeLib.Txt" (PIC).
std::string codeLibraryPath(const context::AppContext& ctx);
inline constexpr const char* kLibraryOpenError = "Can't Open C-CodeLib.Txt";
inline constexpr const char* kLibraryOpenCaption = "File Error";

// The row a code text selects: its name (up to "(" or "[", "wait_ms" when
// empty) searched in the Code column of Function, Defines, Variable; row 0 of
// Function when not found.
struct LibrarySelection {
    LibraryTab tab = TabFunc;
    int row = 0;
};
LibrarySelection selectLibraryEntry(const CodeLibrary& lib, const std::string& codeText);

// Blanks every character between "(" and ")" except ",", and between "[" and
// "]"; brackets and length stay. A missing closing bracket blanks to the end.
std::string blankParameters(const std::string& code);
// The text insertEntry inserts for a library Code: on the Function tab, for
// an If or While condition (`editSno` 1 or 4), the last character (";") goes;
// then the parameters are blanked.
std::string libraryInsertText(const std::string& code, LibraryTab tab, int editSno);

// Inserts `text` into `line` before byte `caret` (clamped to the line).
std::string insertAtCaret(const std::string& line, int caret, const std::string& text);
// Inserts into a C text at (line, column); a missing line is added. The
// caller's caret stays where it was.
void insertIntoText(std::vector<std::string>& lines, int line, int column, const std::string& text);

// The stored text of a code row: code, then "  \t// " + comment when a comment is given.
struct CodeAndComment {
    std::string code;
    std::string comment;
};
CodeAndComment splitCodeComment(const std::string& cmt);
// A Code row's cmt: the code, then (with a comment) the separator and the
// comment.
inline constexpr const char* kCodeCommentSeparator = "  \t// ";
inline constexpr std::size_t kCodeCommentSeparatorBytes = 6;
std::string joinCodeComment(const std::string& code, const std::string& comment);

// The C text of a new C-Code program for the target.
std::vector<std::string> cCodeTemplate(const BuildTarget& target, int tabSpaces);
// After the I/O set-up changed the target: the old include lines (three, or
// five when the fourth names Q_SD) are replaced by the target's.
void rewriteIncludes(std::vector<std::string>& lines, const BuildTarget& target);

// The library window's state without the window.
class CodeLibraryModel {
public:
    CodeLibrary library;
    LibraryTab activeTab = TabFunc;
    std::array<int, 3> selectedRow{0, 0, 0};
    std::string codeText;  // icon style: the code box
    int codeCaret = 0;
    std::string commentText;

    // Showing the window: reads the board's library (on failure the message
    // box "Can't Open C-CodeLib.Txt" / "File Error" and the lists stay);
    // in the icon style also loads editCommand.cmt into the boxes and selects
    // the row it names. False when the file could not be read.
    bool show(context::AppContext& ctx);
    void selectFromCode();
    // The Code of the selected row of the active tab, or empty.
    std::string selectedCode() const;
    // Icon style: inserts into the code box at the caret, caret after it.
    // C-Code style: inserts into the current program's text at (line, column).
    void insertEntry(context::AppContext& ctx, int textLine = 0, int textColumn = 0);
    // OK in the icon style: stores the boxes into editCommand.cmt.
    void accept(context::AppContext& ctx) const;
};

}  // namespace flowtile::codegen
