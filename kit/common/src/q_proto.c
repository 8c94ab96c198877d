/*
 * The board side of the serial text protocol with the PC.
 *
 * Commands arrive as text lines; a line may start with SOH or STX and end with
 * CR, LF or ETX, whatever framing the PC is set to, and a command without any
 * end byte is taken after 50 ms of silence. The board answers:
 *   "Ver", "Reset"        the banner line with the board word
 *   "S0:1" / "S0:0"       the connector roles line, then a value line every
 *                         100 ms / stop
 *   "S1:1" / "S1:0"       a direction line "D:hhh,ppp,rrr" every 200 ms / stop
 *   "Ln:v"                LED n off/on
 *   "On:v"                output connector n (0-based) LOW/HIGH
 *   "sN:pppp"             servo pulse on connector N (1-based), microseconds
 *   "ID:n"                which board of a master/sub set the lines report
 *   "Tg", "Ts1:" .. "Ts4:" read / set the clock
 * Every line the board sends ends with CR LF.
 *
 * Download start: two bytes 0x55 0x55 (the loader's auto-baud) are answered
 * with the ACK byte 0xCC; a 0x21 right after that hands the line over to the
 * boot loader.
 */
#include "q_internal.h"

#define Q_RX_MAX 64
#define Q_RX_SILENCE_MS 50
#define Q_STREAM_MS 100
#define Q_COMPASS_MS 200
#define Q_ACK 0xCC
#define Q_AUTOBAUD 0x55
#define Q_LOADER_START 0x21

volatile UCHAR q_sub_view;

static char q_rx[Q_RX_MAX];
static volatile int q_rx_len;
static volatile int q_rx_idle;
static volatile UCHAR q_prev;
static volatile UCHAR q_boot_armed;
static volatile UCHAR q_stream_on;
static volatile UCHAR q_compass_on;
static volatile int q_stream_ms;
static volatile int q_compass_ms;
static volatile UCHAR q_config_wanted; /* roles line for a sub board, sent by the service */
static int q_ts[6];
static UCHAR q_ts_have;

/* What the lines show for a sub board (filled by q_proto_service). */
static volatile int q_sub_values[Q_CN_COUNT];
static signed char q_sub_roles[Q_CN_COUNT];
static UCHAR q_sub_roles_of;

/* ---- small text helpers (no printf on the boards) ------------------------- */

static int q_put(char *buf, int pos, const char *text)
{
    while (*text != '\0') buf[pos++] = *text++;
    return pos;
}

static int q_put_num(char *buf, int pos, long value, int width)
{
    return pos + q_format_int(buf + pos, value, width, '0');
}

static void q_send_line(char *buf, int pos)
{
    buf[pos++] = '\r';
    buf[pos++] = '\n';
    q_port_tx(buf, pos);
}

static int q_starts(const char *line, const char *prefix)
{
    while (*prefix != '\0') {
        if (*line++ != *prefix++) return 0;
    }
    return 1;
}

/* Decimal digits from text; -1 when there are none. */
static long q_parse(const char *text, int max_digits)
{
    long v = 0;
    int n = 0;
    while (n < max_digits && text[n] >= '0' && text[n] <= '9') {
        v = v * 10 + (text[n] - '0');
        n++;
    }
    return n == 0 ? -1 : v;
}

/* ---- lines the board sends ------------------------------------------------- */

void q_proto_banner(void)
{
    char buf[64];
    int pos = 0;
#if Q_BOARD_ARM
    pos = q_put(buf, pos, "Vantor TM4C1233H6PZ V2.0.0");
#else
#if defined(PELTA)
    pos = q_put(buf, pos, "Pelta");
#elif defined(KS5X)
    pos = q_put(buf, pos, "KS5X");
#else
    pos = q_put(buf, pos, "Nimbus");
#endif
#if defined(PRODUCT)
    pos = q_put(buf, pos, " ");
    pos = q_put(buf, pos, PRODUCT);
#endif
#if defined(MCU_2620)
    pos = q_put(buf, pos, " 18F2620 V130515");
#else
    pos = q_put(buf, pos, " 18F2520 V130515");
#endif
#endif
    q_send_line(buf, pos);
}

