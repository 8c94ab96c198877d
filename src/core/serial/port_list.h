// The serial devices of this computer, as the communication settings window
// lists them and the port search tries them: USB adapters (ttyUSB*), USB
// boards (ttyACM*) and serial ports that exist (ttyS* with a UART behind it),
// each with its stable name under /dev/serial/by-id/ and, for USB devices,
// what the device calls itself; a pseudo-terminal (the virtual board) is
// listed when the port field names it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace flowtile::serial {

struct SerialDevice {
    std::string device;       // "/dev/ttyUSB0"
    std::string stableName;   // "/dev/serial/by-id/usb-FTDI_…-port0"; empty when none
    std::string description;  // "FTDI FT232R USB UART", "USB 0403:6001"; empty when none
    bool named = false;       // listed because the port field names it (a pseudo-terminal)

    // What the settings keep when the user picks it: the stable name, which
    // stays the same when adapters are plugged in another order, else the
    // device.
    const std::string& portName() const { return stableName.empty() ? device : stableName; }
};

// Where the listing looks: the device folder and the kernel's folder, each
// ending in '/'. Tests give a fake tree.
struct DeviceRoots {
    std::string dev = "/dev/";
    std::string sys = "/sys/";
};

inline constexpr std::size_t kMaxListedPorts = 100;

// The devices in a stable order: USB adapters, USB boards, other kinds,
// built-in serial ports last, each kind by number; at most `limit`. A port
// name (`typedPort`, a device or a link to one, "ttyUSB0" meaning
// "/dev/ttyUSB0") that exists but is not among them comes first, marked
// `named`.
std::vector<SerialDevice> listSerialDevices(const std::string& typedPort = {},
                                            const DeviceRoots& roots = {},
                                            std::size_t limit = kMaxListedPorts);

// The listed device a port name means (its device, its stable name, or a
// link to either), or nullptr.
const SerialDevice* findSerialDevice(const std::vector<SerialDevice>& devices,
                                     const std::string& portName, const DeviceRoots& roots = {});

// Whether a port name names a device that exists (through links too).
bool serialPortExists(const std::string& portName, const DeviceRoots& roots = {});

// One line for a list: "/dev/ttyUSB0 — FTDI FT232R USB UART" (the device and
// its description; the stable name is what portName() gives).
std::string serialDeviceLine(const SerialDevice& device);

}  // namespace flowtile::serial
