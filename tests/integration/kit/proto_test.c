/*
 * The board side of the serial text protocol, run on the PC through the host
 * back end: what the board answers to the PC's commands, and where the
 * monitor finds each value in the lines it streams. Built twice, with an ARM
 * and a PIC type header (fixtures/proto_arm, fixtures/proto_pic).
 */
#include <stdio.h>
#include <string.h>

#include "q_host.h"
#include "q_internal.h"

/* Tallied by CHECK; main turns a non-zero failure count into exit status 1. */
static int passes, failures;

/* Counts a failed check and prints its source line instead of stopping, so every later check still
   runs; the do-while(0) lets one use stand as a single statement under an if. */
#define CHECK(cond, ...)                                     \
    do {                                                     \
        if (cond) {                                          \
            passes++;                                        \
        } else {                                             \
            failures++;                                      \
            printf("FAIL line %d: ", __LINE__);              \
            printf(__VA_ARGS__);                             \
            printf("\n");                                    \
        }                                                    \
    } while (0)

void user_main(void)
{
}

/* Holds what the last take() collected; one byte is kept back for the terminating NUL. */
static char out[1 << 16];
static int out_len;

/* Feeds the bytes one at a time to the protocol's receive path, as if they came off the line; the
   UCHAR cast keeps bytes above 0x7F, such as 0xCC, from turning negative. */
static void send_bytes(const char *bytes, int n)
{
    int i;
    for (i = 0; i < n; i++) q_proto_rx((UCHAR)bytes[i]);
}

static void send(const char *text)
{
    send_bytes(text, (int)strlen(text));
}

/* What the board sent since the last call, as text. */
static const char *take(void)
{
    /* Each call replaces the buffer, so line_of and count_lines see only the latest take; out_len
       still counts binary bytes that strlen would stop at. */
    out_len = q_host_take_tx(out, (int)sizeof out - 1);
    out[out_len] = '\0';
    return out;
}

/* Line number n (0-based) of what was taken, without its CR LF. */
static const char *line_of(int n, char *buf, int size)
{
    /* Skips n CR LF pairs; if one is missing it returns a literal empty string and leaves buf as
       it was. */
    const char *p = out;
    const char *end;
    int len;
    while (n-- > 0) {
        p = strstr(p, "\r\n");
        if (p == NULL) return "";
        p += 2;
    }
    end = strstr(p, "\r\n");
    /* A last line without CR LF runs to the end of the text, and a line longer than buf is cut to
       size - 1 characters. */
    len = end != NULL ? (int)(end - p) : (int)strlen(p);
    if (len >= size) len = size - 1;
    memcpy(buf, p, (size_t)len);
    buf[len] = '\0';
    return buf;
}

static int count_lines(void)
{
    /* Counts CR LF pairs only, so an unterminated tail adds nothing and an empty take gives 0. */
    int n = 0;
    const char *p = out;
    while ((p = strstr(p, "\r\n")) != NULL) {
        n++;
        p += 2;
    }
    return n;
}

/* Where the monitor reads connector k (1-based) of a value line, and the role
 * of connector i (0-based) of a roles line; positions count from 1. */
static int value_pos(int k)
{
    /* Connector 1 sits at 5; connectors 1 to 8 each take 9 characters and later ones 10, e.g.
       value_pos(3) = 5 + 9 + 9 = 23 and value_pos(10) = 5 + 8 * 9 + 10 = 87. */
    int p = 5, j;
    for (j = 1; j < k; j++) p += j <= 8 ? 9 : 10;
    return p;
}

static int role_pos(int i)
{
    /* Roles 0 to 9 are 8 apart from 7, later ones 9 apart from 88: role_pos(2) = 23, role_pos(9) =
       79, role_pos(10) = 88. */
    return i <= 9 ? 7 + 8 * i : 88 + 9 * (i - 10);
}

