#include "LineSpeed.h"

#ifdef __linux__
// The kernel's termios2 carries the rate as a number, also for rates that have no B constant
// (14400); its header cannot share a file with the C library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

TLineSpeed LineSpeedOf(int AFd) {
    struct termios2 tio {};
    if (AFd < 0 || ioctl(AFd, TCGETS2, &tio) != 0)
        return {};
    return {int(tio.c_ispeed), int(tio.c_ospeed)};
}
#else
// Elsewhere the speed is unknown and the simulator answers at any speed.
TLineSpeed LineSpeedOf(int) {
    return {};
}
#endif
