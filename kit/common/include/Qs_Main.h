/* Controller library, PIC sub board of a master/sub set: the sub board's type
 * header, then the library's names. */
#ifndef Q_MAIN_H
#define Q_MAIN_H
#include "Qs_Type.h"
#include "q_lib.h"
#endif
