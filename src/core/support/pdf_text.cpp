#include "core/support/pdf_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace flowtile::support {

namespace {

// A hex token "<XXXX>" of four digits at `at` (the '<'); the character or -1.
int hexCharacter(const std::string& s, size_t at) {
    if (at + 6 > s.size() || s[at] != '<' || s[at + 5] != '>') return -1;
    int value = 0;
    for (size_t i = at + 1; i < at + 5; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!std::isxdigit(c)) return -1;
        value = value * 16 + (std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return value;
}

// Replaces the four-digit token at `at` when `remap` names its character.
void remapToken(std::string& s, size_t at, const CharacterRemap& remap) {
    const int c = hexCharacter(s, at);
    if (c < 0) return;
    const auto hit = remap.find(static_cast<char16_t>(c));
    if (hit == remap.end()) return;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(hit->second));
    s.replace(at + 1, 4, digits);
}

// The '<' of each token of a line, in order.
std::vector<size_t> tokens(const std::string& s, size_t begin, size_t end) {
    std::vector<size_t> at;
    for (size_t i = s.find('<', begin); i < end; i = s.find('<', i + 1)) at.push_back(i);
    return at;
}

}  // namespace

std::string remapPdfText(std::string pdf, const CharacterRemap& remap) {
    if (remap.empty()) return pdf;
    for (size_t map = pdf.find("begincmap"); map != std::string::npos;
         map = pdf.find("begincmap", map + 1)) {
        const size_t mapEnd = std::min(pdf.find("endcmap", map), pdf.size());
        enum class Section { None, Range, Char } section = Section::None;
        for (size_t line = map; line < mapEnd;) {
            const size_t lineEnd = std::min(pdf.find('\n', line), mapEnd);
            const std::string_view text(pdf.data() + line, lineEnd - line);
            if (text.find("beginbfrange") != std::string_view::npos) {
                section = Section::Range;
            } else if (text.find("beginbfchar") != std::string_view::npos) {
                section = Section::Char;
            } else if (text.find("endbfrange") != std::string_view::npos ||
                       text.find("endbfchar") != std::string_view::npos) {
                section = Section::None;
            } else if (section == Section::Char) {
                // <glyph> <character>
                const auto at = tokens(pdf, line, lineEnd);
                if (at.size() == 2) remapToken(pdf, at[1], remap);
            } else if (section == Section::Range) {
                // <first> <last> [<character> ...] or <first> <last> <first character>:
                // a single target counts up over the range, so it is only
                // replaced for a range of one glyph.
                const auto at = tokens(pdf, line, lineEnd);
                const bool array = text.find('[') != std::string_view::npos;
                if (array) {
                    for (size_t i = 2; i < at.size(); ++i) remapToken(pdf, at[i], remap);
                } else if (at.size() == 3 && hexCharacter(pdf, at[0]) == hexCharacter(pdf, at[1])) {
                    remapToken(pdf, at[2], remap);
                }
            }
            line = lineEnd + 1;
        }
        map = mapEnd;
    }
    return pdf;
}

}  // namespace flowtile::support
