/* I2C bus of a sub board. */
#ifndef Q_I2C_H
#define Q_I2C_H
#include "Qs_Main.h"
#include "q_i2c.h"
#endif
