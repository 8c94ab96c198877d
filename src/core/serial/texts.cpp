#include "core/serial/texts.h"

#include "core/support/codepage.h"

namespace flowtile::serial {

namespace {
// Japanese texts are written here in UTF-8 and handed on in the file code page.
std::string ja(const char* utf8) { return app::utf8ToCp932(utf8); }
}  // namespace

std::string openFailureText(int language, bool settingsWindow, const std::string& portName) {
    if (language == 1) {
        return "Can't connect to " + portName +
               (settingsWindow ? ". Please select another port." : ". Please check the cable.");
    }
    return portName + (settingsWindow ? ja(" は使用出来ません\n接続ポートを変えて下さい")
                                      : ja(" に接続出来ません\n接続ケーブルを確認して下さい"));
}

std::string disconnectText(int language, const std::string& portName) {
    if (language == 1) return portName + " Disconnected! Please Retry COM Setup";
    return portName + ja(" との通信が切断されました。\n接続ケーブルを確認して、"
                         "通信設定をもう一度やり直してください");
}

std::string disconnectCaption(int language) { return language == 1 ? "Confirm" : ja("確認"); }

std::string searchFoundText(int language, const std::string& portName) {
    if (language == 1) return "A connection has been found on " + portName;
    return portName + ja(" を接続ポートとして認識しました。");
}
std::string searchFoundCaption() { return "Completed"; }

std::string searchNotFoundText(int language) {
    return language == 1 ? "COM Port Not found!" : ja("接続ポートは不明です！");
}
std::string searchNotFoundCaption() { return "Warning"; }

std::string comCaption(int language, ComCaption which) {
    struct Pair {
        const char* ja;
        const char* en;
    };
    static const Pair kCaptions[] = {
        {"通信設定", "COMPORT SETUP"},
        {"接続ﾎﾟｰﾄ", "COM Port"},
        {"ﾎﾞｰﾚｰﾄ", "Baud Rate"},
        {"送信ﾃﾞｰﾀ付加情報", "Send Condition"},
        {"ﾍｯﾀﾞｰ", "Header"},
        {"ﾃﾞﾘﾐﾀ", "Delimiter"},
        {"受信ﾃﾞｰﾀ付加情報", "Recv. Condition"},
        {"ﾃﾞﾘﾐﾀ", "Delimiter"},
        {"ﾀｲﾑｱｳﾄ", "Time Out"},
        {"設定", "OK"},
        {"ｷｬﾝｾﾙ", "Cancel"},
    };
    const Pair& p = kCaptions[static_cast<int>(which)];
    return language == 1 ? std::string(p.en) : ja(p.ja);
}

std::string downloadCauseText(int language, DownloadCause cause, const std::string& detail) {
    struct Pair {
        const char* ja;
        const char* en;
    };
    // One "%s" each at most: the detail.
    static const Pair kCauses[] = {
        {"プログラムファイル %s を開けません。", "The program file %s cannot be opened."},
        {"プログラムファイル %s は空です。もう一度ビルドして下さい。",
         "The program file %s is empty. Please build the program again."},
        {"プログラムファイル %s を読み込めませんでした。",
         "The program file %s could not be read."},
        {"HEXファイルが壊れています: %s", "The HEX file is damaged: %s"},
        {"ロボットから応答がありません。", "The robot did not answer."},
        {"ロボットがデータを受け付けませんでした (NAK %s 回)。",
         "The robot refused the data (NAK, %s times)."},
        {"ロボットからステータスの応答が届きませんでした。",
         "The robot's status reply did not come."},
        {"ロボットのステータス応答が壊れています (%s)。",
         "The robot's status reply was damaged (%s)."},
        {"ロボットのフラッシュメモリへの書き込みに失敗しました (%s、ステータス 0x44)。"
         "ロボットのプログラムは不完全です。もう一度ダウンロードして下さい。",
         "The robot could not write its flash memory at %s (status 0x44). The program on the "
         "robot is incomplete: please download it again."},
        {"ロボットがアドレス %s を受け付けませんでした (ステータス 0x43)。"
         "プログラムがロボットのフラッシュメモリに収まりません。",
         "The robot refused the flash address %s (status 0x43): the program does not fit the "
         "robot's flash memory."},
        {"ロボットのブートローダーがステータス %s を返しました。",
         "The robot's boot loader answered with status %s."},
        {"ロボットがHEXレコードを受け付けませんでした: アドレスが範囲外です (%s)。",
         "The robot refused a HEX record: the address is out of range (%s)."},
        {"ロボットがチェックサムエラーを返しました (%s)。",
         "The robot reported a checksum error (%s)."},
        {"転送中にロボットのローダーが再起動しました。",
         "The robot's loader restarted during the transfer."},
        {"%s との通信が切断されました。", "The connection to %s was lost."},
    };
    const Pair& p = kCauses[static_cast<int>(cause)];
    std::string text = language == 1 ? p.en : p.ja;
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, detail);
    // The detail (a path) is UTF-8 like the Japanese texts: all of it goes to the code page.
    return app::utf8ToCp932(text);
}

bool causeMayBeTheLine(DownloadCause cause) {
    switch (cause) {
        case DownloadCause::NoAnswer:
        case DownloadCause::Nak:
        case DownloadCause::StatusTimeout:
        case DownloadCause::StatusMalformed:
        case DownloadCause::RecordChecksum:
        case DownloadCause::LoaderRestarted:
        case DownloadCause::LineLost:
            return true;
        default:
            return false;
    }
}

}  // namespace flowtile::serial
