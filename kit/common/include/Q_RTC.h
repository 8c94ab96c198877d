/* Controller clock, kept by the millisecond tick from power-on (or from the
 * last setting by the PC's clock window). */
#ifndef Q_RTC_H
#define Q_RTC_H
#include "Q_Main.h"
typedef struct {
    int year;   /* e.g. 2018 */
    int month;  /* 1 .. 12 */
    int day;    /* 1 .. 31 */
    int hour;   /* 0 .. 23 */
    int minute; /* 0 .. 59 */
    int second; /* 0 .. 59 */
} RTC_TIME;
void rtc_get(RTC_TIME *t);
void rtc_set(const RTC_TIME *t);
#endif
