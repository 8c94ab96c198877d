// A corpus of small program files run through flowtilec generate and then the
// compiler kits: every ARM-board program must become a User.bin for flash at
// 0x2800 with the ARM kit, and every program (both boards) must build against
// the host back end and leave the expected call trace. Together the programs
// use every statement kind and every condition kind, on an ARM and a PIC
// set-up and on master/sub-board set-ups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/codegen/build_runner.h"
#include "kit_programs.h"

using namespace flowtile::testing::kitprograms;
using flowtile::testing::haveCommand;
using flowtile::testing::readBytes;
using flowtile::testing::shellQuoted;

namespace {

// ---- the corpus ------------------------------------------------------------------

// Control flow: For, While, If / ElseIf / Else, Continue, Break, a sub-program
// with Return, waits by constant and by variable, a timer, variables.
Program armFlow() {
    Program p;
    p.name = "arm_flow";
    p.rows = {
        stmt(For, 3),
        stmt(21, 50, 50),
        end(EndFor),            // for n1 < 3: motor 50 50
        stmt(Timer, 0, 10000),  // clr_timer(1)
        stmt(Wait, 0, 300),     // wait on variable C
        stmt(Wait, 200),
        stmt(Var, 0, 0),  // A = 0
        cond(While, InfiniteLoop),
        stmt(Var, 11, 1),        // A = A + 1
        cond(If, Var, 1000, 2),  // A == 2
        {Continue, 0},
        cond(ElseIf, Var, 5000, 3),  // A > 3
        {Break, 0},
        els(),
        {SubProg, SubProg, 1, 0, 0, "Blink"},
        end(EndIf),
        stmt(Wait, 100),
        end(EndWhile),
        stmt(For, 2),
        stmt(For, 2),
        stmt(22, -10, -10),
        end(EndFor),
        end(EndFor),
        stmt(20),
        cond(If, Dir, 15, 2000),
        stmt(21, 7, 7),
        end(EndIf),                   // heading B +- 15 on the HMC6352
        cond(Var, VarSource, 0, 31),  // A = heading
        stmt(19, 0, 0, 1001),
    };
    p.subs = {{"Blink",
               {cond(If, Var, 5000, 1),  // A > 1: back to Main
                stmt(Return), end(EndIf), stmt(35, 0, 1), stmt(Wait, 100)}}};
    p.setup.v3 = 24;  // HMC6352 compass, LCD
    p.header = {"#define USE_HMC", "#define USE_LCD"};
    p.hostArgs = {"--var", "C=300", "--var", "B=90", "--dir", "0=100"};
    p.trace = {"motor 50 50", "motor 50 50", "motor 50 50", "clr_timer 1", "wait_ms 300",
               "wait_ms 200",
               // A = 1: the sub-program runs to its end; A = 2: continue; A = 3: it
               // returns at once; A = 4: break.
               "set_Led 0 1", "wait_ms 100", "wait_ms 100", "wait_ms 100", "motor -10 -10",
               "motor -10 -10", "motor -10 -10", "motor -10 -10", "motor 0 0",
               "judge_hmc 90 15 = 1", "motor 7 7", "get_hmc = 100", "motor 100 100", "end"};
    return p;
}

// Every action: motors 19-28 with constants and variables, the extra motor,
// three-channel moves 43-52, PWM channel codes of every family, servos,
// outputs, LEDs, LCD modes 0-5, C code; a direction test on the nine-axis sensor.
Program armActions() {
    Program p;
    p.name = "arm_actions";
    // CN7 servo, CN8 input, CN9/CN10 outputs, advanced; motor board, LCD, nine-axis sensor.
    p.setup.v2 = 410010;
    p.setup.v3 = 16;
    p.rows = {
        stmt(Var, 0, -30),      // A = -30
        stmt(Var, 10000, 20),   // B = 20
        stmt(19, 0, 0, 1002),   // motor(A, B)
        stmt(19, 0, 30, 1000),  // motor(A, 30)
        stmt(19, -20, 0, 2),    // motor(-20, B)
        stmt(20),
        stmt(21, 60, 60),
        stmt(22, -40, -40),
        stmt(23, -30, 30),
        stmt(24, 30, -30),
        stmt(25, 20, 60),
        stmt(26, 60, 20),
        stmt(27, -20, -60),
        stmt(28, -60, -20),
        stmt(ExMotor, 7000),
        stmt(ExMotor, 2),
        stmt(ExMotor, -5000),
        stmt(ExMotor, -5002),  // a negative speed with variable B
        stmt(43, 1, 2, 0),     // left A, right B, extra 0
        stmt(44),
        stmt(45, 5000, 5000, 3000),
        stmt(46, -5000, -5000),
        stmt(46, -5003, -5000),  // left from variable C
        stmt(47, -3000, 3000),
        stmt(48, 3000, -3000),
        stmt(49, 2000, 6000, 1000),
        stmt(50, 6000, 2000, -1000),
        stmt(51, -2000, -6000),
        stmt(52, -6000, -2000),
        stmt(Pwm, 50250, 200400,
             501999),  // forward, reverse, brake, variable, reversed variable, unchanged
        stmt(Pwm, 999999, 999999, 999999),
        stmt(Servo, 70050),
        stmt(Servo, 80100),
        stmt(Out, 8, 1),
        stmt(Out, 9, 0),
        stmt(35, 0, 1),
        stmt(34, 4, 0),
        stmt(37, 1, 1),
        stmt(36, 3, 0),
        stmt(35, 5, 1),
        stmt(Lcd, 0, 0, 0, "Hello"),
        stmt(Lcd, 110100),          // line 2: A
        stmt(Lcd, 20102),           // A B
        stmt(Lcd, 30102, 30000),    // A B C
        stmt(Lcd, 40102, 30400),    // A B C D
        stmt(Lcd, 151718, 192000),  // line 2: CN1 CN2 CN3 CN4
        stmt(Lcd, 20100),           // second item missing: an empty line
        // Shift-JIS: half-width katakana on the LCD; a comment whose last byte
        // is a backslash (0x95 0x5C) must not swallow the next line.
        stmt(Lcd, 100000, 0, 0, "\xB1\xB2\xB3 OK"),
        stmt(Code, 0, 0, 0, "gV[VAR_E] = 5;  \t// \x95\x5C"),
        stmt(19, 0, 0, 5005),
        stmt(Code, 0, 0, 0, "gV[VAR_D] = gV[VAR_A] * 2;  \t// double A"),
        stmt(19, 0, 10, 4000),         // motor(D, 10)
        cond(If, Dir, 45010, 100000),  // pitch 45 +- 10 on the nine-axis sensor
        stmt(21, 1, 1),
        els(),
        stmt(21, 2, 2),
        end(EndIf),
        cond(Var, VarSource, 0, 32),  // A = pitch
        stmt(19, 0, 0, 1001),
    };
    p.hostArgs = {"--dir", "1=50"};
    p.trace = {"motor -30 20",
               "motor -30 30",
               "motor -20 20",
               "motor 0 0",
               "motor 60 60",
               "motor -40 -40",
               "motor -30 30",
               "motor 30 -30",
               "motor 20 60",
               "motor 60 20",
               "motor -20 -60",
               "motor -60 -20",
               "ex_motor 70",
               "ex_motor 20",
               "ex_motor -50",
               "ex_motor 20",
               "three_ch_motor -30 0 20",
               "three_ch_motor 0 0 0",
               "three_ch_motor 50 30 50",
               "three_ch_motor -50 0 -50",
               "three_ch_motor 0 0 -50",
               "three_ch_motor -30 0 30",
               "three_ch_motor 30 0 -30",
               "three_ch_motor 20 10 60",
               "three_ch_motor 60 -10 20",
               "three_ch_motor -20 0 -60",
               "three_ch_motor -60 0 -20",
               "pwm_out 32 B2 80 9E 94 00",
               "pwm_out 32 B2 80 9E 94 00",
               "cn7_servo 1500",
               "cn8_servo 2500",
               "set_Lat 8 1",
               "set_Lat 9 0",
               "set_Led 0 1",
               "set_Led 4 0",
               "set_Led 1 1",
               "set_Led 3 0",
               "set_Led 5 1",
               "lcd_putX 1 Hello",
               "lcd_puts_var1 2 0",
               "lcd_puts_var2 1 0 1",
               "lcd_puts_var3 1 0 1 2",
               "lcd_puts_var4 1 0 1 2 3",
               "lcd_puts_sensor 2 0 1 2 3",
               "lcd_putX 2 \xB1\xB2\xB3 OK",
               "motor 5 5",
               "motor -60 10",
               "judge_bno 1 45 10 = 1",
               "motor 1 1",
               "get_bno 1 = 50",
               "motor 50 50",
               "end"};
    p.header = {"#define CN7_SERVO", "#define USE_6CHMCB", "#define USE_BNO", "#define USE_LCD"};
    return p;
}

// Every condition kind on the ARM board, each choosing between two marker
// moves; CN10 is a PING input; a last loop that never ends meets the bound.
Program armConditions() {
    Program p;
    p.name = "arm_conditions";
    p.setup.v2 = 110300;  // CN9 output, CN10 PING
    p.setup.v3 = 5;       // direction sensor, LCD
    auto branch = [](Row test, int mark) {
        return std::vector<Row>{test, stmt(21, mark, mark), els(), stmt(22, -mark, -mark),
                                end(EndIf)};
    };
    const std::vector<std::vector<Row>> tests = {
        branch(cond(If, Sensor, 50, 21), 1),        // CN3 > 50 %
        branch(cond(If, Sensor, 0, 20020), 2),      // CN3 < B
        branch(cond(If, Sensor, 0, 200021), 3),     // CN3 > CN4
        branch(cond(If, Sensor, 10, 110), 4),       // CN12 < 10 %
        branch(cond(If, Sensor, 30, 90), 5),        // PING CN10 < 300 mm
        branch(cond(If, Sensor, 0, 30091), 6),      // PING CN10 > C
        branch(cond(If, Sensor, 0, 210090), 7),     // PING CN10 < CN5
        branch(cond(If, Dir, 90010, 0), 8),         // heading 90 +- 10
        branch(cond(If, Dir, 0, 101002), 9),        // pitch A +- B
        branch(cond(If, Timer, 400, 1), 10),        // timer 1 > 400 ms
        branch(cond(If, Timer, 0, 10300), 11),      // timer 2 < C
        branch(cond(If, Var, 6000, 5), 12),         // A >= 5
        branch(cond(If, VarSource, 3021, 1), 13),   // A < B + timer 1
        branch(cond(If, VarSource, 6000, 23), 14),  // A >= CN3
        branch(cond(If, Code, 0, 0, 0, "gV[VAR_A] != 0  \t// A set"), 15),
        branch(cond(If, 35, 0, 1), 16),   // green LED on
        branch(cond(If, 34, 1, 0), 17),   // red LED 1 off
        branch(cond(If, Out, 8, 1), 18),  // CN9 high
        branch(cond(If, Out, 8, 0), 19),  // CN9 low
    };
    p.rows = {stmt(Timer),
              stmt(Var, 0, 7),
              stmt(35, 0, 1),
              stmt(Out, 8, 1),
              stmt(Wait, 500),
              cond(Var, VarSource, 10000, 31),   // B = heading
              cond(Var, VarSource, 20000, 35)};  // C = CN12
    for (const auto& t : tests) p.rows.insert(p.rows.end(), t.begin(), t.end());
    p.rows.push_back(cond(While, InfiniteLoop));
    p.rows.push_back(stmt(Wait, 100));
    p.rows.push_back(end(EndWhile));
    p.hostArgs = {"--ad",   "3=3000", "--ad",  "4=1000", "--ad",  "5=200", "--ad",        "12=1000",
                  "--ping", "10=150", "--dir", "0=95",   "--dir", "1=7",   "--max-calls", "40"};
    p.trace = {"clr_timer 0",
               "set_Led 0 1",
               "set_Lat 8 1",
               "wait_ms 500",
               "get_dir 0 = 95",
               "motor 1 1",
               "motor -2 -2",  // 3000 < B (95) is false
               "motor 3 3",
               "motor -4 -4",  // C was set from CN12: 1000 >= 409
               "get_ping 9 = 150",
               "motor 5 5",
               "get_ping 9 = 150",
               "motor -6 -6",  // C = 1000: 150 > 1000 is false
               "get_ping 9 = 150",
               "motor 7 7",
               "judge_dir 0 90 10 = 1",
               "motor 8 8",
               "judge_dir 1 7 95 = 1",
               "motor 9 9",
               "get_timer 0 = 500",
               "motor 10 10",
               "get_timer 1 = 500",
               "motor 11 11",
               "motor 12 12",
               "get_timer 0 = 500",
               "motor 13 13",    // 7 < 95 + 500
               "motor -14 -14",  // 7 >= 3000 is false
               "motor 15 15",
               "get_Led 0 = 1",
               "motor 16 16",
               "get_Led 1 = 0",
               "motor 17 17",
               "get_Lat 8 = 1",
               "motor 18 18",
               "get_Lat 8 = 1",
               "motor -19 -19",
               "wait_ms 100",
               "wait_ms 100",
               "wait_ms 100",
               "wait_ms 100",
               "stop calls 40"};
    p.hostExit = 3;
    p.header = {"#define PING_CN10", "#define CN9_OUT", "#define USE_DIR"};
    return p;
}

// A master of a master/sub-board set: sensors, variables and timers of sub
// boards in conditions and variable rows.
Program armMaster() {
    Program p;
    p.name = "arm_master";
    p.setup.cno = 8;
    p.setup.v2 = 110310;  // CN9 output, CN10 PING, advanced, master (I/O[0])
    p.setup.v3 = 1;       // direction sensor
    auto branch = [](Row test, int mark) {
        return std::vector<Row>{test, stmt(21, mark, mark), els(), stmt(22, -mark, -mark),
                                end(EndIf)};
    };
    const std::vector<std::vector<Row>> tests = {
        branch(cond(If, Sensor, 50, 31, 200000), 1),     // I/O[2] CN4 > 50 %
        branch(cond(If, Sensor, 0, 10030, 230000), 2),   // I/O[2] CN4 < I/O[3] A
        branch(cond(If, Sensor, 0, 180021, 10000), 3),   // CN3 > I/O[1] CN2
        branch(cond(If, Sensor, 0, 20022, 10000), 4),    // CN3 == I/O[1] B
        branch(cond(If, Sensor, 0, 210091, 10000), 5),   // PING CN10 > I/O[1] CN5
        branch(cond(If, Sensor, 0, 30090, 10000), 6),    // PING CN10 < I/O[1] C
        branch(cond(If, Sensor, 0, 170030, 200000), 7),  // I/O[2] CN4 < own CN1
        branch(cond(If, Var, 5000, 10, 200000), 8),      // I/O[2] A > 10
    };
    p.rows = {
        stmt(Var, 0, 50, 200000),                 // I/O[2] A = 50
        cond(Var, VarSource, 10000, 23, 200000),  // I/O[2] B = CN3
        cond(Var, VarSource, 20000, 31, 200000),  // I/O[2] C = heading
        stmt(Var, 30350, 0, 100000),              // I/O[1] D = CN12
        stmt(Var, 40010, 0, 100000),              // I/O[1] E = A
        stmt(Var, 50021, 5, 100000),              // I/O[1] F = B + 5
        stmt(Var, 60010, 0, 20000),               // G = I/O[2] A
        stmt(Var, 70170, 0, 20000),               // H = I/O[2] timer 1
        stmt(Var, 80240, 0, 30000),               // I = I/O[3] CN4
        stmt(Var, 90340, 0, 30000),               // J = I/O[3] CN11
    };
    for (const auto& t : tests) p.rows.insert(p.rows.end(), t.begin(), t.end());
    p.hostArgs = {"--ad",  "3=3000",         "--ad",  "12=1234",         "--ping", "10=150",
                  "--dir", "0=33",           "--sub", "2:sensor:4=3000", "--sub",  "3:var:A=4000",
                  "--sub", "1:sensor:2=100", "--sub", "1:var:B=3000",    "--sub",  "1:sensor:5=100",
                  "--sub", "1:var:C=200",    "--sub", "2:var:A=11",      "--sub",  "2:timer:1=777",
                  "--sub", "3:sensor:4=44",  "--sub", "3:sensor:11=55"};
    p.trace = {"sub_io_set_gV 2 0 50",
               "sub_io_set_gV 2 1 3000",
               "get_dir 0 = 33",
               "sub_io_set_gV 2 2 33",
               "sub_io_set_gV 1 3 1234",
               "sub_io_set_gV 1 4 0",
               "sub_io_set_gV 1 5 5",
               "sub_io_get_gV 2 0 = 50",
               "sub_io_get_gT 2 0 = 777",
               "sub_io_get_sensor 3 3 = 44",
               "sub_io_get_sensor 3 10 = 55",
               "sub_io_get_sensor 2 3 = 3000",
               "motor 1 1",
               "sub_io_get_sensor 2 3 = 3000",
               "sub_io_get_gV 3 0 = 4000",
               "motor 2 2",
               "sub_io_get_sensor 1 1 = 100",
               "motor 3 3",
               "sub_io_get_gV 1 1 = 3000",
               "motor 4 4",
               "get_ping 9 = 150",
               "sub_io_get_sensor 1 4 = 100",
               "motor 5 5",
               "get_ping 9 = 150",
               "sub_io_get_gV 1 2 = 200",
               "motor 6 6",
               "sub_io_get_sensor 2 3 = 3000",
               "motor -7 -7",
               "sub_io_get_gV 2 0 = 50",
               "motor 8 8",
               "end"};
    p.header = {"#define ADV_SETUP", "#define PING_CN10"};
    return p;
}

// A PIC board: the set-up line decides PING on CN9/CN10, a servo on CN7, an
// output on CN8, a two-wire input on CN1; the compass is an HMC6352.
Program picRoles() {
    Program p;
    p.name = "pic_roles";
    p.setup.arm = false;
    p.setup.v1 = 211111;
    p.setup.v2 = 403310;
    p.setup.v3 = 20;
    auto branch = [](Row test, int mark) {
        return std::vector<Row>{test, stmt(21, mark, mark), els(), stmt(22, -mark, -mark),
                                end(EndIf)};
    };
    const std::vector<std::vector<Row>> tests = {
        branch(cond(If, Sensor, 50, 21), 1),     // CN3 > 50 %: 511 on this board
        branch(cond(If, Sensor, 30, 90), 2),     // PING CN10 < 300 mm
        branch(cond(If, Sensor, 0, 170081), 3),  // PING CN9 > CN1
        branch(cond(If, Dir, 180020), 4),        // heading 180 +- 20
        branch(cond(If, Out, 7, 1), 5),          // CN8 high
        branch(cond(If, 37, 2, 1), 6),           // red LED 2 on
        branch(cond(If, Sensor, 0, 40011), 7),   // CN2 > D
    };
    p.rows = {
        stmt(Servo, 70000),
        stmt(Out, 7, 1),
        stmt(37, 2, 1),
        cond(Var, VarSource, 0, 31),      // A = heading
        cond(Var, VarSource, 10000, 29),  // B = PING CN9
        stmt(Var, 30000, 600),            // D = 600
        stmt(For, 2),
        stmt(Wait, 0, 100),
        end(EndFor),  // wait A ms, twice
    };
    for (const auto& t : tests) p.rows.insert(p.rows.end(), t.begin(), t.end());
    const std::vector<Row> more = {
        stmt(Timer),
        cond(While, Timer, 300, 0),
        stmt(Wait, 100),
        end(EndWhile),  // timer 1 < 300 ms
        cond(If, Code, 0, 0, 0, "gV[VAR_D] == 600"),
        stmt(21, 8, 8),
        end(EndIf),
        cond(If, Sensor, 10, 20),  // CN3 < 10 %
        stmt(21, 10, 10),
        cond(ElseIf, VarSource, 5000, 6),  // A > B
        {SubProg, SubProg, 1, 0, 0, "Arm"},
        cond(ElseIf, Var, 31000, 600),  // D == 600
        stmt(21, 11, 11),
        end(EndIf),
        cond(While, InfiniteLoop),
        stmt(21, 9, 9),
        end(EndWhile),
    };
    p.rows.insert(p.rows.end(), more.begin(), more.end());
    p.subs = {
        {"Arm",
         {stmt(For, 2), stmt(Out, 7, 0), {Break, 0}, end(EndFor), stmt(Return), stmt(21, 12, 12)}}};
    p.hostArgs = {"--ad",   "3=600",  "--ad",  "1=100", "--ad",  "2=500",       "--ping",
                  "10=250", "--ping", "9=120", "--dir", "0=170", "--max-calls", "32"};
    p.trace = {"cn7_servo 500",
               "set_Lat 7 1",
               "set_Led 2 1",
               "get_hmc = 170",
               "get_ping 8 = 120",
               "wait_ms 170",
               "wait_ms 170",
               "motor 1 1",
               "get_ping 9 = 250",
               "motor 2 2",
               "get_ping 8 = 120",
               "motor 3 3",
               "judge_hmc 180 20 = 1",
               "motor 4 4",
               "get_Lat 7 = 1",
               "motor 5 5",
               "get_Led 2 = 1",
               "motor 6 6",
               "motor -7 -7",
               "clr_timer 0",
               "get_timer 0 = 0",
               "wait_ms 100",
               "get_timer 0 = 100",
               "wait_ms 100",
               "get_timer 0 = 200",
               "wait_ms 100",
               "get_timer 0 = 300",
               "motor 8 8",
               "set_Lat 7 0",  // A (170) > B (120): the sub-program, which breaks and returns
               "motor 9 9",
               "motor 9 9",
               "motor 9 9",
               "stop calls 32"};
    p.hostExit = 3;
    p.header = {"#define CN7_SERVO", "#define CN8_OUT",   "#define CN1_IN2",
                "#define PING_CN9",  "#define PING_CN10", "#define USE_HMC"};
    return p;
}

// A PIC sub board (I/O[3]) of a master/sub set: its own type header.
Program picSub() {
    Program p;
    p.name = "pic_sub";
    p.setup.arm = false;
    p.setup.cno = 8;
    p.setup.v2 = 110013;
    p.setup.v3 = 0;
    p.rows = {cond(If, Sensor, 50, 91), stmt(19, 0, 20, 1000), end(EndIf),
              stmt(Var, 10011, 3),  // B = A + 3
              stmt(19, 0, 0, 2002)};
    p.hostArgs = {"--ad", "10=600", "--var", "A=-20"};
    p.trace = {"motor -20 20", "motor -17 -17", "end"};
    p.header = {"#define ADV_SETUP", "#define SUB_ADRS\t0x34"};
    p.headerName = "Qs_Type.h";
    return p;
}

// An ARM board as sub board I/O[2]: it answers on I2C at its own address.
Program armSub() {
    Program p;
    p.name = "arm_sub";
    p.setup.cno = 8;
    p.setup.v2 = 110012;
    p.setup.v3 = 0;
    p.rows = {cond(Var, VarSource, 0, 43),   // A = CN20
              cond(While, Var, 3000, 3000),  // A < 3000
              stmt(Var, 11, 1000),           // A = A + 1000
              stmt(19, 0, 0, 1001), end(EndWhile)};
    p.hostArgs = {"--ad", "20=1500"};
    p.trace = {"motor 2500 2500", "motor 3500 3500", "end"};
    p.header = {"#define USE_I2C_SLAVE", "#define ADV_SETUP", "#define SUB_ADRS\t0x32"};
    return p;
}

std::vector<Program> corpus() {
    return {armFlow(), armActions(), armConditions(), armMaster(), armSub(), picRoles(), picSub()};
}

class Corpus : public KitCorpus, public ::testing::WithParamInterface<Program> {};

TEST_P(Corpus, GeneratesBuildsAndTraces) {
    const Program& p = GetParam();
    const std::string gen = generate(p);
    const std::string header = readBytes(gen + p.headerName);
    ASSERT_FALSE(header.empty()) << "no " << p.headerName;
    for (const auto& line : p.header) {
        EXPECT_NE(header.find(line + "\r\n"), std::string::npos) << line << " missing:\n" << header;
    }
    const std::string userC = readBytes(gen + "User.c");
    ASSERT_FALSE(userC.empty());

    if (p.setup.arm && !haveCommand("arm-none-eabi-gcc")) {
        std::printf("note: arm-none-eabi-gcc is not installed; only the host back end runs\n");
    }
    if (p.setup.arm && haveCommand("arm-none-eabi-gcc")) {
        const ShellResult r = armBuild(gen);
        const std::string err = readBytes(armFolder + "err.txt");
        EXPECT_EQ(r.status, 0) << err << "\n" << userC;
        EXPECT_EQ(err.find("Error:"), std::string::npos) << err;
        EXPECT_EQ(err.find("Warning:"), std::string::npos) << err;
        const ShellResult vec = shell("arm-none-eabi-nm " + shellQuoted(armFolder + "User.out") +
                                      " | awk '$3 == \"q_vectors\" { print $1 }'");
        EXPECT_EQ(vec.out, "00002800\n");
        const std::string image = readBytes(armFolder + "User.bin");
        ASSERT_GE(image.size(), 8u);
        auto word = [&](std::size_t i) {
            unsigned w = 0;
            for (int b = 3; b >= 0; --b) w = w << 8 | static_cast<unsigned char>(image[i * 4 + b]);
            return w;
        };
        EXPECT_EQ(word(0) & 0xFFF00000u, 0x20000000u) << "initial stack pointer in SRAM";
        EXPECT_EQ(word(1) & 1u, 1u) << "Thumb reset address";
        EXPECT_GE(word(1), 0x2800u) << "reset address above the boot loader";
    }

    const ShellResult built =
        shell("sh " + shellQuoted(kit + "host/build-host.sh") + " -Werror " + shellQuoted(gen));
    ASSERT_EQ(built.status, 0) << built.out << "\n" << userC;
    std::string cmd = shellQuoted(gen + "user_host") + " --trace " + shellQuoted(gen + "trace.txt");
    for (const auto& a : p.hostArgs) cmd += " " + shellQuoted(a);
    const ShellResult ran = shell(cmd);
    EXPECT_EQ(ran.status, p.hostExit) << ran.out;
    EXPECT_EQ(joined(lines(readBytes(gen + "trace.txt"))), joined(p.trace)) << userC;
}

INSTANTIATE_TEST_SUITE_P(Programs, Corpus, ::testing::ValuesIn(corpus()),
                         [](const auto& info) { return info.param.name; });

// A C code row that does not compile: the kit's error line maps back to the
// User.c line that holds the row's text.
TEST_F(KitCorpus, CompileErrorPointsAtTheCodeRow) {
    if (!haveCommand("arm-none-eabi-gcc")) GTEST_SKIP() << "arm-none-eabi-gcc is not installed";
    Program p;
    p.name = "arm_error";
    p.setup.v2 = 110010;  // advanced
    p.rows = {stmt(21, 50, 50), cond(While, InfiniteLoop), stmt(Wait, 100),
              stmt(Code, 0, 0, 0, "gV[VAR_A] = no_such_name + 1;"), end(EndWhile)};
    p.subs = {{"Sub1", {stmt(Code, 0, 0, 0, "motor(1 2);  \t// a comma short")}}};
    p.rows.insert(p.rows.begin(), {SubProg, SubProg, 1, 0, 0, "Sub1"});
    const std::string gen = generate(p);
    const ShellResult r = armBuild(gen);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(flowtile::support::fileExists(armFolder + "User.bin"));
    const std::vector<std::string> source = lines(readBytes(gen + "User.c"));
    std::vector<std::string> hits;
    for (const auto& line : lines(readBytes(armFolder + "err.txt"))) {
        const int at = flowtile::codegen::errorSourceLine(line);
        if (at <= 0) continue;
        ASSERT_LE(static_cast<std::size_t>(at), source.size()) << line;
        hits.push_back(source[static_cast<std::size_t>(at - 1)]);
    }
    auto pointedAt = [&](const std::string& text) {
        for (const auto& h : hits) {
            if (h.find(text) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(pointedAt("no_such_name + 1;")) << joined(hits);
    EXPECT_TRUE(pointedAt("motor(1 2);")) << joined(hits);
    for (const auto& h : hits) {
        EXPECT_TRUE(h.find("no_such_name") != std::string::npos ||
                    h.find("motor(1 2)") != std::string::npos)
            << "error on a line no code row wrote: " << h;
    }
}

}  // namespace
