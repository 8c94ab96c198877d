/*
 * Controller library core: the names a user program calls, written once for
 * every board. The back end (q_port_*.c) drives the hardware, or records the
 * calls when the program runs on the PC.
 */
#include "q_internal.h"
#include "q_roles.h"

/* Variables shared with q_proto.c: the monitor's value stream and the sub-board answer read the
   per-connector caches, and q_sub_store writes gV, so they are volatile. */
volatile Q_VAR_INT gV[VAR_COUNT];
/* Last value each connector returned to get_ad; it stays 0 until get_ad reads that connector, and
   the LCD, the stream and the sub answer show this cached value, not a fresh conversion. */
volatile int gAD[Q_CN_COUNT];
volatile UCHAR gPwm[PWM_COUNT];
UINT gTmpUint;

volatile unsigned long q_millis;
/* One Q_ROLE_* number per connector from the build's role table; q_init drives only the output
   connectors, and the stream and sub answer choose what to report by role. */
const signed char q_roles[Q_CN_COUNT] = {Q_ROLE_TABLE};
static const UCHAR q_init_levels[Q_CN_COUNT] = {Q_INIT_TABLE};
volatile int q_ping_mm[Q_CN_COUNT];
/* Indexed by axis 0..2 and filled both by q_dir_read and by q_proto_service when the compass
   stream is on. */
volatile int q_dir_cache[3];
/* 0 means no pulse; q_all_stop sends an off only to connectors whose entry is not 0. */
volatile UINT q_servo_us[Q_CN_COUNT];
volatile UCHAR q_led_state[LED_COUNT];
volatile UCHAR q_lat_state[Q_CN_COUNT];

/* q_now value taken at clr_timer; get_timer subtracts it in unsigned arithmetic, so the result
   stays right across a wrap of q_millis. */
static unsigned long q_timer_start[TIMER_COUNT];

/* The clock: year, month, day, hour, minute, second and the milliseconds of
 * the running second. Starts at 2000/01/01 00:00:00. */
static volatile int q_clock[6] = {2000, 1, 1, 0, 0, 0};
/* Milliseconds into the running second; q_tick carries into q_clock when it reaches 1000, and
   q_clock_set zeroes it so a newly set time starts on a whole second. */
static volatile int q_clock_ms;

/* ---- helpers ------------------------------------------------------------ */

/* The millisecond counter may be wider than the machine word (PIC): read it
 * until two reads agree so that a tick in between cannot tear it. */
static unsigned long q_now(void)
{
    unsigned long a, b;
    do {
        a = q_millis;
        b = q_millis;
    } while (a != b);
    return a;
}

static int q_clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

int q_format_int(char *out, long value, int width, char pad)
{
    char tmp[24];
    int n = 0, len = 0;
    /* The magnitude is formed in unsigned arithmetic, so even the most negative long has a
       positive value; -42 gives 42. */
    unsigned long u = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
    /* Digits are collected least significant first; 1205 leaves '5','0','2','1' in tmp, and they
       are copied out in reverse below. The loop runs at least once, so 0 gives "0". */
    do {
        tmp[n++] = (char)('0' + (int)(u % 10UL));
        u /= 10UL;
    } while (u != 0UL && n < (int)sizeof tmp);
    /* With '0' padding the sign goes first and uses one place of the width: -7 at width 4 gives
       "-007". With any other pad it goes after the digits in tmp, so it sits next to the number: "
       -7". */
    if (value < 0) {
        if (pad == '0') {
            out[len++] = '-';
            width--;
        } else {
            tmp[n++] = '-';
        }
    }
    /* A width of 0 or less adds no padding. The caller's buffer must hold the larger of the width
       and the digits plus sign, plus the terminator. */
    while (n < width--) {
        out[len++] = pad;
    }
    while (n > 0) {
        out[len++] = tmp[--n];
    }
    out[len] = '\0';
    /* The length excludes the terminator, so callers can add it to a write position. */
    return len;
}

/* ---- start-up and tick -------------------------------------------------- */

