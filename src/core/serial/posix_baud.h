// Speeds termios has no constant for (56000, 76800), set through the
// kernel's termios2. Kept apart: its header clashes with <termios.h>.
#pragma once

namespace flowtile::serial {

// False when the device refuses the speed.
bool setArbitraryBaud(int fd, int baud);

}  // namespace flowtile::serial
