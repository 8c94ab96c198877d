/*
 * Start of a user program in the PC simulator's child process.
 *
 * The simulator starts this program with the channel on descriptor 3 and the
 * shared page on descriptor 4 (q_sim.h), and nothing else open but /dev/null.
 * Before any user code can run the child (first thing in main; with gcc,
 * which runs constructors, already from .preinit_array, ahead of them all)
 *   - maps the shared page, where each row marker notes the running row;
 *   - sends standard output and standard error to the serial line (through
 *     the channel), as printf does on the board;
 *   - limits itself: no core file, no file of any size, few descriptors,
 *     bounded memory and processor time;
 *   - installs a seccomp filter that lets through only reads of the channel,
 *     writes to it (and to the /dev/null of descriptors 1 and 2), memory
 *     management, clocks, signals to itself and exit. Any other system call
 *     (opening a file or socket, starting a process, ...) raises SIGSYS,
 *     whose handler names the call to the simulator and ends the child.
 * A crash (SIGSEGV, SIGFPE, ...) simply ends the child; the simulator sees
 * the signal and reads the row from the shared page. So does an endless
 * loop that never reaches a marker or a call: the simulator stops it.
 */
#define _GNU_SOURCE
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "q_internal.h"
#include "q_sim_child.h"

#if defined(__x86_64__)
#define Q_SIM_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define Q_SIM_ARCH AUDIT_ARCH_AARCH64
#else
#error "the simulator's sandbox knows x86-64 and AArch64"
#endif

/* ---- standard output to the serial line ------------------------------------------ */

static ssize_t q_sim_stdio_write(void *cookie, const char *buf, size_t size)
{
    (void)cookie;
    q_sim_serial(buf, (int)size);
    return (ssize_t)size;
}

static FILE *q_sim_serial_file(void)
{
    static char buffer[256];
    cookie_io_functions_t io;
    FILE *f;
    memset(&io, 0, sizeof io);
    io.write = q_sim_stdio_write;
    f = fopencookie(NULL, "w", io);
    /* A buffer of our own: stdio then never asks the system about the stream. */
    if (f != NULL) setvbuf(f, buffer, _IOLBF, sizeof buffer);
    return f;
}

/* ---- the sandbox --------------------------------------------------------------------- */

static void q_sim_on_sigsys(int sig, siginfo_t *info, void *context)
{
    struct q_sim_request m;
    (void)sig;
    (void)context;
    memset(&m, 0, sizeof m);
    m.op = Q_SIM_FORBIDDEN;
    m.a = info->si_syscall;
    if (write(Q_SIM_CHANNEL_FD, &m, sizeof m) < 0) {
        /* the simulator still sees SIGSYS's exit status */
    }
    syscall(SYS_exit_group, Q_SIM_EXIT_LOST);
}

#define Q_LD_NR BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr))
#define Q_LD_ARG0 BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0]))
#define Q_ALLOW BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)
#define Q_TRAP BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP)
/* nr: allowed as it is */
#define Q_ALLOW_NR(nr) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1), Q_ALLOW
/* nr: allowed when its first argument is v */
#define Q_ALLOW_ARG0(nr, v) \
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 4), Q_LD_ARG0, \
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (v), 0, 1), Q_ALLOW, Q_TRAP

