/*
 * Checks how loadSettings and saveSettings move the program's settings between an INI file and an
 * AppSettings and IoConfig pair. A load starts from defaults chosen by the product profile and the
 * board already held in IoConfig. It lays the first defaults file naming each key under the user's
 * own keys, and clears the comChanged and comSearched flags. A save rewrites the user's file in
 * place, keeping its spellings and any keys it does not own, and writes through a temporary file
 * beside it. The helpers these rely on are tested too: parseInt, the colour text,
 * languageForLocale, selectProfile and startApplication.
 */
#include "core/context/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/temp_folder.h"
#include "core/app/recent_files.h"
#include "core/context/app_context.h"
#include "core/support/ini_file.h"
#include "core/support/numbers.h"

using namespace flowtile::context;
using flowtile::model::IoConfig;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;
namespace model = flowtile::model;

namespace {

// Holds both outputs of one loadSettings call so a helper can return them together.
struct Loaded {
    AppSettings s;
    IoConfig io;
};

class SettingsFile : public ::testing::Test {
protected:
    TempFolder dir;
    std::string ini() const { return dir / "Flowtile.ini"; }

    // The board is set before the load because the default batch file follows the board held at
    // that moment. Both COM flags start true so a test can see the load clear them.
    Loaded load(ProductProfile profile, bool arm = true) const {
        Loaded l;
        l.io.setBoard(arm);
        l.s.comChanged = l.s.comSearched = true;
        loadSettings(l.s, l.io, profile, dir.path(), ini());
        return l;
    }
    // Replaces the whole settings file before loading, so no key from an earlier case survives.
    Loaded loadText(ProductProfile profile, const std::string& text) const {
        writeBytes(ini(), text);
        return load(profile);
    }
};

// ---------------------------------------------------------------------------
// First start

struct ProfileCase {
    ProductProfile profile;
    bool mcu2620;
    const char* product;
    const char* wallpaper;
    unsigned colour;
    std::vector<std::string> names;  // CN1..CN10
    std::vector<int> roles;
};

// Names and roles for CN1..CN10 shared by ProfileNimbus, ProfileNimbusK and ProfileVantor.
// FreshSaveWritesEveryKeyInOrder reuses them to build the expected file.
const std::vector<std::string> kNimbusNames{"Ball", "Line", "L-Touch", "R-Touch", "",
                                            "",     "",     "",        "RED3",    "RED2"};
const std::vector<int> kNimbusRoles{1, 1, 1, 1, 1, 1, 1, 1, 0, 0};

// The profiles differ in board chip, pictures and connector set-up; ProfileNimbusK alone has the
// 0xC0C0C0 colour.
const ProfileCase kProfiles[] = {
    {model::ProfilePelta,
     true,
     "Pelta.jpg",
     "Pelta_Wallpaper.jpg",
     0xC0DCC0,
     {"RA0", "RA1", "RA2", "RA3", "RA5", "RB2", "RB3", "RB1:RED", "RB4", "RB0:GRN"},
     {1, 1, 1, 1, 1, 1, 1, 0, 1, 0}},
    {model::ProfileKS5X,
     true,
     "KS5X-FW.jpg",
     "KS5X_Wallpaper.jpg",
     0xC0DCC0,
     {"Ball", "Line", "L-Touch", "R-Touch", "C-Touch", "", "", "", "RED3", "RED2"},
     {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
    {model::ProfileNimbus, false, "NB-Base.jpg", "NBA_Wallpaper.jpg", 0xC0DCC0, kNimbusNames,
     kNimbusRoles},
    {model::ProfileNimbusK, false, "NB-Base.jpg", "NBQ_Wallpaper.jpg", 0xC0C0C0, kNimbusNames,
     kNimbusRoles},
    {model::ProfileVantor, false, "Vantor.jpg", "HVD_Wallpaper.jpg", 0xC0DCC0, kNimbusNames,
     kNimbusRoles},
};

TEST_F(SettingsFile, FirstStartGivesEveryDefault) {
    const std::string p = dir.path();
    for (const ProfileCase& c : kProfiles) {
        SCOPED_TRACE(c.profile);
        // Connector names and roles come from the profile, whatever the
        // configuration held before.
        Loaded l;
        // Stale names, roles and the opposite mcu2620 flag show that the load overwrites them from
        // the profile rather than keeping what IoConfig held.
        l.io.name.fill("stale");
        l.io.role.fill(4);
        l.io.mcu2620 = !c.mcu2620;
        l.s.comChanged = l.s.comSearched = true;
        // No settings file exists in the fresh TempFolder, so every value checked below is a
        // default.
        loadSettings(l.s, l.io, c.profile, p, ini());
        const AppSettings& s = l.s;

        EXPECT_EQ(s.portName, "COM1");
        EXPECT_EQ(s.baudRate, 115200);
        EXPECT_EQ(s.byteSize, 8);
        EXPECT_EQ(s.stopBits, 1);
        EXPECT_EQ(s.parity, "NONE");
        EXPECT_FALSE(s.rtsControl);
        EXPECT_EQ(s.sendHead, "NONE");
        EXPECT_EQ(s.sendDelimiter, "CR");
        EXPECT_EQ(s.receiveHead, "NONE");
        EXPECT_EQ(s.receiveDelimiter, "CRLF");
        EXPECT_EQ(s.receiveTimeout, 100);
        EXPECT_EQ(s.sendTimeout, 0);
        EXPECT_EQ(s.ackTimeout, 1000);
        // Folder defaults are joined onto the program folder p, which ends in a separator.
        EXPECT_EQ(s.dataFolder, p + "User/");
        EXPECT_EQ(s.batchFile, p + "Build/ARM/Build_V2.0.0/BuildPath_cltm4c1233.Bat");
        EXPECT_FALSE(s.codeStyle);
        EXPECT_EQ(s.tabSpaces, 4);
        EXPECT_EQ(s.setupPolicy, 1);
        EXPECT_EQ(s.buildSavePolicy, 1);
        EXPECT_EQ(s.functionPanel, 4);
        EXPECT_EQ(s.pixyThreshold, 0);
        EXPECT_EQ(s.language, 0);
        EXPECT_EQ(s.languageFile[0], p + "Japanese.Txt");
        EXPECT_EQ(s.languageFile[1], p + "English.Txt");
        EXPECT_EQ(s.graphDataFolder, p + "User/Graph/");
        EXPECT_EQ(s.graphTitle, "");
        EXPECT_EQ(l.io.graphTitle, "");
        EXPECT_TRUE(l.io.boardArm);
        EXPECT_TRUE(s.armBoard);

        EXPECT_EQ(s.mcu2620, c.mcu2620);
        EXPECT_EQ(l.io.mcu2620, c.mcu2620);
        EXPECT_EQ(s.productPicture, c.product);
        EXPECT_EQ(s.wallpaper, c.wallpaper);
        EXPECT_EQ(s.workspaceColour, c.colour);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(l.io.name[i], c.names[i]) << "CN" << i + 1;
            EXPECT_EQ(l.io.role[i], c.roles[i]) << "CN" << i + 1;
        }
        // Only ProfileVantor, loaded with the ARM board, has CN11..CN20 checked: empty names and
        // role 1.
        if (c.profile == model::ProfileVantor) {
            for (size_t i = 10; i < 20; ++i) {
                EXPECT_EQ(l.io.name[i], "") << "CN" << i + 1;
                EXPECT_EQ(l.io.role[i], 1) << "CN" << i + 1;
            }
        }
        EXPECT_FALSE(s.comChanged);
        EXPECT_FALSE(s.comSearched);
    }
}

// A PIC board held at load gives the PIC batch file.
TEST_F(SettingsFile, DefaultBatchFileFollowsTheBoardHeldAtLoad) {
    EXPECT_EQ(load(model::ProfileKS5X, false).s.batchFile,
              dir.path() + "Build/PIC/Build_V130515/BuildPath.Bat");
    // A Vantor file that says PIC still gets the batch file of the board held
    // before the file was read.
    const Loaded l = loadText(model::ProfileVantor, "[PRJ]\r\nARMUSE__=0\r\n");
    EXPECT_FALSE(l.io.boardArm);
    // The file's ARMUSE__=0 leaves the PIC board with 10 connectors.
    EXPECT_EQ(l.io.connectorCount, 10);
    EXPECT_EQ(l.s.batchFile, dir.path() + kArmBatchPath);
}

// A fresh save writes every key, section by section, in a fixed order.
TEST_F(SettingsFile, FreshSaveWritesEveryKeyInOrder) {
    // No settings file exists yet, so the save builds every section from nothing, in the order
    // COMPORT, PRJ, LANGUAGE, FRM, CN-NAME, I/O.
    const Loaded l = load(model::ProfileVantor);
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    const std::string p = dir.path();
    // PixyThresold never appears, and the profile's mcu2620 of false is written as MCU2620_=0.
    std::string want =
        "[COMPORT]\r\nPortName=COM1\r\nBaudRate=115200\r\nByteSize=8\r\nStopBits=1\r\n"
        "Parity__=NONE\r\nRTS_Cont=0\r\nSendHead=NONE\r\nSendDlmt=CR\r\nRecvHead=NONE\r\n"
        "RecvDlmt=CRLF\r\nRecvTout=100\r\nSendTout=0\r\nAck_Tout=1000\r\n"
        "[PRJ]\r\nDatPath_=" +
        p + "User/\r\nBatFile_=" + p + kArmBatchPath +
        "\r\n"
        "EdtStyle=0\r\nTAB_Spc_=4\r\nSetupDef=1\r\nBuildJob=1\r\nMCU2620_=0\r\n"
        "ARMUSE__=1\r\nGraphDatPath=" +
        p +
        "User/Graph/\r\nGraphTitle=\r\n"
        "[LANGUAGE]\r\nLANG_NO_=0\r\nLANG_0__=" +
        p + "Japanese.Txt\r\nLANG_1__=" + p +
        "English.Txt\r\n"
        "[FRM]\r\nFuncPnl=4\r\nPRODUCT=Vantor.jpg\r\nWPAPER=HVD_Wallpaper.jpg\r\n"
        "WSCOLOR=0xC0DCC0\r\n"
        "[CN-NAME]\r\n";
    // Twenty connectors because the load held the ARM board; CN11..CN20 have empty names and role
    // 1.
    for (int i = 0; i < 20; ++i)
        want +=
            "CN" + std::to_string(i + 1) + "=" + (i < 10 ? kNimbusNames[size_t(i)] : "") + "\r\n";
    want += "[I/O]\r\n";
    for (int i = 0; i < 20; ++i)
        want += "CN" + std::to_string(i + 1) + "=" +
                std::to_string(i < 10 ? kNimbusRoles[size_t(i)] : 1) + "\r\n";
    EXPECT_EQ(readBytes(ini()), want);
}

// ---------------------------------------------------------------------------
// Round trip

struct RoundTripCase {
    ProductProfile profile;
    bool arm;
};

class SettingsRoundTrip : public SettingsFile,
                          public ::testing::WithParamInterface<RoundTripCase> {};

// Every field is set away from its default, saved, and read back under each profile, so a field
// that is not written or not read shows up as a default.
TEST_P(SettingsRoundTrip, WhatIsSavedIsLoaded) {
    const auto [profile, arm] = GetParam();
    const std::string p = dir.path();
    writeBytes(p + "J.Txt", "");
    writeBytes(p + "E.Txt", "");

    AppSettings s;
    IoConfig io;
    s.portName = "/dev/ttyUSB1";
    s.baudRate = 9600;
    s.byteSize = 7;
    s.stopBits = 2;
    s.parity = "EVEN";
    s.rtsControl = true;
    s.sendHead = "STX";
    s.sendDelimiter = "CRLF";
    s.receiveHead = "STX";
    s.receiveDelimiter = "LF";
    s.receiveTimeout = 250;
    s.sendTimeout = 30;
    s.ackTimeout = 3000;
    s.dataFolder = p + "work/";
    s.batchFile = p + "kit/build.sh";
    s.codeStyle = true;
    s.tabSpaces = 2;
    s.setupPolicy = 2;
    s.buildSavePolicy = 0;
    s.functionPanel = 3;
    s.pixyThreshold = 1;  // never written
    s.productPicture = "x.jpg";
    s.wallpaper = "y.jpg";
    s.workspaceColour = 0x123456;
    s.language = 1;
    s.languageFile[0] = p + "J.Txt";
    s.languageFile[1] = p + "E.Txt";
    s.graphDataFolder = p + "graphs/";
    io.mcu2620 = true;
    io.setBoard(arm);
    // The graph title goes through setGraphTitle, which takes both s and io; after the load both
    // copies are compared.
    setGraphTitle(s, io, "\x83\x4f\x83\x89\x83\x74");  // CP932 text
    for (size_t i = 0; i < 20; ++i) {
        // "\x83\x5c" ends in a backslash byte, which must stay as it is.
        io.name[i] = "\x83\x5c" + std::to_string(i + 1) + " x";
        // Roles cycle 0..4, each a single digit, so the load accepts every one.
        io.role[i] = static_cast<int>(i % 5);
    }
    ASSERT_TRUE(saveSettings(s, io, ini()));

    // The load holds the ARM board whatever was saved, so only a profile that reads ARMUSE__ can
    // bring back PIC.
    const Loaded l = load(profile);
    const AppSettings& r = l.s;
    EXPECT_EQ(r.portName, s.portName);
    EXPECT_EQ(r.baudRate, s.baudRate);
    EXPECT_EQ(r.byteSize, s.byteSize);
    EXPECT_EQ(r.stopBits, s.stopBits);
    EXPECT_EQ(r.parity, s.parity);
    EXPECT_EQ(r.rtsControl, s.rtsControl);
    EXPECT_EQ(r.sendHead, s.sendHead);
    EXPECT_EQ(r.sendDelimiter, s.sendDelimiter);
    EXPECT_EQ(r.receiveHead, s.receiveHead);
    EXPECT_EQ(r.receiveDelimiter, s.receiveDelimiter);
    EXPECT_EQ(r.receiveTimeout, s.receiveTimeout);
    EXPECT_EQ(r.sendTimeout, s.sendTimeout);
    EXPECT_EQ(r.ackTimeout, s.ackTimeout);
    EXPECT_EQ(r.dataFolder, s.dataFolder);
    EXPECT_EQ(r.batchFile, s.batchFile);
    EXPECT_EQ(r.codeStyle, s.codeStyle);
    EXPECT_EQ(r.tabSpaces, s.tabSpaces);
    EXPECT_EQ(r.setupPolicy, s.setupPolicy);
    EXPECT_EQ(r.buildSavePolicy, s.buildSavePolicy);
    EXPECT_EQ(r.functionPanel, s.functionPanel);
    // The key is never written, so the reload finds none and gives the default 0.
    EXPECT_EQ(r.pixyThreshold, 0);
    EXPECT_EQ(r.productPicture, s.productPicture);
    EXPECT_EQ(r.wallpaper, s.wallpaper);
    EXPECT_EQ(r.workspaceColour, s.workspaceColour);
    // The loaded colour also keeps its text: "0x" and six upper-case hex digits.
    EXPECT_EQ(r.workspaceColourText, "0x123456");
    EXPECT_EQ(r.language, 1);
    EXPECT_EQ(r.languageFile[0], s.languageFile[0]);
    EXPECT_EQ(r.languageFile[1], s.languageFile[1]);
    EXPECT_TRUE(r.mcu2620);
    EXPECT_TRUE(l.io.mcu2620);

    const bool vantor = profile == model::ProfileVantor;
    // Board kind and graph settings come back only for the ARM product.
    EXPECT_EQ(l.io.boardArm, vantor ? arm : true);
    EXPECT_EQ(r.armBoard, l.io.boardArm);
    EXPECT_EQ(r.graphDataFolder, vantor ? s.graphDataFolder : p + "User/Graph/");
    EXPECT_EQ(r.graphTitle, vantor ? s.graphTitle : "");
    EXPECT_EQ(l.io.graphTitle, r.graphTitle);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(l.io.name[i], io.name[i]);
        EXPECT_EQ(l.io.role[i], io.role[i]);
    }
    // CN11..CN20 are written for the ARM board and read by the ARM product;
    // otherwise the ARM product gets their defaults.
    if (vantor) {
        for (size_t i = 10; i < 20; ++i) {
            EXPECT_EQ(l.io.name[i], arm ? io.name[i] : "") << "CN" << i + 1;
            EXPECT_EQ(l.io.role[i], arm ? io.role[i] : 1) << "CN" << i + 1;
        }
    }
}

// names is indexed by the profile's numeric value, so its order must follow ProductProfile's
// values. The suffix tells the two ProfileVantor runs apart.
std::string roundTripName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    static const char* const names[] = {"Pelta", "KS5X", "Nimbus", "NimbusK", "Vantor"};
    return std::string(names[info.param.profile]) + (info.param.arm ? "_Arm" : "_Pic");
}

