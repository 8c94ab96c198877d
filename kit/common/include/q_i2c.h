/* I2C master transfers, 7-bit addresses. Each returns 0 on success and -1 when
 * the device did not answer. */
#ifndef Q_I2C_FUNCS_H
#define Q_I2C_FUNCS_H
int i2c_write(UCHAR adrs, const UCHAR *data, int len);
int i2c_read(UCHAR adrs, UCHAR reg, UCHAR *data, int len);
#endif
