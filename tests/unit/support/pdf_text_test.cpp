// The characters a PDF's ToUnicode maps name for its glyphs.
#include "core/support/pdf_text.h"

#include <gtest/gtest.h>

using flowtile::support::remapPdfText;

namespace {

// 日's radical ⽇ (U+2F47) to 日 (U+65E5), 力's ⼒ (U+2F12) to 力 (U+529B).
const flowtile::support::CharacterRemap kRemap{{0x2F47, 0x65E5}, {0x2F12, 0x529B}};

std::string cmap(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n" + body +
           "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

TEST(PdfText, NamesTheIdeographsPrinted) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"arrays of a range",
         cmap("2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<30D5> <2F47> <4ED8> <2f12>]\n"
              "endbfrange\n"),
         cmap("2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<30D5> <65E5> <4ED8> <529B>]\n"
              "endbfrange\n")},
        {"a single glyph's range and a char",
         cmap("1 beginbfrange\n<0007> <0007> <2F47>\nendbfrange\n1 beginbfchar\n<0009> <2F12>\n"
              "endbfchar\n"),
         cmap("1 beginbfrange\n<0007> <0007> <65E5>\nendbfrange\n1 beginbfchar\n<0009> <529B>\n"
              "endbfchar\n")},
        // Glyph codes are no characters; a range counting up from a radical
        // would name other characters if its start changed.
        {"glyph codes and counting ranges stay",
         cmap("1 beginbfrange\n<2F47> <2F48> <2F12>\nendbfrange\n1 beginbfchar\n<2F47> <0041>\n"
              "endbfchar\n"),
         cmap("1 beginbfrange\n<2F47> <2F48> <2F12>\nendbfrange\n1 beginbfchar\n<2F47> <0041>\n"
              "endbfchar\n")},
        {"outside a map nothing changes", "stream <2F47> [<2F47>] endstream\n",
         "stream <2F47> [<2F47>] endstream\n"},
    };
    for (const auto& c : cases) {
        const std::string pdf = "%PDF-1.4\n" + c.in + "trailer <2F47>\n";
        const std::string out = remapPdfText(pdf, kRemap);
        EXPECT_EQ(out, "%PDF-1.4\n" + c.out + "trailer <2F47>\n") << c.what;
        EXPECT_EQ(out.size(), pdf.size()) << c.what;  // the object offsets hold
    }
}
