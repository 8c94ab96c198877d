/* Role of each connector from the type header of the build: an output
 * (CNn_OUT), a two-wire input (CNn_IN2), a PING input (PING_CNn), a servo
 * (CNn_SERVO), otherwise an analogue input. Also the level each output
 * starts at (INIT_CNn). */
#ifndef Q_ROLES_H
#define Q_ROLES_H
#if defined(CN1_OUT)
/* The first marker defined for the connector decides its role, in the order output, two-wire
   input, PING, servo. Only whether a marker is defined counts, not its value. For example, if both
   CN1_IN2 and PING_CN1 are defined, the result is Q_ROLE_INPUT2W, and `#define CN1_OUT 0` still
   makes CN1 an output. */
#define Q_ROLE_CN1 Q_ROLE_OUTPUT
#elif defined(CN1_IN2)
#define Q_ROLE_CN1 Q_ROLE_INPUT2W
#elif defined(PING_CN1)
#define Q_ROLE_CN1 Q_ROLE_PING
#elif defined(CN1_SERVO)
#define Q_ROLE_CN1 Q_ROLE_SERVO
#else
/* A connector with none of the four markers becomes an analogue input. */
#define Q_ROLE_CN1 Q_ROLE_INPUT
#endif
#if defined(INIT_CN1)
/* The level is passed through unchanged and unparenthesised. It is defined for every connector,
   whatever role that connector has. */
#define Q_INIT_CN1 INIT_CN1
#else
/* LOW and the Q_ROLE_* names are not defined in this header. Macros expand only where they are
   used, so these names must be defined wherever Q_INIT_CN1 or the tables are expanded, not where
   this header is included. */
