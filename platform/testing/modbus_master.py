#!/usr/bin/python3
"""A Modbus RTU master (pymodbus) for the tests of the unit's Modbus slave.

Usage: modbus_master.py LINE

LINE is the host path of the peer end of a board serial line (9600 8N1).
Prints "ready" once the line is open, then takes commands on stdin, one a
line, and prints one answer line for each (flushed):

  read ADR REG COUNT        function 3: "regs V1 V2 ..." (decimal)
  write ADR REG V1 [V2 ...] function 16: "ok REG COUNT"
  write1 ADR REG V          function 6: "ok REG V"
  raw HEX                   the bytes (without CRC, which is appended) as
                            they are: "frame HEX" of the answer as received
                            (with its CRC), "frame" when none came
  bench ADR REG COUNT N     N reads of function 3: "bench MEDIAN_MS P99_MS"

A refused request answers "exception CODE"; no answer within the time-out
"none". Runs until stdin ends.
"""
import logging
import statistics
import sys
import time

from pymodbus.client import ModbusSerialClient
from pymodbus.pdu import ExceptionResponse
from pymodbus.utilities import computeCRC

logging.disable(logging.CRITICAL)


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def outcome(reply, ok):
    if reply is None or not hasattr(reply, "function_code"):
        return "none"
    if isinstance(reply, ExceptionResponse) or reply.function_code >= 0x80:
        return "exception %d" % reply.exception_code
    return ok(reply)


def raw(client, data):
    frame = data + computeCRC(data).to_bytes(2, "big")
    port = client.socket
    port.reset_input_buffer()
    port.write(frame)
    got = b""
    deadline = time.monotonic() + 2.0
    while time.monotonic() < deadline:
        chunk = port.read(256)
        if chunk:
            got += chunk
            deadline = min(deadline, time.monotonic() + 0.1)
    return "frame " + " ".join("%02X" % b for b in got) if got else "frame"


def main():
    client = ModbusSerialClient(port=sys.argv[1], baudrate=9600, parity="N", stopbits=1, bytesize=8, timeout=1,
                                retries=0, retry_on_empty=False)
    if not client.connect():
        say("no line")
        return 1
    client.socket.timeout = 0.05
    say("ready")
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        cmd, args = words[0], words[1:]
        if not client.connect():   # pymodbus closes the line after a request without answer
            say("no line")
            continue
        client.socket.timeout = 1
        try:
            if cmd == "read":
                adr, reg, count = (int(a, 0) for a in args[:3])
                say(outcome(client.read_holding_registers(reg, count, slave=adr),
                            lambda r: "regs " + " ".join(str(v) for v in r.registers)))
            elif cmd == "write":
                adr, reg = int(args[0], 0), int(args[1], 0)
                values = [int(v, 0) for v in args[2:]]
                say(outcome(client.write_registers(reg, values, slave=adr),
                            lambda r: "ok %d %d" % (r.address, r.count)))
            elif cmd == "write1":
                adr, reg, value = (int(a, 0) for a in args[:3])
                say(outcome(client.write_register(reg, value, slave=adr), lambda r: "ok %d %d" % (r.address, r.value)))
            elif cmd == "raw":
                client.socket.timeout = 0.05
                say(raw(client, bytes.fromhex("".join(args))))
            elif cmd == "bench":
                adr, reg, count, n = (int(a, 0) for a in args[:4])
                times = []
                for _ in range(n):
                    start = time.monotonic()
                    reply = client.read_holding_registers(reg, count, slave=adr)
                    if outcome(reply, lambda r: "ok") != "ok":
                        break
                    times.append((time.monotonic() - start) * 1000.0)
                if len(times) < n:
                    say("none")
                else:
                    times.sort()
                    say("bench %.1f %.1f" % (statistics.median(times), times[min(n - 1, int(n * 0.99))]))
            else:
                say("unknown")
        except Exception as error:  # a broken line ends in an answer too
            say("error %s" % error)
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
