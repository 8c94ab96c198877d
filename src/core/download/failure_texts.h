// Why a download failed, in words a user can act on, and what a finished one
// did, in both languages (0 Japanese, 1 English), as 8-bit text in the file
// code page.
#pragma once

#include <string>

namespace flowtile::download {

// Why a download failed, in words a user can act on. `detail` fills the
// text's one blank: a path, an address, a count, a status packet.
enum class DownloadCause {
    ImageMissing,      // the image file cannot be opened
    ImageEmpty,        // the image file holds no bytes
    ImageUnreadable,   // reading the image file failed
    HexDamaged,        // the HEX file is damaged: detail is "path (line N): reason"
    NoAnswer,          // no ACK or "." came in time
    Nak,               // the board refused a packet every time it was sent
    StatusTimeout,     // the status packet did not come whole
    StatusMalformed,   // a status packet of the wrong size or checksum
    FlashWriteFailed,  // status 0x44
    AddressRefused,    // status 0x43
    LoaderStatus,      // another status than 0x40, 0x43, 0x44
    RecordOutOfRange,  // the PIC loader's "out of range"
    RecordChecksum,    // the PIC loader's "Checksum error"
    LoaderRestarted,   // the PIC loader's banner during the transfer
    LineLost,          // the port failed or went away
    ResetUnconfirmed,  // the image is in, but the board did not confirm its restart
};
std::string downloadCauseText(int language, DownloadCause cause, const std::string& detail = {});
// Causes the cable or the robot's power may be behind: their box also says
// to check them (message 75).
bool causeMayBeTheLine(DownloadCause cause);

// The status panels after a finished download: panel 0 says it finished,
// panel 1 what the counter of the transfer meant (`counter` as panel 0 showed
// it during the transfer, " 0x20F0": the bytes sent on the ARM board, the
// highest record address on PIC boards; empty: nothing to add).
std::string downloadFinishedStatus(int language);
std::string downloadFinishedDetail(int language, bool arm, const std::string& counter);

}  // namespace flowtile::download
