/*
 * Reads the controller's C code library into three lists and supplies the text rules of the
 * library window. Each file line goes through parseLibraryLine, then CodeLibrary::add sorts it
 * with libraryTabFor and numbers it within its list. CodeLibraryModel ties these together: show
 * loads the board's file and splits the edited command's text into code and comment, and
 * selectFromCode picks the matching row. insertEntry blanks the chosen entry's parameters and puts
 * it at the caret, and accept joins code and comment back into the command. The template and
 * include rewrite build or adjust the text of a C-Code program.
 */
#include "core/codegen/code_library.h"

#include <algorithm>
#include <cstdio>

#include "core/context/app_context.h"
#include "core/model/program_file.h"
#include "core/support/text_file.h"

namespace flowtile::codegen {

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Leading and trailing characters with codes up to 32 removed.
std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

void skipBlanksAndTabs(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// Text from i up to (not including) the first of `stops`, or to the end.
std::string takeUntil(const std::string& s, size_t& i, const char* stops) {
    // i is left on the stop character itself, not past it, so the caller skips or reads it next.
    size_t e = s.find_first_of(stops, i);
    if (e == std::string::npos) e = s.size();
    std::string piece = s.substr(i, e - i);
    i = e;
    return piece;
}

// Two slashes followed by 80 dashes, 82 characters in all.
std::string separatorLine() { return "//" + std::string(80, '-'); }

}  // namespace

void CodeLibrary::add(LibraryEntry e) {
    auto& l = list(libraryTabFor(e));
    // The number is the list's size before the push plus 1, so each list counts from 1 on its own;
    // for example, the fourth define gets "  4".
    char no[16];
    std::snprintf(no, sizeof no, "%3d", static_cast<int>(l.size()) + 1);
    e.no = no;
    l.push_back(std::move(e));
}

LibraryTab libraryTabFor(const LibraryEntry& entry) {
    // The order of tests matters: a #define whose code holds "(" still goes to Defines.
    if (contains(entry.type, "#define")) return TabDef;
    if (contains(entry.code, "(")) return TabFunc;
    return TabVar;
}

bool parseLibraryLine(const std::string& line, LibraryEntry& entry) {
    const std::string s = line.substr(0, std::min(line.size(), kLibraryLineMax));
    if (s.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(s[0]);
    // Lines starting with a control character are skipped, including a tab or the CR of an empty
    // CRLF line.
    if (first < ' ' || first == '/') return false;

    LibraryEntry e;
    // Type: the first word with its space; a qualifier takes the next word too.
    size_t i = s.find(' ');
    // With no space the whole line is the type and i is at the end, so code, value and comment all
    // stay empty.
    if (i == std::string::npos) {
        e.type = s;
        i = s.size();
    } else {
        e.type = s.substr(0, i + 1);
        ++i;
    }
    // A qualifier pulls in the following word up to the next space, so "const int" stays one type.
    if (contains(e.type, "const") || contains(e.type, "volatile")) e.type += takeUntil(s, i, " ");
    e.type = trimmed(e.type);

    skipBlanksAndTabs(s, i);
    // The code ends only at a tab, so a code holding spaces such as "f(int a)" stays whole.
    e.code = trimmed(takeUntil(s, i, "\t"));

    skipBlanksAndTabs(s, i);
    const std::string piece = trimmed(takeUntil(s, i, "\t\r\n"));
    // A third field holding "//" becomes the whole comment and leaves value empty. For example,
    // "5\t// n" gives value "5" and comment "// n", while "5  // n" gives an empty value and
    // comment "5  // n".
    if (contains(piece, "//")) {
        e.comment = piece;
    } else {
        e.value = piece;
        while (i < s.size() && s[i] == ' ') ++i;
        e.comment = trimmed(takeUntil(s, i, "\r\n"));
    }
    entry = std::move(e);
    return true;
}

CodeLibrary parseCodeLibrary(const std::string& bytes) {
    CodeLibrary lib;
    size_t start = 0;
    while (start < bytes.size()) {
        // Lines end at LF; a CR before it stays in the line and is dropped by the stops and trims
        // in parseLibraryLine.
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        LibraryEntry e;
        if (parseLibraryLine(bytes.substr(start, end - start), e)) lib.add(std::move(e));
        // A last line without LF is still parsed, after which start passes the end and the loop
        // stops.
        start = end + 1;
    }
    return lib;
}

bool loadCodeLibrary(const std::string& path, CodeLibrary& lib) {
    const support::Expected<std::string> bytes = support::readFileBytes(path);
    // On a read failure lib is not assigned, so the caller's earlier lists stay.
    if (!bytes) return false;
    lib = parseCodeLibrary(*bytes);
    return true;
}

std::string codeLibraryPath(const context::AppContext& ctx) {
    return ctx.programFolder + (ctx.io.boardArm ? "C-CodeLibA.Txt" : "C-CodeLib.Txt");
}

LibrarySelection selectLibraryEntry(const CodeLibrary& lib, const std::string& codeText) {
    // The name is the text before the first "(" or, without one, before the first "["; with
    // neither it is the whole text. For example, "motor(10, 20);" gives "motor".
    size_t cut = codeText.find('(');
    if (cut == std::string::npos) cut = codeText.find('[');
    std::string name = codeText.substr(0, cut);
    if (name.empty()) name = "wait_ms";
    // Tabs are searched in the order Function, Defines, Variable, and the first Code containing
    // the name as a substring wins.
    for (LibraryTab tab : {TabFunc, TabDef, TabVar}) {
        const auto& l = lib.list(tab);
        for (size_t r = 0; r < l.size(); ++r)
            if (l[r].code.find(name) != std::string::npos) return {tab, static_cast<int>(r)};
    }
    // Nothing matched: the first Function row.
    return {TabFunc, 0};
}

std::string blankParameters(const std::string& code) {
    std::string out = code;
    char closing = 0;  // the bracket that ends the blanked run, 0 outside one
    for (char& c : out) {
        if (closing) {
            if (c == closing)
                closing = 0;
            else if (!(closing == ')' && c == ','))
                c = ' ';
        } else if (c == '(') {
            closing = ')';
        } else if (c == '[') {
            closing = ']';
        }
    }
    return out;
}

std::string libraryInsertText(const std::string& code, LibraryTab tab, int editSno) {
    std::string text = code;
    // pop_back removes whatever the last character is; it does not check that it is ';'.
    if (tab == TabFunc && (editSno == 1 || editSno == 4) && !text.empty()) text.pop_back();
    return blankParameters(text);
}

std::string insertAtCaret(const std::string& line, int caret, const std::string& text) {
    // A caret past the end appends and a negative one prepends.
    const size_t at = static_cast<size_t>(std::clamp(caret, 0, static_cast<int>(line.size())));
    std::string out = line;
    out.insert(at, text);
    return out;
}

void insertIntoText(std::vector<std::string>& lines, int line, int column,
                    const std::string& text) {
    if (line < 0) line = 0;
    // A line beyond the text grows it with empty lines up to that index; a negative line means the
    // first.
    if (static_cast<size_t>(line) >= lines.size()) lines.resize(static_cast<size_t>(line) + 1);
    auto& l = lines[static_cast<size_t>(line)];
    l = insertAtCaret(l, column, text);
}

CodeAndComment splitCodeComment(const std::string& cmt) {
    // Split at the first tab followed by "// ". The trim removes the two spaces joinCodeComment
    // puts before the tab, so "x = 1;  \t// set" gives code "x = 1;" and comment "set".
    const size_t p = cmt.find("\t// ");
    if (p == std::string::npos) return {cmt, {}};
    return {trimmed(cmt.substr(0, p)), cmt.substr(p + 4)};
}

std::string joinCodeComment(const std::string& code, const std::string& comment) {
    // Without a comment no separator is added, so splitting the result finds no comment again.
    if (comment.empty()) return code;
    return code + kCodeCommentSeparator + comment;
}

std::vector<std::string> cCodeTemplate(const BuildTarget& target, int tabSpaces) {
    std::vector<std::string> lines = includeLines(target);
    lines.push_back(separatorLine());
    lines.push_back("// Program Name : ");
    lines.push_back(separatorLine());
    lines.push_back("void user_main(void)");
    lines.push_back("{");
    // The body holds a single ";" indented by the tab setting, clamped to 0..kMaxTabSpaces.
    lines.push_back(
        std::string(static_cast<size_t>(std::clamp(tabSpaces, 0, context::kMaxTabSpaces)), ' ') +
        ";");
    lines.push_back("}");
    lines.push_back(separatorLine());
    return lines;
}

void rewriteIncludes(std::vector<std::string>& lines, const BuildTarget& target) {
    auto drop = [&lines](size_t n) {
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(n, lines.size())));
    };
    // The first three lines go whatever they hold. If the next line names Q_SD, as in the ARM set
    // (Q_Main, Q_I2C, Q_SIO, Q_SD, Q_RTC), two more go, so five ARM or three PIC include lines are
    // replaced.
    drop(3);
    if (!lines.empty() && contains(lines.front(), "Q_SD")) drop(2);
    const auto inc = includeLines(target);
    lines.insert(lines.begin(), inc.begin(), inc.end());
}

