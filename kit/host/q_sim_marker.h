/* The row marker of the PC simulator's User.c: each row of an icon program
 * calls it as it runs (slot 0 Main, n Sub-n; row 0-based). Not a name for
 * user programs: only the simulator's generator writes it. */
#ifndef Q_SIM_MARKER_H
#define Q_SIM_MARKER_H
void q_sim_row(int slot, int row);
#endif
