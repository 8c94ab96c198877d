/*
 * The channel between a user program running in the simulator's child
 * process (q_port_sim.c, sim_main.c) and the simulator (flowtile's
 * core/simulation, which holds the same layout in child_protocol.h).
 *
 * The child owns no time. It counts the simulated time its work costs -
 * each row (its marker, q_sim_row) and each library call at the price the
 * last reply named - and sends a message only when that spends the budget
 * of time the reply allowed (up to the simulator's next millisecond), or
 * when a call needs the simulator (a reading, a wait, serial output). Every
 * message but the last waits for its reply (both pass through the shared
 * page's mailbox), which carries the simulated time and the connector
 * readings, so the child never runs while the
 * simulator looks at it: motors, LEDs, outputs, servos and the LCD are
 * simply written to the shared page, and the simulator reads them there.
 *
 * The simulator may hold the program at a row: each row marker counts its
 * row, and when the page's gate says so (a step, a step over a sub-program
 * call, a breakpoint on the row) it asks Q_SIM_ROW_STOP before the row runs
 * and goes on only when the reply comes, which the simulator sends when the
 * user lets it. The per-row counters (runs, simulated time) are on the page.
 *
 * File descriptors: 3 is a SOCK_SEQPACKET socket, on which the child only
 * rings to wake a sleeping simulator, 4 the shared page (a file of
 * Q_SIM_PAGE_SIZE bytes to map).
 */
#ifndef Q_SIM_H
#define Q_SIM_H

#include <stdint.h>

#define Q_SIM_MAGIC 0x4654534Du /* "FTSM" */
#define Q_SIM_VERSION 4
#define Q_SIM_CHANNEL_FD 3
#define Q_SIM_PAGE_FD 4
#define Q_SIM_PAGE_SIZE (512 * 1024)
#define Q_SIM_TEXT 64
#define Q_SIM_CONNECTORS 20
#define Q_SIM_VARS 16
#define Q_SIM_SLOTS 30  /* Main and Sub-1 .. Sub-29 */
#define Q_SIM_ROWS 1024 /* rows a program may have, and to spare */

#define Q_SIM_ASK 0x100u

/* Messages that wait for a reply. */
#define Q_SIM_HELLO (Q_SIM_ASK | 1u)  /* a = version, b = connector count, c = full scale */
#define Q_SIM_SYNC (Q_SIM_ASK | 2u)   /* the time budget is spent */
#define Q_SIM_IDLE (Q_SIM_ASK | 4u)   /* waiting: let the clock reach the next millisecond */
#define Q_SIM_AD (Q_SIM_ASK | 5u)     /* a = connector (0-based); reply value */
#define Q_SIM_PING (Q_SIM_ASK | 6u)   /* a = connector; reply value in mm */
#define Q_SIM_DIR (Q_SIM_ASK | 7u)    /* a = axis */
#define Q_SIM_SUB_READ (Q_SIM_ASK | 8u) /* a = board, b = what, c = index; value */
#define Q_SIM_TX (Q_SIM_ASK | 9u)     /* b = byte count, text = the bytes (serial output) */
#define Q_SIM_SUB_WRITE (Q_SIM_ASK | 10u) /* a = board, b = variable, c = value */
#define Q_SIM_ROW_STOP \
    (Q_SIM_ASK | 11u) /* a = slot, b = row: the gate stops here (before the row runs) */

/* The last message: the child ends after it. */
#define Q_SIM_END 0x19u       /* user_main returned */
#define Q_SIM_EXIT 0x1Au      /* the program called exit(): a = status */
#define Q_SIM_FORBIDDEN 0x1Bu /* a = the system call the sandbox refused */
#define Q_SIM_NO_STACK 0x1Du  /* the program ran out of stack (a fault just below it) */

struct q_sim_request {
    uint32_t op;
    uint32_t spent_us;         /* simulated time the work since the last message cost */
    int32_t a, b, c;
    int32_t vars[Q_SIM_VARS];  /* variables A .. P as they are now */
    char text[Q_SIM_TEXT];
};

struct q_sim_reply {
    uint64_t now_us;           /* simulated time */
    int32_t value;             /* what the call returns */
    uint32_t budget_us;        /* time the child may spend before its next message */
    uint32_t row_us;           /* what a row costs */
    uint32_t call_us;          /* what entering a library call costs */
    uint32_t lcd_us;           /* what writing the LCD costs on top */
    uint32_t spare;
    int32_t ad[Q_SIM_CONNECTORS]; /* what the connectors read now (gAD) */
};

/* The shared page: where the program is, readable by the simulator even
 * when the child hangs or crashes, and what it drives. */
struct q_sim_page {
    uint32_t magic;
    volatile int32_t slot;  /* program slot of the running row (0 Main), -1 none */
    volatile int32_t row;   /* 0-based row, -1 none */
    volatile int32_t motor[3];  /* left, right, extra: -100 .. 100 */
    volatile uint8_t pwm[8];    /* the six duty bytes of the motor board */
    volatile uint8_t led[8];    /* LED_GRN .. LED_GRN3 */
    volatile uint8_t lat[Q_SIM_CONNECTORS];    /* output levels */
    volatile uint16_t servo[Q_SIM_CONNECTORS]; /* servo pulses (us), 0 off */
    volatile char lcd[2][16];
    /* Written by the simulator: where the markers stop. */
    volatile int32_t gate;      /* Q_SIM_GATE_* */
    volatile int32_t gate_slot; /* Q_SIM_GATE_SLOT: the slot whose next row stops */
    volatile int32_t breaks;    /* breakpoints set (0: none to look up) */
    volatile uint8_t brk[Q_SIM_SLOTS][Q_SIM_ROWS]; /* 1: a breakpoint on the row */
    /* Written by the child's markers and calls (and by the simulator while
     * the child waits): how often each row ran, and the simulated time (us)
     * spent in it. */
    volatile uint32_t count[Q_SIM_SLOTS][Q_SIM_ROWS];
    volatile uint32_t spent[Q_SIM_SLOTS][Q_SIM_ROWS];
    /* The mailbox every request and its reply pass through. The child writes
     * a request and counts it in req_seq; the simulator writes the reply and
     * sets rep_seq to the request it answers. Each side waits for the other
     * a few microseconds on the page, then sleeps: the simulator (with
     * sim_asleep set) until the child rings on the channel, the child (with
     * child_asleep set) in a futex wait on rep_seq, which the simulator
     * wakes. */
    volatile uint32_t req_seq;
    volatile uint32_t rep_seq;
    volatile uint32_t sim_asleep;
    volatile uint32_t child_asleep;
    struct q_sim_request req;
    struct q_sim_reply rep;
};

#define Q_SIM_GATE_RUN 0  /* stop only at breakpoints */
#define Q_SIM_GATE_ROW 1  /* stop at the next row */
#define Q_SIM_GATE_SLOT 2 /* stop at the next row of gate_slot */

#endif
