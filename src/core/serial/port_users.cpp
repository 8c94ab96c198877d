/*
 * Lists the other processes that hold a device open by walking every numeric process folder under
 * procRoot and checking each descriptor in its fd folder against the device's stat. The program
 * name comes from the process's comm file. describePortUsers joins the results into one readable
 * line.
 */
#include "core/serial/port_users.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace flowtile::serial {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    // Character devices match by device number, so another node or link to the same device still
    // counts; other files match by file system and inode.
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool holds(const std::string& fdFolder, const struct stat& device) {
    DIR* dir = ::opendir(fdFolder.c_str());
    if (dir == nullptr) return false;  // gone, or another user's
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat target {};
        // stat follows the descriptor's link to the opened file; a descriptor closed in the
        // meantime simply fails and is skipped.
        if (::stat((fdFolder + "/" + entry->d_name).c_str(), &target) == 0 &&
            sameFile(target, device)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::vector<PortUser> portUsers(const std::string& device, const std::string& procRoot) {
    std::vector<PortUser> users;
    struct stat wanted {};
    if (::stat(device.c_str(), &wanted) != 0) return users;
    DIR* proc = ::opendir(procRoot.c_str());
    if (proc == nullptr) return users;
    const int self = static_cast<int>(::getpid());
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only all-digit names are processes: "812" passes, "self" fails the end check. This
        // process is left out because PosixPort::open asks after opening the device itself.
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string folder = procRoot + "/" + entry->d_name;
        if (!holds(folder + "/fd", wanted)) continue;
        PortUser user{static_cast<int>(pid), {}};
        std::ifstream comm(folder + "/comm");
        std::getline(comm, user.name);
        // A comm file that cannot be read gives "?" rather than an empty name.
        if (user.name.empty()) user.name = "?";
        users.push_back(std::move(user));
    }
    ::closedir(proc);
    return users;
}

std::string describePortUsers(const std::vector<PortUser>& users) {
    std::string text;
    for (const PortUser& u : users) {
        // The separator goes only between entries, so an empty list gives an empty text.
        if (!text.empty()) text += ", ";
        text += u.name + " (pid " + std::to_string(u.pid) + ")";
    }
    return text;
}

}  // namespace flowtile::serial
