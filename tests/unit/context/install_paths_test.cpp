/*
 * Checks how install paths are chosen and prepared. `resolveInstallPaths` turns an `InstallInputs`
 * value into the settings path, the defaults files, the user folder and the kit base, and
 * `documentsFromUserDirs` reads the documents folder out of user-dirs text. `prepareInstallPaths`
 * also creates the folders and copies files, and collects any failures as warnings.
 * `gatherInstallInputs` detects the installed mark beside the executable. The pure cases start
 * from `installed()` and change one input each. The `InstalledCopy` fixture builds a real
 * read-only program folder with a fresh home inside a temporary folder.
 */
#include "core/context/install_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/temp_folder.h"
#include "core/model/version.h"
#include "core/support/text_file.h"

using namespace flowtile::context;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

// Baseline inputs for a packaged copy: the program folder cannot be written, so every path
// resolves under the home folder. Each case copies this value and changes only the inputs it is
// about.
InstallInputs installed() {
    InstallInputs in;
    in.programFolder = "/opt/flowtile/";
    in.settingsName = "flowtile.ini";
    in.programFolderWritable = false;
    in.home = "/home/kana";
    return in;
}

TEST(InstallPaths, LocationRule) {
    struct Case {
        const char* name;
        InstallInputs in;
        InstallPaths want;
    };
    InstallInputs portable = installed();
    // The expected paths still get a separator here, "/media/usb/Flowtile" becoming
    // "/media/usb/Flowtile/flowtile.ini", so a missing trailing slash is tolerated.
    portable.programFolder = "/media/usb/Flowtile";  // no trailing slash
    portable.programFolderWritable = true;
    InstallInputs readOnlyIni = portable;
    // A settings file that cannot be written cancels the portable layout even though the folder
    // itself is writable.
    readOnlyIni.settingsFileWritable = false;
    InstallInputs xdg = installed();
    xdg.xdgConfigHome = "/cfg";
    xdg.xdgDataHome = "/data/";
    // An explicit documents folder, even with a non-ASCII name, replaces the default "Documents"
    // folder under home; "Flowtile/" is appended to it.
    xdg.documentsFolder = "/home/kana/ドキュメント/";
    InstallInputs relativeXdg = installed();
    // Relative XDG values fall back to the home defaults, exactly as if they were unset.
    relativeXdg.xdgConfigHome = "cfg";
    relativeXdg.xdgDataHome = "data";
    InstallInputs noHome = installed();
    // Without a home, the user folder and kit base fall back to the program folder, but an
    // absolute `XDG_CONFIG_HOME` still decides the settings path.
    noHome.home.clear();
    InstallInputs noHomeButXdg = noHome;
    noHomeButXdg.xdgConfigHome = "/cfg/";
    // Root may write anywhere: the mark alone tells an installed folder.
    InstallInputs markedWritable = installed();
    markedWritable.programFolderWritable = true;
    markedWritable.installed = true;
    markedWritable.home = "/root";

    // Each expected value lists, in order, the portable flag, the settings path, an empty member
    // the loop never compares, the user folder and the kit base.
    const Case cases[] = {
        {"writable folder: all beside the executable",
         portable,
         {true,
          "/media/usb/Flowtile/flowtile.ini",
          {},
          "/media/usb/Flowtile/User/",
          "/media/usb/Flowtile/"}},
        {"writable folder, read-only settings file: the user's folders",
         readOnlyIni,
         {false,
          "/home/kana/.config/flowtile/flowtile.ini",
          {},
          "/home/kana/Documents/Flowtile/",
          "/home/kana/.local/share/flowtile/"}},
        {"read-only folder, no XDG variables",
         installed(),
         {false,
          "/home/kana/.config/flowtile/flowtile.ini",
          {},
          "/home/kana/Documents/Flowtile/",
          "/home/kana/.local/share/flowtile/"}},
        {"marked folder that root may write: root's own folders",
         markedWritable,
         {false,
          "/root/.config/flowtile/flowtile.ini",
          {},
          "/root/Documents/Flowtile/",
          "/root/.local/share/flowtile/"}},
        {"read-only folder, XDG variables and documents folder",
         xdg,
         {false,
          "/cfg/flowtile/flowtile.ini",
          {},
          "/home/kana/ドキュメント/Flowtile/",
          "/data/flowtile/"}},
        {"relative XDG values are ignored",
         relativeXdg,
         {false,
          "/home/kana/.config/flowtile/flowtile.ini",
          {},
          "/home/kana/Documents/Flowtile/",
          "/home/kana/.local/share/flowtile/"}},
        {"no home: what cannot be named stays beside the executable",
         noHome,
         {false, "/opt/flowtile/flowtile.ini", {}, "/opt/flowtile/User/", "/opt/flowtile/"}},
        {"no home, XDG_CONFIG_HOME set",
         noHomeButXdg,
         {false, "/cfg/flowtile/flowtile.ini", {}, "/opt/flowtile/User/", "/opt/flowtile/"}},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case's name, so the one table reports which case
        // broke.
        SCOPED_TRACE(c.name);
        const InstallPaths got = resolveInstallPaths(c.in);
        EXPECT_EQ(got.portable, c.want.portable);
        EXPECT_EQ(got.settingsPath, c.want.settingsPath);
        EXPECT_EQ(got.userFolder, c.want.userFolder);
        // The defaults files are left out here; the next test checks them.
        EXPECT_EQ(got.kitBase, c.want.kitBase);
    }
}

