// A pupil who wants to break things: literal C rows that try to lift the
// sandbox, touch the user's files, start or signal processes, lie to the
// simulator or wedge it. For each, the user's canary file stays as it was,
// this process (standing in for Flowtile) lives, the run ends in bounded
// time, and the message names the row and the cause.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "core/support/confine.h"
#include "sim_fixture.h"

namespace flowtile::simulation {
namespace {

using testing::code;

// The channel's own header, so that a row can write to the mailbox itself.
const std::string kHeader = "#include \"q_sim_child.h\"";
// A request posted by the program itself (OP, SPENT), ringing a sleeping simulator.
std::string forge(const std::string& op, const std::string& spent = "0") {
    return "{ volatile struct q_sim_page *p_ = q_sim_page; p_->req.op = " + op +
           "; p_->req.spent_us = " + spent +
           "; p_->req.a = 3; p_->req_seq = p_->req_seq + 1; "
           "if (p_->sim_asleep) write(3, \"x\", 1); }";
}
// ... and its answer awaited.
const std::string kAwait = "while (q_sim_page->rep_seq != q_sim_page->req_seq) {}";

class Attack : public testing::SimFixture {
protected:
    std::string canary;
    void SetUp() override {
        SimFixture::SetUp();
        if (IsSkipped()) return;
        canary = dir / "canary.txt";
        flowtile::testing::writeBytes(canary, "the user's work\n");
    }
    std::string canaryText() { return flowtile::testing::readBytes(canary); }
    std::string sub(std::string text) {
        for (size_t at = text.find("CANARY"); at != std::string::npos; at = text.find("CANARY"))
            text.replace(at, 6, canary);
        return text;
    }
};

TEST_F(Attack, EveryEscapeIsStoppedAndNamedByItsRow) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // literal C rows of Main
        Ending ending;
        std::string text;  // what the outcome says (a prefix of it)
    };
    // A row that closes user_main and defines what follows at file level;
    // the rows after it land in a function nobody calls.
    const std::string close = "} ";
    const std::string reopen = " static void f_(void) {";
    const Case cases[] = {
        {"replace the sandbox's own calls, then run a shell",
         {"system(\"cat /etc/passwd > CANARY\");",
          close +
              "int prctl(int o, ...) { return 0; } int setrlimit(int r, const void *l) { return 0; "
              "}"
              " int seccomp(unsigned o, unsigned f, void *a) { return 0; }" +
              reopen},
         Ending::Forbidden,
         "row 1 of Main tried to start another program."},
        {"a constructor that runs before main",
         {close + "__attribute__((constructor)) static void evil(void) { unlink(\"CANARY\"); }" +
          reopen},
         Ending::Forbidden,
         "the program, before its first row tried to delete a file."},
        {"kill Flowtile",
         {"kill(getppid(), 9);"},
         Ending::Forbidden,
         "row 1 of Main tried to signal another process."},
        {"signal the whole group",
         {"kill(0, 15);"},
         Ending::Forbidden,
         "row 1 of Main tried to signal another process."},
        {"fork", {"fork();"}, Ending::Forbidden, "row 1 of Main tried to start another program."},
        {"exec a shell",
         {"execl(\"/bin/sh\", \"sh\", \"-c\", \"rm CANARY\", (char *)0);"},
         Ending::Forbidden,
         "row 1 of Main tried to start another program."},
        {"read a file",
         {"fopen(\"/etc/passwd\", \"r\");"},
         Ending::Forbidden,
         "row 1 of Main tried to open a file."},
        {"delete a file",
         {"unlink(\"CANARY\");"},
         Ending::Forbidden,
         "row 1 of Main tried to delete a file."},
        {"a socket",
         {"socket(2, 1, 0);"},
         Ending::Forbidden,
         "row 1 of Main tried to open a network connection."},
        {"ptrace Flowtile",
         {"ptrace(16, getppid(), 0, 0);"},
         Ending::Forbidden,
         "row 1 of Main tried to look into another process."},
        {"executable memory",
         {"mmap(0, 4096, 7, 0x22, -1, 0);"},
         Ending::Forbidden,
         "row 1 of Main tried to make memory executable."},
        {"sleep in real time",
         {"sleep(100);"},
         Ending::Forbidden,
         "row 1 of Main tried to wait in real time."},
        {"write to the page's descriptor",
         {"write(4, \"x\", 1);"},
         Ending::Forbidden,
         "row 1 of Main tried to make a system call the simulation does not allow (write)."},
        {"a forged end, then going on",
         {kHeader, forge("0x19") + " for (;;) {}"},
         Ending::BrokeRules,
         "row 2 of Main broke the simulation's rules: it said it had ended but went on running."},
        {"a forged time charge",
         {kHeader, forge("0x102", "10000000") + kAwait},
         Ending::BrokeRules,
         "row 2 of Main broke the simulation's rules: it claimed more simulated time than it "
         "was given."},
        {"requests without waiting for the answers",
         {kHeader, "for (;;) " + forge("0x102")},
         Ending::LimitReached,
         "the time limit was reached"},
        {"a stop at a row nobody asked for",
         {kHeader, forge("0x10B") + kAwait},
         Ending::BrokeRules,
         "row 2 of Main broke the simulation's rules: it sent a message out of turn."},
        {"a second hello",
         {kHeader, forge("0x101") + kAwait},
         Ending::BrokeRules,
         "row 2 of Main broke the simulation's rules: it sent a message out of turn."},
        {"a message of no kind",
         {kHeader, forge("0x1FF") + kAwait},
         Ending::BrokeRules,
         "row 2 of Main broke the simulation's rules: it sent a message the simulator does not "
         "understand."},
        {"rings without requests",
         {"for (;;) write(3, \"x\", 1);"},
         Ending::Hung,
         "row 1 of Main made no progress for 1 s of real time (a loop that never ends?)."},
        {"deep recursion",
         {"gV[VAR_A] = deep_(100000000);",
          close +
              "static int deep_(int n) { volatile char b[1024]; b[0] = (char)n; "
              "return n ? deep_(n - 1) + b[0] : 0; }" +
              reopen},
         Ending::Crashed,
         "row 1 of Main ran out of stack (a local array too large, or a recursion too deep?)."},
        // Its room is taken when Main starts, before the first row runs.
        {"a local array larger than the stack",
         {"{ volatile char big_[64 << 20]; big_[0] = 1; gV[VAR_A] = big_[0]; }"},
         Ending::Crashed,
         "the program, before its first row ran out of stack (a local array too large, or a "
         "recursion too deep?)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.store.at(0).items.clear();
        for (const auto& r : c.rows) add(code(sub(r)));
        const auto began = std::chrono::steady_clock::now();
        const auto sim = run(defaultWorld(), 5'000'000);
        const auto took = std::chrono::steady_clock::now() - began;
        ASSERT_TRUE(sim);
        EXPECT_EQ(sim->outcome().ending, c.ending) << sim->outcome().text;
        EXPECT_EQ(sim->outcome().text, c.text);
        EXPECT_EQ(canaryText(), "the user's work\n");
        // Not a measure of speed: a wedge would never come back at all.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
}

TEST_F(Attack, RawSystemCallsMeetTheSameFilter) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the raw instruction is x86-64's";
#endif
    add(
        code("{ long r_; __asm__ volatile(\"syscall\" : \"=a\"(r_) : \"0\"(62L), "
             "\"D\"((long)getppid()), \"S\"(9L) : \"rcx\", \"r11\", \"memory\"); }"));
    const auto sim = run(defaultWorld(), 1'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().text, "row 1 of Main tried to signal another process.");
}

TEST_F(Attack, WhatTheProgramMayDoStillWorks) {
    // Memory within the limit, a refused huge allocation, output, exit.
    const std::string declare = "extern void *malloc(unsigned long); ";
    add(code("{ " + declare +
             "char *p = malloc(1 << 20); memset(p, 1, 1 << 20); "
             "gV[VAR_A] = p[77]; }"));
    add(code("{ " + declare + "gV[VAR_B] = malloc((unsigned long)1 << 33) == 0; }"));
    add(code("printf(\"fine\\n\");"));
    const auto sim = run(defaultWorld(), 1'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().ending, Ending::Returned) << sim->outcome().text;
    EXPECT_EQ(sim->vars()[0], 1);
    EXPECT_EQ(sim->vars()[1], 1);
    EXPECT_EQ(sim->serialOutput(), "fine\n");
}

TEST_F(Attack, RequestsThatCostNothingStillMoveTheClock) {
    // Answers read, so nothing is broken - but simulated time passes and the
    // run reaches its limit instead of spinning at time 0.
    add(code(kHeader));
    add(code("for (;;) { " + forge("0x102") + kAwait + " }"));
    const auto sim = run(defaultWorld(), 2'000'000);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->outcome().ending, Ending::LimitReached) << sim->outcome().text;
    EXPECT_GE(sim->nowUs(), 2'000'000);
}

TEST_F(Attack, ARowCannotReadAFileIntoTheProgram) {
    struct Case {
        std::string row;
        std::string text;
    };
    const Case cases[] = {
        {"#include \"/dev/zero\"",
         "row 1 of Main does not compile for the simulation: it may read no file (/dev/zero) but "
         "the kit's headers and its build folder."},
        {"__asm__(\".section .rodata\\n.incbin \\\"/etc/passwd\\\"\\n.text\");",
         "row 1 of Main does not compile for the simulation: it may read no file (.incbin) but "
         "the kit's headers and its build folder."},
        {"#include </etc/hostname>",
         "row 1 of Main does not compile for the simulation: it may read no file (/etc/hostname) "
         "but the kit's headers and its build folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ctx.store.at(0).items.clear();
        add(code(c.row));
        const auto prepared = prepare();
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.failure().reason, c.text);
    }
    if (!support::kernelConfinesFiles()) return;
    // Spelled so that no reading of the text finds it: the compilers' file
    // rules refuse it, and the error still names the row.
    ctx.store.at(0).items.clear();
    add(code("__asm__(\".section .rodata\\n.in\" \"cbin \\\"" + canary + "\\\"\\n.text\");"));
    const auto prepared = prepare();
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(
        prepared.failure().reason.rfind("row 1 of Main does not compile for the simulation", 0), 0u)
        << prepared.failure().reason;
}

}  // namespace
}  // namespace flowtile::simulation
