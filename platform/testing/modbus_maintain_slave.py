#!/usr/bin/python3
"""A Modbus RTU slave (pymodbus) that also answers the maintenance function 0x41.

Usage: modbus_maintain_slave.py LINE MAP UNIT KEYS

LINE and MAP as for modbus_slave.py (the holding registers of each unit; "{}"
for none). UNIT is the slave address of the maintained device, KEYS its
behaviour as "key=value,...":
  label, labellen       its file (for a read back): the text (\\r \\n escapes),
                        padded with 'x' to labellen; label<TT>, labellen<TT> for
                        the file type TT (two hex digits) before them
  packet [128]          the packet size of its size answer
  need [1]              its need-for-update at the package and file requests
  activetype            the fourth data byte of a four-byte package answer (none:
                        the answer has one data byte)
  block [224]           the block length of its start answer
  busy [0]              activation polls answered busy before done
  percent               the percentage of busy answers (none: 10 more each poll)
  short [0]             the first N data answers take one byte less
  crcbad [0]            the first N CRC answers are wrong
  silent                sub-functions left unanswered ("1+2+13"; "all": every one)
A request of function 0x41 is {sub-function, N, N data bytes}; the framing and
the CRC are pymodbus's own (a request class with the byte count at offset 3).

Printed as by modbus_slave.py ("ready", "frame <hex>", "ok <command>"), and for
the command "get file" the line "file <hex of the blocks in index order>", for
"get n<sub-function>" the line "n<sub> <count>". "keys k=v,..." makes the
device afresh with those keys.
"""
import json
import logging
import os
import struct
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from modbus_slave import RecordingFramer, build, say  # noqa: E402
from pymodbus.datastore import ModbusServerContext  # noqa: E402
from pymodbus.exceptions import NoSuchSlaveException  # noqa: E402
from pymodbus.pdu import ModbusRequest, ModbusResponse  # noqa: E402
from pymodbus.server import StartSerialServer  # noqa: E402


