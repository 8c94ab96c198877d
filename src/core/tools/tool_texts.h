// The robot tools' own texts that the message table does not hold, in both
// languages (0 Japanese, 1 English), as 8-bit text in the file code page.
#pragma once

#include <cstddef>
#include <string>

namespace flowtile::tools {

// The sensor monitor while the board streams: the title panel says so, the
// start button says what pressing it does.
std::string monitoringText(int language);
std::string stopMonitorCaption(int language);

// The sensor graph: a recording that holds no sample has nothing to save; a
// full buffer stops the recording (with the file it went to, when it did).
std::string nothingRecordedText(int language);
std::string bufferFullText(int language, std::size_t samples, const std::string& savedPath);
std::string bufferFullStatus(int language);

}  // namespace flowtile::tools
