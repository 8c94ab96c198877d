// Where a run keeps what it writes: beside the executable when its folder is
// writable (the portable folder), else in the user's own folders (an
// installed copy under a read-only /usr/lib/flowtile).
#pragma once

#include <string>
#include <vector>

namespace flowtile::context {

// What the location rule looks at. Folders end in '/'; empty strings are
// values the environment does not have.
struct InstallInputs {
    std::string programFolder;  // folder of the executable
    std::string settingsName;   // "flowtile.ini"
    bool programFolderWritable = true;
    bool settingsFileWritable = true;  // the settings file beside the executable; true when absent
    std::string home;                  // $HOME (or the password entry's home)
    std::string xdgConfigHome;         // $XDG_CONFIG_HOME
    std::string xdgDataHome;           // $XDG_DATA_HOME
    std::string documentsFolder;       // the desktop's documents folder (user-dirs.dirs)
};

struct InstallPaths {
    bool portable = true;      // everything beside the executable
    std::string settingsPath;  // the settings file
    std::string seedSettings;  // copied to settingsPath when that does not exist; may be empty
    std::string userFolder;    // default DatPath_: the programs, with "Graph/" inside
    std::string kitBase;       // the folder holding the compiler kit "Build/" the build writes in
};

// The location rule, without touching the disk.
InstallPaths resolveInstallPaths(const InstallInputs& in);

// The documents folder named by a user-dirs.dirs text (XDG_DOCUMENTS_DIR,
// "$HOME/..." or absolute), with a trailing '/'; empty when it names none.
std::string documentsFromUserDirs(const std::string& userDirsText, const std::string& home);

// The inputs of the running program: write access to its folder and its
// settings file, $HOME, the XDG variables, the documents folder of
// user-dirs.dirs.
InstallInputs gatherInstallInputs(const std::string& programFolder,
                                  const std::string& settingsName);

// The rule applied, and the user's folders made ready when the program folder
// is read-only: the settings file copied from the shipped one, the compiler
// kit copied where a build may write (again after an update), the user folder
// made with the shipped sample programs. What could not be done is added to
// `warnings`, one line each.
InstallPaths prepareInstallPaths(const InstallInputs& in, std::vector<std::string>& warnings);

}  // namespace flowtile::context
