#!/usr/bin/python3
"""Independent Modbus slave for the master's integration tests (pymodbus).

usage: modbus_peer.py tcp PORT | udp PORT | rtu DEVICE

Unit 1 serves: holding register a = 1000 + a, input register a = 2000 + a,
coil a = (a % 3 == 0), discrete input a = (a % 2 == 0), addresses 0..499.
Unit 0 is a broadcast: written to every unit, never answered.
Prints "READY" on stdout once it serves, then runs until killed.
"""
import asyncio
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import (ModbusSerialServer, ModbusTcpServer,
                                      ModbusUdpServer)

N = 500


def context():
    # pymodbus addresses its blocks from 1 internally (zero_mode off), so
    # block index 0 is never read and address a lives at index a + 1.
    store = ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, [0] + [int(a % 2 == 0) for a in range(N)]),
        co=ModbusSequentialDataBlock(0, [0] + [int(a % 3 == 0) for a in range(N)]),
        hr=ModbusSequentialDataBlock(0, [0] + [1000 + a for a in range(N)]),
        ir=ModbusSequentialDataBlock(0, [0] + [2000 + a for a in range(N)]),
    )
    return ModbusServerContext(slaves={1: store}, single=False)


async def main():
    kind, where = sys.argv[1], sys.argv[2]
    if kind == "tcp":
        server = ModbusTcpServer(context(), address=("127.0.0.1", int(where)),
                                 allow_reuse_address=True, broadcast_enable=True)
    elif kind == "udp":
        server = ModbusUdpServer(context(), address=("127.0.0.1", int(where)),
                                 broadcast_enable=True)
    else:
        server = ModbusSerialServer(context(), framer=ModbusRtuFramer, port=where,
                                    baudrate=115200, timeout=0.005,
                                    broadcast_enable=True)
        await server.start()
    task = asyncio.create_task(server.serve_forever())
    if kind != "rtu":
        await server.serving
    print("READY", flush=True)
    await task


if __name__ == "__main__":
    asyncio.run(main())