#define Q_INIT_CN1 LOW
#endif
#if defined(CN2_OUT)
/* Each later connector repeats the CN1 chain with the same precedence and the same defaults. */
#define Q_ROLE_CN2 Q_ROLE_OUTPUT
#elif defined(CN2_IN2)
#define Q_ROLE_CN2 Q_ROLE_INPUT2W
#elif defined(PING_CN2)
#define Q_ROLE_CN2 Q_ROLE_PING
#elif defined(CN2_SERVO)
#define Q_ROLE_CN2 Q_ROLE_SERVO
#else
#define Q_ROLE_CN2 Q_ROLE_INPUT
#endif
#if defined(INIT_CN2)
#define Q_INIT_CN2 INIT_CN2
#else
#define Q_INIT_CN2 LOW
#endif
#if defined(CN3_OUT)
#define Q_ROLE_CN3 Q_ROLE_OUTPUT
#elif defined(CN3_IN2)
#define Q_ROLE_CN3 Q_ROLE_INPUT2W
#elif defined(PING_CN3)
#define Q_ROLE_CN3 Q_ROLE_PING
#elif defined(CN3_SERVO)
#define Q_ROLE_CN3 Q_ROLE_SERVO
#else
#define Q_ROLE_CN3 Q_ROLE_INPUT
#endif
#if defined(INIT_CN3)
#define Q_INIT_CN3 INIT_CN3
#else
#define Q_INIT_CN3 LOW
#endif
#if defined(CN4_OUT)
#define Q_ROLE_CN4 Q_ROLE_OUTPUT
#elif defined(CN4_IN2)
#define Q_ROLE_CN4 Q_ROLE_INPUT2W
#elif defined(PING_CN4)
#define Q_ROLE_CN4 Q_ROLE_PING
#elif defined(CN4_SERVO)
#define Q_ROLE_CN4 Q_ROLE_SERVO
#else
#define Q_ROLE_CN4 Q_ROLE_INPUT
#endif
#if defined(INIT_CN4)
#define Q_INIT_CN4 INIT_CN4
#else
#define Q_INIT_CN4 LOW
#endif
#if defined(CN5_OUT)
#define Q_ROLE_CN5 Q_ROLE_OUTPUT
#elif defined(CN5_IN2)
#define Q_ROLE_CN5 Q_ROLE_INPUT2W
#elif defined(PING_CN5)
#define Q_ROLE_CN5 Q_ROLE_PING
#elif defined(CN5_SERVO)
#define Q_ROLE_CN5 Q_ROLE_SERVO
#else
#define Q_ROLE_CN5 Q_ROLE_INPUT
#endif
#if defined(INIT_CN5)
#define Q_INIT_CN5 INIT_CN5
#else
#define Q_INIT_CN5 LOW
#endif
#if defined(CN6_OUT)
#define Q_ROLE_CN6 Q_ROLE_OUTPUT
#elif defined(CN6_IN2)
#define Q_ROLE_CN6 Q_ROLE_INPUT2W
#elif defined(PING_CN6)
#define Q_ROLE_CN6 Q_ROLE_PING
#elif defined(CN6_SERVO)
#define Q_ROLE_CN6 Q_ROLE_SERVO
#else
#define Q_ROLE_CN6 Q_ROLE_INPUT
#endif
#if defined(INIT_CN6)
#define Q_INIT_CN6 INIT_CN6
#else
#define Q_INIT_CN6 LOW
#endif
#if defined(CN7_OUT)
#define Q_ROLE_CN7 Q_ROLE_OUTPUT
#elif defined(CN7_IN2)
#define Q_ROLE_CN7 Q_ROLE_INPUT2W
#elif defined(PING_CN7)
#define Q_ROLE_CN7 Q_ROLE_PING
#elif defined(CN7_SERVO)
#define Q_ROLE_CN7 Q_ROLE_SERVO
#else
#define Q_ROLE_CN7 Q_ROLE_INPUT
#endif
#if defined(INIT_CN7)
#define Q_INIT_CN7 INIT_CN7
#else
#define Q_INIT_CN7 LOW
#endif
#if defined(CN8_OUT)
#define Q_ROLE_CN8 Q_ROLE_OUTPUT
#elif defined(CN8_IN2)
#define Q_ROLE_CN8 Q_ROLE_INPUT2W
#elif defined(PING_CN8)
#define Q_ROLE_CN8 Q_ROLE_PING
#elif defined(CN8_SERVO)
#define Q_ROLE_CN8 Q_ROLE_SERVO
#else
#define Q_ROLE_CN8 Q_ROLE_INPUT
#endif
#if defined(INIT_CN8)
#define Q_INIT_CN8 INIT_CN8
#else
#define Q_INIT_CN8 LOW
#endif
#if defined(CN9_OUT)
#define Q_ROLE_CN9 Q_ROLE_OUTPUT
#elif defined(CN9_IN2)
#define Q_ROLE_CN9 Q_ROLE_INPUT2W
#elif defined(PING_CN9)
#define Q_ROLE_CN9 Q_ROLE_PING
#elif defined(CN9_SERVO)
#define Q_ROLE_CN9 Q_ROLE_SERVO
#else
#define Q_ROLE_CN9 Q_ROLE_INPUT
#endif
#if defined(INIT_CN9)
#define Q_INIT_CN9 INIT_CN9
#else
#define Q_INIT_CN9 LOW
#endif
#if defined(CN10_OUT)
/* CN10 is the last connector both board kinds have, so it ends the short tables. */
#define Q_ROLE_CN10 Q_ROLE_OUTPUT
#elif defined(CN10_IN2)
#define Q_ROLE_CN10 Q_ROLE_INPUT2W
#elif defined(PING_CN10)
#define Q_ROLE_CN10 Q_ROLE_PING
#elif defined(CN10_SERVO)
#define Q_ROLE_CN10 Q_ROLE_SERVO
#else
#define Q_ROLE_CN10 Q_ROLE_INPUT
#endif
#if defined(INIT_CN10)
#define Q_INIT_CN10 INIT_CN10
#else
#define Q_INIT_CN10 LOW
#endif
#if Q_BOARD_ARM
#if defined(CN11_OUT)
/* Connectors 11 to 20 exist only when Q_BOARD_ARM is nonzero. An undefined Q_BOARD_ARM counts as 0
   in `#if`, so such a build defines roles and levels for CN1 to CN10 only. */