void q_init(void)
{
    int i;
    for (i = 0; i < VAR_COUNT; i++) {
        gV[i] = 0;
    }
    for (i = 0; i < Q_CN_COUNT; i++) {
        gAD[i] = 0;
        q_ping_mm[i] = 0;
        q_servo_us[i] = 0;
        q_lat_state[i] = 0;
        /* Only output connectors get their start level written to the port; the other connectors'
           latch state stays 0 and the port is left untouched. */
        if (q_roles[i] == Q_ROLE_OUTPUT) {
            q_lat_state[i] = q_init_levels[i] ? 1 : 0;
            q_port_lat(i, q_lat_state[i]);
        }
    }
    for (i = 0; i < PWM_COUNT; i++) {
        gPwm[i] = 0;
    }
    for (i = 0; i < LED_COUNT; i++) {
        q_led_state[i] = 0;
        q_port_led(i, 0);
    }
    for (i = 0; i < TIMER_COUNT; i++) {
        q_timer_start[i] = 0;
    }
    {
        /* Restoring the clock through q_clock_set also clears q_clock_ms. */
        static const int power_on[6] = {2000, 1, 1, 0, 0, 0};
        q_clock_set(power_on);
    }
    q_proto_init();
}

static int q_days_in_month(int year, int month)
{
    static const UCHAR days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    /* Gregorian rule: 2000 is a leap year because it divides by 400, 2100 is not. */
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) {
        return 29;
    }
    /* Months 1..12 map to table indexes 0..11. */
    return days[(month - 1) % 12];
}

static void q_clock_second(void)
{
    /* Each field carries into the next only when it overflows, and the early returns stop the
       cascade: 2000/02/28 23:59:59 becomes 2000/02/29 00:00:00, while 2001/02/28 23:59:59 becomes
       2001/03/01 00:00:00. */
    if (++q_clock[5] < 60) return;
    q_clock[5] = 0;
    if (++q_clock[4] < 60) return;
    q_clock[4] = 0;
    if (++q_clock[3] < 24) return;
    q_clock[3] = 0;
    /* The day is checked against the length of the month it is in, before the month itself can
       advance. */
    if (++q_clock[2] <= q_days_in_month(q_clock[0], q_clock[1])) return;
    q_clock[2] = 1;
    if (++q_clock[1] <= 12) return;
    q_clock[1] = 1;
    q_clock[0]++;
}

/* Called every millisecond from the timer interrupt; q_proto_tick runs after the counters move, so
   its silence and stream timings count the same ticks. */
void q_tick(void)
{
    q_millis++;
    if (++q_clock_ms >= 1000) {
        q_clock_ms = 0;
        q_clock_second();
    }
    q_proto_tick();
}

void q_clock_get(int v[6])
{
    int i, again;
    /* The copy is accepted only when a second pass finds every field unchanged, so a carry such as
       23:59:59 to 00:00:00 between fields cannot yield a mix of old and new values. */
    do { /* a tick may change the clock while it is copied */
        again = 0;
        for (i = 0; i < 6; i++) {
            v[i] = q_clock[i];
        }
        for (i = 0; i < 6; i++) {
            if (v[i] != q_clock[i]) again = 1;
        }
    } while (again);
}

/* Values are stored exactly as given; the protocol's Ts4 command checks their ranges before
   calling this, and rtc_set passes them straight through. */
void q_clock_set(const int v[6])
{
    int i;
    for (i = 0; i < 6; i++) {
        q_clock[i] = v[i];
    }
    q_clock_ms = 0;
}

/* Motor channels 0..2 are set to 0, gPwm is cleared and pushed out as a block, and servos get a 0
   pulse only if they were running. */
void q_all_stop(void)
{
    int i;
    q_port_motor(0, 0);
    q_port_motor(1, 0);
    q_port_motor(2, 0);
    for (i = 0; i < PWM_COUNT; i++) {
        gPwm[i] = 0;
    }
    q_port_pwm(gPwm);
    for (i = 0; i < Q_CN_COUNT; i++) {
        if (q_servo_us[i] != 0) {
            q_servo_us[i] = 0;
            q_port_servo(i, 0);
        }
    }
}

/* ---- motors ------------------------------------------------------------- */

void motor(int left, int right)
{
    Q_TRACE(("motor %d %d", left, right));
    /* Speeds are limited to -100..100: 150 becomes 100 and -250 becomes -100. */
    q_port_motor(0, q_clamp(left, -100, 100));
    q_port_motor(1, q_clamp(right, -100, 100));
}

