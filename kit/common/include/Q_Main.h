/* Controller library, master or single board: the type header written for
 * this build, then the library's names. */
#ifndef Q_MAIN_H
#define Q_MAIN_H
#include "Q_Type.h"
#include "q_lib.h"
#endif
