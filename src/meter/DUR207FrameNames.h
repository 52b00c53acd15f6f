#pragma once
// What a Modbus request means for a DUR207 meter: the client operation that
// sends it ("zur_read_status", "zur_write_pin", ...) and, for a register
// address, the record block it lies in. Used by the frame monitor's lazy
// decoder, the passive line listener and the raw request, so the traffic
// views and the composer speak the register map as the client does.

#include "modbus/ModbusMonitor.h"

#include <QString>

#include <cstdint>

// A register block of the map: the record's name as the command line's
// "read" verb uses it, its first register and its size.
struct TDUR207Block
{
    const char *Name;
    uint16_t Addr;
    uint16_t RegCount;
    bool Readable; // write-only blocks (PIN, commands, firmware records) answer reads with an exception
};

// The block that holds register AAddr, or nullptr.
const TDUR207Block *DUR207BlockAt(uint16_t AAddr);

// The operation a request stands for; for register reads that do not match
// an operation exactly, the block and offset ("measurement_values+4, 2 reg").
// AAddr/ACount as TModbusFrame carries them (FC 6: the value in ACount;
// FC 20: file number and record number). Empty when nothing fits.
QString DUR207RequestMeaning(uint8_t AFunc, uint16_t AAddr, uint16_t ACount);

// The decoder to install on a monitor.
TModbusMonitor::TDecoder DUR207MonitorDecoder();
