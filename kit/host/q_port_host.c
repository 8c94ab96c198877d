/*
 * Host back end of the controller library: a user program runs on the PC and
 * every library call it makes is written to a trace, one line per call
 * ("motor 50 50", "wait_ms 1000", "get_timer 0 = 1500" - a returned value
 * follows " = "). Time is virtual: wait_ms advances the millisecond clock at
 * once, so a program's timing shows in the trace without waiting for it.
 *
 * Sensors, variables and sub boards are set by the test (q_host.h). A program
 * that never ends is stopped after a number of calls (or of seconds, for a
 * loop that calls nothing) with a last trace line saying so.
 */
#define _POSIX_C_SOURCE 200809L
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "q_host.h"
#include "q_internal.h"

int q_host_trace_fd = 1;
unsigned long q_host_max_calls = 10000;
unsigned long q_host_calls;
int q_host_ad[Q_CN_COUNT];
int q_host_ping[Q_CN_COUNT];
int q_host_dir[3];
long q_host_sub[9][4][20];
int q_host_boot_loader_entered;
int q_host_resets;
int q_host_motor[3];
int q_host_led[LED_COUNT];
int q_host_lat[Q_CN_COUNT];
UINT q_host_servo[Q_CN_COUNT];
char q_host_lcd[2][17];
UCHAR q_host_pwm[PWM_COUNT];

static char q_host_tx_buf[1 << 16];
static int q_host_tx_len;

static void q_host_write(const char *text, size_t len)
{
    while (len > 0) {
        ssize_t n = write(q_host_trace_fd, text, len);
        if (n <= 0) return;
        text += n;
        len -= (size_t)n;
    }
}

void q_host_note(const char *line)
{
    q_host_write(line, strlen(line));
    q_host_write("\n", 1);
}

void q_trace(const char *fmt, ...)
{
    char line[512];
    va_list ap;
    int n;
    if (q_host_max_calls != 0 && q_host_calls >= q_host_max_calls) {
        snprintf(line, sizeof line, "stop calls %lu", q_host_calls);
        q_host_note(line);
        exit(Q_HOST_EXIT_CALLS);
    }
    q_host_calls++;
    va_start(ap, fmt);
    n = vsnprintf(line, sizeof line - 1, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (n > (int)sizeof line - 2) n = (int)sizeof line - 2;
    line[n++] = '\n';
    q_host_write(line, (size_t)n);
}

int q_host_take_tx(char *out, int max)
{
    int n = q_host_tx_len < max ? q_host_tx_len : max;
    memcpy(out, q_host_tx_buf, (size_t)n);
    memmove(q_host_tx_buf, q_host_tx_buf + n, (size_t)(q_host_tx_len - n));
    q_host_tx_len -= n;
    return n;
}

void q_host_advance(unsigned long ms)
{
    while (ms-- > 0) q_tick();
}

/* ---- the back-end calls -------------------------------------------------- */

void q_port_init(void)
{
    int b, i;
    q_host_tx_len = 0;
    for (b = 0; b < 9; b++) {
        for (i = 0; i < Q_CN_COUNT; i++) q_host_sub[b][3][i] = Q_ROLE_INPUT;
    }
}

void q_port_idle(void)
{
    q_tick(); /* virtual time: one millisecond passes */
}

void q_port_tx(const char *data, int len)
{
    int room = (int)sizeof q_host_tx_buf - q_host_tx_len;
    if (len > room) len = room; /* like a full transmit queue: the rest is lost */
    memcpy(q_host_tx_buf + q_host_tx_len, data, (size_t)len);
    q_host_tx_len += len;
}

void q_port_motor(int channel, int speed)
{
    if (channel >= 0 && channel < 3) q_host_motor[channel] = speed;
}

void q_port_pwm(const volatile UCHAR *pwm)
{
    int i;
    for (i = 0; i < PWM_COUNT; i++) q_host_pwm[i] = pwm[i];
}

void q_port_led(int led, int on)
{
    if (led >= 0 && led < LED_COUNT) q_host_led[led] = on;
}

void q_port_lat(int cn, int level)
{
    if (cn >= 0 && cn < Q_CN_COUNT) q_host_lat[cn] = level;
}

void q_port_servo(int cn, UINT us)
{
    if (cn >= 0 && cn < Q_CN_COUNT) q_host_servo[cn] = us;
}

void q_port_lcd(int line, const char *text16)
{
    memcpy(q_host_lcd[line - 1], text16, 16);
    q_host_lcd[line - 1][16] = '\0';
}

int q_port_ad(int cn)
{
    return q_host_ad[cn];
}

int q_port_ping(int cn)
{
    return q_host_ping[cn];
}

int q_port_dir(int axis)
{
    return q_host_dir[axis];
}

static int q_host_sub_slot(UCHAR what)
{
    switch (what) {
    case Q_SUB_SENSOR: return 0;
    case Q_SUB_VAR: return 1;
    case Q_SUB_TIMER: return 2;
    case Q_SUB_ROLE: return 3;
    default: return -1;
    }
}

int q_port_sub_read(int board, UCHAR what, UCHAR index, long *value)
{
    int slot = q_host_sub_slot(what);
    if (board < 1 || board > 8 || slot < 0 || index >= Q_CN_COUNT) return -1;
    *value = q_host_sub[board][slot][index];
    return 0;
}

int q_port_sub_write(int board, UCHAR index, int value)
{
    if (board < 1 || board > 8 || index >= VAR_COUNT) return -1;
    q_host_sub[board][1][index] = value;
    return 0;
}

void q_port_reset(void)
{
    q_host_resets++;
    q_proto_init();
    q_proto_banner();
}

void q_port_enter_boot_loader(void)
{
    q_host_boot_loader_entered = 1;
}
