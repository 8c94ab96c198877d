/*
 * Returns each tool text for language 1 in English and for any other value in Japanese, converted
 * from UTF-8 to CP932. Numbers and paths are joined to the converted pieces as they are, with no
 * conversion.
 */
#include "core/tools/tool_texts.h"

#include "core/support/codepage.h"

namespace flowtile::tools {

namespace {

std::string pick(int language, const char* english, const char* japaneseUtf8) {
    return language == 1 ? std::string(english) : support::utf8ToCp932(japaneseUtf8);
}

}  // namespace

std::string monitoringText(int language) {
    return pick(language, "Monitoring ...", "モニター中．．．");
}

std::string stopMonitorCaption(int language) {
    return pick(language, "Stop Monitor", "モニター停止");
}

std::string nothingRecordedText(int language) {
    return pick(language, "Nothing was recorded, so no file was written.",
                "記録したデータがないため、ファイルは作成しませんでした。");
}

std::string bufferFullText(int language, std::size_t samples, const std::string& savedPath) {
    const std::string count = std::to_string(samples);
    // The count is spliced in as decimal digits: 5000 samples give "Recording stopped: the graph
    // holds at most 5000 samples."
    std::string text = language == 1
                           ? "Recording stopped: the graph holds at most " + count + " samples."
                           : support::utf8ToCp932("記録を停止しました。グラフに記録できるのは ") +
                                 count + support::utf8ToCp932(" 件までです。");
    // An empty path adds no second line, in either language.
    if (!savedPath.empty())
        text += language == 1 ? "\nSaved to " + savedPath
                              : "\n" + savedPath + support::utf8ToCp932(" に保存しました。");
    return text;
}

std::string bufferFullStatus(int language) {
    return pick(language, "Stopped: full", "停止：記録満杯");
}

}  // namespace flowtile::tools
