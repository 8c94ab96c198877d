/*
 * Start of a user program in the PC simulator's child process.
 *
 * The simulator starts this program with the channel on descriptor 3 and the
 * shared page on descriptor 4 (q_sim.h), and nothing else open but /dev/null,
 * already inside its sandbox: the simulator's own code set the limits and
 * the system-call filter in the forked process before executing this
 * program, so nothing here (nor any definition in the program) can lift
 * them. The filter lets through one execveat - the one that started this
 * program - so the very first instructions (q_sim_entry, the ELF entry
 * point, ahead of the C library's start-up, of constructors and of anything
 * a definition in the program could replace) forbid any further exec.
 * The program is linked statically: no loader, no library read from disk.
 *
 * Then, first thing in main, the child
 *   - maps the shared page, where each row marker notes the running row;
 *   - sends standard output and standard error to the serial line (through
 *     the channel), as printf does on the board;
 *   - names a refused system call to the simulator (SIGSYS) before it ends.
 * A crash (SIGSEGV, SIGFPE, ...) simply ends the child; the simulator sees
 * the signal and reads the row from the shared page. So does an endless
 * loop that never reaches a marker or a call: the simulator stops it.
 */
#define _GNU_SOURCE
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "q_internal.h"
#include "q_sim_child.h"

#if !defined(__x86_64__) && !defined(__aarch64__)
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
    (void)sig;
    (void)context;
    q_sim_end(Q_SIM_FORBIDDEN, info->si_syscall);
    syscall(SYS_exit_group, Q_SIM_EXIT_LOST);
}

/* A fault just below the stack is the stack running out: a local array too
 * large, or a recursion too deep. Said to the simulator from a stack of its
 * own; the fault then ends the child as any other. */
static uintptr_t q_sim_stack_top, q_sim_stack_size;

static void q_sim_on_sigsegv(int sig, siginfo_t *info, void *context)
{
    const ucontext_t *uc = (const ucontext_t *)context;
    const uintptr_t at = (uintptr_t)info->si_addr;
#if defined(__x86_64__)
    const uintptr_t sp = (uintptr_t)uc->uc_mcontext.gregs[REG_RSP];
#else
    const uintptr_t sp = (uintptr_t)uc->uc_mcontext.sp;
#endif
    /* The stack pointer gone past the stack's limit, or the fault just
     * below it: a local array too large, or a recursion too deep. */
    const int past = sp < q_sim_stack_top && q_sim_stack_top - sp + 65536 > q_sim_stack_size;
    const int below = at < q_sim_stack_top && at + q_sim_stack_size + (1u << 20) > q_sim_stack_top;
    if (q_sim_stack_size > 0 && (past || below)) q_sim_end(Q_SIM_NO_STACK, sig);
    signal(sig, SIG_DFL);
}

static void q_sim_watch_stack(void)
{
    static char alternate[32768];
    struct rlimit limit;
    struct sigaction sa;
    stack_t ss;
    char here;
    q_sim_stack_top = (uintptr_t)&here + 4096;
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    q_sim_stack_size = (uintptr_t)limit.rlim_cur;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = alternate;
    ss.ss_size = sizeof alternate;
    if (sigaltstack(&ss, NULL) != 0) return;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = q_sim_on_sigsegv;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, NULL);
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

    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = q_sim_on_sigsys;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGSYS, &sa, NULL) != 0) _exit(Q_SIM_EXIT_SETUP);
    q_sim_watch_stack();
}

/* ---- the entry point: no exec after this one ------------------------------------- */

#define Q_LD_NR BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr))
#define Q_DENY_NR(nr) \
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP)

static const struct sock_filter q_sim_no_exec[] = {
    Q_LD_NR,
    Q_DENY_NR(SYS_execve),
    Q_DENY_NR(SYS_execveat),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
};

/* Called from q_sim_entry with nothing set up: no C library, no thread
 * pointer, no stack protector. A raw system call; nothing it calls can be
 * replaced by a definition in the program. A failure ends the process. */
__attribute__((used, optimize("no-stack-protector"))) static void q_sim_seal(void)
{
    struct sock_fprog prog;
    long r;
    /* Made here, not as initialised data: nothing has been relocated yet. */
    prog.len = (unsigned short)(sizeof q_sim_no_exec / sizeof q_sim_no_exec[0]);
    prog.filter = (struct sock_filter *)q_sim_no_exec;
#if defined(__x86_64__)
    __asm__ volatile("syscall"
                     : "=a"(r)
                     : "0"((long)SYS_seccomp), "D"((long)SECCOMP_SET_MODE_FILTER), "S"(0L),
                       "d"(&prog)
                     : "rcx", "r11", "memory");
    if (r != 0)
        __asm__ volatile("syscall" : : "a"((long)SYS_exit_group), "D"((long)Q_SIM_EXIT_SETUP));
#elif defined(__aarch64__)
    register long x8 __asm__("x8") = SYS_seccomp;
    register long x0 __asm__("x0") = SECCOMP_SET_MODE_FILTER;
    register long x1 __asm__("x1") = 0;
    register long x2 __asm__("x2") = (long)&prog;
    __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
    r = x0;
    if (r != 0) {
        register long e8 __asm__("x8") = SYS_exit_group;
        register long e0 __asm__("x0") = Q_SIM_EXIT_SETUP;
        __asm__ volatile("svc 0" : : "r"(e8), "r"(e0));
    }
#endif
}

/* The ELF entry point (linked with -e q_sim_entry): seal, then the C
 * library's own _start with the registers and stack the kernel gave. */
#if defined(__x86_64__)
__asm__(".text\n"
        ".globl q_sim_entry\n"
        ".type q_sim_entry,@function\n"
        "q_sim_entry:\n"
        "  mov %rsp, %rbx\n"
        "  mov %rdx, %r12\n"
        "  and $-16, %rsp\n"
        "  call q_sim_seal\n"
        "  mov %rbx, %rsp\n"
        "  mov %r12, %rdx\n"
        "  jmp _start\n");
#elif defined(__aarch64__)
__asm__(".text\n"
        ".globl q_sim_entry\n"
        ".type q_sim_entry,%function\n"
        "q_sim_entry:\n"
        "  mov x19, sp\n"
        "  mov x20, x0\n"
        "  bl q_sim_seal\n"
        "  mov sp, x19\n"
        "  mov x0, x20\n"
        "  b _start\n");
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
