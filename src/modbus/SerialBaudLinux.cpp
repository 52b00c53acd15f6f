/*
 * Sets any numeric line speed on an open tty through the kernel's termios2 BOTHER mode.
 */
#include "modbus/SerialBaudLinux.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetSerialSpeedOther(int AFd, uint32_t ABitsPerSecond)
{
    struct termios2 tio
    {
    };
    if (ioctl(AFd, TCGETS2, &tio) != 0) return false;
    // With BOTHER in place of the CBAUD code the kernel uses c_ospeed; the same bits shifted by
    // IBSHIFT do this for c_ispeed.
    tio.c_cflag &= ~tcflag_t(CBAUD);
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~tcflag_t(CBAUD << IBSHIFT);
    tio.c_cflag |= tcflag_t(BOTHER) << IBSHIFT;
    tio.c_ispeed = ABitsPerSecond;
    tio.c_ospeed = ABitsPerSecond;
    return ioctl(AFd, TCSETS2, &tio) == 0;
}
