/*
 * Maps each OwnText to a fixed Japanese and English rendering written in UTF-8, and hands them out
 * converted to CP932. The table is built on first use and kept for the run, so callers may hold
 * the returned references.
 */
#include "core/context/own_texts.h"

#include <array>

#include "core/support/codepage.h"

namespace flowtile::context {

namespace {

struct Rendering {
    OwnText text;
    const char* japanese;  // UTF-8
    const char* english;
};

// In the order of OwnText.
constexpr Rendering kTexts[] = {
    {OwnText::ClockCaption, "時刻設定", "Clock Setting"},
    {OwnText::ClockSet, "時刻設定", "Set Time"},
    {OwnText::ClockGet, "時刻取得", "Get Time"},
    {OwnText::ProgramModified, "変更", "Modified"},
    {OwnText::ProgramSaved, "保存", "Saved"},
    {OwnText::LanguageEditorCaption, "二カ国語メッセージリスト", "Bilingual Message List"},
    {OwnText::SetupButton, "設定", "Setup"},
    {OwnText::SetupHint, "I/O設定", "I/O Setup"},
    {OwnText::DownLoadBox, "ダウンロード", "DownLoad"},
    {OwnText::UserProgramLabel, "ユーザープログラム", "User Program"},
    {OwnText::YesButton, "はい", "Yes"},
    {OwnText::NoButton, "いいえ", "No"},
    {OwnText::PrintFile, "ファイル：", "File："},
    {OwnText::PrintDate, "日付：", "Date："},
    {OwnText::PrintPage, "ページ:", "Page:"},
    {OwnText::RobotMenu, "ロボットの種類...", "Robot..."},
    {OwnText::RobotQuestion, "お使いのロボットを選んで下さい。", "Which robot do you use?"},
    {OwnText::RobotNextStart, "選んだロボットは Flowtile を次に起動したときから使われます。",
     "Flowtile uses the robot you chose from its next start."},
};
constexpr size_t kCount = sizeof kTexts / sizeof kTexts[0];

// Checked at compile time: each entry must sit at the index of its enum value, because ownText
// indexes kTexts by that value.
constexpr bool inOrder() {
    for (size_t i = 0; i < kCount; ++i)
        if (static_cast<size_t>(kTexts[i].text) != i) return false;
    return true;
}
static_assert(inOrder(), "kTexts lists the texts in the order of OwnText");

// Both renderings of every text in the code page, converted once.
using Table = std::array<std::array<std::string, 2>, kCount>;
const Table& table() {
    // A function-local static, converted once on first call; C++ makes that initialization happen
    // once even with several threads.
    static const Table t = [] {
        Table out;
        for (size_t i = 0; i < kCount; ++i)
            out[i] = {support::utf8ToCp932(kTexts[i].japanese),
                      support::utf8ToCp932(kTexts[i].english)};
        return out;
    }();
    return t;
}

}  // namespace

const std::string& ownText(OwnText text, int language) {
    // Language 1 selects English; any other value falls back to Japanese.
    return table()[static_cast<size_t>(text)][language == 1 ? 1 : 0];
}

}  // namespace flowtile::context