// ---- the window's model -------------------------------------------------------

bool CodeLibraryModel::show(context::AppContext& ctx) {
    const bool loaded = loadCodeLibrary(codeLibraryPath(ctx), library);
    // The answer to the message is not used; the window opens either way with the lists it already
    // had.
    if (!loaded)
        ctx.ui->ask(kLibraryOpenError, kLibraryOpenCaption, context::Icon::None,
                    context::Buttons::OkCancel);
    // In the icon style the edited command's stored text is split into the code and comment boxes;
    // in the C-Code style the boxes are left alone.
    if (!ctx.codeStyle()) {
        const CodeAndComment parts = splitCodeComment(ctx.store.editCommand.cmt);
        codeText = parts.code;
        commentText = parts.comment;
    }
    selectFromCode();
    return loaded;
}

void CodeLibraryModel::selectFromCode() {
    const LibrarySelection sel = selectLibraryEntry(library, codeText);
    activeTab = sel.tab;
    selectedRow[static_cast<size_t>(sel.tab)] = sel.row;
    // The caret goes to the end of the code, so an insert without a caret move appends.
    codeCaret = static_cast<int>(codeText.size());
}

std::string CodeLibraryModel::selectedCode() const {
    const auto& l = library.list(activeTab);
    const int row = selectedRow[static_cast<size_t>(activeTab)];
    // An out-of-range selection, such as row 0 of an empty list, gives empty text.
    if (row < 0 || static_cast<size_t>(row) >= l.size()) return {};
    return l[static_cast<size_t>(row)].code;
}

