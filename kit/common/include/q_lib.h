/*
 * Controller library: the names a user program calls.
 *
 * Included through Q_Main.h (master or single board, after Q_Type.h) or
 * Qs_Main.h (PIC sub board, after Qs_Type.h). The board is told by the type
 * header: MCU_TM4C1233H6PZ selects the ARM board with 20 connectors, anything
 * else a PIC board with 10.
 *
 * Index names follow the generated code: VAR_A .. VAR_P index gV (0 .. 15),
 * CN1 .. CN20 index gAD (0 .. 19), T1 .. T4 name the timers (0 .. 3, the same
 * numbers clr_timer takes). Connector indexes of set_Lat/get_Lat are 0-based
 * as well (CN1 is 0).
 */
#ifndef Q_LIB_H
#define Q_LIB_H

#if defined(MCU_TM4C1233H6PZ)
#define Q_BOARD_ARM 1
#define Q_CN_COUNT 20
#else
#define Q_BOARD_ARM 0
#define Q_CN_COUNT 10
#endif

/* ---- types ------------------------------------------------------------ */
typedef unsigned int UINT;
typedef unsigned char UCHAR;
typedef unsigned long ULONG;
typedef const char ROMC; /* text that may live in flash */

/* ---- constants -------------------------------------------------------- */
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define LED_OFF 0
#define LED_ON 1
#define LOW 0
#define HIGH 1

/* LED numbers of set_Led/get_Led and of the "Ln:" monitor commands */
#define LED_GRN 0
#define LED_RED1 1
#define LED_RED2 2
#define LED_RED3 3
#define LED_GRN2 4
#define LED_GRN3 5
#define LED_COUNT 6

#define VAR_A 0
#define VAR_B 1
#define VAR_C 2
#define VAR_D 3
#define VAR_E 4
#define VAR_F 5
#define VAR_G 6
#define VAR_H 7
#define VAR_I 8
#define VAR_J 9
#define VAR_K 10
#define VAR_L 11
#define VAR_M 12
#define VAR_N 13
#define VAR_O 14
#define VAR_P 15
#define VAR_COUNT 16

#define CN1 0
#define CN2 1
#define CN3 2
#define CN4 3
#define CN5 4
#define CN6 5
#define CN7 6
#define CN8 7
#define CN9 8
#define CN10 9
#if Q_BOARD_ARM
#define CN11 10
#define CN12 11
#define CN13 12
#define CN14 13
#define CN15 14
#define CN16 15
#define CN17 16
#define CN18 17
#define CN19 18
#define CN20 19
#endif

#define T1 0
#define T2 1
#define T3 2
#define T4 3
#define TIMER_COUNT 4

#define PWM_COUNT 6
#define PWM_REVERSE 0x80 /* flag of a gPwm entry: run the channel backwards */

/* Direction axes of get_dir/judge_dir/get_bno/judge_bno */
#define DIR_HEAD 0
#define DIR_PITCH 1
#define DIR_ROLL 2

/* The variables' type: the board's int. The PC simulator of a PIC board
 * sets it to a 16-bit type, so that values wrap as they do on the board. */
#ifndef Q_VAR_INT
#define Q_VAR_INT int
#endif

/* ---- globals ---------------------------------------------------------- */
extern volatile Q_VAR_INT gV[VAR_COUNT]; /* variables A .. P */
extern volatile int gAD[Q_CN_COUNT];     /* connector readings, 0 .. full scale */
extern volatile UCHAR gPwm[PWM_COUNT];   /* duty 0 .. 100, | 0x80 for reverse */
extern UINT gTmpUint;                    /* scratch value of generated code */

/* ---- entry points the library calls ----------------------------------- */
void user_main(void);

/* ---- motors ----------------------------------------------------------- */
void motor(int left, int right);                       /* -100 .. 100 each */
void three_ch_motor(int left, int extra, int right);   /* -100 .. 100 each */
void ex_motor(int speed);                              /* -100 .. 100 */
void pwm_out(void);                                    /* send gPwm[0..5] */

/* ---- time ------------------------------------------------------------- */
void wait_ms(UINT ms);
void clr_timer(int timer);
long get_timer(int timer); /* milliseconds since clr_timer */

/* ---- LEDs and output connectors --------------------------------------- */
void set_Led(int led, int state);
int get_Led(int led);
void set_Lat(int cn, int level);
int get_Lat(int cn);

/* ---- servos: pulse width in microseconds, 500 .. 2500 (0 stops) ------- */
void cn1_servo(UINT us);
void cn2_servo(UINT us);
void cn3_servo(UINT us);
void cn4_servo(UINT us);
void cn5_servo(UINT us);
void cn6_servo(UINT us);
void cn7_servo(UINT us);
void cn8_servo(UINT us);
void cn9_servo(UINT us);
void cn10_servo(UINT us);
void cn11_servo(UINT us);
void cn12_servo(UINT us);
void cn13_servo(UINT us);
void cn14_servo(UINT us);
void cn15_servo(UINT us);
void cn16_servo(UINT us);
void cn17_servo(UINT us);
void cn18_servo(UINT us);
void cn19_servo(UINT us);
void cn20_servo(UINT us);
void set_servo(int cn, UINT us); /* cn 0-based */

/* ---- LCD (two lines of 16 characters; line 1 or 2) -------------------- */
void lcd_clear(void);
void lcd_putX(int line, ROMC *text);
void lcd_puts_var1(int line, int a);
void lcd_puts_var2(int line, int a, int b);
void lcd_puts_var3(int line, int a, int b, int c);
void lcd_puts_var4(int line, int a, int b, int c, int d);
void lcd_puts_sensor(int line, int cn_a, int cn_b, int cn_c, int cn_d);

/* ---- sensors ---------------------------------------------------------- */
int get_ad(int cn);   /* latest reading of one connector (also in gAD) */
int get_ping(int cn); /* ultrasonic distance in mm, 0 when no echo */
int get_dir(int axis);    /* direction sensor: heading 0..359, pitch/roll -180..179 */
int get_hmc(void);        /* magnetic compass heading 0..359 */
int get_bno(int axis);    /* 9-axis sensor: as get_dir */
int judge_dir(int axis, int angle, int tolerance);
int judge_hmc(int angle, int tolerance);
int judge_bno(int axis, int angle, int tolerance);

/* ---- sub boards of a master/sub set (board 1 .. 8) -------------------- */
int sub_io_get_sensor(int board, int cn);
int sub_io_get_gV(int board, int var);
void sub_io_set_gV(int board, int var, int value);
long sub_io_get_gT(int board, int timer);

/* The PC simulator's build of User.c calls its row marker (kit/host). */
#ifdef Q_SIM
#include "q_sim_marker.h"
#endif

#endif /* Q_LIB_H */