static int field(const char *line, int pos)
{
    int v = 0, j;
    /* Reads exactly four characters as decimal digits without checking them, e.g. "0512" gives
       512. */
    for (j = 0; j < 4; j++) v = v * 10 + (line[pos - 1 + j] - '0');
    return v;
}

static void fresh(void)
{
    q_port_init();
    q_init();
    /* Discards whatever the restart sent, so each test begins with no output. */
    take();
}

static void test_banner_and_framing(void)
{
    char buf[256];
    static const char *framings[] = {"Ver\r\n", "\002Ver\003", "\001Ver\r", "Ver\n"};
    unsigned i;
    fresh();
    for (i = 0; i < sizeof framings / sizeof framings[0]; i++) {
        send(framings[i]);
        take();
        /* Each framing style, STX/ETX, SOH with CR, or a bare CR or LF end, must yield exactly one
           answer line. */
        CHECK(count_lines() == 1, "framing %u: one line, got %d", i, count_lines());
#if Q_BOARD_ARM
        CHECK(strstr(line_of(0, buf, sizeof buf), "Vantor") != NULL, "ARM banner: %s", buf);
#else
        CHECK(strstr(line_of(0, buf, sizeof buf), "Nimbus") != NULL, "PIC banner: %s", buf);
        CHECK(strstr(buf, "Lumora") != NULL, "product in banner: %s", buf);
        CHECK(strstr(buf, "Loader") == NULL, "no loader word: %s", buf);
#endif
    }
    /* no end byte at all: taken after 50 ms of silence */
    send("Ver");
    /* A command with no end byte is only taken once 50 ms of silence pass: 49 ms gives nothing,
       the next millisecond gives the banner. */
    q_host_advance(49);
    CHECK(take()[0] == '\0', "nothing before the silence");
    q_host_advance(1);
    take();
    CHECK(count_lines() == 1, "banner after the silence");
    send("Reset\r\n");
    take();
    CHECK(q_host_resets == 1 && count_lines() == 1, "Reset restarts and announces");
}

