#!/usr/bin/python3
"""Raw Modbus slave that misbehaves on request, for the master's fault tests.

usage: fake_slave.py tcp PORT | rtu DEVICE

Function 3, unit 1: the start address picks the behaviour; every other
address answers register a + i = 1000 + a + i.
  900 TCP answer in two segments, 100 ms apart
  901 TCP late answer of the previous transaction first, then the right one
  902 no answer
  903 TCP answer with protocol id 1
  904 TCP 3 bytes of an answer, then the connection is closed
  960 TCP one register: the request's transaction id
  910 RTU answer cut after 2 bytes
  911 RTU answer byte by byte with 30 ms gaps
  912 RTU 5 bytes, 100 ms pause, the rest
  913 RTU answer with a wrong CRC
  950 RTU one register: ms of line silence between the end of the previous
      answer and this request
Function 20 (one sub-request, reference 6): record byte k = (record + k) & 0xFF.
Prints "READY" once it serves; runs until killed.
"""
import os
import select
import socket
import struct
import sys
import termios
import time
import tty


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def rtu(pdu_unit, pdu):
    body = bytes([pdu_unit]) + pdu
    return body + struct.pack("<H", crc16(body))


def answer_pdu(func, data):
    """Returns (pdu, behaviour) for a request PDU."""
    if func == 3 and len(data) >= 4:
        addr, count = struct.unpack(">HH", data[:4])
        values = [(1000 + addr + i) & 0xFFFF for i in range(count)]
        pdu = bytes([3, 2 * count]) + b"".join(struct.pack(">H", v) for v in values)
        return pdu, addr
    if func == 20 and len(data) >= 8:
        _, ref, fileno, recno, reclen = struct.unpack(">BBHHH", data[:8])
        rec = bytes(((recno + k) & 0xFF) for k in range(2 * reclen))
        pdu = bytes([20, 2 * reclen + 2, 2 * reclen + 1, 6]) + rec
        return pdu, None
    return bytes([func | 0x80, 1]), None


def handle_tcp(conn):
    """Serves one connection until the master or a behaviour closes it."""
    buf = b""
    while True:
        chunk = conn.recv(512)
        if not chunk:
            return
        buf += chunk
        while len(buf) >= 6:
            length = struct.unpack(">H", buf[4:6])[0]
            if len(buf) < 6 + length:
                break
            frame, buf = buf[:6 + length], buf[6 + length:]
            tid, _, _, unit = struct.unpack(">HHHB", frame[:7])
            if unit == 0:
                continue
            pdu, behaviour = answer_pdu(frame[7], frame[8:])

            def mbap(t, protocol=0):
                return struct.pack(">HHHB", t, protocol, len(pdu) + 1, unit) + pdu

            if behaviour == 900:
                whole = mbap(tid)
                conn.sendall(whole[:5])
                time.sleep(0.1)
                conn.sendall(whole[5:])
            elif behaviour == 901:
                conn.sendall(mbap((tid - 1) & 0xFFFF))
                time.sleep(0.05)
                conn.sendall(mbap(tid))
            elif behaviour == 902:
                pass
            elif behaviour == 903:
                conn.sendall(mbap(tid, 1))
            elif behaviour == 904:
                conn.sendall(mbap(tid)[:3])
                return
            elif behaviour == 960:
                pdu = bytes([3, 2]) + struct.pack(">H", tid)
                conn.sendall(mbap(tid))
            else:
                conn.sendall(mbap(tid))


def serve_tcp(port):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(4)
    print("READY", flush=True)
    while True:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            handle_tcp(conn)
        except OSError:
            pass
        conn.close()


def serve_rtu(device):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    print("READY", flush=True)
    last_answer_end = None
    while True:
        select.select([fd], [], [])
        first = time.monotonic()
        req = os.read(fd, 256)
        # a request ends after 10 ms of silence
        while select.select([fd], [], [], 0.01)[0]:
            req += os.read(fd, 256)
        if len(req) < 4 or crc16(req[:-2]) != struct.unpack("<H", req[-2:])[0]:
            continue
        unit, func = req[0], req[1]
        if unit == 0:
            continue
        pdu, behaviour = answer_pdu(func, req[2:-2])
        silence = 0 if last_answer_end is None else int((first - last_answer_end) * 1000)
        if behaviour == 950:
            pdu = bytes([3, 2]) + struct.pack(">H", min(silence, 0xFFFF))
        frame = rtu(unit, pdu)
        if behaviour == 902:
            continue
        if behaviour == 910:
            os.write(fd, frame[:2])
        elif behaviour == 911:
            for b in frame:
                os.write(fd, bytes([b]))
                time.sleep(0.03)
        elif behaviour == 912:
            os.write(fd, frame[:5])
            time.sleep(0.1)
            os.write(fd, frame[5:])
        elif behaviour == 913:
            os.write(fd, frame[:-1] + bytes([frame[-1] ^ 0xFF]))
        else:
            os.write(fd, frame)
        last_answer_end = time.monotonic()


if __name__ == "__main__":
    if sys.argv[1] == "tcp":
        serve_tcp(int(sys.argv[2]))
    else:
        serve_rtu(sys.argv[2])
