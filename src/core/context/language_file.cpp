// The language files: one numbered text per line, "[NNN]:" + text.
#include <algorithm>
#include <cstdio>

#include "core/context/messages.h"
#include "core/support/numbers.h"
#include "core/support/text_file.h"

namespace flowtile::context {

namespace {

// Lines are taken in pieces of at most this many characters; the rest of a
// longer line is read as a line of its own.
constexpr size_t kPieceLength = 255;
constexpr int kFirstMessage = 1;
constexpr int kLastMessage = 199;

const std::string& separatorLine() {
    static const std::string line = "//" + std::string(75, '-');
    return line;
}

// One line (without its line end): "[" + three characters of number + two
// unchecked characters + the text.
void readEntry(const std::string& line, std::array<std::string, kMessageCount>& table) {
    if (line.empty() || line[0] != '[') return;
    const int number = support::parseInt(line.substr(1, 3)).value_or(0);
    if (number < kFirstMessage || number > kLastMessage) return;
    table[static_cast<size_t>(number)] = line.size() > 6 ? line.substr(6) : std::string();
}

}  // namespace

bool LangTable::loadLanguage(int index) {
    if (index < 0 || index > 1) return false;
    auto& table = LangMsg[static_cast<size_t>(index)];
    for (auto& m : table) m.clear();
    const support::Expected<std::string> read =
        support::readFileBytes(LangFile[static_cast<size_t>(index)]);
    if (!read) return false;
    const std::string& bytes = *read;
    // Any line end is accepted: CR LF, LF or a lone CR.
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        for (size_t piece = pos; piece < end; piece += kPieceLength)
            readEntry(bytes.substr(piece, std::min(kPieceLength, end - piece)), table);
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return true;
}

bool LangTable::saveLanguage(int index) const {
    if (index < 0 || index > 1) return false;
    const auto& table = LangMsg[static_cast<size_t>(index)];
    int last = 0;
    for (int n = kFirstMessage; n <= kLastMessage; ++n)
        if (!table[static_cast<size_t>(n)].empty()) last = n;
    std::vector<std::string> lines{separatorLine(), "// " + languageTitle(index), separatorLine()};
    for (int n = kFirstMessage; n <= last + 1; ++n) {
        char head[16];
        std::snprintf(head, sizeof head, "[%03d]:", n);
        const std::string& text = table[static_cast<size_t>(n)];
        lines.push_back(head + text);
        if (text.empty()) lines.push_back(separatorLine());
    }
    lines.push_back(separatorLine());
    const std::string& path = LangFile[static_cast<size_t>(index)];
    if (!protectedFolder.empty() && path.starts_with(protectedFolder)) return false;
    return !path.empty() && support::writeTextFileAtomic(path, lines).ok();
}

const std::string& languageTitle(int index) {
    static const std::string titles[2] = {"\x93\xfa\x96\x7b\x8c\xea", "English"};  // CP932
    return titles[index == 1 ? 1 : 0];
}

}  // namespace flowtile::context
