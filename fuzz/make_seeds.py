#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus from the tests' fixtures.

Usage: fuzz/make_seeds.py CARD_DIR [CARD_DIR ...]
CARD_DIR is a small card folder written by the simulator, e.g.
  dur207-sim --card /tmp/card1 --history-days 1 --capacity 12,20,10,6
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

# Request selectors of fuzz/FuzzRequest.h: kind index, count, address.
RD_HOLDING_ONE, RD_BOOL_IN_ONE, RD_HOLDING, RD_BOOL_INS = 0, 2, 4, 6
RD_FILEREC, WR_REG, WR_REGS, RW_REGS, WR_BOOL = 8, 9, 10, 11, 12


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def rtu(pdu, unit=1):
    frame = bytes([unit]) + pdu
    return frame + struct.pack("<H", crc16(frame))


def mbap_stream(pdu, tid=1, unit=1):
    frame = struct.pack(">HHHB", tid, 0, len(pdu) + 1, unit) + pdu
    # Receive chunks: the header in one read, the rest in a second.
    return bytes([5]) + frame[:6] + bytes([255]) + frame[6:]


ANSWERS = [
    (RD_HOLDING, 2, bytes([3, 4, 0, 1, 0, 2])),
    (RD_HOLDING_ONE, 1, bytes([3, 2, 0x12, 0x34])),
    (RD_BOOL_INS, 10, bytes([2, 2, 0x55, 0x01])),
    (RD_BOOL_IN_ONE, 1, bytes([2, 1, 1])),
    (WR_REG, 3, bytes([6, 0, 7, 3, 3])),
    (WR_REGS, 4, bytes([16, 0, 7, 0, 4])),
    (WR_BOOL, 1, bytes([5, 0, 7, 0xFF, 0])),
    (RW_REGS, 2, bytes([23, 4, 0, 9, 0, 8])),
    (RD_FILEREC, 3, bytes([20, 8, 7, 6, 1, 2, 3, 4, 5, 6])),
    (RD_HOLDING, 2, bytes([0x83, 2])),
]


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def modbus_seeds():
    for i, (kind, count, pdu) in enumerate(ANSWERS):
        sel = bytes([kind, count, 7])
        write("fuzz_modbus_rtu", f"answer{i}", sel + rtu(pdu))
        write("fuzz_modbus_mbap", f"answer{i}", sel + mbap_stream(pdu))
    # A late answer of another transaction before ours.
    kind, count, pdu = ANSWERS[0]
    late = mbap_stream(pdu, tid=0x7FFF)
    write("fuzz_modbus_mbap", "late_then_ours", bytes([kind, count, 7]) + late + mbap_stream(pdu))


def text_seeds():
    zur = [
        b'{"info":"ROVAV device list","version":1,"devices":[]}',
        b'{"info":"ROVAV device list","version":1,"devices":['
        b'{"Caption":"Rozvodna \\"A\\" \xe2\x80\x93 m\xc4\x9b\xc5\x99i\xc4\x8d","UnitID":5,"PortType":"Serial",'
        b'"COMPort":"COM3","COMPortBdr":"19200","COMPortPty":"NP"},'
        b'{"Caption":"Hala\\\\2","UnitID":1,"PortType":"TCP","Host":"10.1.2.3","Port":502}]}',
        b'{"info":"ROVAV device list","version":1,"devices":['
        b'{"Caption":"s","UnitID":2,"PortType":"UDP","COMPort":"COM7","COMPortBdr":"9600",'
        b'"COMPortPty":"OP","Host":"h","Port":1}]}',
    ]
    for i, z in enumerate(zur):
        write("fuzz_zurlist", f"list{i}", z)
    ini = [
        b"[ROVAV]\r\nLastFileName=C:\\M\xc4\x9b\xc5\x99i\xc4\x8de\\seznam.zur\r\nF=3,5\r\n",
        b"[S]\r\nK=M\xec\xf8i\xe8\r\n",
        b"; comment\r\n[TPageDFTForm]\r\nDate=1.3.2026\r\nTime=7:05:09\r\nDT=1.3.2026 7:05:09\r\nHex=0x1F\r\n"
        b"Dollar=$FF\r\nB=1\r\n\r\n[Unknown]\r\nx = y \r\n",
        b"\xef\xbb\xbf[U]\r\nA=\xc4\x8d\r\n",
        b"\xff\xfe[\x00W\x00]\x00\r\x00\n\x00",
    ]
    for i, t in enumerate(ini):
        write("fuzz_inifile", f"ini{i}", t)
    hexes = [
        b":020000021000EC\n:0200000055AAFF\n:00000001FF",
        b"  :0400100001020304E2\n\n:02001400aabb85 junk\n:00000001FF",
        b":02FFFF00A1B2AD\n:00000001FF",
        b":0901000031323334353637383919\n:00000001FF",
        b":0100000011EF",
    ]
    for i, h in enumerate(hexes):
        write("fuzz_intelhex", f"hex{i}", h)
    package_text = (
        b"[INFO]\r\nAPIName=DUR207\r\n[FW]\r\nVerNum=3\r\nVerDate=1.3.2026\r\nModif=0\r\nModifTxt=Zku\x9aebn\xed\r\n"
        b"[HW]\r\nVerNum=1\r\nModif=0\r\nSerialNum=0\r\nuPID=0\r\n"
        b"[API]\r\nCRC16=0\r\nCRC32=-1\r\nIntelhex=:0200000055AAFF;:00000001FF;\r\n"
        b"[BOOT]\r\nEntry=0x10000\r\nCRC16=0\r\nCRC32=0\r\nIntelhex=:020000021000EC;:0100000011EE;:00000001FF;\r\n"
    )
    write("fuzz_fwp", "text", bytes([2]) + package_text)


CARD_NAMES = [
    "file1.qld", "file2.qld", "file3.qld", "file4.qld", "file1.qli", "file2.qli", "file3.qli",
    "file4.qli", "QCFGF.BIN", "QCFGU.BIN", "QKWH.BIN", "QSTAT.BIN", "QSTATDT.BIN",
]


def card_seeds(dirs):
    for n, d in enumerate(dirs):
        out = b""
        for i, name in enumerate(CARD_NAMES):
            p = os.path.join(d, name)
            if os.path.exists(p):
                data = open(p, "rb").read()
                out += bytes([i]) + struct.pack("<H", len(data)) + data
        write("fuzz_storage", f"card{n}", out)
        p1 = open(os.path.join(d, "file1.qld"), "rb").read()[6:]
        write("fuzz_p1walk", f"card{n}", p1[: 242 * 8])


if __name__ == "__main__":
    modbus_seeds()
    text_seeds()
    card_seeds(sys.argv[1:])
