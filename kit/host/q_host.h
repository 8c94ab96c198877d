/* What a test can set and read in the host back end of the controller
 * library (q_port_host.c). */
#ifndef Q_HOST_H
#define Q_HOST_H

#define Q_HOST_EXIT_CALLS 3 /* exit status: stopped at the call limit */
#define Q_HOST_EXIT_TIME 4  /* exit status: stopped at the time limit */

extern int q_host_trace_fd;               /* where trace lines go (default stdout) */
extern unsigned long q_host_max_calls;    /* 0: no limit */
extern unsigned long q_host_calls;        /* calls traced so far */
extern int q_host_ad[];                   /* what get_ad reads, per connector */
extern int q_host_ping[];                 /* what get_ping reads (mm) */
extern int q_host_dir[3];                 /* heading, pitch, roll */
extern long q_host_sub[9][4][20];         /* [board][sensor, var, timer, role][index] */
extern int q_host_boot_loader_entered;
extern int q_host_resets;
extern int q_host_motor[3];               /* left, right, extra */
extern int q_host_led[];
extern int q_host_lat[];
extern unsigned int q_host_servo[];
extern char q_host_lcd[2][17];
extern unsigned char q_host_pwm[];

void q_host_note(const char *line);       /* a trace line that is not a call */
int q_host_take_tx(char *out, int max);   /* bytes the board sent to the PC */
void q_host_advance(unsigned long ms);    /* let virtual time pass */

#endif