static int q_sim_seccomp(void)
{
    const unsigned pid = (unsigned)getpid();
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Q_SIM_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        Q_LD_NR,
#if defined(__x86_64__)
        /* the x32 numbers of the same calls */
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
#endif
        Q_ALLOW_ARG0(SYS_read, Q_SIM_CHANNEL_FD),
        /* write: the channel, or the /dev/null on 1 and 2 */
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 6),
        Q_LD_ARG0,
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 2, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Q_SIM_CHANNEL_FD, 0, 1),
        Q_ALLOW,
        Q_TRAP,
        Q_ALLOW_ARG0(SYS_tgkill, pid),
        Q_LD_NR,
        Q_ALLOW_ARG0(SYS_kill, pid),
        Q_LD_NR,
        Q_ALLOW_NR(SYS_exit),
        Q_ALLOW_NR(SYS_exit_group),
        Q_ALLOW_NR(SYS_rt_sigreturn),
        Q_ALLOW_NR(SYS_rt_sigprocmask),
        Q_ALLOW_NR(SYS_brk),
        Q_ALLOW_NR(SYS_mmap),
        Q_ALLOW_NR(SYS_munmap),
        Q_ALLOW_NR(SYS_mremap),
        Q_ALLOW_NR(SYS_mprotect),
        Q_ALLOW_NR(SYS_madvise),
        Q_ALLOW_NR(SYS_clock_gettime),
        Q_ALLOW_NR(SYS_gettimeofday),
        Q_ALLOW_NR(SYS_getpid),
        Q_ALLOW_NR(SYS_gettid),
        Q_TRAP,
    };
    struct sock_fprog prog;
    prog.len = (unsigned short)(sizeof filter / sizeof filter[0]);
    prog.filter = filter;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog, 0, 0);
}

static void q_sim_limit(int resource, rlim_t value)
{
    struct rlimit r;
    r.rlim_cur = value;
    r.rlim_max = value;
    if (setrlimit(resource, &r) != 0) _exit(Q_SIM_EXIT_SETUP);
}

static void q_sim_setup(int argc, char **argv, char **envp)
{
    static int done;
    struct sigaction sa;
    void *page;
    FILE *serial;
    (void)argc;
    (void)argv;
    (void)envp;
    if (done) return;
    done = 1;
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    page = mmap(NULL, Q_SIM_PAGE_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, Q_SIM_PAGE_FD, 0);
    if (page == MAP_FAILED) _exit(Q_SIM_EXIT_SETUP);
    close(Q_SIM_PAGE_FD);
    q_sim_page = (struct q_sim_page *)page;
    q_sim_page->slot = -1;
    q_sim_page->row = -1;
    q_sim_page->magic = Q_SIM_MAGIC;

    serial = q_sim_serial_file();
    if (serial == NULL) _exit(Q_SIM_EXIT_SETUP);
    stdout = serial;
    stderr = serial;

    q_sim_limit(RLIMIT_CORE, 0);
    q_sim_limit(RLIMIT_FSIZE, 0);
    q_sim_limit(RLIMIT_NOFILE, Q_SIM_PAGE_FD + 1);
    q_sim_limit(RLIMIT_AS, (rlim_t)512 << 20);
    q_sim_limit(RLIMIT_CPU, 3600);

    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = q_sim_on_sigsys;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGSYS, &sa, NULL) != 0) _exit(Q_SIM_EXIT_SETUP);
    if (q_sim_seccomp() != 0) _exit(Q_SIM_EXIT_SETUP);
}

#ifndef __TINYC__
/* tcc runs no constructors; gcc would run a user's before main. */
__attribute__((section(".preinit_array"), used)) static void (*const q_sim_preinit)(
    int, char **, char **) = q_sim_setup;
#endif

/* ---- the run ----------------------------------------------------------------------------- */

/* A literal C row may call exit(): the simulator hears of it before the
 * child ends. */
static void q_sim_on_exit(int status, void *arg)
{
    (void)arg;
    fflush(stdout);
    q_sim_end(Q_SIM_EXIT, status);
}

int main(int argc, char **argv, char **envp)
{
    q_sim_setup(argc, argv, envp);
    q_sim_hello();
    q_port_init();
    q_init();
    on_exit(q_sim_on_exit, NULL);
    /* On the board the analogue scan has long been running when the start
     * switch lets the program go: gAD holds readings from its first row on. */
    q_sim_ready();
    user_main();
    fflush(stdout);
    q_sim_end(Q_SIM_END, 0);
    _exit(0);
}