def modbus_crc(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


class Device:
    """The maintained device: its keys, the blocks it took, the requests it saw."""

    def __init__(self, unit, keys):
        self.unit = unit
        self.lock = threading.Lock()
        self.keys = {}
        self.set_keys(keys)
        self.blocks = {}
        self.counts = {}
        self.polls = 0
        self.shorts = 0
        self.crcbad = 0
        self.activated = 0

    def set_keys(self, text):
        keys = {"packet": "128", "need": "1", "block": "224"}
        for item in filter(None, text.split(",")):
            name, _, value = item.partition("=")
            keys[name] = value if _ else "1"
        self.keys = keys

    def num(self, name, default=0):
        try:
            return int(str(self.keys.get(name, default)), 0)
        except ValueError:
            return default

    def label(self, file_type):
        tag = f"{file_type:02X}"
        text = self.keys.get("label" + tag, self.keys.get("label", ""))
        text = text.replace("\\r", "\r").replace("\\n", "\n")
        length = self.num("labellen" + tag, self.num("labellen"))
        return (text + "x" * max(0, length - len(text))).encode("latin-1")

    def silent(self, sub):
        silent = self.keys.get("silent")
        return silent is not None and (silent == "all" or str(sub) in silent.split("+"))

    def answer(self, sub, d):
        """The answer data to sub-function sub with data d, or None for silence."""
        with self.lock:
            self.counts[sub] = self.counts.get(sub, 0) + 1
            if self.silent(sub):
                return None
            first = d[0] if d else 0
            if sub == 7:
                a = bytes([self.num("need", 1)])
                if "activetype" in self.keys:
                    a += bytes([0, 0, self.num("activetype")])
                return a
            if sub == 1:
                return bytes([first, 0, 0, 0, 0, self.num("block", 224)])
            if sub == 2:
                if len(d) < 4:
                    return None
                index = struct.unpack(">H", d[1:3])[0]
                self.blocks[index] = bytes(d[4:])
                taken = d[3]
                if self.shorts < self.num("short"):
                    self.shorts += 1
                    taken -= 1
                return bytes([d[0], d[1], d[2], taken & 0xFF])
            if sub == 3:
                return bytes([first])
            if sub == 4:
                self.activated = first
                self.polls = 0
                return bytes([first, 1 if self.num("busy") > 0 else 0])
            if sub == 13:
                self.polls += 1
                busy = self.polls <= self.num("busy")
                percent = self.num("percent") if "percent" in self.keys else (self.polls * 10) % 100
                return bytes([self.activated, 1 if busy else 0, percent if busy else 100])
            if sub == 8:
                return b"V" + bytes(19) + b"V" + bytes(19)
            text = self.label(first)
            packet = self.num("packet", 128)
            if sub == 5:
                return bytes([first]) + struct.pack(">IB", len(text), packet & 0xFF) if text else None
            if sub == 6:
                at = struct.unpack(">H", d[1:3])[0] * packet if len(d) >= 3 else len(text)
                return bytes(d[:3]) + text[at:at + packet] if at < len(text) else None
            if sub == 12:
                crc = modbus_crc(text)
                if self.crcbad < self.num("crcbad"):
                    self.crcbad += 1
                    crc ^= 0x5555
                return bytes([first]) + struct.pack(">H", crc)
            return None

    def get(self, name):
        with self.lock:
            if name == "file":
                return "".join(self.blocks[i].hex().upper() for i in sorted(self.blocks))
            if name.startswith("n"):
                return str(self.counts.get(int(name[1:]), 0))
            return self.keys.get(name, "")


DEVICE = None


class MaintainResponse(ModbusResponse):
    function_code = 0x41
    _rtu_byte_count_pos = 3

    def __init__(self, sub=0, data=b"", **kwargs):
        super().__init__(**kwargs)
        self.sub = sub
        self.data = data

    def encode(self):
        return bytes([self.sub, len(self.data)]) + self.data

    def decode(self, data):
        self.sub, count = data[0], data[1]
        self.data = bytes(data[2:2 + count])


class MaintainRequest(ModbusRequest):
    """The maintenance function: {sub-function, N, N bytes}, answered by the device."""

    function_code = 0x41
    _rtu_byte_count_pos = 3

    def __init__(self, sub=0, data=b"", **kwargs):
        super().__init__(**kwargs)
        self.sub = sub
        self.data = data

    def encode(self):
        return bytes([self.sub, len(self.data)]) + self.data

    def decode(self, data):
        self.sub, count = data[0], data[1]
        self.data = bytes(data[2:2 + count])

    def execute(self, context):  # noqa: ARG002 (pymodbus signature)
        answer = DEVICE.answer(self.sub, self.data) if self.unit_id == DEVICE.unit else None
        if answer is None:
            raise NoSuchSlaveException(self.unit_id)  # the line stays silent
        return MaintainResponse(self.sub, answer)


def commands():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "get" and len(words) == 2:
            say(f"{words[1]} {DEVICE.get(words[1])}")
        elif words[0] == "keys":
            with DEVICE.lock:
                DEVICE.__init__(DEVICE.unit, words[1] if len(words) > 1 else "")  # noqa: PLC2801 (afresh)
        say("ok " + line.strip())


def main():
    global DEVICE  # noqa: PLW0603 (one device a process)
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    DEVICE = Device(int(sys.argv[3], 0), sys.argv[4] if len(sys.argv) > 4 else "")
    regmap = json.loads(sys.argv[2])
    regmap.setdefault(str(DEVICE.unit), {})   # the device answers even without registers
    slaves = build(regmap)
    context = ModbusServerContext(slaves=dict(slaves), single=False)
    threading.Thread(target=commands, daemon=True).start()
    StartSerialServer(context=context, framer=RecordingFramer, port=sys.argv[1], baudrate=9600, bytesize=8,
                      parity="N", stopbits=1, ignore_missing_slaves=True, custom_functions=[MaintainRequest])


if __name__ == "__main__":
    main()