#define Q_ROLE_CN11 Q_ROLE_OUTPUT
#elif defined(CN11_IN2)
#define Q_ROLE_CN11 Q_ROLE_INPUT2W
#elif defined(PING_CN11)
#define Q_ROLE_CN11 Q_ROLE_PING
#elif defined(CN11_SERVO)
#define Q_ROLE_CN11 Q_ROLE_SERVO
#else
#define Q_ROLE_CN11 Q_ROLE_INPUT
#endif
#if defined(INIT_CN11)
#define Q_INIT_CN11 INIT_CN11
#else
#define Q_INIT_CN11 LOW
#endif
#if defined(CN12_OUT)
#define Q_ROLE_CN12 Q_ROLE_OUTPUT
#elif defined(CN12_IN2)
#define Q_ROLE_CN12 Q_ROLE_INPUT2W
#elif defined(PING_CN12)
#define Q_ROLE_CN12 Q_ROLE_PING
#elif defined(CN12_SERVO)
#define Q_ROLE_CN12 Q_ROLE_SERVO
#else
#define Q_ROLE_CN12 Q_ROLE_INPUT
#endif
#if defined(INIT_CN12)
#define Q_INIT_CN12 INIT_CN12
#else
#define Q_INIT_CN12 LOW
#endif
#if defined(CN13_OUT)
#define Q_ROLE_CN13 Q_ROLE_OUTPUT
#elif defined(CN13_IN2)
#define Q_ROLE_CN13 Q_ROLE_INPUT2W
#elif defined(PING_CN13)
#define Q_ROLE_CN13 Q_ROLE_PING
#elif defined(CN13_SERVO)
#define Q_ROLE_CN13 Q_ROLE_SERVO
#else
#define Q_ROLE_CN13 Q_ROLE_INPUT
#endif
#if defined(INIT_CN13)
#define Q_INIT_CN13 INIT_CN13
#else
#define Q_INIT_CN13 LOW
#endif
#if defined(CN14_OUT)
#define Q_ROLE_CN14 Q_ROLE_OUTPUT
#elif defined(CN14_IN2)
#define Q_ROLE_CN14 Q_ROLE_INPUT2W
#elif defined(PING_CN14)
#define Q_ROLE_CN14 Q_ROLE_PING
#elif defined(CN14_SERVO)
#define Q_ROLE_CN14 Q_ROLE_SERVO
#else
#define Q_ROLE_CN14 Q_ROLE_INPUT
#endif
#if defined(INIT_CN14)
#define Q_INIT_CN14 INIT_CN14
#else
#define Q_INIT_CN14 LOW
#endif
#if defined(CN15_OUT)
#define Q_ROLE_CN15 Q_ROLE_OUTPUT
#elif defined(CN15_IN2)
#define Q_ROLE_CN15 Q_ROLE_INPUT2W
#elif defined(PING_CN15)
#define Q_ROLE_CN15 Q_ROLE_PING
#elif defined(CN15_SERVO)
#define Q_ROLE_CN15 Q_ROLE_SERVO
#else
#define Q_ROLE_CN15 Q_ROLE_INPUT
#endif
#if defined(INIT_CN15)
#define Q_INIT_CN15 INIT_CN15
#else
#define Q_INIT_CN15 LOW
#endif
#if defined(CN16_OUT)
#define Q_ROLE_CN16 Q_ROLE_OUTPUT
#elif defined(CN16_IN2)
#define Q_ROLE_CN16 Q_ROLE_INPUT2W
#elif defined(PING_CN16)
#define Q_ROLE_CN16 Q_ROLE_PING
#elif defined(CN16_SERVO)
#define Q_ROLE_CN16 Q_ROLE_SERVO
#else
#define Q_ROLE_CN16 Q_ROLE_INPUT
#endif
#if defined(INIT_CN16)
#define Q_INIT_CN16 INIT_CN16
#else
#define Q_INIT_CN16 LOW
#endif
#if defined(CN17_OUT)
#define Q_ROLE_CN17 Q_ROLE_OUTPUT
#elif defined(CN17_IN2)
#define Q_ROLE_CN17 Q_ROLE_INPUT2W
#elif defined(PING_CN17)
#define Q_ROLE_CN17 Q_ROLE_PING
#elif defined(CN17_SERVO)
#define Q_ROLE_CN17 Q_ROLE_SERVO
#else
#define Q_ROLE_CN17 Q_ROLE_INPUT
#endif
#if defined(INIT_CN17)
#define Q_INIT_CN17 INIT_CN17
#else
#define Q_INIT_CN17 LOW
#endif
#if defined(CN18_OUT)
#define Q_ROLE_CN18 Q_ROLE_OUTPUT
#elif defined(CN18_IN2)
#define Q_ROLE_CN18 Q_ROLE_INPUT2W
#elif defined(PING_CN18)
#define Q_ROLE_CN18 Q_ROLE_PING
#elif defined(CN18_SERVO)
#define Q_ROLE_CN18 Q_ROLE_SERVO
#else
#define Q_ROLE_CN18 Q_ROLE_INPUT
#endif
#if defined(INIT_CN18)
#define Q_INIT_CN18 INIT_CN18
#else
#define Q_INIT_CN18 LOW
#endif
#if defined(CN19_OUT)
#define Q_ROLE_CN19 Q_ROLE_OUTPUT
#elif defined(CN19_IN2)
#define Q_ROLE_CN19 Q_ROLE_INPUT2W
#elif defined(PING_CN19)
#define Q_ROLE_CN19 Q_ROLE_PING
#elif defined(CN19_SERVO)
#define Q_ROLE_CN19 Q_ROLE_SERVO
#else
#define Q_ROLE_CN19 Q_ROLE_INPUT
#endif
#if defined(INIT_CN19)
#define Q_INIT_CN19 INIT_CN19
#else
#define Q_INIT_CN19 LOW
#endif
#if defined(CN20_OUT)
/* CN20 is the last connector and closes both ARM tables. */
#define Q_ROLE_CN20 Q_ROLE_OUTPUT
#elif defined(CN20_IN2)
#define Q_ROLE_CN20 Q_ROLE_INPUT2W
#elif defined(PING_CN20)
#define Q_ROLE_CN20 Q_ROLE_PING
#elif defined(CN20_SERVO)
#define Q_ROLE_CN20 Q_ROLE_SERVO
#else
#define Q_ROLE_CN20 Q_ROLE_INPUT
#endif
#if defined(INIT_CN20)
#define Q_INIT_CN20 INIT_CN20
#else
#define Q_INIT_CN20 LOW
#endif
#endif

