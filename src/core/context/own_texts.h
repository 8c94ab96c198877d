// Flowtile's own texts that are not numbered messages: window and button
// texts the windows are given in one language only. Each has a rendering in
// both languages; the interface in the language a text was given in shows it
// exactly as given, the other interface shows its rendering.
#pragma once

#include <string>

namespace flowtile::context {

enum class OwnText {
    ClockCaption,           // the clock window's title: 時刻設定
    ClockSet,               // btnTimeSet: 時刻設定
    ClockGet,               // btnTimeGet: 時刻取得
    ProgramModified,        // a program window's status panel 1: 変更
    ProgramSaved,           // ... and 保存
    LanguageEditorCaption,  // 二カ国語メッセージリスト
    SetupButton,            // the main window's btnSetup: "Setup"
    SetupHint,              // ... its hint "I/O Setup"
    DownLoadBox,            // the build window's ckDownLoad: "DownLoad"
    UserProgramLabel,       // the download window's lblPname: "User Program"
    YesButton,              // the question dialog's "Yes" ...
    NoButton,               // ... and "No"
    PrintFile,              // the printed header "File：" ...
    PrintDate,              // ... "Date：" ...
    PrintPage,              // ... and the footer's "Page:"
    RobotMenu,              // Option: choose the robot
    RobotQuestion,          // the robot dialog's question
    RobotNextStart,         // the robot chosen applies from the next start
};

// `text` in `language` (0 Japanese, 1 English), in the system code page.
const std::string& ownText(OwnText text, int language);

}  // namespace flowtile::context
