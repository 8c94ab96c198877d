#include "core/context/install_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/model/version.h"
#include "core/support/text_file.h"

namespace flowtile::context {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are to be ignored), else the fallback below home.
std::string xdgFolder(const std::string& variable, const std::string& home, const char* fallback) {
    if (!variable.empty() && variable[0] == '/') return withSlash(variable);
    if (home.empty()) return {};
    return withSlash(home) + fallback;
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string passwordHome(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Root in a home that is someone else's (sudo keeping $HOME).
bool rootInAnotherHome(const std::string& home) {
    if (::geteuid() != 0 || home.empty()) return false;
    struct stat st {};
    return ::stat(home.c_str(), &st) == 0 && st.st_uid != 0;
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// The shipped folder `from` copied into `to`; every copied file and folder is
// the user's to write in, whatever the installed modes (a copied read-only
// folder could take no build output, and no later update of the copy).
support::Status copyTree(const fs::path& from, const fs::path& to, bool overwrite) {
    const auto ownerRw = fs::perms::owner_read | fs::perms::owner_write;
    const auto copyOption =
        overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
    std::error_code ec;
    const auto failed = [&ec](const fs::path& path) {
        return support::Failure{path.string(), 0, 0, ec.message()};
    };
    fs::create_directories(to, ec);
    if (ec) return failed(to);
    fs::permissions(to, ownerRw | fs::perms::owner_exec, fs::perm_options::add, ec);
    if (ec) return failed(to);
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (ec) break;
        if (it->is_directory()) {
            fs::create_directories(target, ec);
            if (!ec)
                fs::permissions(target, ownerRw | fs::perms::owner_exec, fs::perm_options::add, ec);
        } else {
            if (overwrite && fs::exists(target))
                fs::permissions(target, ownerRw, fs::perm_options::add, ec);
            if (!ec) fs::copy_file(it->path(), target, copyOption, ec);
            if (!ec) fs::permissions(target, ownerRw, fs::perm_options::add, ec);
        }
        if (ec) return failed(target);
    }
    if (ec) return failed(from);
    return {};
}

// The defaults files, the first naming a key winning: the XDG configuration
// folders in their order, then the system configuration folder.
std::vector<std::string> systemSettingsFiles(const InstallInputs& in) {
    std::vector<std::string> files;
    const auto add = [&files, &in](const std::string& folder) {
        // Relative entries are to be ignored, like relative XDG values.
        if (folder.empty() || folder[0] != '/') return;
        const std::string file = withSlash(folder) + "flowtile/" + in.settingsName;
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    };
    const std::string dirs = in.xdgConfigDirs.empty() ? "/etc/xdg" : in.xdgConfigDirs;
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        add(dirs.substr(from, to - from));
        from = to + 1;
    }
    add(in.systemConfigFolder);
    return files;
}

}  // namespace

InstallPaths resolveInstallPaths(const InstallInputs& in) {
    const std::string program = withSlash(in.programFolder);
    InstallPaths p;
    p.portable = !in.installed && in.programFolderWritable && in.settingsFileWritable;
    p.settingsPath = program + in.settingsName;
    p.userFolder = program + "User/";
    p.kitBase = program;
    p.defaultsFiles = systemSettingsFiles(in);
    if (p.portable) return p;

    // Each folder falls back on its own; one the environment cannot name
    // stays beside the executable (writing there fails and is reported).
    if (const std::string config = xdgFolder(in.xdgConfigHome, in.home, ".config/");
        !config.empty()) {
        p.settingsPath = config + "flowtile/" + in.settingsName;
    }
    if (const std::string data = xdgFolder(in.xdgDataHome, in.home, ".local/share/");
        !data.empty()) {
        p.kitBase = data + "flowtile/";
    }
    std::string documents = withSlash(in.documentsFolder);
    if (documents.empty() && !in.home.empty()) documents = withSlash(in.home) + "Documents/";
    if (!documents.empty()) p.userFolder = documents + "Flowtile/";
    return p;
}

