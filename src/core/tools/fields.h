// Reading the fixed-position fields of the board's text lines. Positions are
// counted from 1, as the line formats are described; a field that runs past
// the end of the line is cut short there, and nothing is read beyond it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace flowtile::tools {

// Up to `count` characters of `text` from position `pos` (from 1); empty when
// the text ends before it.
std::string_view charsAt(std::string_view text, std::size_t pos, std::size_t count);

// The character at position `pos` (from 1), '\0' past the end.
char charAt(std::string_view text, std::size_t pos);

// The field as a whole integer: optional leading blanks, an optional sign and
// at least one digit, nothing after them. `fallback` for anything else.
int intOr(std::string_view field, int fallback);

// Where connector k's four-character value field begins in a value line (k
// from 1, positions from 1): "CN1=" 5, then 9 characters a field up to CN9
// and 10 from CN10 on. The sensor monitor and the graph read the same line.
int valuePosition(int k);

// printf into a std::string (numbers only; the result is short).
std::string formatInt(const char* format, int value);

}  // namespace flowtile::tools
