/* SD card slot. This kit carries no card driver: sd_ready() tells a program
 * that no card can be used, so it can fall back to other output. */
#ifndef Q_SD_H
#define Q_SD_H
#include "Q_Main.h"
int sd_ready(void);
#endif
