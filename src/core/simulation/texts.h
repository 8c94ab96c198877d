// What the simulation tells a user, in Japanese (language 0) or English (1).
// Returned as bytes in the file code page, like every text of the core.
#pragma once

#include <string>

namespace flowtile::simulation {

// "row 6 of Main", "row 2 of Sub-3" (row 0-based in, 1-based out); without a
// row "the program, before its first row".
std::string rowText(int language, int slot, int row);

// What a refused system call meant to do.
enum class ForbiddenKind { File, Delete, Network, Process, Signal, Debug, Memory, Sleep, Other };
ForbiddenKind forbiddenKind(int syscallNumber);
// A name for a system call number of this machine ("openat"), or "#N".
std::string syscallName(int syscallNumber);

enum class Text {
    Forbidden,        // %1 row, %2 what it tried (forbiddenWhat)
    Crashed,          // %1 row, %2 what happened (signalWhat)
    Hung,             // %1 row
    CompileError,     // %1 row, %2 the compiler's message
    CompileRegister,  // %1 row, %2 the register's name
    CompileOther,     // %1 the compiler's message (a line of no row)
    NoCompiler,
    CompilerFailed,  // %1 why the compiler could not run
    ChildLost,       // %1 row, %2 exit status
    SetupFailed,     // the child could not set up its sandbox
    NotStarted,      // %1 exit status: the child program did not start
    EndReturned,
    EndLimit,
    EndExit,  // %1 status
    EndStopped,
    SummaryTime,    // %1 seconds, %2 board and world
    SummaryEnd,     // %1 how it ended
    SummaryPose,    // %1 "x .. mm, y .. mm, heading .. deg"
    SummarySerial,  // what the program sent on its serial line follows
    SummaryLcd,     // %1 the LCD's two lines
    BrokeRules,     // %1 row, %2 which rule (Rule*)
    RuleMalformed,
    RuleTime,
    RuleEndedButRan,
    RuleOutOfTurn,
    ForbiddenUnknown,  // %1 row: a refused call the program did not name
    CompileConfined,   // %1 row, %2 the file it tried to read
    EndedFromOutside,  // %1 row, %2 signal
    CompileTooLong,    // %1 seconds
    NoStack,           // %1 row
    ReplayEmpty,       // a recording to replay holds no samples
    ReplayBackwards,   // %1 the (1-based) sample whose time is earlier than the one before
    ReplayTooLong,     // %1 the recording's span, h:mm:ss
};

// The text with %1, %2 replaced by the arguments (bytes, as they are).
std::string text(int language, Text id, const std::string& a1 = {}, const std::string& a2 = {});

// "to open a file" and the like, as the Forbidden text takes it.
std::string forbiddenWhat(int language, int syscallNumber);
// "a bad memory access (SIGSEGV)" and the like, as the Crashed text takes it.
std::string signalWhat(int language, int signalNumber);

}  // namespace flowtile::simulation
