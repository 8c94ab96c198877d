// The serial link's fixed texts in both languages (0 Japanese, 1 English),
// as 8-bit text in the file code page.
#pragma once

#include <string>

namespace flowtile::serial {

// Open failure: %s is the port name. While the communication settings window
// is shown the text asks for another port, else for the cable.
std::string openFailureText(int language, bool settingsWindow, const std::string& portName);
inline constexpr const char* kWarningCaption = "Warning!";
inline constexpr const char* kLineErrorText = "Send ClearCommError dwErrorMask != 0";
inline constexpr const char* kCtsHoldText = "CTS Hold";
inline constexpr const char* kComOffStatus = "COM:OFF";

// The lost-line box.
std::string disconnectText(int language, const std::string& portName);
std::string disconnectCaption(int language);

// The port search's question (message 66 + message 68 come from the message
// table) and its reports.
inline constexpr const char* kSearchCaption = "Comport Search";
std::string searchFoundText(int language, const std::string& portName);
std::string searchFoundCaption();  // "Completed"
std::string searchNotFoundText(int language);
std::string searchNotFoundCaption();  // "Warning"

// Captions of the communication settings window.
enum class ComCaption {
    Window,
    PortButton,
    BaudLabel,
    SendGroup,
    SendHeadLabel,
    SendDelimiterLabel,
    ReceiveGroup,
    ReceiveDelimiterLabel,
    ReceiveTimeoutLabel,
    OkButton,
    CancelButton,
};
std::string comCaption(int language, ComCaption which);

}  // namespace flowtile::serial

namespace flowtile::serial {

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
};
std::string downloadCauseText(int language, DownloadCause cause, const std::string& detail = {});
// Causes the cable or the robot's power may be behind: their box also says
// to check them (message 75).
bool causeMayBeTheLine(DownloadCause cause);

}  // namespace flowtile::serial