static void test_roles_and_values(void)
{
    char buf[512];
    const char *line;
    int i, lines;
    fresh();
    gAD[CN1] = 512;
    gAD[CN3] = 4095;
    q_ping_mm[CN10] = 1234;
    send("S0:1\r\n");
    take();
    CHECK(count_lines() == 1, "roles line at once, got %d lines", count_lines());
    line = line_of(0, buf, sizeof buf);
    CHECK(strncmp(line, "io[0]=", 6) == 0, "roles line: %s", line);
    /* The roles line needs at least 8 characters per connector for every role_pos to fall inside
       it. */
    CHECK((int)strlen(line) >= 8 * Q_CN_COUNT, "roles line long enough: %d", (int)strlen(line));
    for (i = 0; i < Q_CN_COUNT; i++) {
        /* Each role is printed as one digit, '0' plus the role number. */
        CHECK(line[role_pos(i) - 1] == '0' + q_roles[i], "role of CN%d: %c", i + 1,
              line[role_pos(i) - 1]);
    }
    CHECK(line[role_pos(2) - 1] == '2', "CN3 two-wire");
    CHECK(line[role_pos(9) - 1] == '3', "CN10 PING");
#if Q_BOARD_ARM
    CHECK(line[role_pos(6) - 1] == '4', "CN7 servo");
    CHECK(line[role_pos(10) - 1] == '0' && line[role_pos(19) - 1] == '0', "CN11, CN20 outputs");
    CHECK(strstr(line, "ID:") == NULL, "no sub-board mark without a master/sub set");
#else
    CHECK(line[role_pos(7) - 1] == '4', "CN8 servo");
    CHECK(line[role_pos(8) - 1] == '0', "CN9 output");
    CHECK((int)strlen(line) > 79 && strstr(line, "ID:0") != NULL, "PIC roles line: %s", line);
#endif

    /* Commands arrive in mixed framings in one burst; each must still reach the pins. */
    send("\002L0:1\003");
    send("s7:1500\r\n");
    send("s8:0600\r\n");
#if Q_BOARD_ARM
    send("O10:1\r\nL4:1\r\n");
#else
    send("O8:1\r\nL2:1\r\n");
#endif
    CHECK(q_host_led[LED_GRN] == 1 && q_host_servo[CN7] == 1500, "LED and servo commands reach the pins");
    /* Values stream every 100 ms after S0:1, so 99 ms must yield nothing. */
    q_host_advance(99);
    CHECK(take()[0] == '\0', "no value line before 100 ms");
    q_host_advance(1);
    take();
    line = line_of(0, buf, sizeof buf);
    CHECK(strncmp(line, "CN1=", 4) == 0 && strlen(line) > 89, "value line: %s", line);
    CHECK(field(line, value_pos(1)) == 512, "CN1 value");
    /* Accepts either Q_AD_FULL or the raw 4095 for the full-scale input. */
    CHECK(field(line, value_pos(3)) == Q_AD_FULL || field(line, value_pos(3)) == 4095, "CN3 value");
    CHECK(field(line, value_pos(10)) == 1234, "CN10 PING reading");
#if Q_BOARD_ARM
    CHECK(field(line, value_pos(7)) == 1500, "CN7 servo pulse");
#else
    CHECK(field(line, value_pos(8)) == 600, "CN8 servo pulse");
#endif
    {
        int n = Q_CN_COUNT;
        /* The LEDs follow the last connector where connector n + 1 would start: ARM with 20
           connectors gives value_pos(21) - 1 = 77 + 120 - 1 = 196, PIC with 10 gives value_pos(11)
           - 1 = 96. */
        int green = value_pos(n + 1) - 1;
        CHECK(line[green - 1] == '1', "green LED at %d: %c", green, line[green - 1]);
        CHECK(line[green] == '0', "red LED 1 at %d", green + 1);
#if Q_BOARD_ARM
        CHECK(green == 196, "ARM LED position");
        CHECK(field(line, value_pos(11)) >= 500, "CN11 output HIGH");
        CHECK(field(line, value_pos(20)) < 500, "CN20 output LOW");
        CHECK(strstr(line, "GLED2=1") != NULL && strstr(line, "GLED3=0") != NULL, "GLED states");
#else
        CHECK(green == 96, "PIC LED position");
        CHECK(line[97] == '1', "red LED 2 at 98");
        CHECK(field(line, value_pos(9)) >= 500, "CN9 output HIGH");
#endif
    }
    CHECK(strstr(line, "D:") == NULL && strstr(line, "AD") == NULL && strstr(line, "Tg") == NULL &&
              strstr(line, "Ts") == NULL,
          "value line carries no other line kind's mark");

    /* One second at the 100 ms period must give exactly ten value lines. */
    q_host_advance(1000);
    take();
    lines = count_lines();
    CHECK(lines == 10, "ten lines a second, got %d", lines);
    send("S0:0\r\n");
    q_host_advance(500);
    CHECK(take()[0] == '\0', "stream stops");
}

static void test_boot_loader_start(void)
{
    fresh();
    q_host_boot_loader_entered = 0;
    send("\x55\x55");
    take();
    /* Two 0x55 bytes form the auto-baud request; only that pair earns the single 0xCC reply, and
       the 0x21 that hands over to the boot loader counts only after it. */
    CHECK(out_len == 1 && (UCHAR)out[0] == 0xCC, "auto-baud answered with 0xCC");
    CHECK(!q_host_boot_loader_entered, "not yet handed over");
    send("\x21");
    CHECK(q_host_boot_loader_entered, "0x21 after the ACK hands over");

    fresh();
    q_host_boot_loader_entered = 0;
    /* A "!" line without the auto-baud first must not hand over, and after the ACK the following
       text is parsed as an ordinary command. */
    send("!\r\n");
    send("\x55\x55Ver\r\n");
    take();
    CHECK((UCHAR)out[0] == 0xCC && count_lines() == 1, "other bytes after the ACK are commands");
    send("!");
    CHECK(!q_host_boot_loader_entered, "a 0x21 without the auto-baud does nothing");
    /* a command after a stray byte still works */
    send("\x55Ver\r\n");
    take();
    CHECK(count_lines() == 0, "a lone 0x55 spoils only its own line");
    send("Ver\r\n");
    take();
    CHECK(count_lines() == 1, "next command answered");
}

