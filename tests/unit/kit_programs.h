// Program files for the kit tests, written the way the program file writer
// lays them out, and a fixture that generates User.c with flowtilec and
// builds it with a copy of the compiler kits.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/temp_folder.h"
#include "cli_runner.h"
#include "core/support/text_file.h"

namespace flowtile::testing::kitprograms {

// ---- program files ------------------------------------------------------------

struct Row {
    int sno;
    int cno;
    int v1 = 0;
    int v2 = 0;
    int v3 = 0;
    std::string cmt = {};
};

// The I/O set-up line's cell kind and packed values (ARM_CN values for the ARM board).
struct Setup {
    bool arm = true;
    int cno = 7;
    int v1 = 111111;
    int v2 = 110000;
    int v3 = 4;
    int armCnA = 111111;
    int armCnB = 111100;
};

inline std::string format(const char* fmt, int a, int b, int c, int d, int e, int f) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
    return buf;
}

// A program file as the writer lays it out: title, board line, connector
// names, extra I/O line, set-up line, one fixed-column line per row.
inline std::string programFile(const std::string& title, const Setup& s,
                               const std::vector<Row>& rows) {
    std::string f = "Title:" + title + " Flowtile for " + (s.arm ? "Vantor" : "Nimbus") + "\r\n";
    if (s.arm) f += "ARMuse\r\n";
    for (int n = 1; n <= (s.arm ? 20 : 10); ++n) f += format("CN%02d:\r\n", n, 0, 0, 0, 0, 0);
    if (s.arm) f += format("ARM_CN:%06d-%06d\r\n", s.armCnA, s.armCnB, 0, 0, 0, 0);
    f +=
        format("[0000]:sno:08,cno:%02d,val:%06d-%06d-%06d,cmt:\r\n", s.cno, s.v1, s.v2, s.v3, 0, 0);
    int n = 0;
    for (const Row& r : rows) {
        f += format("[%04d]:sno:%02d,cno:%02d,val:%06d-%06d-%06d,cmt:", ++n, r.sno, r.cno, r.v1,
                    r.v2, r.v3);
        f += r.cmt + "\r\n";
    }
    return f;
}

// Statement and cell kinds used below.
enum : int {
    End = 0,
    If = 1,
    ElseIf = 2,
    Else = 3,
    While = 4,
    For = 5,
    Continue = 6,
    Break = 7,
    SubProg = 9,
    Return = 10,
    Sensor = 14,
    Dir = 15,
    Wait = 29,
    Timer = 30,
    Var = 31,
    VarSource = 32,
    Code = 33,
    Pwm = 38,
    Servo = 39,
    Out = 40,
    Lcd = 41,
    ExMotor = 42
};
enum : int { InfiniteLoop = 1, EndIf = 2, EndWhile = 3, EndFor = 4, Repeat = 5 };

inline Row stmt(int kind, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return {kind, kind, v1, v2, v3, std::move(cmt)};
}
inline Row cond(int kind, int cellKind, int v1 = 0, int v2 = 0, int v3 = 0, std::string cmt = {}) {
    return {kind, cellKind, v1, v2, v3, std::move(cmt)};
}
inline Row end(int cellKind) { return {End, cellKind}; }
inline Row els() { return {Else, 0}; }

struct Program {
    std::string name;
    Setup setup;
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::vector<Row>>> subs;  // file name, rows
    std::vector<std::string> hostArgs;
    std::vector<std::string> trace;   // expected trace, every line
    int hostExit = 0;                 // 3: stopped at the call bound
    std::vector<std::string> header;  // lines the type header must hold
    std::string headerName = "Q_Type.h";
};

inline std::ostream& operator<<(std::ostream& os, const Program& p) { return os << p.name; }

// ---- running tools -----------------------------------------------------------

using ShellResult = flowtile::testing::CommandRun;

// Runs a shell command line, output and errors together.
inline ShellResult shell(const std::string& cmd) {
    return flowtile::testing::runShell(cmd + " 2>&1");
}

inline std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out = flowtile::support::splitLines(bytes);
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// A fresh copy of the kit in a folder whose name has a space, as in a user's
// portable folder.
class KitCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!flowtile::support::fileExists(kFlowtilec)) GTEST_SKIP() << "flowtilec is not built";
        if (!haveCommand("cc")) GTEST_SKIP() << "no C compiler for the host back end";
        kit = dir / "Flow tile/Build/";
        std::filesystem::create_directories(kit);
        copySourceFolder("kit", kit);
        armFolder = kit + "ARM/Build_V2.0.0/";
    }

    // flowtilec generate for the program's files; returns the output folder.
    std::string generate(const Program& p) {
        const std::string user = dir / (p.name + "/");
        std::filesystem::create_directories(user);
        writeBytes(user + "Main.Fwt", programFile("Main - [ Main ]", p.setup, p.rows));
        int slot = 0;
        for (const auto& [file, rows] : p.subs) {
            writeBytes(user + file + ".Fwt",
                       programFile("Sub-" + std::to_string(++slot) + " - [ " + file + " ]", p.setup,
                                   rows));
        }
        const std::string out = user + "gen/";
        const ShellResult r =
            flowtile::testing::runFlowtilec({"generate", user + "Main.Fwt", "--out", out, "--ini",
                                             dir / "kit.ini", "--lang", "en"});
        EXPECT_EQ(r.status, 0) << r.out;
        return out;
    }

    // The ARM kit in its (copied) build folder, as the build window runs it.
    ShellResult armBuild(const std::string& gen) {
        for (const char* f : {"User.c", "Q_Type.h"}) {
            std::filesystem::copy_file(gen + f, armFolder + f,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return shell("cd " + shellQuoted(armFolder) + " && sh cltm4c1233.Bat >err.txt");
    }

    TempFolder dir;
    std::string kit;
    std::string armFolder;
};

}  // namespace flowtile::testing::kitprograms
