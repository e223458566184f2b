#!/usr/bin/python3
"""A scripted MSP station on pyserial. It opens the line given and follows
commands on stdin, one per line, answering one line each on stdout with the
hex of the raw bytes read (the ninth bit in the PARMRK form: FF 00 X for an
address byte, FF FF for a data byte FF), or "-" when nothing came:
    w <hex>                       write the bytes
    r <count> <secs>              read until count bytes or the time
    x <expect> <reply> <secs>     read until the bytes expect came, then write reply
                                  at once (the exchange fits the unit's 50 ms)
    flush                         drop what is waiting to be read
    q                             close and end
"""
import sys
import time

import serial


def read_until(line, stop, limit):
    got = b""
    while not stop(got) and time.monotonic() < limit:
        chunk = line.read(4096)
        if chunk:
            got += chunk
        else:
            time.sleep(0.001)
    return got


def main():
    line = serial.Serial(sys.argv[1], 115200, timeout=0)
    line.reset_input_buffer()
    print("ready", flush=True)
    for request in sys.stdin:
        words = request.split()
        if not words:
            continue
        if words[0] == "w":
            line.write(bytes.fromhex(words[1]))
            line.flush()
            print("ok", flush=True)
        elif words[0] == "r":
            want = int(words[1])
            got = read_until(line, lambda g: len(g) >= want, time.monotonic() + float(words[2]))
            print(got.hex() or "-", flush=True)
        elif words[0] == "x":
            expect = bytes.fromhex(words[1])
            got = read_until(line, lambda g: expect in g, time.monotonic() + float(words[3]))
            if expect in got:
                line.write(bytes.fromhex(words[2]))
                line.flush()
            print(got.hex() or "-", flush=True)
        elif words[0] == "flush":
            line.reset_input_buffer()
            print("ok", flush=True)
        elif words[0] == "q":
            break
    line.close()


if __name__ == "__main__":
    main()
