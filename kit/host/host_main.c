/*
 * Runs a user program on the PC against the host back end of the controller
 * library and writes the call trace.
 *
 *   user_host [options]
 *     --trace FILE      write the trace to FILE instead of standard output
 *     --max-calls N     stop after N calls (default 10000; 0 = no limit)
 *     --max-seconds S   stop after S seconds of real time (default 10; 0 = none)
 *     --var X=V         variable X (A..P, or 0..15) starts at V
 *     --ad N=V          connector N (1-based) reads V (gAD and get_ad)
 *     --ping N=V        get_ping on connector N reads V mm
 *     --dir A=V         direction axis A (0 heading, 1 pitch, 2 roll) reads V
 *     --sub B:KIND:I=V  sub board B (1..8): KIND sensor (I = connector,
 *                       1-based), var (I = A..P) or timer (I = 1..4) reads V
 *
 * Exit status: 0 when user_main returned (last line "end"), 3 when stopped
 * at the call limit ("stop calls N"), 4 at the time limit ("stop time S"),
 * 2 for a bad option.
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "q_host.h"
#include "q_internal.h"

static unsigned q_max_seconds = 10;

static void q_on_alarm(int sig)
{
    static const char text[] = "stop time\n";
    (void)sig;
    if (write(q_host_trace_fd, text, sizeof text - 1) < 0) {
        /* nothing more to do: the run ends either way */
    }
    _exit(Q_HOST_EXIT_TIME);
}

static int q_bad(const char *arg)
{
    fprintf(stderr, "user_host: bad option: %s (see --help)\n", arg);
    return 0;
}

/* "X=V": X a letter A..P or a number; index base subtracted from numbers. */
static int q_pair(const char *text, int letters, int base, int count, int *index, long *value)
{
    char *end;
    const char *eq = strchr(text, '=');
    if (eq == NULL || eq == text) return 0;
    if (letters && eq - text == 1 && text[0] >= 'A' && text[0] <= 'P') {
        *index = text[0] - 'A';
    } else {
        long i = strtol(text, &end, 10);
        if (end != eq) return 0;
        *index = (int)(i - base);
    }
    if (*index < 0 || *index >= count) return 0;
    *value = strtol(eq + 1, &end, 10);
    return *end == '\0' && end != eq + 1;
}

static int q_option(const char *opt, const char *arg)
{
    int index;
    long value;
    if (strcmp(opt, "--trace") == 0) {
        int fd = open(arg, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            perror(arg);
            return 0;
        }
        q_host_trace_fd = fd;
    } else if (strcmp(opt, "--max-calls") == 0) {
        q_host_max_calls = strtoul(arg, NULL, 10);
    } else if (strcmp(opt, "--max-seconds") == 0) {
        q_max_seconds = (unsigned)strtoul(arg, NULL, 10);
    } else if (strcmp(opt, "--var") == 0) {
        if (!q_pair(arg, 1, 0, VAR_COUNT, &index, &value)) return q_bad(arg);
        gV[index] = (int)value;
    } else if (strcmp(opt, "--ad") == 0) {
        if (!q_pair(arg, 0, 1, Q_CN_COUNT, &index, &value)) return q_bad(arg);
        q_host_ad[index] = (int)value;
        gAD[index] = (int)value;
    } else if (strcmp(opt, "--ping") == 0) {
        if (!q_pair(arg, 0, 1, Q_CN_COUNT, &index, &value)) return q_bad(arg);
        q_host_ping[index] = (int)value;
    } else if (strcmp(opt, "--dir") == 0) {
        if (!q_pair(arg, 0, 0, 3, &index, &value)) return q_bad(arg);
        q_host_dir[index] = (int)value;
    } else if (strcmp(opt, "--sub") == 0) {
        char *end;
        long board = strtol(arg, &end, 10);
        if (board < 1 || board > 8 || *end != ':') return q_bad(arg);
        if (strncmp(end + 1, "sensor:", 7) == 0) {
            if (!q_pair(end + 8, 0, 1, Q_CN_COUNT, &index, &value)) return q_bad(arg);
            q_host_sub[board][0][index] = value;
        } else if (strncmp(end + 1, "var:", 4) == 0) {
            if (!q_pair(end + 5, 1, 0, VAR_COUNT, &index, &value)) return q_bad(arg);
            q_host_sub[board][1][index] = value;
        } else if (strncmp(end + 1, "timer:", 6) == 0) {
            if (!q_pair(end + 7, 0, 1, TIMER_COUNT, &index, &value)) return q_bad(arg);
            q_host_sub[board][2][index] = value;
        } else {
            return q_bad(arg);
        }
    } else {
        return q_bad(opt);
    }
    return 1;
}

static const char q_usage[] =
    "usage: user_host [options]\n"
    "  --trace FILE      write the trace to FILE instead of standard output\n"
    "  --max-calls N     stop after N calls (default 10000; 0 = no limit)\n"
    "  --max-seconds S   stop after S seconds of real time (default 10; 0 = none)\n"
    "  --var X=V         variable X (A..P, or 0..15) starts at V\n"
    "  --ad N=V          connector N (1-based) reads V (gAD and get_ad)\n"
    "  --ping N=V        get_ping on connector N reads V mm\n"
    "  --dir A=V         direction axis A (0 heading, 1 pitch, 2 roll) reads V\n"
    "  --sub B:KIND:I=V  sub board B (1..8), KIND sensor (I = CN number),\n"
    "                    var (I = A..P) or timer (I = 1..4), reads V\n";

int main(int argc, char **argv)
{
    int i;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(q_usage, stdout);
        return 0;
    }
    const char *env = getenv("FLOWTILE_HOST_MAX_CALLS");
    if (env != NULL && *env != '\0') q_host_max_calls = strtoul(env, NULL, 10);
    q_port_init();
    q_init();
    for (i = 1; i < argc; i++) {
        if (i + 1 >= argc || !q_option(argv[i], argv[i + 1])) {
            if (i + 1 >= argc) q_bad(argv[i]);
            return 2;
        }
        i++;
    }
    if (q_max_seconds > 0) {
        signal(SIGALRM, q_on_alarm);
        alarm(q_max_seconds);
    }
    user_main();
    q_host_note("end");
    return 0;
}
