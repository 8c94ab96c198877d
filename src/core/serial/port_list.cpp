#include "core/serial/port_list.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace flowtile::serial {

namespace fs = std::filesystem;

namespace {

// The first line of a small kernel attribute file, without its line end.
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The path a name resolves to through every link; empty when it does not exist.
std::string resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? std::string() : real.string();
}

std::string portPath(const std::string& portName, const DeviceRoots& roots) {
    if (portName.empty() || portName.find('/') != std::string::npos) return portName;
    return roots.dev + portName;
}

// Kinds in the order a board is most likely behind them.
int kindRank(const std::string& kind) {
    if (kind == "ttyUSB") return 0;
    if (kind == "ttyACM") return 1;
    if (kind == "ttyS") return 3;
    return 2;
}

// What a USB device calls itself, found on the device or the first parent
// that is a USB device (a ttyUSB port sits below its interface, below the
// device): "manufacturer product", else "USB vendor:product".
std::string usbDescription(const fs::path& deviceLink, const std::string& sysRoot) {
    std::string dir = resolved(deviceLink);
    for (int up = 0; up < 4 && !dir.empty() && dir.starts_with(sysRoot); ++up) {
        const fs::path here(dir);
        if (fs::exists(here / "idVendor")) {
            const std::string maker = attribute(here / "manufacturer");
            const std::string product = attribute(here / "product");
            if (product.empty())
                return maker.empty() ? "USB " + attribute(here / "idVendor") + ":" +
                                           attribute(here / "idProduct")
                                     : maker;
            // "FTDI" + "FT232R USB UART", but not "Arduino LLC" + "Arduino LLC Uno".
            if (maker.empty() || product.starts_with(maker)) return product;
            return maker + " " + product;
        }
        dir = here.parent_path().string();
    }
    return {};
}

struct Found {
    SerialDevice device;
    std::string real;  // the device node through every link
    int rank = 0;
    std::string kind;  // "ttyUSB"
    long number = 0;
};

}  // namespace

std::vector<SerialDevice> listSerialDevices(const std::string& typedPort, const DeviceRoots& roots,
                                            std::size_t limit) {
    const std::string sysRoot = resolved(roots.sys);
    // Stable names, by the device each one leads to.
    std::map<std::string, std::string> stable;
    std::error_code ec;
    const std::string byId = roots.dev + "serial/by-id/";
    for (auto it = fs::directory_iterator(byId, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string real = resolved(it->path());
        const std::string name = byId + it->path().filename().string();
        if (!real.empty() && (!stable.count(real) || name < stable[real])) stable[real] = name;
    }

    std::vector<Found> found;
    const fs::path classTty = fs::path(roots.sys) / "class/tty";
    for (auto it = fs::directory_iterator(classTty, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only devices backed by hardware (or a driver that claims some).
        if (name.empty() || name[0] == '.' || !fs::exists(it->path() / "device")) continue;
        std::size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
        const std::string kind = name.substr(0, digits);
        // Legacy UART slots the kernel lists whether or not a UART is there.
        if (kind == "ttyS") {
            const std::string type = attribute(it->path() / "type");
            if (type.empty() || type == "0") continue;
        }
        Found f;
        f.device.device = roots.dev + name;
        f.real = resolved(f.device.device);
        if (f.real.empty()) continue;  // no device node
        if (const auto s = stable.find(f.real); s != stable.end()) f.device.stableName = s->second;
        f.device.description = usbDescription(it->path() / "device", sysRoot);
        f.rank = kindRank(kind);
        f.kind = kind;
        f.number = digits < name.size() ? std::strtol(name.c_str() + digits, nullptr, 10) : -1;
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.number < b.number;
    });

    std::vector<SerialDevice> devices;
    if (!typedPort.empty()) {
        const std::string path = portPath(typedPort, roots);
        const std::string real = resolved(path);
        const bool listed = std::any_of(found.begin(), found.end(),
                                        [&real](const Found& f) { return f.real == real; });
        if (!real.empty() && !listed) {
            SerialDevice named;
            named.device = path;
            named.named = true;
            devices.push_back(std::move(named));
        }
    }
    for (Found& f : found) {
        if (devices.size() >= limit) break;
        devices.push_back(std::move(f.device));
    }
    if (devices.size() > limit) devices.resize(limit);
    return devices;
}

const SerialDevice* findSerialDevice(const std::vector<SerialDevice>& devices,
                                     const std::string& portName, const DeviceRoots& roots) {
    const std::string path = portPath(portName, roots);
    if (path.empty()) return nullptr;
    for (const SerialDevice& d : devices)
        if (d.device == path || d.stableName == path) return &d;
    const std::string real = resolved(path);
    if (real.empty()) return nullptr;
    for (const SerialDevice& d : devices)
        if (resolved(d.device) == real) return &d;
    return nullptr;
}

bool serialPortExists(const std::string& portName, const DeviceRoots& roots) {
    const std::string path = portPath(portName, roots);
    return !path.empty() && !resolved(path).empty();
}

std::string serialDeviceLine(const SerialDevice& device) {
    return device.description.empty() ? device.device
                                      : device.device + " (" + device.description + ")";
}

}  // namespace flowtile::serial
