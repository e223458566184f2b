#!/usr/bin/env python3
"""A scripted factory-test tester over Python sockets, for the end-to-end tests.

Frames are written here afresh from the wire format: a big-endian u16 length
of the data, then the data. Equipment-change notifications (22 bytes, echo
FF FF, code 0x0F) that come before a reply are skipped.

  ate_tester.py exchange HEX...   one frame per argument (the data, without
                                  the length word); prints each reply's data
                                  as hex, one line each
  ate_tester.py one-client HEX    a second tester's request waits while a
                                  first is connected; prints "waited" and
                                  then the reply it got once the first closed
"""
import select
import socket
import struct
import sys

PORT = 4006
LIMIT_S = 20.0


def connect():
    s = socket.create_connection(("127.0.0.1", PORT), timeout=LIMIT_S)
    s.settimeout(LIMIT_S)
    return s


def read_exactly(s, n):
    data = b""
    while len(data) < n:
        part = s.recv(n - len(data))
        if not part:
            raise EOFError("closed by the unit")
        data += part
    return data


def read_frame(s):
    while True:
        (length,) = struct.unpack(">H", read_exactly(s, 2))
        data = read_exactly(s, length)
        notice = len(data) == 22 and data[2:4] == b"\xff\xff" and struct.unpack(">I", data[6:10])[0] == 0x0F
        if not notice:
            return data


def send_frame(s, data):
    s.sendall(struct.pack(">H", len(data)) + data)


def main(argv):
    if len(argv) >= 2 and argv[0] == "exchange":
        s = connect()
        for arg in argv[1:]:
            send_frame(s, bytes.fromhex(arg))
            print(read_frame(s).hex())
        s.close()
        return 0
    if len(argv) == 2 and argv[0] == "one-client":
        first = connect()
        send_frame(first, bytes.fromhex("c9d400000a0b0c0d"))
        read_frame(first)                      # the first is being served
        second = connect()                     # accepted by the kernel into the backlog
        send_frame(second, bytes.fromhex(argv[1]))
        ready, _, _ = select.select([second], [], [], 0.5)
        if not ready:
            print("waited")
        first.close()
        print(read_frame(second).hex())
        second.close()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