void three_ch_motor(int left, int extra, int right)
{
    Q_TRACE(("three_ch_motor %d %d %d", left, extra, right));
    /* The argument order is left, extra, right, but the channels are 0, 1, 2 for left, right,
       extra. */
    q_port_motor(0, q_clamp(left, -100, 100));
    q_port_motor(1, q_clamp(right, -100, 100));
    q_port_motor(2, q_clamp(extra, -100, 100));
}

void ex_motor(int speed)
{
    Q_TRACE(("ex_motor %d", speed));
    q_port_motor(2, q_clamp(speed, -100, 100));
}

void pwm_out(void)
{
    Q_TRACE(("pwm_out %02X %02X %02X %02X %02X %02X", gPwm[0], gPwm[1], gPwm[2], gPwm[3],
             gPwm[4], gPwm[5]));
    /* gPwm is sent exactly as the user program filled it, with no clamping. */
    q_port_pwm(gPwm);
}

/* ---- time --------------------------------------------------------------- */

void wait_ms(UINT ms)
{
    /* Busy waits on the tick counter, so it ends only while q_tick runs; the unsigned difference
       stays right across a wrap, and wait_ms(0) returns at once. */
    unsigned long start = q_now();
    Q_TRACE(("wait_ms %u", ms));
    while (q_now() - start < (unsigned long)ms) {
        q_port_idle();
    }
}

void clr_timer(int timer)
{
    Q_TRACE(("clr_timer %d", timer));
    /* Timer numbers outside 0..TIMER_COUNT-1 are ignored without any effect. */
    if (timer >= 0 && timer < TIMER_COUNT) {
        q_timer_start[timer] = q_now();
    }
}

long get_timer(int timer)
{
    long v = 0;
    if (timer >= 0 && timer < TIMER_COUNT) {
        /* Before the first clr_timer the start is 0, so the reading is milliseconds since the
           counter began. */
        v = (long)(q_now() - q_timer_start[timer]);
    }
    Q_TRACE(("get_timer %d = %ld", timer, v));
    return v;
}

/* ---- LEDs and outputs ---------------------------------------------------- */

void set_Led(int led, int state)
{
    Q_TRACE(("set_Led %d %d", led, state));
    if (led >= 0 && led < LED_COUNT) {
        /* Stored as 0 or 1 because the stream prints each LED state as a single digit. */
        q_led_state[led] = state ? 1 : 0;
        q_port_led(led, state ? 1 : 0);
    }
}

int get_Led(int led)
{
    int v = (led >= 0 && led < LED_COUNT) ? q_led_state[led] : 0;
    Q_TRACE(("get_Led %d = %d", led, v));
    return v;
}

void set_Lat(int cn, int level)
{
    Q_TRACE(("set_Lat %d %d", cn, level));
    if (cn >= 0 && cn < Q_CN_COUNT) {
        /* The stored level is what the stream and the sub answer report: Q_AD_FULL when high, 0
           when low. */
        q_lat_state[cn] = level ? 1 : 0;
        q_port_lat(cn, level ? 1 : 0);
    }
}

int get_Lat(int cn)
{
    int v = (cn >= 0 && cn < Q_CN_COUNT) ? q_lat_state[cn] : 0;
    Q_TRACE(("get_Lat %d = %d", cn, v));
    return v;
}

/* ---- servos --------------------------------------------------------------- */

void set_servo(int cn, UINT us)
{
    if (cn < 0 || cn >= Q_CN_COUNT) return;
    /* A pulse of 0 passes through and means off; any other value is limited to 500..2500 us, so
       300 becomes 500 and 3000 becomes 2500. */
    if (us != 0) {
        us = us < 500 ? 500 : (us > 2500 ? 2500 : us);
    }
    q_servo_us[cn] = us;
    q_port_servo(cn, us);
}

/* Defines cn1_servo..cn20_servo, each mapping its 1-based connector to a 0-based index; connectors
   beyond Q_CN_COUNT are rejected by set_servo's range check. */
