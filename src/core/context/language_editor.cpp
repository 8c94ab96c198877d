/*
 * Holds an editable copy of both languages apart from the LangTable. Edits go only into texts_,
 * and copyColumn pushes them into the table; save and close each do that in their own way. Open
 * reloads both files and refills the grid, so it drops grid edits that were not saved.
 */
#include "core/context/language_editor.h"

#include <cstdio>

namespace flowtile::context {

namespace {

// A CP932 lead byte: its character takes the next byte too.
bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Rows 1..kRows-1 and columns 1..2 only; row 0 and the number column are read-only.
bool textCell(int row, int column) {
    return row >= 1 && row < LanguageEditor::kRows && column >= 1 && column <= 2;
}

}  // namespace

LanguageEditor::LanguageEditor(LangTable& table) : table_(table) { fill(); }

void LanguageEditor::fill() {
    for (int row = 1; row < kRows; ++row)
        for (int language = 0; language < 2; ++language)
            texts_[static_cast<size_t>(row)][static_cast<size_t>(language)] =
                table_.LangMsg[static_cast<size_t>(language)][static_cast<size_t>(row)];
}

std::string LanguageEditor::cell(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return {};
    if (row == 0) return column == 0 ? "No." : languageTitle(column - 1);
    if (column == 0) {
        char number[8];
        // Row 7 gives "007".
        std::snprintf(number, sizeof number, "%03d", row);
        return number;
    }
    return texts_[static_cast<size_t>(row)][static_cast<size_t>(column - 1)];
}

std::string LanguageEditor::setCell(int row, int column, const std::string& text) {
    if (!textCell(row, column)) return cell(row, column);
    std::string kept;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte takes its trail byte along; a lead byte that ends the text stands alone.
        const size_t width = leadByte(c) && i + 1 < text.size() ? 2 : 1;
        // Stopping before a character that would pass kMaxText keeps double-byte characters whole:
        // with 248 bytes kept, a two-byte character ends the text at 248.
        if (kept.size() + width > kMaxText) break;
        // CR LF becomes two spaces, one for each byte.
        if (c == '\r' || c == '\n')
            kept += ' ';
        else
            kept.append(text, i, width);
        i += width;
    }
    texts_[static_cast<size_t>(row)][static_cast<size_t>(column - 1)] = kept;
    return kept;
}

void LanguageEditor::copyColumn(int language) {
    for (int row = 1; row < kRows; ++row)
        table_.LangMsg[static_cast<size_t>(language)][static_cast<size_t>(row)] =
            texts_[static_cast<size_t>(row)][static_cast<size_t>(language)];
}

std::vector<std::string> LanguageEditor::open() {
    std::vector<std::string> failed;
    for (int language = 0; language < 2; ++language)
        if (!table_.loadLanguage(language))
            failed.push_back(table_.LangFile[static_cast<size_t>(language)]);
    fill();
    return failed;
}

std::vector<std::string> LanguageEditor::save() {
    std::vector<std::string> failed;
    for (int language = 0; language < 2; ++language) {
        // Each column goes into the table before its file is written, so a failed write still
        // leaves the edits in use.
        copyColumn(language);
        if (!table_.saveLanguage(language))
            failed.push_back(table_.LangFile[static_cast<size_t>(language)]);
    }
    return failed;
}

void LanguageEditor::close() {
    copyColumn(0);
    copyColumn(1);
}

}  // namespace flowtile::context
