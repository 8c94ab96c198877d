// Packed parameter fields of the command record.
//
// Every reader of a packed field goes through these helpers, so that the
// digit layout of each kind is written exactly once. Division and remainder
// truncate toward zero, as in C.
#pragma once

#include <cstdlib>

namespace flowtile::model::fields {

// Variable numbers 1..16 stand for the letters A..P ('A' = 1); 0 is "none".
constexpr char variableLetter(int n) { return static_cast<char>(64 + n); }

// ---- two-wheel motor rows (19-28) -----------------------------------------
constexpr int motorLeftVar(int val3) { return val3 / 1000 % 100; }
constexpr int motorRightVar(int val3) { return val3 % 100; }
constexpr int packMotorVars(int left, int right) { return left * 1000 + right; }

// ---- three-channel and extra-motor channel values ---------------------------
constexpr int channelSpeed(int value) { return value / 100; }
constexpr int channelVar(int value) { return value % 100 < 0 ? -(value % 100) : value % 100; }
// speed*100 + var when speed*100 >= 0, speed*100 - var otherwise.
constexpr int packChannel(int speed, int var) {
    return speed * 100 >= 0 ? speed * 100 + var : speed * 100 - var;
}

// ---- Wait -------------------------------------------------------------------
constexpr int waitVar(int val2) { return val2 / 100 % 100; }

// ---- Timer ------------------------------------------------------------------
constexpr int timerIndex(int val2) { return val2 / 10000; }
constexpr int timerVar(int val2) { return val2 / 100 % 100; }
constexpr int timerOp(int val2) { return val2 % 10; }

// ---- Sensor condition -------------------------------------------------------
constexpr int sensorOperand(int val2) { return val2 / 10000; }
constexpr int sensorConnector(int val2, bool boardArm) {
    return boardArm ? val2 / 10 % 100 : val2 / 10 % 10;
}
constexpr int sensorOp(int val2) { return val2 % 10; }
constexpr int sensorBoard(int val3) { return val3 / 100000; }
constexpr int sensorOperandBoard(int val3) { return val3 / 10000 % 10; }

// ---- Direction condition ----------------------------------------------------
constexpr int dirAngle(int val1) { return val1 / 1000; }
constexpr int dirTolerance(int val1) { return val1 % 1000; }
constexpr int dirAxis(int val2) { return val2 / 100000; }
constexpr int dirAngleVar(int val2) { return val2 / 1000 % 100; }
constexpr int dirToleranceVar(int val2) { return val2 % 100; }

// ---- Variable operation / condition -----------------------------------------
constexpr int varDest(int val1) { return val1 / 10000; }  // 0-based: 'A' + dest
constexpr int varOp1(int val1) { return val1 / 1000 % 10; }
constexpr int varSource(int val1) { return val1 / 10 % 100; }
constexpr int varOp2(int val1) { return val1 % 10; }
constexpr int varDestBoard(int val3) { return val3 / 100000; }
constexpr int varSourceBoard(int val3) { return val3 / 10000 % 10; }

// ---- Servo ------------------------------------------------------------------
constexpr int servoConnector(int val1) { return val1 / 10000; }  // 1-based
constexpr int servoPosition(int val1) { return val1 % 1000; }
constexpr int packServo(int connector, int position) { return connector * 10000 + position; }

// ---- LCD --------------------------------------------------------------------
constexpr int lcdLine(int val1) { return val1 / 100000; }  // 0-based
constexpr int lcdMode(int val1) { return val1 / 10000 % 10; }
constexpr int lcdItem1(int val1) { return val1 / 100 % 100; }
constexpr int lcdItem2(int val1) { return val1 % 100; }
constexpr int lcdItem3(int val2) { return val2 / 10000 % 100; }
constexpr int lcdItem4(int val2) { return val2 / 100 % 100; }
// An item of 17 and up names a connector (item - 16).
constexpr int lcdItemConnector(int item) { return item > 16 ? item - 16 : item; }

// ---- PWM: channel i (0..5) of a row -----------------------------------------
constexpr int pwmChannel(int val1, int val2, int val3, int i) {
    const int word = i < 2 ? val1 : (i < 4 ? val2 : val3);
    return i % 2 == 0 ? word / 1000 : word % 1000;
}
// Two channel codes into one field: the odd channel x 1000 + the even one.
constexpr int packPwmPair(int first, int second) { return first * 1000 + second; }
// Letter of a variable channel code (400-499, or 500 and up reversed): the
// variable index is 0-based here, 'A' + code mod 100.
constexpr char pwmVariableLetter(int code) { return static_cast<char>('A' + code % 100); }

}  // namespace flowtile::model::fields