/* "io[0]=r io[1]=r ..." with the role digit of each connector. */
static void q_send_roles(void)
{
    char buf[Q_CN_COUNT * 9 + 16];
    int pos = 0, i, role;
    for (i = 0; i < Q_CN_COUNT; i++) {
        role = q_sub_view != 0 ? q_sub_roles[i] : q_roles[i];
        pos = q_put(buf, pos, "io[");
        pos = q_put_num(buf, pos, i, 0);
        pos = q_put(buf, pos, "]=");
        buf[pos++] = (char)('0' + (role >= 0 && role <= 4 ? role : 1));
        buf[pos++] = ' ';
    }
#if defined(ADV_SETUP)
    pos = q_put(buf, pos, "ID:");
    buf[pos++] = (char)('0' + q_sub_view);
#endif
    q_send_line(buf, pos);
}

/* The value a connector shows in the stream. */
static long q_stream_value(int cn)
{
    long v;
    if (q_sub_view != 0) return q_sub_values[cn];
    switch (q_roles[cn]) {
    case Q_ROLE_OUTPUT:
        v = q_lat_state[cn] ? Q_AD_FULL : 0;
        break;
    case Q_ROLE_SERVO:
        v = (long)q_servo_us[cn];
        break;
    case Q_ROLE_PING:
        v = q_ping_mm[cn];
        break;
    default:
        v = gAD[cn];
        break;
    }
    return v < 0 ? 0 : (v > 9999 ? 9999 : v);
}

/* "CN1=vvvv CN2=vvvv ... LED=gr.." : four digits a connector, then the LED
 * states as digits. */
static void q_send_values(void)
{
    char buf[Q_CN_COUNT * 10 + 40];
    int pos = 0, i;
    for (i = 0; i < Q_CN_COUNT; i++) {
        pos = q_put(buf, pos, "CN");
        pos = q_put_num(buf, pos, i + 1, 0);
        buf[pos++] = '=';
        pos = q_put_num(buf, pos, q_stream_value(i), 4);
        buf[pos++] = ' ';
    }
    pos = q_put(buf, pos, "LED=");
    buf[pos++] = (char)('0' + q_led_state[LED_GRN]);
    buf[pos++] = (char)('0' + q_led_state[LED_RED1]);
    buf[pos++] = (char)('0' + q_led_state[LED_RED2]);
#if Q_BOARD_ARM
    pos = q_put(buf, pos, " GLED2=");
    buf[pos++] = (char)('0' + q_led_state[LED_GRN2]);
    pos = q_put(buf, pos, " GLED3=");
    buf[pos++] = (char)('0' + q_led_state[LED_GRN3]);
#endif
    q_send_line(buf, pos);
}

/* "D:hhh,ppp,rrr": heading 0..359, pitch + 180, roll + 90. */
static void q_send_compass(void)
{
    char buf[24];
    int pos = q_put(buf, 0, "D:");
    pos = q_put_num(buf, pos, ((q_dir_cache[0] % 360) + 360) % 360, 3);
    buf[pos++] = ',';
    pos = q_put_num(buf, pos, ((q_dir_cache[1] + 180) % 360 + 360) % 360, 3);
    buf[pos++] = ',';
    pos = q_put_num(buf, pos, ((q_dir_cache[2] + 90) % 360 + 360) % 360, 3);
    q_send_line(buf, pos);
}

static void q_send_clock(void)
{
    char buf[24];
    int v[6], pos;
    q_clock_get(v);
    pos = q_put(buf, 0, "Tg");
    pos = q_put_num(buf, pos, v[0], 4);
    pos = q_put_num(buf, pos, v[1], 2);
    pos = q_put_num(buf, pos, v[2], 2);
    pos = q_put_num(buf, pos, v[3], 2);
    pos = q_put_num(buf, pos, v[4], 2);
    pos = q_put_num(buf, pos, v[5], 2);
    q_send_line(buf, pos);
}

