// Conversion between the 8-bit file code page (CP932, Shift-JIS on Japanese
// systems) and UTF-8, for front ends that show or take Unicode text. The core
// keeps text as bytes; only the edges convert.
#pragma once

#include <string>

namespace flowtile::support {

// Bytes that are no CP932 character become U+FFFD.
std::string cp932ToUtf8(const std::string& bytes);

// Bytes that are no UTF-8 character, and characters CP932 lacks, become '?'.
std::string utf8ToCp932(const std::string& text);

// The system's words for an error number (strerror), in the code page the
// core keeps text in: under a Japanese UTF-8 locale the C library speaks
// UTF-8, which shown as CP932 would be garbage.
std::string systemErrorText(int err);

}  // namespace flowtile::support
