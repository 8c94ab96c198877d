// Where a run keeps what it writes: beside the executable when its folder is
// the portable folder (writable, and not marked as installed), else in the
// user's own folders (an installed copy such as /usr/lib/flowtile, whoever
// runs it, root included). And where the system-wide defaults lie that the
// user's settings are read over.
#pragma once

#include <string>
#include <vector>

namespace flowtile::context {

// What the location rule looks at. Folders end in '/'; empty strings are
// values the environment does not have.
// The mark an installation leaves beside the executable (the package and
// `cmake --install`): a marked folder is never written, even by root.
inline constexpr const char* kInstalledMarkName = "flowtile.installed";

struct InstallInputs {
    std::string programFolder;  // folder of the executable
    std::string settingsName;   // "flowtile.ini"
    bool installed = false;     // the folder holds kInstalledMarkName
    bool programFolderWritable = true;
    bool settingsFileWritable = true;  // the settings file beside the executable; true when absent
    std::string home;                  // $HOME (or the password entry's home)
    std::string xdgConfigHome;         // $XDG_CONFIG_HOME
    std::string xdgDataHome;           // $XDG_DATA_HOME
    std::string documentsFolder;       // the desktop's documents folder (user-dirs.dirs)
    std::string xdgConfigDirs;         // $XDG_CONFIG_DIRS (':'-separated; empty: /etc/xdg)
    std::string systemConfigFolder = "/etc/";  // holds flowtile/<settingsName>
};

struct InstallPaths {
    bool portable = true;      // everything beside the executable
    std::string settingsPath;  // the settings file, the only one ever written
    // System-wide defaults read under the settings file, the first that names
    // a key winning: flowtile/<settingsName> in each XDG configuration folder,
    // then in the system configuration folder (/etc/flowtile/flowtile.ini).
    std::vector<std::string> defaultsFiles;
    std::string userFolder;  // default DatPath_: the programs, with "Graph/" inside
    std::string kitBase;     // the folder holding the compiler kit "Build/" the build writes in
};

// The location rule, without touching the disk.
InstallPaths resolveInstallPaths(const InstallInputs& in);

// The documents folder named by a user-dirs.dirs text (XDG_DOCUMENTS_DIR,
// "$HOME/..." or absolute), with a trailing '/'; empty when it names none.
std::string documentsFromUserDirs(const std::string& userDirsText, const std::string& home);

// The inputs of the running program: the installation's mark, write access to
// its folder and its settings file, $HOME, the XDG variables, the documents
// folder of user-dirs.dirs. Root whose $HOME belongs to another user (sudo
// keeping the caller's home) gets root's own home and no XDG folders, so that
// nothing root writes lands in a user's folders.
InstallInputs gatherInstallInputs(const std::string& programFolder,
                                  const std::string& settingsName);

// The rule applied, and the user's folders made ready when the program folder
// is not the portable one: the settings folder made (a settings file lying in
// the program folder is never copied: a run as root may have left it there
// with root's recent files), the compiler kit copied where a build may write
// (again after an update), the user folder made with the shipped sample
// programs. What could not be done is added to `warnings`, one line each.
InstallPaths prepareInstallPaths(const InstallInputs& in, std::vector<std::string>& warnings);

}  // namespace flowtile::context
