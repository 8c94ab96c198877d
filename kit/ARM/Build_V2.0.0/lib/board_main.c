/*
 * The board program around the user's program: after reset it announces
 * itself on the serial line and serves the PC's monitor; the start switch
 * (or power-on, when the program was built with PWRON_RUN) runs user_main.
 * When user_main returns the motors and servos stop and the board waits for
 * the next start.
 */
#include "q_internal.h"

int q_port_start_pressed(void);

static int q_start_requested(void)
{
    unsigned long since;
    if (!q_port_start_pressed()) return 0;
    since = q_millis;
    while (q_port_start_pressed()) { /* run when the switch is let go */
        q_port_idle();
    }
    return q_millis - since >= 20; /* a shorter press is contact bounce */
}

static void q_run_user(void)
{
    user_main();
    q_all_stop();
}

int main(void)
{
    q_port_init();
    q_init();
    q_proto_banner();
#if defined(PWRON_RUN)
    q_run_user();
#endif
    for (;;) {
        q_proto_service();
        if (q_start_requested()) q_run_user();
        q_port_idle();
    }
}
