/*
 * Inside the controller library: the board-independent core (q_core.c,
 * q_proto.c) and the back ends (ARM registers, host trace) meet here.
 *
 * The library is compiled with every build, next to the type header of that
 * build, so that the connector roles and options (CN9_OUT, PING_CN7, USE_LCD,
 * ...) are seen here as well as in User.c. Q_SUB_BOARD_BUILD selects the sub
 * board's type header.
 */
#ifndef Q_INTERNAL_H
#define Q_INTERNAL_H

#ifdef Q_SUB_BOARD_BUILD
#include "Qs_Main.h"
#include "Qs_I2C.h"
#include "Qs_SIO.h"
#else
#include "Q_Main.h"
#include "Q_I2C.h"
#include "Q_SIO.h"
#include "Q_RTC.h"
#include "Q_SD.h"
#endif

/* Connector roles, as the monitor numbers them. */
#define Q_ROLE_OUTPUT 0
#define Q_ROLE_INPUT 1
#define Q_ROLE_INPUT2W 2
#define Q_ROLE_PING 3
#define Q_ROLE_SERVO 4

/* Analogue full scale of gAD. */
#if Q_BOARD_ARM
#define Q_AD_FULL 4095
#else
#define Q_AD_FULL 1023
#endif

/* Call trace of the host back end; nothing on a board. */
#ifdef Q_HOST
void q_trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#define Q_TRACE(args) q_trace args
#else
#define Q_TRACE(args) ((void)0)
#endif

/* ---- core (q_core.c) -------------------------------------------------- */
extern volatile unsigned long q_millis;      /* ms since power-on */
extern const signed char q_roles[Q_CN_COUNT]; /* role of each connector */
extern volatile int q_ping_mm[Q_CN_COUNT];    /* last PING reading per connector */
extern volatile int q_dir_cache[3];           /* last heading, pitch, roll */
extern volatile UINT q_servo_us[Q_CN_COUNT];  /* servo pulse per connector, 0 = off */
extern volatile UCHAR q_led_state[LED_COUNT];
extern volatile UCHAR q_lat_state[Q_CN_COUNT];

void q_init(void);            /* everything to its power-on state */
void q_tick(void);            /* every millisecond, from the timer interrupt */
void q_all_stop(void);        /* motors, PWM and servos off (after user_main) */
void q_clock_get(int v[6]);   /* year, month, day, hour, minute, second */
void q_clock_set(const int v[6]);
int q_format_int(char *out, long value, int width, char pad); /* returns length */

/* ---- serial text protocol (q_proto.c) --------------------------------- */
void q_proto_init(void);
void q_proto_rx(UCHAR byte);  /* every byte received from the PC */
void q_proto_tick(void);      /* every millisecond */
void q_proto_banner(void);    /* the start-up line with the board word */
void q_proto_service(void);   /* foreground work while no user program runs */
extern volatile UCHAR q_sub_view; /* board the monitor looks at: 0 own, 1..8 sub */

/* ---- back end (q_port_*.c) --------------------------------------------- */
void q_port_init(void);
void q_port_idle(void);                      /* nothing to do until the next tick */
void q_port_tx(const char *data, int len);   /* queue bytes to the PC */
void q_port_motor(int channel, int speed);   /* channel 0 left, 1 right, 2 extra */
void q_port_pwm(const volatile UCHAR *pwm);  /* six-channel motor board */
void q_port_led(int led, int on);
void q_port_lat(int cn, int level);
void q_port_servo(int cn, UINT us);
void q_port_lcd(int line, const char *text16);
int q_port_ad(int cn);                        /* one conversion */
int q_port_ping(int cn);                      /* mm, 0 when no echo */
int q_port_dir(int axis);                     /* heading/pitch/roll of the fitted sensor */
int q_port_sub_read(int board, UCHAR what, UCHAR index, long *value);
int q_port_sub_write(int board, UCHAR index, int value);
void q_port_reset(void);                      /* restart the board program */
void q_port_enter_boot_loader(void);          /* hand the line over to the boot loader */

/* What a master asks a sub board for (first byte of a sub-board request). */
#define Q_SUB_SENSOR 'S'
#define Q_SUB_VAR 'V'
#define Q_SUB_TIMER 'T'
#define Q_SUB_SET_VAR 'W'
#define Q_SUB_ROLE 'R'

/* The answering side of a sub board: what a master asked for. */
long q_sub_answer(UCHAR what, UCHAR index);
void q_sub_store(UCHAR index, int value);

#endif /* Q_INTERNAL_H */
