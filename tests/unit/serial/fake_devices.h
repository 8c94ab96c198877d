// A computer's /dev and /sys in a scratch folder, for the port listing and
// the communication settings window: two USB serial adapters (one naming
// itself, one only by its USB ids), an adapter whose product repeats its
// maker, a driver without a USB device behind it, an ACM board without a
// product string, one built-in UART that exists and one slot without a
// UART, a slot with no device node, a virtual console without hardware, the
// stable names udev gives the FTDI adapter and the ACM board, and a
// pseudo-terminal.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/serial/port_list.h"

namespace flowtile::serial::testing {

class FakeDeviceTree {
public:
    FakeDeviceTree() {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/flowtile-ports-XXXXXX";
        root_ = ::mkdtemp(pattern);
        roots_.dev = (root_ / "dev").string() + "/";
        roots_.sys = (root_ / "sys").string() + "/";
        fs::create_directories(root_ / "dev/pts");
        const fs::path usb = root_ / "sys/devices/pci0000:00/usb1";
        usbDevice(usb / "1-1", "0403", "6001", "FTDI", "FT232R USB UART");
        usbDevice(usb / "1-2", "2341", "0043", "Arduino (www.arduino.cc)", "");
        usbDevice(usb / "1-3", "1a86", "7523", "", "");
        usbDevice(usb / "1-4", "0403", "6015", "FTDI", "FTDI FT230X Basic UART");
        const fs::path uart = root_ / "sys/devices/platform/serial8250";
        fs::create_directories(uart);
        tty("ttyUSB0", usb / "1-1/1-1:1.0/ttyUSB0");
        tty("ttyUSB1", usb / "1-3/1-3:1.0/ttyUSB1");
        tty("ttyUSB10", usb / "1-4/1-4:1.0/ttyUSB10");
        tty("ttyUSB2", uart);
        tty("ttyACM0", usb / "1-2/1-2:1.0");
        tty("ttyS0", uart, "4");
        tty("ttyS1", uart, "0");         // a slot with no UART
        tty("ttyS2", uart, "4", false);  // no device node
        tty("tty0", {});                 // no hardware
        write(root_ / "dev/pts/3", "");
        fs::create_directories(root_ / "dev/serial/by-id");
        fs::create_symlink("../../ttyUSB0",
                           root_ / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
        fs::create_symlink("../../ttyACM0", root_ / "dev/serial/by-id/usb-Arduino_Uno_85-if00");
    }
    ~FakeDeviceTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FakeDeviceTree(const FakeDeviceTree&) = delete;
    FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

    const DeviceRoots& roots() const { return roots_; }
    const std::filesystem::path& root() const { return root_; }
    // A name below the fake /dev.
    std::string dev(const std::string& name) const { return roots_.dev + name; }

private:
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
    static void usbDevice(const std::filesystem::path& dir, const char* vendor, const char* product,
                          const std::string& maker, const std::string& name) {
        std::filesystem::create_directories(dir);
        write(dir / "idVendor", std::string(vendor) + "\n");
        write(dir / "idProduct", std::string(product) + "\n");
        if (!maker.empty()) write(dir / "manufacturer", maker + "\n");
        if (!name.empty()) write(dir / "product", name + "\n");
    }
    void tty(const std::string& name, const std::filesystem::path& device,
             const char* type = nullptr, bool node = true) {
        const std::filesystem::path entry = root_ / "sys/class/tty" / name;
        std::filesystem::create_directories(entry);
        if (!device.empty()) {
            std::filesystem::create_directories(device);
            std::filesystem::create_symlink(device, entry / "device");
        }
        if (type) write(entry / "type", std::string(type) + "\n");
        if (node) write(root_ / "dev" / name, "");
    }

    std::filesystem::path root_;
    DeviceRoots roots_;
};

}  // namespace flowtile::serial::testing
