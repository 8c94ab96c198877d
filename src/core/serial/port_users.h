// Other processes that hold a serial device open. The exclusive open keeps
// out another Flowtile, but not a program that opened the device first
// without a lock (a modem prober on a new USB device, a terminal left open):
// its reads would take the board's replies. Found by the descriptors each
// process lists under /proc; processes whose descriptors this user may not
// read stay unseen.
#pragma once

#include <string>
#include <vector>

namespace flowtile::serial {

struct PortUser {
    int pid = 0;
    std::string name;  // the program's name (/proc/PID/comm)
};

// The processes other than this one that have `device` open (the device
// itself, by its device number, whatever name or link they opened it by).
std::vector<PortUser> portUsers(const std::string& device, const std::string& procRoot = "/proc");

// "ModemManager (pid 812), minicom (pid 4410)".
std::string describePortUsers(const std::vector<PortUser>& users);

}  // namespace flowtile::serial
