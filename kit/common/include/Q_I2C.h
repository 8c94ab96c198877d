/* I2C bus of the controller (motor boards, LCD, compass, sub boards). */
#ifndef Q_I2C_H
#define Q_I2C_H
#include "Q_Main.h"
#include "q_i2c.h"
#endif
