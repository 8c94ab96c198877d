/* Serial line of a sub board. */
#ifndef Q_SIO_H
#define Q_SIO_H
#include "Qs_Main.h"
#include "q_sio.h"
#endif