/* "Ts1:yyyy", "Ts2:mmdd", "Ts3:hhnn", "Ts4:ss"; the last one sets the clock
 * and answers "Ts:1" (set) or "Ts:0" (a part missing or out of range). */
static void q_clock_part(const char *line)
{
    char buf[8];
    long v;
    int ok;
    switch (line[2]) {
    case '1':
        v = q_parse(line + 4, 4);
        q_ts[0] = (int)v;
        q_ts_have = v >= 2000 && v <= 2099 ? (UCHAR)(q_ts_have | 1) : (UCHAR)(q_ts_have & ~1);
        break;
    case '2':
        v = q_parse(line + 4, 4);
        q_ts[1] = (int)(v / 100);
        q_ts[2] = (int)(v % 100);
        q_ts_have = v >= 0 ? (UCHAR)(q_ts_have | 2) : (UCHAR)(q_ts_have & ~2);
        break;
    case '3':
        v = q_parse(line + 4, 4);
        q_ts[3] = (int)(v / 100);
        q_ts[4] = (int)(v % 100);
        q_ts_have = v >= 0 ? (UCHAR)(q_ts_have | 4) : (UCHAR)(q_ts_have & ~4);
        break;
    case '4':
        v = q_parse(line + 4, 2);
        q_ts[5] = (int)v;
        ok = q_ts_have == 7 && v >= 0 && v <= 59 && q_ts[1] >= 1 && q_ts[1] <= 12 &&
             q_ts[2] >= 1 && q_ts[2] <= 31 && q_ts[3] <= 23 && q_ts[4] <= 59;
        if (ok) q_clock_set(q_ts);
        q_ts_have = 0;
        q_send_line(buf, q_put(buf, 0, ok ? "Ts:1" : "Ts:0"));
        break;
    default:
        break;
    }
}

/* ---- commands ------------------------------------------------------------------ */

static void q_execute(const char *line)
{
    long n, v;
    const char *colon;
    if (q_starts(line, "Ver")) {
        q_proto_banner();
    } else if (q_starts(line, "Reset")) {
        q_port_reset();
    } else if (q_starts(line, "S0:")) {
        q_stream_on = line[3] == '1';
        q_stream_ms = 0;
        if (q_stream_on) {
            if (q_sub_view != 0) {
                q_config_wanted = 1;
            } else {
                q_send_roles();
            }
        }
    } else if (q_starts(line, "S1:")) {
        q_compass_on = line[3] == '1';
        q_compass_ms = 0;
    } else if (q_starts(line, "ID:")) {
        n = q_parse(line + 3, 1);
        q_sub_view = (UCHAR)(n >= 1 && n <= 8 ? n : 0);
        if (q_sub_view != 0) {
            q_config_wanted = 1;
        } else {
            q_send_roles();
        }
    } else if (q_starts(line, "Tg")) {
        q_send_clock();
    } else if (q_starts(line, "Ts")) {
        q_clock_part(line);
    } else if (q_starts(line, "set_pixy")) {
        /* no camera driver in this kit */
    } else if (line[0] == 'L' || line[0] == 'O' || line[0] == 's') {
        n = q_parse(line + 1, 2);
        colon = line + 1;
        while (*colon >= '0' && *colon <= '9') colon++;
        if (n < 0 || *colon != ':') return;
        v = q_parse(colon + 1, 4);
        if (v < 0) return;
        if (line[0] == 'L' && n < LED_COUNT) {
            q_led_state[n] = v != 0;
            q_port_led((int)n, v != 0);
        } else if (line[0] == 'O' && n < Q_CN_COUNT) {
            q_lat_state[n] = v != 0;
            q_port_lat((int)n, v != 0);
        } else if (line[0] == 's' && n >= 1 && n <= Q_CN_COUNT) {
            set_servo((int)n - 1, (UINT)v);
        }
    }
    /* "S4:" (camera stream) and anything else: not for this board */
}

