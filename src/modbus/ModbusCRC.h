#pragma once
// CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF, no final XOR),
// computed with the standard's pair of 256-entry tables. Shared by the master
// and the simulator's slave side.

#include <cstddef>
#include <cstdint>

// Returns the CRC of ALen bytes at AData; an absent or empty input gives 0.
// The CRC goes on the wire low byte first.
uint16_t ModbusCRC16(const uint8_t *AData, size_t ALen);
