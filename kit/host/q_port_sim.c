/*
 * Simulator back end of the controller library: the user program runs in a
 * child process of the PC simulator, and every library call reaches the
 * simulator - over the channel (q_sim.h) when it needs an answer, through
 * the shared page when it only drives something. The child owns no time: the clock
 * (q_millis and everything it drives) moves only to the simulated time each
 * reply carries, and the connector readings (gAD) are those the simulated
 * world gives at that time.
 *
 * Built with Q_HOST (so every library call reports itself through q_trace,
 * where it is charged) and Q_SIM (so q_lib.h declares the row marker).
 */
#include <linux/futex.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "q_internal.h"
#include "q_sim.h"
#include "q_sim_child.h"

struct q_sim_page *q_sim_page;

static uint32_t q_sim_budget_us = 1; /* time the child may spend before its next message */
static uint32_t q_sim_spent_us;      /* time spent since the last message */
static uint32_t q_sim_row_us = 1;    /* prices, from the last reply */
static uint32_t q_sim_call_us = 1;
static uint32_t q_sim_lcd_us = 1;
static unsigned long q_sim_ms;       /* the millisecond the clock has reached */

/* The simulator is gone or answered nonsense: nothing sensible remains. */
static void q_sim_lost(void)
{
    _exit(Q_SIM_EXIT_LOST);
}

static void q_sim_fill(struct q_sim_request *m, uint32_t op, int a, int b, int c)
{
    int i;
    memset(m, 0, sizeof *m);
    m->op = op;
    m->a = a;
    m->b = b;
    m->c = c;
    m->spent_us = q_sim_spent_us;
    q_sim_spent_us = 0;
    for (i = 0; i < VAR_COUNT && i < Q_SIM_VARS; i++) m->vars[i] = gV[i];
}

/* ---- the mailbox ------------------------------------------------------------------ */

/* Looks at the page before sleeping: spinning a while, then giving the
 * processor up (a simulator on the same processor then answers at once).
 * The number adapts: it grows while looking finds the answer and shrinks
 * when it had to sleep anyway, so a busy machine is not burnt. */
#define Q_SIM_SPIN_MAX 512
#define Q_SIM_SPIN_QUIET 32 /* looks before the first yield */
static unsigned q_sim_spin = Q_SIM_SPIN_MAX;

static uint32_t q_sim_seq; /* requests posted */

/* Full barrier: the other side's flag is read only after our own write is
 * seen, and the other way round. */
static void q_sim_fence(void)
{
#if defined(__x86_64__)
    __asm__ volatile("mfence" ::: "memory");
#elif defined(__aarch64__)
    __asm__ volatile("dmb ish" ::: "memory");
#endif
}

static void q_sim_relax(void)
{
#if defined(__x86_64__)
    __asm__ volatile("pause" ::: "memory");
#elif defined(__aarch64__)
    __asm__ volatile("yield" ::: "memory");
#endif
}

static void q_sim_send(const struct q_sim_request *m)
{
    memcpy((void *)&q_sim_page->req, m, sizeof *m);
    q_sim_fence();
    q_sim_page->req_seq = ++q_sim_seq;
    q_sim_fence();
    /* A sleeping simulator is woken by a ring on the channel. */
    if (q_sim_page->sim_asleep) {
        const char ring = 1;
        if (write(Q_SIM_CHANNEL_FD, &ring, 1) != 1) q_sim_lost();
    }
}

static void q_sim_receive(struct q_sim_reply *r)
{
    unsigned i;
    for (i = 0; i < q_sim_spin && q_sim_page->rep_seq != q_sim_seq; i++) {
        if (i < Q_SIM_SPIN_QUIET)
            q_sim_relax();
        else
            syscall(SYS_sched_yield);
    }
    if (q_sim_page->rep_seq == q_sim_seq) {
        if (q_sim_spin < Q_SIM_SPIN_MAX) q_sim_spin = q_sim_spin * 2 + 1;
    } else if (q_sim_spin > Q_SIM_SPIN_QUIET) {
        q_sim_spin /= 2;
    }
    while (q_sim_page->rep_seq != q_sim_seq) {
        uint32_t seen;
        q_sim_page->child_asleep = 1;
        q_sim_fence();
        seen = q_sim_page->rep_seq;
        if (seen != q_sim_seq)
            syscall(SYS_futex, &q_sim_page->rep_seq, FUTEX_WAIT, seen, (void *)0, (void *)0, 0);
        q_sim_page->child_asleep = 0;
    }
    q_sim_fence();
    memcpy(r, (const void *)&q_sim_page->rep, sizeof *r);
}

static long q_sim_ask_text(uint32_t op, int a, int b, int c, const char *text, int len)
{
    struct q_sim_request m;
    struct q_sim_reply r;
    unsigned long target;
    int i;
    q_sim_fill(&m, op, a, b, c);
    if (len > Q_SIM_TEXT) len = Q_SIM_TEXT;
    if (len > 0) memcpy(m.text, text, (size_t)len);
    q_sim_send(&m);
    q_sim_receive(&r);
    q_sim_budget_us = r.budget_us > 0 ? r.budget_us : 1;
    q_sim_row_us = r.row_us;
    q_sim_call_us = r.call_us;
    q_sim_lcd_us = r.lcd_us;
    for (i = 0; i < Q_CN_COUNT; i++) {
        if (q_roles[i] == Q_ROLE_INPUT || q_roles[i] == Q_ROLE_INPUT2W) gAD[i] = r.ad[i];
    }
    /* The clock catches up with the simulated time a millisecond at a time,
     * so the timers, the calendar clock and the protocol's ticks all see it. */
    target = (unsigned long)(r.now_us / 1000u);
    while (q_sim_ms < target) {
        q_sim_ms++;
        q_tick();
    }
    return r.value;
}