std::string documentsFromUserDirs(const std::string& text, const std::string& home) {
    for (const std::string& raw : support::splitLines(text)) {
        std::string line = raw;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        static const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            value = withSlash(home) + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
        }
        // "$HOME/" alone means no documents folder of its own.
        if (value.empty() || value[0] != '/' || withSlash(value) == withSlash(home)) return {};
        return withSlash(value);
    }
    return {};
}

InstallInputs gatherInstallInputs(const std::string& programFolder,
                                  const std::string& settingsName) {
    InstallInputs in;
    in.programFolder = withSlash(programFolder);
    in.settingsName = settingsName;
    in.installed = support::fileExists(in.programFolder + kInstalledMarkName);
    in.programFolderWritable = writable(in.programFolder);
    const std::string beside = in.programFolder + settingsName;
    in.settingsFileWritable = !support::fileExists(beside) || writable(beside);
    in.home = environment("HOME");
    in.xdgConfigHome = environment("XDG_CONFIG_HOME");
    in.xdgDataHome = environment("XDG_DATA_HOME");
    if (in.home.empty()) {
        in.home = passwordHome(::getuid());
    } else if (rootInAnotherHome(in.home)) {
        in.home = passwordHome(0);
        in.xdgConfigHome.clear();
        in.xdgDataHome.clear();
    }
    in.xdgConfigDirs = environment("XDG_CONFIG_DIRS");
    if (const std::string config = xdgFolder(in.xdgConfigHome, in.home, ".config/");
        !config.empty()) {
        if (const auto dirs = support::readFileBytes(config + "user-dirs.dirs"))
            in.documentsFolder = documentsFromUserDirs(*dirs, in.home);
    }
    return in;
}

InstallPaths prepareInstallPaths(const InstallInputs& in, std::vector<std::string>& warnings) {
    const InstallPaths p = resolveInstallPaths(in);
    if (p.portable) return p;
    std::error_code ec;

    // Settings: only the folder; the file is written when the settings are saved.
    fs::create_directories(fs::path(p.settingsPath).parent_path(), ec);
    if (ec)
        warnings.push_back("cannot make the settings folder for " + p.settingsPath + ": " +
                           ec.message());

    // The compiler kit: a build writes User.c and the image in the kit's
    // folder, so a writable copy serves; it is renewed when the version changes.
    const std::string shippedKit = withSlash(in.programFolder) + "Build";
    if (p.kitBase != withSlash(in.programFolder) && support::folderExists(shippedKit)) {
        const std::string stamp = p.kitBase + "Build/.flowtile-version";
        const support::Expected<std::string> version = support::readFileBytes(stamp);
        if (!version || *version != FLOWTILE_VERSION) {
            std::string why;
            if (const support::Status copied = copyTree(shippedKit, p.kitBase + "Build", true);
                !copied)
                why = copied.failure().text();
            else if (const support::Status stamped =
                         support::writeFileAtomic(stamp, FLOWTILE_VERSION);
                     !stamped)
                why = stamped.failure().reason;
            if (!why.empty())
                warnings.push_back("cannot copy the compiler kit to " + p.kitBase +
                                   "Build: " + why);
        }
    }

    // The user folder: made once, with the shipped sample programs.
    if (p.userFolder != withSlash(in.programFolder) + "User/" &&
        !support::folderExists(p.userFolder)) {
        const std::string shippedUser = withSlash(in.programFolder) + "User";
        std::string why;
        if (support::folderExists(shippedUser)) {
            if (const support::Status copied = copyTree(shippedUser, p.userFolder, false); !copied)
                why = copied.failure().text();
        } else if (!fs::create_directories(p.userFolder, ec) && ec) {
            why = ec.message();
        }
        if (why.empty()) {
            fs::create_directories(p.userFolder + "Graph", ec);
            if (ec) why = ec.message();
        }
        if (!why.empty())
            warnings.push_back("cannot make the user folder " + p.userFolder + ": " + why);
    }
    return p;
}

}  // namespace flowtile::context