void CodeLibraryModel::insertEntry(context::AppContext& ctx, int textLine, int textColumn) {
    if (ctx.codeStyle()) {
        // No command is being edited in the C-Code style, so no ";" is dropped.
        const std::string text = libraryInsertText(selectedCode(), activeTab, 0);
        model::Program& p = ctx.store.current();
        insertIntoText(p.textLines, textLine, textColumn, text);
        // The text was changed directly, so the program is flagged modified and the store is told
        // about its rows.
        ctx.store.setModified(ctx.store.currentProgram, true);
        ctx.store.notifyRows(ctx.store.currentProgram);
        return;
    }
    const std::string text =
        libraryInsertText(selectedCode(), activeTab, ctx.store.editCommand.sno);
    // Clamped so an out-of-range caret gives a valid insert point and a consistent caret after it.
    codeCaret = std::clamp(codeCaret, 0, static_cast<int>(codeText.size()));
    std::string joined = insertAtCaret(codeText, codeCaret, text);
    // The row line of the program file holds so much: an entry that does not
    // fit is not inserted.
    if (joinCodeComment(joined, commentText).size() > model::kMaxRowTextBytes) return;
    codeText = std::move(joined);
    // The caret moves past the inserted text, for example from 3 to 8 for a 5-byte insert.
    codeCaret += static_cast<int>(text.size());
}

void CodeLibraryModel::accept(context::AppContext& ctx) const {
    // In the C-Code style inserts already went into the program text, so nothing is stored.
    if (ctx.codeStyle()) return;
    ctx.store.editCommand.cmt = joinCodeComment(codeText, commentText);
}

}  // namespace flowtile::codegen
