/* Between the simulator back end (q_port_sim.c) and the child's start-up
 * (sim_main.c). */
#ifndef Q_SIM_CHILD_H
#define Q_SIM_CHILD_H

#include <stdint.h>

#include "q_sim.h"

#define Q_SIM_EXIT_LOST 70  /* exit status: the channel to the simulator broke */
#define Q_SIM_EXIT_SETUP 71 /* exit status: the sandbox could not be set up */

extern struct q_sim_page *q_sim_page;

void q_sim_hello(void);                       /* the first message; waits for time 0 */
void q_sim_ready(void);                       /* the readings, before user_main starts */
void q_sim_end(uint32_t op, int status);      /* Q_SIM_END or Q_SIM_EXIT */
void q_sim_serial(const char *data, int len); /* text the board sends on its serial line */

#endif
