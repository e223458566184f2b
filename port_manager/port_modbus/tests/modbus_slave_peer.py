#!/usr/bin/python3
"""A Modbus RTU slave (pymodbus) with unit id 1 on the line given: holding
registers 0..9 hold 10..19; broadcasts are taken, other unit ids get no
answer. Runs until killed."""
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer


def main():
    block = ModbusSequentialDataBlock(0, list(range(10, 20)))
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={1: slave}, single=False)
    print("ready", flush=True)
    StartSerialServer(context=context, framer=ModbusRtuFramer, port=sys.argv[1], baudrate=9600, bytesize=8,
                      parity="N", stopbits=1, broadcast_enable=True, ignore_missing_slaves=True)


if __name__ == "__main__":
    main()
