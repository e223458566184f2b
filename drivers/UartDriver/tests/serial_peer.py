#!/usr/bin/python3
"""A serial peer on pyserial: opens the line given and follows commands on
stdin, one per line, answering one line each on stdout:
    w <hex>             write the bytes                       -> "ok"
    r <count> <secs>    read until count bytes or the time    -> hex of what came
    flush               drop what is waiting to be read       -> "ok"
    reopen              close the line and open it again      -> "ok"
    q                   close and end
"""
import sys
import time

import serial


def open_line(path):
    line = serial.Serial(path, 115200, timeout=0)
    line.reset_input_buffer()
    return line


def main():
    path = sys.argv[1]
    line = open_line(path)
    print("ready", flush=True)
    for request in sys.stdin:
        words = request.split()
        if not words:
            continue
        if words[0] == "w":
            line.write(bytes.fromhex(words[1] if len(words) > 1 else ""))
            line.flush()
            print("ok", flush=True)
        elif words[0] == "r":
            want, limit = int(words[1]), time.monotonic() + float(words[2])
            got = b""
            while len(got) < want and time.monotonic() < limit:
                chunk = line.read(want - len(got))
                if chunk:
                    got += chunk
                else:
                    time.sleep(0.002)
            print(got.hex() or "-", flush=True)
        elif words[0] == "flush":
            line.reset_input_buffer()
            print("ok", flush=True)
        elif words[0] == "reopen":
            line.close()
            line = open_line(path)
            print("ok", flush=True)
        elif words[0] == "q":
            break
    line.close()


if __name__ == "__main__":
    main()
