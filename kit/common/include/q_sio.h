/* Text output to the PC; lines end with CR LF (sio_newline). */
#ifndef Q_SIO_FUNCS_H
#define Q_SIO_FUNCS_H
void sio_putc(char c);
void sio_puts(ROMC *text);
void sio_put_num(long value);
void sio_newline(void);
#endif
