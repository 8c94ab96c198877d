/* Serial line to the PC (the same line the monitor uses). */
#ifndef Q_SIO_H
#define Q_SIO_H
#include "Q_Main.h"
#include "q_sio.h"
#endif