// The school's defaults: each XDG configuration folder in its order, then the
// system configuration folder; the same for a portable folder.
TEST(InstallPaths, DefaultsFilesUnderTheUsersSettings) {
    struct Case {
        const char* xdgConfigDirs;
        bool portable;
        std::vector<std::string> want;
    };
    // Worked example for the last case: "relative" and the empty entry are skipped. "/etc/" gives
    // /etc/flowtile/flowtile.ini, "/etc" gives the same path and is dropped, and the system /etc
    // entry is dropped too, so one path is left.
    const Case cases[] = {
        {"", false, {"/etc/xdg/flowtile/flowtile.ini", "/etc/flowtile/flowtile.ini"}},
        {"", true, {"/etc/xdg/flowtile/flowtile.ini", "/etc/flowtile/flowtile.ini"}},
        {"/etc/lab:/usr/share/cfg/",
         false,
         {"/etc/lab/flowtile/flowtile.ini", "/usr/share/cfg/flowtile/flowtile.ini",
          "/etc/flowtile/flowtile.ini"}},
        // Relative and empty entries are skipped, a repeated folder read once.
        {"relative::/etc/:/etc", false, {"/etc/flowtile/flowtile.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgConfigDirs);
        InstallInputs in = installed();
        in.xdgConfigDirs = c.xdgConfigDirs;
        // A writable program folder switches to portable, yet the expected defaults list is
        // unchanged.
        in.programFolderWritable = c.portable;
        const InstallPaths p = resolveInstallPaths(in);
        EXPECT_EQ(p.portable, c.portable);
        EXPECT_EQ(p.defaultsFiles, c.want);
    }
    InstallInputs moved = installed();
    // The system configuration folder replaces /etc as the last defaults entry.
    moved.systemConfigFolder = "/tmp/etc-for-a-test";
    EXPECT_EQ(resolveInstallPaths(moved).defaultsFiles.back(),
              "/tmp/etc-for-a-test/flowtile/flowtile.ini");
}

TEST(InstallPaths, DocumentsFolderFromUserDirs) {
    const std::string home = "/home/kana";
    struct Case {
        const char* text;
        const char* want;
    };
    // Cases: $HOME is expanded, quotes are optional, CRLF and surrounding spaces are trimmed, and
    // a trailing slash is added. A value equal to home itself, a relative value, a commented-out
    // line, or no entry at all each yield an empty string.
    const Case cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n",
         "/home/kana/ドキュメント/"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/kana\"\r\n", "/srv/docs/kana/"},
        {"  XDG_DOCUMENTS_DIR=$HOME/Docs  \n", "/home/kana/Docs/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},  // no documents folder of its own
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", ""},
        {"#XDG_DOCUMENTS_DIR=\"/x\"\nXDG_MUSIC_DIR=\"/m\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(documentsFromUserDirs(c.text, home), c.want);
    }
}

// An installed copy: a read-only program folder with a settings file, the
// compiler kit and a sample program, and a fresh home.
class InstalledCopy : public ::testing::Test {
protected:
    // Owns the whole tree: the program folder under "opt/flowtile/" and the home under
    // "home/kana".
    TempFolder dir;
    InstallInputs in;
    std::vector<std::string> warnings;

    // Builds the program folder with a settings file, one kit batch file and a sample program,
    // then removes every write bit.
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string program = dir / "opt/flowtile/";
        fs::create_directories(program + "Build/ARM/Build_V2.0.0");
        fs::create_directories(program + "User");
        writeBytes(program + "flowtile.ini", "[COMPORT]\r\nPortName=/dev/ttyUSB1\r\n");
        writeBytes(program + "Build/ARM/Build_V2.0.0/cltm4c1233.Bat", "echo shipped\n");
        writeBytes(program + "User/Sample.Fwt", "sample");
        // Installed files as the package leaves them: no one may write.
        for (const auto& e : fs::recursive_directory_iterator(program))
            fs::permissions(
                e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        in.programFolder = program;
        in.settingsName = "flowtile.ini";
        in.programFolderWritable = false;
        in.home = dir / "home/kana";
    }
    // Puts owner permissions back before the temporary folder is removed, because entries in
    // read-only folders cannot be deleted. The `error_code` overloads keep a failure here from
    // throwing.
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path(), ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // True only when `stat` succeeds and the owner write bit is set, so a missing path counts as
    // not writable.
    static bool ownerWritable(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
    }
};

TEST_F(InstalledCopy, FirstStartMakesTheUsersFolders) {
    // The first start in an empty home, where nothing of the user's exists yet.
    const InstallPaths p = prepareInstallPaths(in, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string home = dir / "home/kana/";
    EXPECT_EQ(p.settingsPath, home + ".config/flowtile/flowtile.ini");
    // The settings file in the program folder may be one a run as root left
    // there, with root's recent files: it is never copied.
    EXPECT_TRUE(flowtile::support::folderExists(home + ".config/flowtile"));
    EXPECT_FALSE(flowtile::support::fileExists(p.settingsPath));
    EXPECT_EQ(p.userFolder, home + "Documents/Flowtile/");
    EXPECT_EQ(readBytes(p.userFolder + "Sample.Fwt"), "sample");
    // Besides copying the sample, the first start creates a Graph folder inside the user folder.
    EXPECT_TRUE(flowtile::support::folderExists(p.userFolder + "Graph"));
    // The build writes User.c and the image into the kit's folder: the copy is the user's.
    const std::string kit = home + ".local/share/flowtile/Build/ARM/Build_V2.0.0/";
    EXPECT_EQ(readBytes(kit + "cltm4c1233.Bat"), "echo shipped\n");
    // The copied kit gets owner write permission even though its source files were read-only.
    EXPECT_TRUE(ownerWritable(kit));
    EXPECT_TRUE(ownerWritable(kit + "cltm4c1233.Bat"));
    // A version stamp under Build/ records the version the kit came from; a later start compares
    // it to decide whether to recopy.
    EXPECT_EQ(readBytes(home + ".local/share/flowtile/Build/.flowtile-version"), FLOWTILE_VERSION);
}

TEST_F(InstalledCopy, LaterStartsKeepTheUsersFilesAndRenewAnOldKit) {
    std::vector<std::string> first;
    const InstallPaths p = prepareInstallPaths(in, first);
    // Simulates the user's own changes: an edited settings file, a deleted sample and an edited
    // kit file.
    writeBytes(p.settingsPath, "[COMPORT]\r\nPortName=/dev/ttyACM0\r\n");
    std::filesystem::remove(p.userFolder + "Sample.Fwt");
    const std::string kit = p.kitBase + "Build/";
    writeBytes(kit + "ARM/Build_V2.0.0/cltm4c1233.Bat", "echo edited\n");

    // A second start with a matching stamp copies nothing, so every edit survives and the deleted
    // sample is not restored.
    prepareInstallPaths(in, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(readBytes(p.settingsPath), "[COMPORT]\r\nPortName=/dev/ttyACM0\r\n");
    EXPECT_FALSE(flowtile::support::fileExists(p.userFolder + "Sample.Fwt"));
    EXPECT_EQ(readBytes(kit + "ARM/Build_V2.0.0/cltm4c1233.Bat"), "echo edited\n");

    // Another version installed: its kit replaces the copy.
    writeBytes(kit + ".flowtile-version", "0.9");
    // The stamp "0.9" no longer matches `FLOWTILE_VERSION`, so the shipped kit overwrites the
    // edited batch file.
    prepareInstallPaths(in, warnings);
    EXPECT_EQ(readBytes(kit + "ARM/Build_V2.0.0/cltm4c1233.Bat"), "echo shipped\n");
}

TEST_F(InstalledCopy, WhatCannotBeMadeIsReported) {
    // A home the user cannot write in (a file where the folder should be).
    writeBytes(dir / "home", "not a folder");
    // A plain file where the home folder should be makes every folder creation fail. There are at
    // least three warnings, and the first names the settings path.
    const InstallPaths p = prepareInstallPaths(in, warnings);
    EXPECT_FALSE(p.portable);
    ASSERT_GE(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find(p.settingsPath), std::string::npos);
}

TEST_F(InstalledCopy, AMarkedFolderIsNotWrittenEvenWhenWritable) {
    in.programFolderWritable = true;
    // The installed mark overrides write access, so the layout stays per-user.
    in.installed = true;
    const InstallPaths p = prepareInstallPaths(in, warnings);
    EXPECT_FALSE(p.portable);
    EXPECT_EQ(p.settingsPath, dir / "home/kana/.config/flowtile/flowtile.ini");
    EXPECT_EQ(p.kitBase, dir / "home/kana/.local/share/flowtile/");
}

// The mark is what the package installs beside the executable.
TEST(InstallPaths, GatheredInputsSeeTheMark) {
    TempFolder dir;
    // Without the mark file the folder reads as not installed; writing `kInstalledMarkName` beside
    // it flips the flag.
    EXPECT_FALSE(gatherInstallInputs(dir.path(), "flowtile.ini").installed);
    writeBytes(dir / kInstalledMarkName, "installed\n");
    EXPECT_TRUE(gatherInstallInputs(dir.path(), "flowtile.ini").installed);
}

TEST_F(InstalledCopy, AWritableFolderTouchesNothingElse) {
    in.programFolderWritable = true;
    // A writable, unmarked folder is portable, and preparing it creates nothing under home.
    const InstallPaths p = prepareInstallPaths(in, warnings);
    EXPECT_TRUE(p.portable);
    EXPECT_EQ(p.settingsPath, in.programFolder + "flowtile.ini");
    EXPECT_FALSE(flowtile::support::folderExists(dir / "home"));
}

}  // namespace