#if Q_BOARD_ARM
/* The table expands to a bare comma-separated list with no braces, for use inside an initialiser
   such as `{ Q_ROLE_TABLE }`. CN1 comes first, so connector n is at index n - 1. This is the
   0-based numbering the host options use, where `--ad 3=V` stores at index 2. */
#define Q_ROLE_TABLE Q_ROLE_CN1, \
    Q_ROLE_CN2, \
    Q_ROLE_CN3, \
    Q_ROLE_CN4, \
    Q_ROLE_CN5, \
    Q_ROLE_CN6, \
    Q_ROLE_CN7, \
    Q_ROLE_CN8, \
    Q_ROLE_CN9, \
    Q_ROLE_CN10, \
    Q_ROLE_CN11, \
    Q_ROLE_CN12, \
    Q_ROLE_CN13, \
    Q_ROLE_CN14, \
    Q_ROLE_CN15, \
    Q_ROLE_CN16, \
    Q_ROLE_CN17, \
    Q_ROLE_CN18, \
    Q_ROLE_CN19, \
    Q_ROLE_CN20
/* The list is in the same order as Q_ROLE_TABLE, so index i names the same connector in both
   tables. Reordering one without the other would give outputs the starting level of a different
   connector. */
#define Q_INIT_TABLE Q_INIT_CN1, \
    Q_INIT_CN2, \
    Q_INIT_CN3, \
    Q_INIT_CN4, \
    Q_INIT_CN5, \
    Q_INIT_CN6, \
    Q_INIT_CN7, \
    Q_INIT_CN8, \
    Q_INIT_CN9, \
    Q_INIT_CN10, \
    Q_INIT_CN11, \
    Q_INIT_CN12, \
    Q_INIT_CN13, \
    Q_INIT_CN14, \
    Q_INIT_CN15, \
    Q_INIT_CN16, \
    Q_INIT_CN17, \
    Q_INIT_CN18, \
    Q_INIT_CN19, \
    Q_INIT_CN20
#else
/* Only ten entries appear here, because Q_ROLE_CN11 and the names after it are undefined on these
   builds. Listing them here would leave bare undefined names in the initialiser. */
#define Q_ROLE_TABLE Q_ROLE_CN1, \
    Q_ROLE_CN2, \
    Q_ROLE_CN3, \
    Q_ROLE_CN4, \
    Q_ROLE_CN5, \
    Q_ROLE_CN6, \
    Q_ROLE_CN7, \
    Q_ROLE_CN8, \
    Q_ROLE_CN9, \
    Q_ROLE_CN10
/* This list has ten entries, parallel to the short role table and in the same order. */
#define Q_INIT_TABLE Q_INIT_CN1, \
    Q_INIT_CN2, \
    Q_INIT_CN3, \
    Q_INIT_CN4, \
    Q_INIT_CN5, \
    Q_INIT_CN6, \
    Q_INIT_CN7, \
    Q_INIT_CN8, \
    Q_INIT_CN9, \
    Q_INIT_CN10
#endif

#endif /* Q_ROLES_H */
