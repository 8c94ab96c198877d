// What a failed compile of the simulation's User.c tells the user, and the
// compiler's command line.
#include "core/simulation/child_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace flowtile::simulation {
namespace {

// User.c lines 1-4 are no row's; 5 is Main row 0, 6-7 Main row 1 (a code row
// of two lines), 8 Sub-2 row 3.
codegen::LineMap lineMap() {
    codegen::LineMap m;
    m.extendTo(4);
    m.extendTo(5, {0, 0});
    m.extendTo(6, {0, 1});
    // Slot 2 is shown as Sub-2 in the texts below, and rows are shown counting from one, so row 3
    // reads "row 4 of Sub-2" and Main row 1 reads "row 2 of Main".
    m.extendTo(7, {2, 3});
    m.extendTo(8);
    m.finish({"#include \"Q_Main.h\"", "void user_main(void)", "{", "int n1;",
              "q_sim_row(0,0); motor(1, 1);", "q_sim_row(0,1); x = TRISB;\r\nfoo();",
              "q_sim_row(2,3); bar();", "}"});
    return m;
}

TEST(CompileFailure, NamesTheRowOfTheFirstError) {
    // The source lines as compiled, apart from the map; a link error names no line, so its symbol
    // is looked for in these lines.
    const std::vector<std::string> source = {"#include \"Q_Main.h\"",
                                             "void user_main(void)",
                                             "{",
                                             "int n1;",
                                             "q_sim_row(0,0); motor(1, 1);",
                                             "q_sim_row(0,1); x = TRISB;",
                                             "foo();",
                                             "q_sim_row(2,3); zap();",
                                             "}"};
    struct Case {
        std::vector<std::string> compiler;
        std::string text;
    };
    const Case cases[] = {
        // tcc and gcc forms of one error
        {{"User.c:6: error: 'TRISB' undeclared"},
         "row 2 of Main uses TRISB, a register of the board: the simulation has no board "
         "registers."},
        {{"User.c: In function 'user_main':", "User.c:6:24: warning: unused",
          "User.c:6:24: error: 'x' undeclared "
          "(first use in this function)"},
         "row 2 of Main does not compile for the simulation: 'x' undeclared (first use in this "
         "function)"},
        {{"/tmp/f/User.c:8:17: error: expected ';' before '}' token"},
         "row 4 of Sub-2 does not compile for the simulation: expected ';' before '}' token"},
        // A link error names no line: the line naming its symbol does.
        {{"tcc: error: undefined symbol 'zap'"},
         "row 4 of Sub-2 does not compile for the simulation: undefined "
         "symbol 'zap'"},
        {{"/usr/bin/ld: User.o: in function `user_main':",
          "User.c:(.text+0x1d): undefined reference to `foo'",
          "collect2: error: ld returned 1 exit status"},
         "row 2 of Main does not compile for the simulation: undefined reference to `foo'"},
        // Outside any row.
        {{"User.c:1:10: fatal error: Q_Main.h: No such file or directory"},
         "User.c does not compile for the simulation: Q_Main.h: No such file or directory"},
        {{"something went wrong"},
         "User.c does not compile for the simulation: something went wrong"},
    };
    // The same map serves every case; the text depends only on the compiler lines.
    const codegen::LineMap map = lineMap();
    for (const Case& c : cases)
        EXPECT_EQ(compileFailureText(1, c.compiler, map, source), c.text) << c.compiler[0];
}

TEST(CompileFailure, BoardRegistersOfBothBoardsAreToldApart) {
    const std::vector<std::string> source = {"", "", "", "", "", "q_sim_row(0,1); x;", "", "", ""};
    const codegen::LineMap map = lineMap();
    // Each name here must be reported as a board register.
    for (const std::string name :
         {"PORTB", "LATC", "TRISA", "ADCON1", "INTCONbits", "PORTBbits", "TMR0L", "RB0",
          "GPIO_PORTF_DATA_R", "SYSCTL_RCGCGPIO_R", "HWREG"}) {
        EXPECT_NE(compileFailureText(1, {"User.c:6: error: '" + name + "' undeclared"}, map, source)
                      .find("a register of the board"),
                  std::string::npos)
            << name;
    }
    // These share only a prefix or suffix with register names (PORTB but PORTS, GPIO_..._R but
    // counter_R), so the test for a register cannot be a bare prefix or suffix match.
    for (const std::string name : {"speed", "PORTS", "Rbits", "MAX_R", "counter_R", "LATE_"}) {
        EXPECT_EQ(compileFailureText(1, {"User.c:6: error: '" + name + "' undeclared"}, map, source)
                      .find("a register of the board"),
                  std::string::npos)
            << name;
    }
}

TEST(ChildCompile, StepsCarryTheBoardTheLibraryAndTheSealedStaticLink) {
    codegen::BuildTarget pic;
    pic.arm = false;
    pic.subBoard = true;
    // With gcc as the compiler one step both compiles and links, so every flag, source file, the
    // output path and the static link with its entry point are in that one step's arguments.
    const auto gcc =
        childCompileSteps({"/usr/bin/gcc", false}, "/usr/bin/gcc", pic, "/k/", true, "/w/user_sim");
    ASSERT_EQ(gcc.size(), 1u);
    auto has = [](const std::vector<std::string>& args, const std::string& a) {
        return std::find(args.begin(), args.end(), a) != args.end();
    };
    for (const char* a : {"-DQ_HOST", "-DQ_SIM", "-DQ_VAR_INT=short", "-DQ_SUB_BOARD_BUILD",
                          "-finput-charset=CP932", "-I.", "-I/k/common/include", "-I/k/common/src",
                          "-I/k/host/", "User.c", "/k/host/sim_main.c", "/k/host/q_port_sim.c",
                          "/k/common/src/q_core.c", "/w/user_sim", "-static", "-Wl,-e,q_sim_entry"})
        EXPECT_TRUE(has(gcc[0].args, a)) << a;

    // tcc compiles; gcc links the objects, with the entry point that seals the child.
    codegen::BuildTarget arm;
    // With tcc as the compiler there are two steps: tcc compiles each file with -c, then the
    // separate gcc path links the objects statically with the entry option.
    const auto tcc =
        childCompileSteps({"/usr/bin/tcc", true}, "/usr/bin/gcc", arm, "/k/", false, "/w/user_sim");
    ASSERT_EQ(tcc.size(), 2u);
    EXPECT_EQ(tcc[0].program, "/usr/bin/tcc");
    EXPECT_TRUE(has(tcc[0].args, "-c"));
    EXPECT_TRUE(has(tcc[0].args, "/k/host/sim_main.c"));
    // The pic target above brought -DQ_VAR_INT=short; the default target's compile step has no
    // such define.
    EXPECT_FALSE(has(tcc[0].args, "-DQ_VAR_INT=short"));
    EXPECT_EQ(tcc[1].program, "/usr/bin/gcc");
    for (const char* a : {"User.o", "q_core.o", "sim_main.o", "-static", "-Wl,-e,q_sim_entry"})
        EXPECT_TRUE(has(tcc[1].args, a)) << a;
}

TEST(ChildCompile, AFileNamedBeyondTheKitsHeadersIsFoundByItsLine) {
    // The header of the C library and the kit's own header are allowed, and "include" inside a
    // comment is no directive. Absolute, parent-folder and macro names are reported, as are the %:
    // spelling and #import. Assembler directives are reported by the directive's own name. A
    // directive split over two string literals is not found here.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"#include <stdio.h>", std::nullopt},
        {"  #  include \"Q_Type.h\"", std::nullopt},
        {"gV[VAR_A] = 1; // include this", std::nullopt},
        {"#include \"/dev/zero\"", "/dev/zero"},
        {"#include </etc/passwd>", "/etc/passwd"},
        {"#include \"../../secret.h\"", "../../secret.h"},
        {"#include NAME", "NAME"},
        {"%:include \"/etc/passwd\"", "/etc/passwd"},
        {"#import \"/etc/passwd\"", "/etc/passwd"},
        {"asm(\".incbin \\\"/etc/passwd\\\"\");", ".incbin"},
        {"__asm__(\".INC\" \"BIN x\");", std::nullopt},  // split: the file rules stop it
        {"asm(\".include \\\"x.s\\\"\");", ".include"},
    };
    for (const auto& [line, file] : cases) {
        // The line is the second of two, so found->line counts from one and must be 2.
        const auto found = firstUnsafeLine({"int a;", line});
        ASSERT_EQ(found.has_value(), file.has_value()) << line;
        if (!found) continue;
        EXPECT_EQ(found->line, 2) << line;
        EXPECT_EQ(found->file, *file) << line;
    }
}

TEST(ChildCompile, Cp932TextWhoseSecondByteIsABackslashNeedsReadingAsCp932) {
    // Only this case has a backslash as the second byte of a two-byte character; the others use
    // another second byte, single-byte characters before a real escape, UTF-8, or plain ASCII.
    EXPECT_TRUE(needsCp932Reading("// \x95\x5C\nx = 1;"));  // 表
    EXPECT_FALSE(needsCp932Reading("// \x95\x5B\nx = 1;"));
    EXPECT_FALSE(needsCp932Reading("lcd(\"\xB1\xB2\\n\");"));    // half-width kana are single bytes
    EXPECT_FALSE(needsCp932Reading("// \xE3\x81\x82 UTF-8\\"));  // the trail byte is no backslash
    EXPECT_FALSE(needsCp932Reading("plain \\ ASCII"));
}

}  // namespace
}  // namespace flowtile::simulation
