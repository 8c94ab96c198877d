// The text layer of a PDF file: which characters its ToUnicode maps give the
// glyphs, so that the text found and copied is the text printed.
#pragma once

#include <map>
#include <string>

namespace flowtile::support {

// Characters to name instead of others: a map from the character a PDF
// writer chose to the one printed (both in the Basic Multilingual Plane).
using CharacterRemap = std::map<char16_t, char16_t>;

// `pdf` with every character of `remap` replaced by its target wherever a
// ToUnicode map (begincmap ... endcmap) names it for a glyph: in the arrays
// and single targets of bfrange lines and in bfchar lines. Glyph codes and
// everything outside the maps stay; each replacement keeps its length, so
// the file's object offsets stay right.
std::string remapPdfText(std::string pdf, const CharacterRemap& remap);

}  // namespace flowtile::support
