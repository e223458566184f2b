#!/usr/bin/python3
"""A Modbus RTU slave (pymodbus) for the tests of the unit's Modbus devices.

Usage: modbus_slave.py LINE MAP

LINE is the host path of the peer end of a board serial line (9600 8N1).
MAP is JSON: {"<unit id>": {"<first register>": value or [values ...]}}.
Each unit answers its holding registers (functions 3, 6 and 16); a request
that touches a register missing from its map gets an exception answer; a
unit that is not in the map, or muted, does not answer.

Printed, one line each (flushed): "ready" once the line is open;
"frame <hex bytes>" for every request frame received (with its CRC);
"write <unit> <register> <value>" for every register a request wrote;
"ok <command>" after each command.

Commands on stdin, one a line: "set <unit> <register> <value>" changes a
register (adding it when missing); "mute <unit>" and "unmute <unit>" stop
and resume a unit's answers; "ignore <unit> <register>" leaves the writes
(functions 6 and 16) that start at a register unanswered and unwritten,
"heed <unit> <register>" answers them again; "spoil <unit> crc" sends its answers with a
wrong CRC, "spoil <unit> function" with the function code plus one (and
the CRC of what is sent), "spoil <unit> none" sends them right again.
Runs until killed.
"""
import json
import logging
import struct
import sys
import threading

from pymodbus.datastore import ModbusServerContext, ModbusSlaveContext, ModbusSparseDataBlock
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server import StartSerialServer
from pymodbus.utilities import computeCRC

_out_lock = threading.Lock()


def say(text):
    with _out_lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


class RecordingFramer(ModbusRtuFramer):
    """The RTU framer that prints every complete frame before it is decoded.
    The server makes one when its line is open: the first says "ready"."""

    opened = False
    spoiled = {}  # unit id -> "crc" or "function"
    ignored = set()  # (unit id, register) whose writes go unanswered

    def __init__(self, decoder, client=None):
        super().__init__(decoder, client)
        if not RecordingFramer.opened:
            RecordingFramer.opened = True
            say("ready")

    def _process(self, callback, error=False):
        frame = self._buffer[: self._header["len"]]
        say("frame " + " ".join(f"{b:02X}" for b in frame))
        if len(frame) >= 4 and frame[1] in (6, 16) and (frame[0], frame[2] << 8 | frame[3]) in RecordingFramer.ignored:
            self.advanceFrame()  # received, never answered
            return
        super()._process(callback, error)

    def buildPacket(self, message):  # noqa: N802 (pymodbus name)
        packet = super().buildPacket(message)
        fault = RecordingFramer.spoiled.get(message.unit_id)
        if fault == "crc":
            packet = packet[:-1] + bytes([packet[-1] ^ 0xFF])
        elif fault == "function":
            body = packet[:1] + bytes([(packet[1] + 1) & 0xFF]) + packet[2:-2]
            packet = body + struct.pack(">H", computeCRC(body))
        return packet


class RecordingSlave(ModbusSlaveContext):
    """A unit's registers that prints what a request writes."""

    def __init__(self, unit, block):
        super().__init__(hr=block, zero_mode=True)
        self.unit = unit

    def setValues(self, fc_as_hex, address, values):  # noqa: N802 (pymodbus name)
        super().setValues(fc_as_hex, address, values)
        for i, value in enumerate(values):
            say(f"write {self.unit} {address + i} {value}")


def build(regmap):
    slaves = {}
    for unit_text, regs in regmap.items():
        values = {}
        for first_text, value in regs.items():
            first = int(first_text, 0)
            if isinstance(value, list):
                for i, v in enumerate(value):
                    values[first + i] = int(v)
            else:
                values[first] = int(value)
        unit = int(unit_text, 0)
        slaves[unit] = RecordingSlave(unit, ModbusSparseDataBlock(values))
    return slaves


def commands(context, slaves):
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            unit = int(words[1], 0)
            if words[0] == "set":
                slaves[unit].store["h"].setValues(int(words[2], 0), [int(words[3], 0)])
            elif words[0] == "mute":
                if unit in context:
                    del context[unit]
            elif words[0] == "unmute":
                context[unit] = slaves[unit]
            elif words[0] == "ignore":
                RecordingFramer.ignored.add((unit, int(words[2], 0)))
            elif words[0] == "heed":
                RecordingFramer.ignored.discard((unit, int(words[2], 0)))
            elif words[0] == "spoil" and words[2] in ("crc", "function", "none"):
                if words[2] == "none":
                    RecordingFramer.spoiled.pop(unit, None)
                else:
                    RecordingFramer.spoiled[unit] = words[2]
            else:
                raise ValueError(words[0])
            say("ok " + line.strip())
        except (IndexError, KeyError, ValueError) as exc:
            say(f"error {line.strip()} {exc}")


def main():
    # a muted unit is the test's intent, not an error worth a line
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    slaves = build(json.loads(sys.argv[2]))
    context = ModbusServerContext(slaves=dict(slaves), single=False)
    threading.Thread(target=commands, args=(context, slaves), daemon=True).start()
    StartSerialServer(context=context, framer=RecordingFramer, port=sys.argv[1], baudrate=9600, bytesize=8,
                      parity="N", stopbits=1, broadcast_enable=True, ignore_missing_slaves=True)


if __name__ == "__main__":
    main()
