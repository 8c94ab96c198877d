/*
 * Builds the user-facing texts of a download: the reason a download failed, chosen from a
 * two-language table with its detail filled in; whether that reason may lie with the cable or the
 * power; and the two status-panel texts after a finished download. Language 1 gives English and
 * every other value gives Japanese. The Japanese wording is converted from UTF-8 to the code page,
 * so callers get 8-bit text ready for the panels.
 */
#include "core/download/failure_texts.h"

#include <cstdlib>

#include "core/support/codepage.h"

namespace flowtile::download {

// The table holds one entry per DownloadCause, in the enum's declaration order. The cause is used
// directly as the index, so a new cause needs its row at the same position.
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
        {"プログラムは書き込まれ、確認されましたが、ロボットが再起動を確認しませんでした。"
         "ロボットの電源を一度切って入れ直すと、新しいプログラムが動きます。",
         "The program was written and verified, but the robot did not confirm the restart: "
         "switch the robot off and on to start the new program."},
    };
    const Pair& p = kCauses[static_cast<int>(cause)];
    // Any language other than 1, including out-of-range values, falls back to the Japanese text.
    std::string text = language == 1 ? p.en : p.ja;
    // Only the first blank is filled, and the detail goes in literally, so a "%s" inside a path is
    // not expanded again. A text without a blank, such as NoAnswer, ignores the detail. Example:
    // ImageMissing with "a.hex" gives "The program file a.hex cannot be opened."
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, detail);
    // The detail (a path) is UTF-8 like the Japanese texts: all of it goes to the code page.
    return support::utf8ToCp932(text);
}

// True for the seven causes about answers, the line and the loader's restart. False for file
// problems, HEX damage, the flash and address status answers, other loader statuses, out-of-range
// records and an unconfirmed reset.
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

// English is returned unconverted; the Japanese text goes through the code page.
std::string downloadFinishedStatus(int language) {
    return language == 1 ? std::string("Finished") : support::utf8ToCp932("転送完了");
}

// Leading spaces are stripped first, and an empty or all-space counter gives an empty string.
// Example: " 0x20F0" becomes "0x20F0". On PIC boards the result is "Last address 0x20F0". On the
// ARM board it is read as a byte count, giving "8432 bytes sent (0x20F0)".
std::string downloadFinishedDetail(int language, bool arm, const std::string& counter) {
    const auto start = counter.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    const std::string hex = counter.substr(start);
    if (!arm) {
        return language == 1 ? "Last address " + hex : support::utf8ToCp932("最終アドレス ") + hex;
    }
    // Base 16 accepts the leading "0x"; a counter that is not hexadecimal reads as 0.
    const unsigned long bytes = std::strtoul(hex.c_str(), nullptr, 16);
    const std::string count = std::to_string(bytes);
    return language == 1 ? count + " bytes sent (" + hex + ")"
                         : count + support::utf8ToCp932(" バイト転送 (") + hex + ")";
}

}  // namespace flowtile::download
