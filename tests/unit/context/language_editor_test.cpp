/*
 * Checks `LanguageEditor`, a grid over a `LangTable`. Row 0 holds titles, column 0 holds the
 * three-digit message numbers, and columns 1 and 2 hold languages 0 and 1. `setCell` returns the
 * text the cell actually kept. Edits stay in the grid until `close` or `save` copies them into the
 * table, and `save` also writes both files. `open` reloads from disk and drops the grid's edits,
 * while `save` and `open` return the paths that failed.
 */
#include "core/context/language_editor.h"

#include <gtest/gtest.h>

#include "app/temp_folder.h"

using namespace flowtile::context;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

class LanguageEditorTest : public ::testing::Test {
protected:
    TempFolder dir;
    LangTable table;

    void SetUp() override {
        // Language 0 has entries 001 and 199 and language 1 has 001 and 002, so some rows are
        // empty in one language.
        table.LangFile = {dir / "Japanese.Txt", dir / "English.Txt"};
        writeBytes(table.LangFile[0], "[001]:\x83\x74\x83\x40\x83\x43\x83\x8b\r\n[199]:last\r\n");
        writeBytes(table.LangFile[1], "[001]:File\r\n[002]:Edit\r\n");
        table.loadLanguage(0);
        table.loadLanguage(1);
    }
};

TEST_F(LanguageEditorTest, GridShowsBothLanguagesSideBySide) {
    LanguageEditor e(table);
    EXPECT_EQ(e.cell(0, 0), "No.");
    EXPECT_EQ(e.cell(0, 1), languageTitle(0));
    EXPECT_EQ(e.cell(0, 2), "English");
    EXPECT_EQ(e.cell(1, 0), "001");
    // Row numbers are message numbers, zero-padded to three digits.
    EXPECT_EQ(e.cell(199, 0), "199");
    EXPECT_EQ(e.cell(1, 1), "\x83\x74\x83\x40\x83\x43\x83\x8b");
    EXPECT_EQ(e.cell(1, 2), "File");
    EXPECT_EQ(e.cell(199, 1), "last");
    EXPECT_EQ(e.cell(2, 1), "");
    // Titles and numbers cannot be edited.
    EXPECT_EQ(e.setCell(0, 1, "x"), languageTitle(0));
    EXPECT_EQ(e.setCell(5, 0, "x"), "005");
    // Row 200 is past the grid and reads as empty.
    EXPECT_EQ(e.cell(200, 1), "");
}

TEST_F(LanguageEditorTest, EditSaveReopenRoundTrip) {
    LanguageEditor e(table);
    e.setCell(2, 2, "Edit it");
    e.setCell(150, 1, "\x95\xd2\x8f\x57");  // CP932 text
    // Clearing a cell must also survive the round trip through the file.
    e.setCell(1, 2, "");
    // An empty list means both files were written.
    EXPECT_TRUE(e.save().empty());

    LangTable fresh;
    fresh.LangFile = table.LangFile;
    LanguageEditor reopened(fresh);
    EXPECT_TRUE(reopened.open().empty());
    for (int row = 1; row < LanguageEditor::kRows; ++row)
        for (int column = 1; column <= 2; ++column)
            EXPECT_EQ(reopened.cell(row, column), e.cell(row, column)) << row << "," << column;
    // Saving also updated the original table's texts, which now equal what a fresh load reads.
    EXPECT_EQ(fresh.LangMsg, table.LangMsg);
    EXPECT_EQ(fresh.msg(1, 2), "Edit it");
}

TEST_F(LanguageEditorTest, ClosingWithoutSavingChangesTheTextsButNotTheFiles) {
    const std::string japanese = readBytes(table.LangFile[0]);
    const std::string english = readBytes(table.LangFile[1]);
    LanguageEditor e(table);
    e.setCell(2, 2, "Changed");
    EXPECT_EQ(table.msg(1, 2), "Edit");  // not yet: the grid holds it
    // `close` moves the grid's edits into the table but leaves both files as they were.
    e.close();
    EXPECT_EQ(table.msg(1, 2), "Changed");
    EXPECT_EQ(readBytes(table.LangFile[0]), japanese);
    EXPECT_EQ(readBytes(table.LangFile[1]), english);
}

TEST_F(LanguageEditorTest, OpenDiscardsTheGridsEditsAndReportsAMissingFile) {
    LanguageEditor e(table);
    e.setCell(2, 2, "Changed");
    // With file 0 removed, `open` reports only that path and reloads the other language from disk,
    // losing the grid edit.
    std::remove(table.LangFile[0].c_str());
    const auto failed = e.open();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], table.LangFile[0]);
    EXPECT_EQ(e.cell(2, 2), "Edit");
    EXPECT_EQ(e.cell(1, 1), "");  // that language is empty, as at start-up
}

TEST_F(LanguageEditorTest, AFileThatCannotBeWrittenIsNamedAndTheOtherIsStillWritten) {
    // A path under a missing folder makes only that language's write fail.
    table.LangFile[0] = dir / "no/such/folder/Japanese.Txt";
    LanguageEditor e(table);
    e.setCell(3, 1, "ja");
    e.setCell(3, 2, "three");
    const auto failed = e.save();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], table.LangFile[0]);
    EXPECT_NE(readBytes(table.LangFile[1]).find("[003]:three\r\n"), std::string::npos);
    EXPECT_EQ(table.msg(0, 3), "ja");  // the texts are in use all the same
}

TEST_F(LanguageEditorTest, TextsAreKeptAsTheirFileReadsThemBack) {
    LanguageEditor e(table);
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
    };
    const std::string longAscii(300, 'a');
    // 124 two-byte characters are 248 bytes; the 125th would pass 249.
    std::string wide;
    // 130 pairs make 260 bytes, more than the 249-byte limit.
    for (int i = 0; i < 130; ++i) wide += "\x82\xa0";
    const Case cases[] = {
        {"line breaks become spaces", "one\r\ntwo\nthree", "one  two three"},
        {"cut at 249 bytes", longAscii, std::string(249, 'a')},
        {"never inside a two-byte character", wide, wide.substr(0, 248)},
    };
    // Each case uses its own row, from 10 upward, so the reload below can check all of them.
    int row = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e.setCell(row, 2, c.typed), c.kept);
        EXPECT_EQ(e.cell(row, 2), c.kept);
        ++row;
    }
    ASSERT_TRUE(e.save().empty());
    LangTable fresh;
    fresh.LangFile = table.LangFile;
    ASSERT_TRUE(fresh.loadLanguage(1));
    // What the grid kept must be exactly what the saved file reads back.
    for (int r = 10; r < row; ++r) EXPECT_EQ(fresh.msg(1, r), e.cell(r, 2)) << r;
}

}  // namespace