static void test_clock(void)
{
    char buf[64];
    fresh();
    send("Tg\r\n");
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "Tg20000101000000") == 0, "clock at start: %s", buf);
    send("Ts1:2018\r\n");
    send("Ts2:0208\r\n");
    send("Ts3:1405\r\n");
    CHECK(take()[0] == '\0', "no answer before the last part");
    send("Ts4:09\r\n");
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "Ts:1") == 0, "set answered: %s", buf);
    /* 61 s after setting 14:05:09 the clock must read 14:06:10, so it runs from the moment Ts4
       completed the setting. */
    q_host_advance(61000);
    send("Tg\r\n");
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "Tg20180208140610") == 0, "clock runs: %s", buf);
    /* A lone Ts4 is refused because the earlier parts were used up by the completed setting. */
    send("Ts4:09\r\n");
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "Ts:0") == 0, "incomplete setting refused: %s", buf);
    send("Ts1:2016\r\nTs2:0228\r\nTs3:2359\r\nTs4:59\r\n");
    /* 2016-02-28 23:59:59 plus one second must roll into 29 February. */
    q_host_advance(1000);
    take();
    send("Tg\r\n");
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "Tg20160229000000") == 0, "leap day: %s", buf);
    send("Ts1:2018\r\nTs2:1301\r\nTs3:0000\r\nTs4:00\r\n");
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "Ts:0") == 0, "month 13 refused: %s", buf);
}

static void test_compass_and_sub_board(void)
{
    char buf[512];
    fresh();
    q_host_dir[0] = 90;
    q_host_dir[1] = -10;
    q_host_dir[2] = 5;
    send("S1:1\r\n");
    q_host_advance(100);
    /* Compass lines need a service call between the advances; the expected text shows -10 printed
       as 170. */
    q_proto_service();
    q_host_advance(100);
    take();
    CHECK(strcmp(line_of(0, buf, sizeof buf), "D:090,170,095") == 0, "compass line: %s", buf);
    send("S1:0\r\n");
    q_host_advance(400);
    CHECK(take()[0] == '\0', "compass stream stops");

    /* The lines report a sub board chosen with ID:n. */
    q_host_sub[3][3][CN1] = Q_ROLE_OUTPUT;
    /* Gives sub board 3 a CN2 value that must reappear in the value line once ID:3 selects it. */
    q_host_sub[3][0][CN2] = 777;
    send("ID:3\r\n");
    CHECK(take()[0] == '\0', "sub-board roles wait for the service");
    q_host_advance(100);
    /* Selecting a sub board answers only after a service pass, not at once. */
    q_proto_service();
    take();
    line_of(0, buf, sizeof buf);
    CHECK(buf[role_pos(0) - 1] == '0' && buf[role_pos(1) - 1] == '1', "sub board's roles: %s", buf);
#if !Q_BOARD_ARM
    CHECK(strstr(buf, "ID:3") != NULL, "sub board named: %s", buf);
#endif
    send("S0:1\r\n");
    q_host_advance(100);
    q_proto_service();
    q_host_advance(100);
    take();
    /* The value line is the second line of this take. */
    line_of(1, buf, sizeof buf);
    CHECK(strncmp(buf, "CN1=", 4) == 0 && field(buf, value_pos(2)) == 777, "sub board's values: %s", buf);
    /* Returns to the main board and stops the stream before main prints the totals. */
    send("ID:0\r\nS0:0\r\n");
}

int main(void)
{
    /* Each test starts from fresh(); main exits 0 only when no check failed. */
    test_banner_and_framing();
    test_roles_and_values();
    test_boot_loader_start();
    test_clock();
    test_compass_and_sub_board();
    printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
