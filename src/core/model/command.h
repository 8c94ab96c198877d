// The command record: one row of an icon program.
#pragma once

#include <cstdint>
#include <string>

namespace flowtile::model {

// Statement kind of a row (`sno`). Codes 11-18 and 32 are not statement kinds.
enum StatementKind : int {
    BlockEnd = 0,
    If = 1,
    ElseIf = 2,
    Else = 3,
    While = 4,
    For = 5,
    Continue = 6,
    Break = 7,
    IoSetup = 8,
    SubProg = 9,
    Return = 10,
    Motor = 19,
    Stop = 20,
    Fwd = 21,
    Bwd = 22,
    LSpin = 23,
    RSpin = 24,
    FlTurn = 25,
    FrTurn = 26,
    BlTurn = 27,
    BrTurn = 28,
    Wait = 29,
    Timer = 30,
    Var = 31,
    Code = 33,
    GLedOff = 34,
    GLedOn = 35,
    RLedOff = 36,
    RLedOn = 37,
    Pwm = 38,
    Servo = 39,
    Out = 40,
    Lcd = 41,
    ExMotor = 42,
    Motor3ch = 43,
    Stop3ch = 44,
    Fwd3ch = 45,
    Bwd3ch = 46,
    LSpin3ch = 47,
    RSpin3ch = 48,
    FlTurn3ch = 49,
    FrTurn3ch = 50,
    BlTurn3ch = 51,
    BrTurn3ch = 52,
};

// Cell kind of a row (`cno`). Codes shared with statement kinds carry the same
// value (motor rows, Wait, Timer, Code, LEDs, Pwm, Servo, Out, Lcd, ExMotor,
// three-channel rows).
namespace cell {
enum CellKind : int {
    None = 0,
    InfiniteLoop = 1,
    EndIf = 2,
    EndWhile = 3,
    EndFor = 4,
    Repeat = 5,
    IoStd = 7,
    IoBoard = 8,
    SubProg = 9,
    Return = 10,
    Sensor13 = 13,
    Sensor = 14,
    Dir = 15,
    Wait = 29,
    Timer = 30,
    VarConst = 31,
    VarSource = 32,
    Code = 33,
    GLedOff = 34,
    GLedOn = 35,
    RLedOff = 36,
    RLedOn = 37,
    Pwm = 38,
    Servo = 39,
    Out = 40,
    Lcd = 41,
    ExMotor = 42,
};
}  // namespace cell
using CellKind = cell::CellKind;

constexpr int kMaxRows = 1000;
constexpr int kProgramSlots = 30;  // Main + Sub-1 ... Sub-29
constexpr int kMaxSubProgram = 29;

// One row. The visual elements (line label, icon and caption buttons) belong
// to the editor view and are drawn from these fields; they are not stored here.
struct FLOWTILE {
    int sno = 0;
    int indent = 0;
    int cno = 0;
    int val1 = 0;
    int val2 = 0;
    int val3 = 0;
    std::string cmt;  // 8-bit text in the file code page

    bool operator==(const FLOWTILE&) const = default;
};

// Kinds 1 to 5 open a nesting level for the row below them.
constexpr bool opensLevel(int sno) { return sno >= If && sno <= For; }

// Rows that show only an icon, no caption button.
constexpr bool isIconOnly(int sno) {
    return sno == BlockEnd || sno == Else || sno == Continue || sno == Break;
}
constexpr int buttonCount(int sno) { return isIconOnly(sno) ? 1 : 2; }

constexpr bool isTwoWheelMotor(int kind) { return kind >= Motor && kind <= BrTurn; }
constexpr bool isThreeChannel(int kind) { return kind >= Motor3ch && kind <= BrTurn3ch; }
constexpr bool isLed(int kind) { return kind >= GLedOff && kind <= RLedOn; }

}  // namespace flowtile::model