static long q_sim_ask(uint32_t op, int a, int b, int c)
{
    return q_sim_ask_text(op, a, b, c, NULL, 0);
}

/* Work that costs simulated time; the simulator hears of it once the budget is spent. */
static void q_sim_spend(uint32_t us)
{
    const int32_t slot = q_sim_page->slot, row = q_sim_page->row;
    if (slot >= 0 && slot < Q_SIM_SLOTS && row >= 0 && row < Q_SIM_ROWS)
        q_sim_page->spent[slot][row] += us;
    q_sim_spent_us += us;
    if (q_sim_spent_us >= q_sim_budget_us) q_sim_ask(Q_SIM_SYNC, 0, 0, 0);
}

/* ---- what sim_main.c uses ------------------------------------------------------ */

void q_sim_hello(void)
{
    q_sim_ask(Q_SIM_HELLO, Q_SIM_VERSION, Q_CN_COUNT, Q_AD_FULL);
}

void q_sim_ready(void)
{
    q_sim_ask(Q_SIM_SYNC, 0, 0, 0);
}

void q_sim_end(uint32_t op, int status)
{
    struct q_sim_request m;
    q_sim_fill(&m, op, status, 0, 0);
    q_sim_send(&m);
}

void q_sim_serial(const char *data, int len)
{
    while (len > 0) {
        int n = len > Q_SIM_TEXT ? Q_SIM_TEXT : len;
        q_sim_ask_text(Q_SIM_TX, 0, n, 0, data, n);
        data += n;
        len -= n;
    }
}

/* ---- the row marker and the call report -------------------------------------- */

void q_sim_row(int slot, int row)
{
    q_sim_page->slot = slot;
    q_sim_page->row = row;
    if (slot >= 0 && slot < Q_SIM_SLOTS && row >= 0 && row < Q_SIM_ROWS) {
        const int32_t gate = q_sim_page->gate;
        q_sim_page->count[slot][row]++;
        if (gate == Q_SIM_GATE_ROW || (gate == Q_SIM_GATE_SLOT && slot == q_sim_page->gate_slot) ||
            (q_sim_page->breaks > 0 && q_sim_page->brk[slot][row]))
            q_sim_ask(Q_SIM_ROW_STOP, slot, row, 0);
    }
    q_sim_spend(q_sim_row_us);
}

/* Every library call reports itself here (Q_TRACE): the format's first word
 * is its name. Entering it costs time, writing the LCD more. */
void q_trace(const char *fmt, ...)
{
    uint32_t us = q_sim_call_us;
    if (strncmp(fmt, "lcd_", 4) == 0) us += q_sim_lcd_us;
    q_sim_spend(us);
}

/* ---- the back-end calls -------------------------------------------------------- */

void q_port_init(void)
{
}

void q_port_idle(void)
{
    q_sim_ask(Q_SIM_IDLE, 0, 0, 0);
}

void q_port_tx(const char *data, int len)
{
    q_sim_serial(data, len);
}

void q_port_motor(int channel, int speed)
{
    if (channel >= 0 && channel < 3) q_sim_page->motor[channel] = speed;
}

void q_port_pwm(const volatile UCHAR *pwm)
{
    int i;
    for (i = 0; i < PWM_COUNT && i < 8; i++) q_sim_page->pwm[i] = pwm[i];
}

void q_port_led(int led, int on)
{
    if (led >= 0 && led < LED_COUNT && led < 8) q_sim_page->led[led] = (uint8_t)(on ? 1 : 0);
}

void q_port_lat(int cn, int level)
{
    if (cn >= 0 && cn < Q_CN_COUNT) q_sim_page->lat[cn] = (uint8_t)(level ? 1 : 0);
}

void q_port_servo(int cn, UINT us)
{
    if (cn >= 0 && cn < Q_CN_COUNT) q_sim_page->servo[cn] = (uint16_t)us;
}

void q_port_lcd(int line, const char *text16)
{
    int i;
    if (line < 1 || line > 2) return;
    for (i = 0; i < 16; i++) q_sim_page->lcd[line - 1][i] = text16[i];
}

int q_port_ad(int cn)
{
    return (int)q_sim_ask(Q_SIM_AD, cn, 0, 0);
}

int q_port_ping(int cn)
{
    return (int)q_sim_ask(Q_SIM_PING, cn, 0, 0);
}

int q_port_dir(int axis)
{
    return (int)q_sim_ask(Q_SIM_DIR, axis, 0, 0);
}

int q_port_sub_read(int board, UCHAR what, UCHAR index, long *value)
{
    *value = q_sim_ask(Q_SIM_SUB_READ, board, what, index);
    return 0;
}

int q_port_sub_write(int board, UCHAR index, int value)
{
    q_sim_ask(Q_SIM_SUB_WRITE, board, index, value);
    return 0;
}

/* Only the PC's monitor commands restart the board or start its loader, and
 * no PC talks to a simulated board. */
void q_port_reset(void)
{
}

void q_port_enter_boot_loader(void)
{
}