static void q_take_line(void)
{
    if (q_rx_len > 0) {
        q_rx[q_rx_len] = '\0';
        q_rx_len = 0;
        q_execute(q_rx);
    }
    q_rx_idle = 0;
}

void q_proto_init(void)
{
    q_rx_len = 0;
    q_rx_idle = 0;
    q_prev = 0;
    q_boot_armed = 0;
    q_stream_on = 0;
    q_compass_on = 0;
    q_sub_view = 0;
    q_config_wanted = 0;
    q_ts_have = 0;
    q_sub_roles_of = 0;
}

void q_proto_rx(UCHAR byte)
{
    if (q_boot_armed) {
        q_boot_armed = 0;
        if (byte == Q_LOADER_START) {
            q_port_enter_boot_loader();
            return;
        }
    }
    if (byte == Q_AUTOBAUD && q_prev == Q_AUTOBAUD) {
        /* the boot loader's auto-baud: acknowledge, then wait for the start */
        static const char ack = (char)Q_ACK;
        q_prev = 0;
        q_rx_len = 0;
        q_port_tx(&ack, 1);
        q_boot_armed = 1;
        return;
    }
    q_prev = byte;
    switch (byte) {
    case 0x01: /* SOH */
    case 0x02: /* STX */
        q_rx_len = 0;
        break;
    case 0x00:
    case 0x03: /* ETX */
    case 0x0A:
    case 0x0D:
        q_take_line();
        break;
    default:
        if (q_rx_len < Q_RX_MAX - 1) q_rx[q_rx_len++] = (char)byte;
        q_rx_idle = 0;
        break;
    }
}

void q_proto_tick(void)
{
    if (q_rx_len > 0 && ++q_rx_idle >= Q_RX_SILENCE_MS) {
        q_take_line();
    }
    if (q_stream_on && !q_config_wanted && ++q_stream_ms >= Q_STREAM_MS) {
        q_stream_ms = 0;
        q_send_values();
    }
    if (q_compass_on && ++q_compass_ms >= Q_COMPASS_MS) {
        q_compass_ms = 0;
        q_send_compass();
    }
}

/* Readings that take time (ultrasonic echoes, the compass, the I2C link to a
 * sub board) are taken here, outside the interrupts, while no user program
 * runs; the lines then show the latest ones. */
void q_proto_service(void)
{
    static unsigned long last;
    long v;
    int i;
    if (q_millis - last < Q_STREAM_MS) return;
    last = q_millis;
    if (q_stream_on && q_sub_view == 0) {
        for (i = 0; i < Q_CN_COUNT; i++) {
            if (q_roles[i] == Q_ROLE_PING) q_ping_mm[i] = q_port_ping(i);
        }
    }
    if (q_compass_on) {
        for (i = 0; i < 3; i++) q_dir_cache[i] = q_port_dir(i);
    }
    if (q_sub_view != 0) {
        if (q_config_wanted || q_sub_roles_of != q_sub_view) {
            for (i = 0; i < Q_CN_COUNT; i++) {
                v = Q_ROLE_INPUT;
                q_port_sub_read(q_sub_view, Q_SUB_ROLE, (UCHAR)i, &v);
                q_sub_roles[i] = (signed char)v;
            }
            q_sub_roles_of = q_sub_view;
        }
        for (i = 0; i < Q_CN_COUNT; i++) {
            v = 0;
            q_port_sub_read(q_sub_view, Q_SUB_SENSOR, (UCHAR)i, &v);
            q_sub_values[i] = (int)(v < 0 ? 0 : (v > 9999 ? 9999 : v));
        }
        if (q_config_wanted) {
            q_send_roles();
            q_config_wanted = 0;
        }
    }
}