// ProfileVantor runs with both boards because it alone reads the board back.
INSTANTIATE_TEST_SUITE_P(Profiles, SettingsRoundTrip,
                         ::testing::Values(RoundTripCase{model::ProfilePelta, false},
                                           RoundTripCase{model::ProfileKS5X, false},
                                           RoundTripCase{model::ProfileNimbus, true},
                                           RoundTripCase{model::ProfileNimbusK, true},
                                           RoundTripCase{model::ProfileVantor, true},
                                           RoundTripCase{model::ProfileVantor, false}),
                         roundTripName);

// The load gives the ARM board; switching to PIC before the save leaves only CN1..CN10 in both
// connector sections.
TEST_F(SettingsFile, PicBoardSaveOmitsTheUpperConnectors) {
    Loaded l = load(model::ProfileVantor);
    l.io.setBoard(false);
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    const std::string text = readBytes(ini());
    EXPECT_NE(text.find("CN10="), std::string::npos);
    EXPECT_EQ(text.find("CN11="), std::string::npos);
    EXPECT_EQ(text.find("CN20="), std::string::npos);
    EXPECT_NE(text.find("ARMUSE__=0\r\n"), std::string::npos);
}

// The same text is loaded under ProfileNimbus and ProfileVantor. The first ignores ARMUSE__, the
// graph keys and CN11, and on save writes its own values over them; the second takes them all.
TEST_F(SettingsFile, OtherProfilesWriteButDoNotReadTheArmKeys) {
    const std::string text =
        "[PRJ]\r\nARMUSE__=0\r\nGraphDatPath=/elsewhere/\r\nGraphTitle=Run 3\r\n"
        "[CN-NAME]\r\nCN11=Upper\r\n[I/O]\r\nCN11=0\r\n";
    const Loaded l = loadText(model::ProfileNimbus, text);
    EXPECT_TRUE(l.io.boardArm);
    EXPECT_TRUE(l.s.armBoard);
    EXPECT_EQ(l.s.graphDataFolder, dir.path() + "User/Graph/");
    EXPECT_EQ(l.s.graphTitle, "");
    EXPECT_EQ(l.io.name[10], "");
    EXPECT_EQ(l.io.role[10], 1);

    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    const std::string saved = readBytes(ini());
    // ARMUSE__=0 in the file becomes 1, because ProfileNimbus never read it and writes the board
    // it held.
    EXPECT_NE(saved.find("ARMUSE__=1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("GraphDatPath=" + dir.path() + "User/Graph/\r\n"), std::string::npos);
    EXPECT_NE(saved.find("GraphTitle=\r\n"), std::string::npos);

    const Loaded v = loadText(model::ProfileVantor, text);
    EXPECT_FALSE(v.io.boardArm);
    EXPECT_EQ(v.s.graphDataFolder, "/elsewhere/");
    EXPECT_EQ(v.s.graphTitle, "Run 3");
    EXPECT_EQ(v.io.graphTitle, "Run 3");
    EXPECT_EQ(v.io.name[10], "Upper");
    EXPECT_EQ(v.io.role[10], 0);
}

// ---------------------------------------------------------------------------
// Values

TEST_F(SettingsFile, WorkspaceColourText) {
    struct Case {
        const char* text;
        ProductProfile profile;
        unsigned colour;
    };
    // Hex text needs "0x" or "0X" and at most six digits; decimal text may have blanks around it.
    // Empty text, words, a '$' sign, negatives and anything above 0xFFFFFF fall back to the
    // profile's colour, 0xC0DCC0 or 0xC0C0C0.
    const Case cases[] = {
        {"0x00FF00", model::ProfileVantor, 0x00FF00},
        {"0X00ff00", model::ProfileVantor, 0x00FF00},
        {" 65280 ", model::ProfileVantor, 0x00FF00},
        {"0", model::ProfileVantor, 0},
        {"0xFFFFFF", model::ProfileVantor, 0xFFFFFF},
        {"green", model::ProfileVantor, 0xC0DCC0},
        {"", model::ProfileVantor, 0xC0DCC0},
        {"", model::ProfileNimbusK, 0xC0C0C0},
        {"0x", model::ProfileNimbusK, 0xC0C0C0},
        {"0x00FF0G", model::ProfileNimbusK, 0xC0C0C0},
        {"0x1000000", model::ProfileNimbusK, 0xC0C0C0},
        {"-1", model::ProfileNimbusK, 0xC0C0C0},
        {"$00FF00", model::ProfileNimbusK, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Loaded l = loadText(c.profile, std::string("[FRM]\r\nWSCOLOR=") + c.text + "\r\n");
        EXPECT_EQ(l.s.workspaceColour, c.colour);
    }

    // A save writes the colour back as "0x" and six upper-case hex digits, whatever text was
    // loaded.
    Loaded l = load(model::ProfileVantor);
    l.s.workspaceColour = 0x00FF00;
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    EXPECT_NE(readBytes(ini()).find("\r\nWSCOLOR=0x00FF00\r\n"), std::string::npos);
    l.s.workspaceColour = 0xABCDEF;
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    EXPECT_NE(readBytes(ini()).find("\r\nWSCOLOR=0xABCDEF\r\n"), std::string::npos);
}

// parseInt takes an optional sign and decimal digits with blanks only around them, and refuses
// text that does not fit an int.
TEST(IniInteger, DecimalOnlyWithBlanksAround) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int,
    // so writing -2147483648 would not give an int expression.
    const Case cases[] = {
        {"9600", true, 9600},
        {" 9600\t", true, 9600},
        {"+7", true, 7},
        {"-5", true, -5},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {"-", false, 0},
        {"fast", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<int> v = flowtile::support::parseInt(c.text);
        EXPECT_EQ(v.has_value(), c.ok);
        // 12345 is a sentinel: a refused text must leave the optional empty.
        EXPECT_EQ(v.value_or(12345), c.ok ? c.value : 12345);
    }
}

// Each key that fails parseInt keeps its default. BaudRate=fast gives 115200, RecvTout=12abc gives
// 100, Ack_Tout=0x10 gives 1000, EdtStyle=yes gives false and an empty TAB_Spc_ gives 4, while " 7
// " reads as 7. ARMUSE__=no leaves the ARM board held at load.
TEST_F(SettingsFile, NonNumericIntegersGiveTheDefault) {
    const Loaded l = loadText(model::ProfileVantor,
                              "[COMPORT]\r\nBaudRate=fast\r\nByteSize= 7 \r\nRecvTout=12abc\r\n"
                              "RTS_Cont=2\r\nAck_Tout=0x10\r\n"
                              "[PRJ]\r\nEdtStyle=yes\r\nTAB_Spc_=\r\nARMUSE__=no\r\n"
                              "[I/O]\r\nCN1=7\r\nCN2=12\r\nCN3=-1\r\nCN9=x\r\n");
    EXPECT_EQ(l.s.baudRate, 115200);
    EXPECT_EQ(l.s.byteSize, 7);
    EXPECT_EQ(l.s.receiveTimeout, 100);
    EXPECT_TRUE(l.s.rtsControl);  // any non-zero integer is true
    EXPECT_EQ(l.s.ackTimeout, 1000);
    EXPECT_FALSE(l.s.codeStyle);
    EXPECT_EQ(l.s.tabSpaces, 4);
    EXPECT_TRUE(l.io.boardArm);
    // A role is one digit of the packed set-up: other numbers keep the default.
    EXPECT_EQ(l.io.role[0], 7);
    // CN2=12 and CN3=-1 are not single digits, so they keep the default 1; CN9=x keeps the
    // profile's 0.
    EXPECT_EQ(l.io.role[1], 1);
    EXPECT_EQ(l.io.role[2], 1);
    EXPECT_EQ(l.io.role[8], 0);
}

// Values 0 to 16 are taken as they are; 17, -1 and larger numbers give the default 4.
TEST_F(SettingsFile, IndentationStepOutsideItsRangeGivesTheDefault) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"0", 0},  {"16", 16},     {"2", 2},        {"17", 4},
                          {"-1", 4}, {"1000000", 4}, {"200000000", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Loaded l =
            loadText(model::ProfileVantor, std::string("[PRJ]\r\nTAB_Spc_=") + c.value + "\r\n");
        EXPECT_EQ(l.s.tabSpaces, c.expected);
    }
}

TEST_F(SettingsFile, SectionsAndKeysIgnoreCase) {
    // LF-only lines, blanks around names and values, lower-case sections.
    Loaded l = loadText(model::ProfileVantor,
                        "[comport]\nportname = COM7\nBAUDRATE=9600\n"
                        "  [ Language ]  \nlang_no_=1\n[cn-name]\ncn1=Foo\n[i/O]\ncn1=0\n");
    EXPECT_EQ(l.s.portName, "COM7");
    EXPECT_EQ(l.s.baudRate, 9600);
    EXPECT_EQ(l.s.language, 1);
    EXPECT_EQ(l.io.name[0], "Foo");
    EXPECT_EQ(l.io.role[0], 0);

    // Saving rewrites those keys where they are instead of adding copies.
    l.s.portName = "COM8";
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    const std::string text = readBytes(ini());
    // The save keeps the file's own spellings of sections and keys, and appends keys it lacks,
    // such as ByteSize, after those already in that section.
    EXPECT_NE(text.find("[comport]\r\nportname=COM8\r\nBAUDRATE=9600\r\nByteSize=8\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("[COMPORT]"), std::string::npos);
    EXPECT_EQ(text.find("PortName"), std::string::npos);
    EXPECT_EQ(text.find("[LANGUAGE]"), std::string::npos);
    EXPECT_EQ(text.find("[CN-NAME]"), std::string::npos);
    // The lower-case section gets CN2 written right after the kept cn1 line.
    EXPECT_NE(text.find("[cn-name]\r\ncn1=Foo\r\nCN2=Line\r\n"), std::string::npos);
}

// The file holds a comment, a blank line, an unknown section and unknown keys, all of which must
// survive the save.
TEST_F(SettingsFile, KeysWeDoNotOwnStayInTheFile) {
    const std::string before =
        "; Flowtile settings\r\n"
        "[FRM]\r\nPixyThresold=1\r\nFuncPnl=3\r\nCustom=keep me\r\n\r\n"
        "[Extra]\r\nFoo=bar\r\n";
    Loaded l = loadText(model::ProfileVantor, before);
    EXPECT_EQ(l.s.pixyThreshold, 1);
    EXPECT_EQ(l.s.functionPanel, 3);

    // PixyThresold is read but never written, so the file's 1 outlives the change to 0, while
    // FuncPnl takes the new 4.
    l.s.pixyThreshold = 0;
    l.s.functionPanel = 4;
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    const std::string text = readBytes(ini());
    // rfind at position 0 is a prefix check. Kept lines stay in their order, new [FRM] keys go
    // after the section's last key and before its blank line, and the missing sections follow
    // [Extra].
    EXPECT_EQ(text.rfind("; Flowtile settings\r\n[FRM]\r\nPixyThresold=1\r\nFuncPnl=4\r\n"
                         "Custom=keep me\r\nPRODUCT=Vantor.jpg\r\nWPAPER=HVD_Wallpaper.jpg\r\n"
                         "WSCOLOR=0xC0DCC0\r\n\r\n[Extra]\r\nFoo=bar\r\n[COMPORT]\r\n",
                         0),
              0u);
    EXPECT_EQ(load(model::ProfileVantor).s.pixyThreshold, 1);
}

// A kept line whose file ends in CRs without an LF: the CRs are its line
// end, so saving twice writes the same bytes (it used to gain and lose CRs
// from one save to the next).
TEST_F(SettingsFile, SavesOfAFileEndingInCarriageReturnsAreStable) {
    // One, two and three trailing carriage returns with no line feed.
    for (const char* ending : {"\r", "\r\r", "\r\r\r"}) {
        SCOPED_TRACE(std::string(ending).size());
        Loaded first = loadText(model::ProfileVantor, std::string("; kept") + ending);
        ASSERT_TRUE(saveSettings(first.s, first.io, ini()));
        const std::string once = readBytes(ini());
        // "; kept" is followed by a single CRLF, however many CRs it ended in.
        EXPECT_EQ(once.rfind("; kept\r\n[COMPORT]\r\n", 0), 0u);
        Loaded second = load(model::ProfileVantor);
        ASSERT_TRUE(saveSettings(second.s, second.io, ini()));
        // A second load and save must give identical bytes.
        EXPECT_EQ(readBytes(ini()), once);
    }
}

// LANG_0__ names an existing file; LANG_1__ names a file removed before start-up.
TEST_F(SettingsFile, MissingLanguageFileFallsBackToTheProgramFolder) {
    const std::string p = dir.path();
    std::filesystem::create_directories(p + "lang");
    writeBytes(p + "lang/Mine.Txt", "[001]:Mine\r\n");
    // Creating and then removing the file leaves a path whose folder exists but whose file does
    // not.
    writeBytes(p + "lang/Gone.Txt", "");
    std::filesystem::remove(p + "lang/Gone.Txt");
    writeBytes(p + "English.Txt", "[001]:Hello\r\n");
    writeBytes(ini(), "[LANGUAGE]\r\nLANG_NO_=1\r\nLANG_0__=" + p +
                          "lang/Mine.Txt\r\nLANG_1__=" + p + "lang/Gone.Txt\r\n");

    AppContext ctx;
    // startApplication is given the program path; its folder p holds the English.Txt used as the
    // fallback.
    startApplication(ctx, p + "Flowtile", ini());
    EXPECT_EQ(ctx.settings.languageFile[0], p + "lang/Mine.Txt");
    // The missing file is replaced by the program folder's English.Txt, and language 1, chosen by
    // LANG_NO_=1, is loaded from it.
    EXPECT_EQ(ctx.settings.languageFile[1], p + "English.Txt");
    EXPECT_EQ(ctx.msg(1), "Hello");
    EXPECT_EQ(ctx.lang.msg(0, 1), "Mine");
}

// ---------------------------------------------------------------------------
// School defaults and the first-run language

// The user's keys win; a key the user's file lacks comes from the first
// defaults file naming it (even one the first file would read as no number:
// that file decides); the defaults files are never written.
TEST_F(SettingsFile, SchoolDefaultsLieUnderTheUsersKeys) {
    const std::string lab = dir / "lab.ini";
    const std::string etc = dir / "etc.ini";
    const std::string labText =
        "[COMPORT]\r\nPortName=/dev/ttyUSB0\r\nBaudRate=fast\r\n[PRJ]\r\nBuildJob=2\r\n";
    const std::string etcText =
        "[COMPORT]\r\nPortName=/dev/ttyS0\r\nBaudRate=9600\r\nRTS_Cont=1\r\n"
        "[LANGUAGE]\r\nLANG_NO_=0\r\n[CN-NAME]\r\nCN3=Eye\r\n";
    writeBytes(lab, labText);
    writeBytes(etc, etcText);
    writeBytes(ini(), "[PRJ]\r\nBuildJob=0\r\n");
    // SettingsSources holds the user's file, the defaults files in order, and the first-run
    // language; loadWith keeps every folder inside the temp folder.
    const auto loadWith = [&](const SettingsSources& sources) {
        Loaded l;
        loadSettings(l.s, l.io, model::ProfileVantor,
                     SettingsFolders{dir.path(), dir / "User/", dir.path()}, sources);
        return l;
    };
    // missing.ini between the two defaults files is passed over.
    Loaded l = loadWith({ini(), {lab, dir / "missing.ini", etc}, 1});
    EXPECT_EQ(l.s.portName, "/dev/ttyUSB0");  // the first defaults file
    EXPECT_EQ(l.s.baudRate, 115200);          // named there, unreadable: built in
    EXPECT_TRUE(l.s.rtsControl);              // only the second names it
    EXPECT_EQ(l.s.buildSavePolicy, 0);        // the user's own
    EXPECT_EQ(l.s.language, 0);               // the school's language, not the locale's
    EXPECT_EQ(l.io.name[2], "Eye");

    // Saving writes the user's file only, with the values in use.
    ASSERT_TRUE(saveSettings(l.s, l.io, ini()));
    EXPECT_EQ(readBytes(lab), labText);
    EXPECT_EQ(readBytes(etc), etcText);
    flowtile::support::IniDocument saved;
    ASSERT_TRUE(saved.load(ini()));
    // The user's file now holds the port taken from lab.ini, because a save writes the values in
    // use.
    EXPECT_EQ(saved.getString("COMPORT", "PortName", ""), "/dev/ttyUSB0");

    // Without defaults files, the first-run language is the caller's.
    writeBytes(ini(), "");
    EXPECT_EQ(loadWith({ini(), {}, 1}).s.language, 1);
    EXPECT_EQ(loadWith({ini(), {}, 0}).s.language, 0);
    // The user's LANG_NO_=1 beats both the defaults file's 0 and the caller's 0.
    writeBytes(ini(), "[LANGUAGE]\r\nLANG_NO_=1\r\n");
    EXPECT_EQ(loadWith({ini(), {etc}, 0}).s.language, 1);
}

// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides, and only a language part of "ja"
// gives 0. "de_DE@ja" shows that "ja" after the '@' does not count; nothing set gives 1.
TEST(FirstRunLanguage, TheFirstLocaleVariableSetDecides) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        int want;
    };
    const Case cases[] = {
        {"", "", "ja_JP.UTF-8", 0},
        {"", "", "ja", 0},
        {"", "", "en_US.UTF-8", 1},
        {"", "", "C.UTF-8", 1},
        {"", "", "", 1},                        // nothing set: English
        {"C", "", "ja_JP.UTF-8", 1},            // LC_ALL overrides
        {"", "ja_JP.eucJP", "en_GB.UTF-8", 0},  // messages before LANG
        {"ja_JP.UTF-8", "en_US.UTF-8", "", 0},
        {"", "", "de_DE@ja", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
        EXPECT_EQ(languageForLocale(c.lcAll, c.lcMessages, c.lang), c.want);
    }
}

// Start-up takes the defaults files and the first-run language it is given
// (the desktop app and flowtilec take the machine's).
TEST_F(SettingsFile, StartUpReadsTheGivenEnvironment) {
    const std::string etc = dir / "etc.ini";
    writeBytes(etc, "[COMPORT]\r\nPortName=/dev/ttyACM0\r\n");
    AppContext ctx;
    // StartEnvironment carries the defaults files and the first-run language; without defaults
    // files the port stays at the built-in COM1.
    startApplication(ctx, dir / "Flowtile", ini(), StartEnvironment{{etc}, 1});
    EXPECT_EQ(ctx.settings.portName, "/dev/ttyACM0");
    EXPECT_EQ(ctx.language(), 1);
    AppContext japanese;
    startApplication(japanese, dir / "Flowtile", ini(), StartEnvironment{{}, 0});
    EXPECT_EQ(japanese.settings.portName, "COM1");
    EXPECT_EQ(japanese.language(), 0);
}

// The robot chosen ([FRM] TITLE) decides the profile: from the user's file,
// else a school default, else Vantor; an unknown title is not taken.
TEST_F(SettingsFile, TheRobotChosenDecidesTheProfile) {
    const std::string etc = dir / "etc.ini";
    struct Case {
        const char* user;    // the user's TITLE line, "" none
        const char* school;  // the school default's, "" none
        const char* requested;
        model::ProductProfile profile;
        const char* title;
    };
    // A requested title beats the user's and the school's TITLE, and the user's TITLE beats the
    // school's. An unknown title is dropped in favour of ProfileVantor and its title.
    const Case cases[] = {
        {"", "", "", model::ProfileVantor, "Flowtile for Vantor"},
        {"Flowtile for Pelta", "", "", model::ProfilePelta, "Flowtile for Pelta"},
        {"", "Flowtile for Nimbus CORE", "", model::ProfileNimbus, "Flowtile for Nimbus CORE"},
        {"Flowtile for KS5X", "Flowtile for Pelta", "", model::ProfileKS5X, "Flowtile for KS5X"},
        {"Flowtile for Nimbus CORE (K)", "", "", model::ProfileNimbusK,
         "Flowtile for Nimbus CORE (K)"},
        {"Something else", "", "", model::ProfileVantor, "Flowtile for Vantor"},
        {"Flowtile for Pelta", "", "Flowtile for KS5X", model::ProfileKS5X, "Flowtile for KS5X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "|" + c.school + "|" + c.requested);
        // An empty case string leaves the file empty, so no TITLE line is read from it.
        writeBytes(ini(), *c.user ? std::string("[FRM]\r\nTITLE=") + c.user + "\r\n" : "");
        writeBytes(etc, *c.school ? std::string("[FRM]\r\nTITLE=") + c.school + "\r\n" : "");
        AppContext ctx;
        ctx.requestedTitle = c.requested;
        startApplication(ctx, dir / "Flowtile", ini(), StartEnvironment{{etc}, 1});
        EXPECT_EQ(ctx.profile, c.profile);
        EXPECT_EQ(ctx.applicationTitle, c.title);
    }
    // productTitle maps a short lower-case key to a full title and gives an empty string for a key
    // it does not know.
    EXPECT_EQ(productTitle("nimbusk"), "Flowtile for Nimbus CORE (K)");
    EXPECT_EQ(productTitle("Robo"), "");
}

// ---------------------------------------------------------------------------
// Write failures

TEST_F(SettingsFile, SaveIntoAMissingFolderFails) {
    const Loaded l = load(model::ProfileVantor);
    const flowtile::support::Status saved = saveSettings(l.s, l.io, dir / "no/such/Flowtile.ini");
    ASSERT_FALSE(saved);
    // The save must report a reason and must not create the missing folders.
    EXPECT_FALSE(saved.failure().reason.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile) {
    const std::string before = "[COMPORT]\r\nPortName=COM4\r\n";
    writeBytes(ini(), before);
    Loaded l = load(model::ProfileVantor);
    l.s.portName = "COM9";
    // The replacement is written beside the target first; a folder in its
    // place makes that step fail even for a privileged user.
    const std::string blocker = ini() + ".tmp~" + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);
    EXPECT_FALSE(saveSettings(l.s, l.io, ini()));
    // The old file is left byte for byte as it was.
    EXPECT_EQ(readBytes(ini()), before);
    std::filesystem::remove(blocker);
    // With the blocker gone, the same save succeeds and its port is read back.
    EXPECT_TRUE(saveSettings(l.s, l.io, ini()));
    EXPECT_EQ(load(model::ProfileVantor).s.portName, "COM9");
}

// First a read-only file (0444), then a read-only folder (0555); each must refuse the save and
// leave the old bytes.
TEST_F(SettingsFile, ReadOnlyFileOrFolderIsNotReplaced) {
    // root ignores mode bits, so neither write could be made to fail.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind a privileged user";
    const std::string before = "[COMPORT]\r\nPortName=COM4\r\n";
    writeBytes(ini(), before);
    Loaded l = load(model::ProfileVantor);
    l.s.portName = "COM9";
    ::chmod(ini().c_str(), 0444);
    EXPECT_FALSE(saveSettings(l.s, l.io, ini()));
    EXPECT_EQ(readBytes(ini()), before);
    ::chmod(ini().c_str(), 0644);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(saveSettings(l.s, l.io, ini()));
    EXPECT_EQ(readBytes(ini()), before);
    ::chmod(dir.path().c_str(), 0755);
}

// A settings file left unreadable (owned by root, mode 0600, after a run with
// sudo) must never be replaced by one writer's keys alone: every writer of
// the file goes through editSettingsFile and refuses.
TEST_F(SettingsFile, NoWriterReplacesAFileItCannotRead) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind a privileged user";
    const std::string before = "[COMPORT]\r\nPortName=COM4\r\n[PRJ]\r\nDatPath_=/home/x\r\n";
    // Three writers, each reading the file before writing: the settings save, adding a recent
    // file, and a direct editSettingsFile call whose callback sets one SIMWORLD key.
    const std::vector<std::pair<const char*, std::function<bool()>>> writers = {
        {"the settings",
         [&] {
             const Loaded l = load(model::ProfileVantor);
             return saveSettings(l.s, l.io, ini()).ok();
         }},
        {"the recent files",
         [&] {
             flowtile::app::RecentFiles recent;
             recent.load(ini());
             return recent.add(dir / "Robot.Fwt");
         }},
        {"the simulator's world",
         [&] {
             return editSettingsFile(ini(),
                                     [](flowtile::support::IniDocument& f) {
                                         f.set("SIMWORLD", "/x/Robot.Fwt", "/x/ring.ftw");
                                     })
                 .ok();
         }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        writeBytes(ini(), before);
        ::chmod(ini().c_str(), 0200);  // written, never read
        // The file can be written but not read, so each writer must return false without writing
        // anything.
        EXPECT_FALSE(write());
        ::chmod(ini().c_str(), 0644);
        // The mode is restored first so the bytes can be read back and compared.
        EXPECT_EQ(readBytes(ini()), before);
    }
}

// ---------------------------------------------------------------------------
// Product profile

TEST(ProductProfileChoice, FirstMatchingTitleRuleWins) {
    struct Case {
        const char* title;
        ProductProfile profile;
        const char* label;  // nullptr: any non-empty label
    };
    // Rules are tried in order. "Pelta and Vantor" gives ProfilePelta, so Pelta is checked before
    // Vantor. "Nimbus HVD CORE" gives ProfileVantor with the label "Nimbus", and "(K)" wins over
    // the plain Nimbus rule. A title matching no rule, empty included, gives ProfileKS5X, while
    // startApplication drops an unknown title and uses ProfileVantor.
    const Case cases[] = {
        {"Flowtile for Vantor", model::ProfileVantor, "Vantor"},
        {"Flowtile for Pelta", model::ProfilePelta, "Pelta"},
        {"Pelta and Vantor", model::ProfilePelta, "Pelta"},
        {"Flowtile for Nimbus HVD CORE", model::ProfileVantor, "Nimbus"},
        {"Vantor Nimbus CORE", model::ProfileVantor, "Vantor"},
        {"Flowtile for Nimbus CORE (K)", model::ProfileNimbusK, nullptr},
        {"Flowtile for Nimbus CORE", model::ProfileNimbus, "Nimbus"},
        {"Flowtile", model::ProfileKS5X, "KS5X"},
        {"", model::ProfileKS5X, "KS5X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ProfileChoice choice = selectProfile(c.title);
        EXPECT_EQ(choice.profile, c.profile);
        if (c.label)
            EXPECT_EQ(choice.label, c.label);
        else
            EXPECT_FALSE(choice.label.empty());
    }
}

}  // namespace
