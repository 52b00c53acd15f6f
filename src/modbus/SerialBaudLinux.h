#pragma once
// Line speeds that have no B* constant (14400, 56000) are set through the
// kernel's termios2 interface, which cannot share a unit with <termios.h>.

#include <cstdint>

// Sets input and output speed of the open tty AFd to ABitsPerSecond.
// Returns false with errno set on failure.
bool SetSerialSpeedOther(int AFd, uint32_t ABitsPerSecond);