#define Q_SERVO_FN(n)                          \
    void cn##n##_servo(UINT us)                \
    {                                          \
        Q_TRACE(("cn" #n "_servo %u", us));    \
        set_servo((n) - 1, us);                \
    }
Q_SERVO_FN(1)
Q_SERVO_FN(2)
Q_SERVO_FN(3)
Q_SERVO_FN(4)
Q_SERVO_FN(5)
Q_SERVO_FN(6)
Q_SERVO_FN(7)
Q_SERVO_FN(8)
Q_SERVO_FN(9)
Q_SERVO_FN(10)
Q_SERVO_FN(11)
Q_SERVO_FN(12)
Q_SERVO_FN(13)
Q_SERVO_FN(14)
Q_SERVO_FN(15)
Q_SERVO_FN(16)
Q_SERVO_FN(17)
Q_SERVO_FN(18)
Q_SERVO_FN(19)
Q_SERVO_FN(20)

/* ---- LCD ------------------------------------------------------------------ */

#define Q_LCD_COLS 16

/* Pads the text with blanks to a full line and shows it. */
static void q_lcd_show(int line, char *text)
{
    int i, end = 0;
    while (end < Q_LCD_COLS && text[end] != '\0') end++;
    for (i = end; i < Q_LCD_COLS; i++) text[i] = ' ';
    text[Q_LCD_COLS] = '\0';
    if (line >= 1 && line <= 2) {
        q_port_lcd(line, text);
    }
}

/* Appends "X=value" (a variable) or "value" (a connector) to a line. */
static int q_lcd_item(char *buf, int pos, int var, int cn)
{
    char num[24];
    int n, i;
    /* A blank separates items but never precedes the first; anything past column 16 is cut, so
       A=123 and B=-45 give "A=123 B=-45", and later items may be cut off or lost. */
    if (pos > 0 && pos < Q_LCD_COLS) buf[pos++] = ' ';
    if (var >= 0) {
        /* Only the low four bits pick both the letter and the variable, so 17 shows as "B=" with
           gV[1]. */
        if (pos < Q_LCD_COLS) buf[pos++] = (char)('A' + (var & 15));
        if (pos < Q_LCD_COLS) buf[pos++] = '=';
        n = q_format_int(num, gV[var & 15], 0, ' ');
    } else {
        /* Shows the cached gAD reading; a connector out of range shows 0. */
        n = q_format_int(num, (cn >= 0 && cn < Q_CN_COUNT) ? gAD[cn] : 0, 0, ' ');
    }
    for (i = 0; i < n && pos < Q_LCD_COLS; i++) buf[pos++] = num[i];
    buf[pos] = '\0';
    return pos;
}

static void q_lcd_vars(int line, int count, int a, int b, int c, int d)
{
    char buf[Q_LCD_COLS + 1];
    int items[4];
    int i, pos = 0;
    items[0] = a;
    items[1] = b;
    items[2] = c;
    items[3] = d;
    buf[0] = '\0';
    /* Every item is a variable, so the connector argument is -1 and unused. */
    for (i = 0; i < count; i++) pos = q_lcd_item(buf, pos, items[i], -1);
    q_lcd_show(line, buf);
}

void lcd_clear(void)
{
    char buf[Q_LCD_COLS + 1];
    Q_TRACE(("lcd_clear"));
    buf[0] = '\0';
    q_lcd_show(1, buf);
    buf[0] = '\0';
    q_lcd_show(2, buf);
}

void lcd_putX(int line, ROMC *text)
{
    char buf[Q_LCD_COLS + 1];
    int i = 0;
    /* At most 16 characters are copied; longer text is cut. */
    while (i < Q_LCD_COLS && text[i] != '\0') {
        buf[i] = text[i];
        i++;
    }
    buf[i] = '\0';
    Q_TRACE(("lcd_putX %d %s", line, buf));
    q_lcd_show(line, buf);
}

void lcd_puts_var1(int line, int a)
{
    Q_TRACE(("lcd_puts_var1 %d %d", line, a));
    q_lcd_vars(line, 1, a, 0, 0, 0);
}

void lcd_puts_var2(int line, int a, int b)
{
    Q_TRACE(("lcd_puts_var2 %d %d %d", line, a, b));
    q_lcd_vars(line, 2, a, b, 0, 0);
}

void lcd_puts_var3(int line, int a, int b, int c)
{
    Q_TRACE(("lcd_puts_var3 %d %d %d %d", line, a, b, c));
    q_lcd_vars(line, 3, a, b, c, 0);
}

void lcd_puts_var4(int line, int a, int b, int c, int d)
{
    Q_TRACE(("lcd_puts_var4 %d %d %d %d %d", line, a, b, c, d));
    q_lcd_vars(line, 4, a, b, c, d);
}

void lcd_puts_sensor(int line, int cn_a, int cn_b, int cn_c, int cn_d)
{
    char buf[Q_LCD_COLS + 1];
    int pos = 0;
    Q_TRACE(("lcd_puts_sensor %d %d %d %d %d", line, cn_a, cn_b, cn_c, cn_d));
    buf[0] = '\0';
    /* Shows cached readings only, so get_ad must have read these connectors for the values to be
       current. */
    pos = q_lcd_item(buf, pos, -1, cn_a);
    pos = q_lcd_item(buf, pos, -1, cn_b);
    pos = q_lcd_item(buf, pos, -1, cn_c);
    q_lcd_item(buf, pos, -1, cn_d);
    q_lcd_show(line, buf);
}

/* ---- sensors ---------------------------------------------------------------- */

int get_ad(int cn)
{
    int v = 0;
    if (cn >= 0 && cn < Q_CN_COUNT) {
        /* One conversion, kept in gAD for the LCD, the value stream and the sub answer. */
        v = q_port_ad(cn);
        gAD[cn] = v;
    }
    Q_TRACE(("get_ad %d = %d", cn, v));
    return v;
}

int get_ping(int cn)
{
    int v = 0;
    if (cn >= 0 && cn < Q_CN_COUNT) {
        v = q_port_ping(cn);
        q_ping_mm[cn] = v;
    }
    Q_TRACE(("get_ping %d = %d", cn, v));
    return v;
}

static int q_dir_read(int axis)
{
    int v = 0;
    /* Axes outside 0..2 return 0 without touching the port or the cache. */
    if (axis >= 0 && axis <= 2) {
        v = q_port_dir(axis);
        q_dir_cache[axis] = v;
    }
    return v;
}

int get_dir(int axis)
{
    int v = q_dir_read(axis);
    Q_TRACE(("get_dir %d = %d", axis, v));
    return v;
}

int get_hmc(void)
{
    int v = q_dir_read(DIR_HEAD);
    Q_TRACE(("get_hmc = %d", v));
    return v;
}

int get_bno(int axis)
{
    int v = q_dir_read(axis);
    Q_TRACE(("get_bno %d = %d", axis, v));
    return v;
}

/* True when the reading lies within tolerance of the angle; the heading wraps
 * at 360 degrees (350 is 20 away from 10). */
static int q_judge(int axis, int value, int angle, int tolerance)
{
    /* For the heading the difference is folded into -180..179 before taking its size: 350 against
       10 gives 340, folded to -20, so 20; 10 against 350 gives -340, then 20. Other axes use the
       plain difference, and a negative tolerance counts by its size. */
    int diff = value - angle;
    if (axis == DIR_HEAD) {
        diff %= 360;
        if (diff < 0) diff += 360;
        if (diff >= 180) diff -= 360;
    }
    if (diff < 0) diff = -diff;
    if (tolerance < 0) tolerance = -tolerance;
    return diff <= tolerance;
}

int judge_dir(int axis, int angle, int tolerance)
{
    int r = q_judge(axis, q_dir_read(axis), angle, tolerance);
    Q_TRACE(("judge_dir %d %d %d = %d", axis, angle, tolerance, r));
    return r;
}

int judge_hmc(int angle, int tolerance)
{
    int r = q_judge(DIR_HEAD, q_dir_read(DIR_HEAD), angle, tolerance);
    Q_TRACE(("judge_hmc %d %d = %d", angle, tolerance, r));
    return r;
}

int judge_bno(int axis, int angle, int tolerance)
{
    int r = q_judge(axis, q_dir_read(axis), angle, tolerance);
    Q_TRACE(("judge_bno %d %d %d = %d", axis, angle, tolerance, r));
    return r;
}

/* ---- sub boards ---------------------------------------------------------- */

static long q_sub_get(int board, UCHAR what, int index)
{
    long v = 0;
    /* Boards 1..8 and indexes 0..255 only; out-of-range requests and failed reads both return 0,
       which looks the same as a true reading of 0. */
    if (board < 1 || board > 8 || index < 0 || index > 255) return 0;
    if (q_port_sub_read(board, what, (UCHAR)index, &v) != 0) v = 0;
    return v;
}

int sub_io_get_sensor(int board, int cn)
{
    int v = (int)q_sub_get(board, Q_SUB_SENSOR, cn);
    Q_TRACE(("sub_io_get_sensor %d %d = %d", board, cn, v));
    return v;
}

int sub_io_get_gV(int board, int var)
{
    int v = (int)q_sub_get(board, Q_SUB_VAR, var);
    Q_TRACE(("sub_io_get_gV %d %d = %d", board, var, v));
    return v;
}

long sub_io_get_gT(int board, int timer)
{
    long v = q_sub_get(board, Q_SUB_TIMER, timer);
    Q_TRACE(("sub_io_get_gT %d %d = %ld", board, timer, v));
    return v;
}

void sub_io_set_gV(int board, int var, int value)
{
    Q_TRACE(("sub_io_set_gV %d %d %d", board, var, value));
    /* Unlike the reads, the variable number is checked here against this build's VAR_COUNT. */
    if (board >= 1 && board <= 8 && var >= 0 && var < VAR_COUNT) {
        q_port_sub_write(board, (UCHAR)var, value);
    }
}

/* ---- serial output, clock, card ---------------------------------------------- */

void sio_putc(char c)
{
    Q_TRACE(("sio_putc %d", (int)(UCHAR)c));
    q_port_tx(&c, 1);
}

void sio_puts(ROMC *text)
{
    int n = 0;
    Q_TRACE(("sio_puts %s", text));
    while (text[n] != '\0') n++;
    /* The terminator is not sent and no line end is added; sio_newline supplies the CR LF. */
    q_port_tx(text, n);
}

void sio_put_num(long value)
{
    char num[24];
    int n = q_format_int(num, value, 0, ' ');
    Q_TRACE(("sio_put_num %ld", value));
    q_port_tx(num, n);
}

void sio_newline(void)
{
    Q_TRACE(("sio_newline"));
    /* CR LF is the same line end that every protocol line uses. */
    q_port_tx("\r\n", 2);
}

#ifndef Q_SUB_BOARD_BUILD
void rtc_get(RTC_TIME *t)
{
    int v[6];
    /* Reads through q_clock_get, so the fields are never torn by a tick. */
    q_clock_get(v);
    t->year = v[0];
    t->month = v[1];
    t->day = v[2];
    t->hour = v[3];
    t->minute = v[4];
    t->second = v[5];
    Q_TRACE(("rtc_get = %04d/%02d/%02d %02d:%02d:%02d", v[0], v[1], v[2], v[3], v[4], v[5]));
}

void rtc_set(const RTC_TIME *t)
{
    int v[6];
    v[0] = t->year;
    v[1] = t->month;
    v[2] = t->day;
    v[3] = t->hour;
    v[4] = t->minute;
    v[5] = t->second;
    Q_TRACE(("rtc_set %04d/%02d/%02d %02d:%02d:%02d", v[0], v[1], v[2], v[3], v[4], v[5]));
    q_clock_set(v);
}

int sd_ready(void)
{
    Q_TRACE(("sd_ready = 0"));
    return 0;
}
#endif

/* ---- the answering side of a sub board ------------------------------------ */

long q_sub_answer(UCHAR what, UCHAR index)
{
    /* Sensor answers depend on the connector's role, as in the value stream: last PING
       millimetres, Q_AD_FULL or 0 for an output, the servo pulse, otherwise the cached gAD. Unlike
       the stream, no 9999 limit is applied. */
    switch (what) {
    case Q_SUB_SENSOR:
        if (index >= Q_CN_COUNT) return 0;
        if (q_roles[index] == Q_ROLE_PING) return q_ping_mm[index];
        if (q_roles[index] == Q_ROLE_OUTPUT) return q_lat_state[index] ? Q_AD_FULL : 0;
        if (q_roles[index] == Q_ROLE_SERVO) return (long)q_servo_us[index];
        return gAD[index];
    case Q_SUB_VAR:
        return index < VAR_COUNT ? gV[index] : 0;
    case Q_SUB_TIMER:
        return index < TIMER_COUNT ? (long)(q_now() - q_timer_start[index]) : 0;
    case Q_SUB_ROLE:
        /* Connectors out of range report as inputs, the same default the monitor applies to
           unknown roles. */
        return index < Q_CN_COUNT ? q_roles[index] : Q_ROLE_INPUT;
    default:
        return 0;
    }
}

void q_sub_store(UCHAR index, int value)
{
    /* Indexes at or above VAR_COUNT are ignored. */
    if (index < VAR_COUNT) gV[index] = value;
}
