/*
 * Builds the serial link's fixed messages for the user. A language of 1 gives English and any
 * other value gives Japanese, whose UTF-8 literals ja() converts to the CP932 file code page. Port
 * names and device records from the caller are spliced into fixed sentences. serialRuleInstalled()
 * probes the udev rule folders, and its result is meant to be passed as the ruleInstalled argument
 * of permissionHelpText(). comCaption() finds a settings-window caption by the ordinal of its
 * enumerator.
 */
#include "core/serial/texts.h"

#include <unistd.h>

#include "core/support/codepage.h"

namespace flowtile::serial {

namespace {
// Japanese texts are written here in UTF-8 and handed on in the file code page.
std::string ja(const char* utf8) { return support::utf8ToCp932(utf8); }
}  // namespace

std::string openFailureText(int language, bool settingsWindow, const std::string& portName) {
    if (language == 1) {
        return "Can't connect to " + portName +
               (settingsWindow ? ". Please select another port." : ". Please check the cable.");
    }
    // In the Japanese text the port name comes first, as the subject of the sentence, and a
    // newline splits the message into two lines.
    return portName + (settingsWindow ? ja(" は使用出来ません\n接続ポートを変えて下さい")
                                      : ja(" に接続出来ません\n接続ケーブルを確認して下さい"));
}

std::string permissionHelpText(int language, bool ruleInstalled) {
    if (ruleInstalled) {
        if (language == 1)
            return "USB serial adapters are open to the person at this computer's own screen. "
                   "From a remote session, join the dialout group (sudo usermod -aG dialout "
                   "$USER) and log in again.";
        return ja(
            "USBシリアルアダプターは、このコンピューターの画面の前にいる人だけが使えます。"
            "リモートから使うときは dialout グループに入り (sudo usermod -aG dialout "
            "$USER)、ログインし直して下さい。");
    }
    // The name is copied into a std::string so that operator+ can join it to the literals around
    // it.
    const std::string rule = kSerialRuleName;
    if (language == 1)
        return "The rule that opens USB serial adapters to you is not installed. Install the "
               "flowtile package, or copy " +
               rule +
               " from Flowtile's packaging folder to /etc/udev/rules.d/, then unplug the robot "
               "and plug it in again.";
    // The whole sentence is assembled in UTF-8 first and then converted as one string; ja() takes
    // a C string, hence c_str() on the temporary.
    return ja(("USBシリアルアダプターを使うためのルールがインストールされていません。flowtile "
               "パッケージをインストールするか、" +
               rule +
               " を /etc/udev/rules.d/ にコピーしてから、ロボットのケーブルを抜き差しして下さい。")
                  .c_str());
}

bool serialRuleInstalled() {
    for (const char* folder :
         {"/etc/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"}) {
        // F_OK tests only that the file exists, not that it can be read. The first folder holding
        // the rule returns true, so /etc is checked before the distribution folders.
        if (::access((std::string(folder) + kSerialRuleName).c_str(), F_OK) == 0) return true;
    }
    return false;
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
        {"ﾎﾟｰﾄ検索...", "Search Ports..."},
    };
    const Pair& p = kCaptions[static_cast<int>(which)];
    return language == 1 ? std::string(p.en) : ja(p.ja);
}

std::string portMissingText(int language, const std::string& portName) {
    if (language == 1) return portName + " does not exist on this computer.";
    return portName + ja(" はこのコンピューターにありません。");
}

std::string deviceListText(int language, const SerialDevice& device) {
    // A named device with no description on a "/pts/" path, such as /dev/pts/3, is shown as
    // "/dev/pts/3 (pseudo-terminal)"; every other device uses serialDeviceLine().
    if (device.named && device.description.empty() &&
        device.device.find("/pts/") != std::string::npos)
        return device.device + (language == 1 ? " (pseudo-terminal)" : ja(" (疑似端末)"));
    return serialDeviceLine(device);
}

std::string detectedPortsText(int language, const std::vector<SerialDevice>& devices) {
    // With no devices, a hint replaces the list heading, so the user is never shown an empty
    // heading.
    if (devices.empty()) {
        if (language == 1)
            return "No serial port was found: connect the robot's USB cable, or type the "
                   "virtual board's terminal (/dev/pts/N).";
        return ja(
            "シリアルポートが見つかりません。ロボットのUSBケーブルを接続するか、"
            "仮想ボードの端末 (/dev/pts/N) を入力して下さい。");
    }
    std::string text = language == 1 ? "Serial ports on this computer:"
                                     : ja("このコンピューターのシリアルポート:");
    for (const SerialDevice& d : devices) {
        text += "\n" + deviceListText(language, d);
        // When a device has a stable name, it is shown on its own line, indented four spaces under
        // the device's line.
        if (!d.stableName.empty()) text += "\n    " + d.stableName;
    }
    return text;
}

}  // namespace flowtile::serial
