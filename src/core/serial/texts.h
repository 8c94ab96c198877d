// The serial link's fixed texts in both languages (0 Japanese, 1 English),
// as 8-bit text in the file code page.
#pragma once

#include <string>
#include <vector>

#include "core/serial/port_list.h"

namespace flowtile::serial {

// Open failure: %s is the port name. While the communication settings window
// is shown the text asks for another port, else for the cable.
std::string openFailureText(int language, bool settingsWindow, const std::string& portName);
inline constexpr const char* kWarningCaption = "Warning!";
inline constexpr const char* kLineErrorText = "Send ClearCommError dwErrorMask != 0";
inline constexpr const char* kCtsHoldText = "CTS Hold";

// What gives an ordinary user access to a USB serial device: the udev rule
// (missing: how to install it; present: it serves only the person at the
// computer's own screen, so a remote session needs the dialout group).
std::string permissionHelpText(int language, bool ruleInstalled);
// The places the system reads udev rules from, where Flowtile's rule may lie.
bool serialRuleInstalled();
inline constexpr const char* kSerialRuleName = "60-flowtile-serial.rules";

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
    SearchButton,  // the port search, beside the port field
};
std::string comCaption(int language, ComCaption which);

// A port the settings name that this computer does not have (the default
// "COM1" on Linux): "COM1 does not exist on this computer."
std::string portMissingText(int language, const std::string& portName);
// The detected ports offered instead, one per line, or what to do when there
// are none (connect the robot, or name the virtual board's terminal).
std::string detectedPortsText(int language, const std::vector<SerialDevice>& devices);
// A listed device in the port list: "/dev/ttyUSB0 (FTDI FT232R USB UART)",
// a pseudo-terminal named as such.
std::string deviceListText(int language, const SerialDevice& device);

}  // namespace flowtile::serial
