/*
 * The channel between a user program running in the simulator's child
 * process (q_port_sim.c, sim_main.c) and the simulator (flowtile's
 * core/simulation, which holds the same layout in child_protocol.h).
 *
 * The child owns no time. It sends one message per library call, and one per
 * batch of rows: each row's marker (q_sim_row) only counts the row and
 * writes its place to the shared page, until the budget of rows the last
 * reply allowed is spent. A message that asks (Q_SIM_ASK set) waits for the
 * reply, which carries the simulated time and the connector readings; a
 * message that only tells (motor, LED, LCD, ...) gets none.
 *
 * File descriptors: 3 is a SOCK_SEQPACKET socket (one message per read and
 * write), 4 the shared page (a file of Q_SIM_PAGE_SIZE bytes to map).
 */
#ifndef Q_SIM_H
#define Q_SIM_H

#include <stdint.h>

#define Q_SIM_MAGIC 0x4654534Du /* "FTSM" */
#define Q_SIM_VERSION 1
#define Q_SIM_CHANNEL_FD 3
#define Q_SIM_PAGE_FD 4
#define Q_SIM_PAGE_SIZE 4096
#define Q_SIM_TEXT 64
#define Q_SIM_CONNECTORS 20
#define Q_SIM_VARS 16

#define Q_SIM_ASK 0x100u

/* Messages that wait for a reply. */
#define Q_SIM_HELLO (Q_SIM_ASK | 1u)  /* a = version, b = connector count */
#define Q_SIM_SYNC (Q_SIM_ASK | 2u)   /* the row budget is spent */
#define Q_SIM_CALL (Q_SIM_ASK | 3u)   /* a library call: text = its name */
#define Q_SIM_IDLE (Q_SIM_ASK | 4u)   /* waiting: let the clock reach the next millisecond */
#define Q_SIM_AD (Q_SIM_ASK | 5u)     /* a = connector (0-based); reply value */
#define Q_SIM_PING (Q_SIM_ASK | 6u)   /* a = connector; reply value in mm */
#define Q_SIM_DIR (Q_SIM_ASK | 7u)    /* a = axis */
#define Q_SIM_SUB_READ (Q_SIM_ASK | 8u) /* a = board, b = what, c = index; value */

/* Messages that only tell. */
#define Q_SIM_MOTOR 0x11u     /* a = channel, b = speed */
#define Q_SIM_PWM 0x12u       /* text = six duty bytes */
#define Q_SIM_LED 0x13u       /* a = LED, b = on */
#define Q_SIM_LAT 0x14u       /* a = connector, b = level */
#define Q_SIM_SERVO 0x15u     /* a = connector, b = microseconds */
#define Q_SIM_LCD 0x16u       /* a = line (1, 2), text = 16 characters */
#define Q_SIM_TX 0x17u        /* b = byte count, text = the bytes (serial output) */
#define Q_SIM_SUB_WRITE 0x18u /* a = board, b = variable, c = value */
#define Q_SIM_END 0x19u       /* user_main returned */
#define Q_SIM_EXIT 0x1Au      /* the program called exit(): a = status */
#define Q_SIM_FORBIDDEN 0x1Bu /* a = the system call the sandbox refused */

struct q_sim_request {
    uint32_t op;
    uint32_t rows;             /* rows run since the last message */
    int32_t a, b, c;
    int32_t vars[Q_SIM_VARS];  /* variables A .. P as they are now */
    char text[Q_SIM_TEXT];
};

struct q_sim_reply {
    uint64_t now_us;           /* simulated time */
    int32_t value;             /* what the call returns */
    uint32_t budget;           /* rows the child may run before its next message */
    int32_t ad[Q_SIM_CONNECTORS]; /* what the connectors read now (gAD) */
};

/* The shared page: where the program is, readable by the simulator even
 * when the child hangs or crashes. */
struct q_sim_page {
    uint32_t magic;
    volatile int32_t slot; /* program slot of the running row (0 Main), -1 none */
    volatile int32_t row;  /* 0-based row, -1 none */
};

#endif
