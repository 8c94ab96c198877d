/*
 * The few system calls newlib needs, so that C code in a program may use
 * printf, sprintf and malloc: standard output and error go to the serial
 * line (a "\n" leaves as CR LF, the line end the PC expects), the heap lies
 * between the program's data and the stack's reserve.
 */
#include <errno.h>
#include <stdint.h>
#include <sys/stat.h>

#include "q_internal.h"

extern char _ebss[];        /* end of the program's data (app.ld) */
extern char _heap_limit[];  /* start of the stack's reserve (app.ld) */

void *_sbrk(intptr_t increment);
int _write(int fd, const char *data, int len);
int _read(int fd, char *data, int len);
int _close(int fd);
int _lseek(int fd, int offset, int whence);
int _fstat(int fd, struct stat *st);
int _isatty(int fd);
int _getpid(void);
int _kill(int pid, int sig);
void _exit(int status);

void *_sbrk(intptr_t increment)
{
    static char *brk = _ebss;
    char *old = brk;
    if (increment > _heap_limit - brk || increment < _ebss - brk) {
        errno = ENOMEM;
        return (void *)-1;
    }
    brk += increment;
    return old;
}

int _write(int fd, const char *data, int len)
{
    int i, start = 0;
    if (fd != 1 && fd != 2) {
        errno = EBADF;
        return -1;
    }
    for (i = 0; i < len; i++) {
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) {
            q_port_tx(data + start, i - start);
            q_port_tx("\r", 1);
            start = i;
        }
    }
    q_port_tx(data + start, len - start);
    return len;
}

int _read(int fd, char *data, int len)
{
    (void)fd;
    (void)data;
    (void)len;
    return 0; /* the serial line belongs to the PC's commands */
}

int _close(int fd)
{
    (void)fd;
    errno = EBADF;
    return -1;
}

int _lseek(int fd, int offset, int whence)
{
    (void)fd;
    (void)offset;
    (void)whence;
    return 0;
}

int _fstat(int fd, struct stat *st)
{
    (void)fd;
    st->st_mode = S_IFCHR;
    return 0;
}

int _isatty(int fd)
{
    return fd >= 0 && fd <= 2;
}

int _getpid(void)
{
    return 1;
}

int _kill(int pid, int sig)
{
    (void)pid;
    (void)sig;
    errno = EINVAL;
    return -1;
}

void _exit(int status)
{
    (void)status;
    q_all_stop();
    for (;;) {
    }
}
