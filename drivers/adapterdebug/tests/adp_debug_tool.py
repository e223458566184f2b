#!/usr/bin/python3
"""Diagnostic tool of the adapter debug queue, on python3-sysv-ipc.

Creates the queue (key ftok(<var folder>, 1)) with the given mode, sends each
command line (mtype 1, a line feed added) and collects the reply fragments
(mtype 2) until the replies stop once the command was taken. Prints per command one line:
    <fragment count> <all ended by NUL: 1/0> <JSON text of the joined replies>
The queue is removed at the end.
"""
import json
import sys
import time

import sysv_ipc


def main():
    var_dir, mode, owner, quiet = sys.argv[1], int(sys.argv[2], 8), int(sys.argv[3]), float(sys.argv[4])
    take_limit = float(sys.argv[5])
    commands = [json.loads(c) for c in sys.argv[6:]]
    key = sysv_ipc.ftok(var_dir, 1, silence_warning=True)
    queue = sysv_ipc.MessageQueue(key, sysv_ipc.IPC_CREX, mode=mode)
    try:
        if owner >= 0:
            queue.uid = owner
        for command in commands:
            queue.send(command.encode("latin-1"), type=1)
            fragments = []
            # the quiet time counts from when the unit has taken the command: a busy
            # host may leave it waiting in the queue for a while
            taken = False
            give_up = time.monotonic() + take_limit
            last = time.monotonic()
            while True:
                try:
                    data, _ = queue.receive(block=False, type=2)
                    fragments.append(data)
                    taken = True
                    last = time.monotonic()
                    continue
                except sysv_ipc.BusyError:
                    pass
                if not taken:
                    if queue.current_messages == 0:
                        taken = True
                        last = time.monotonic()
                    elif time.monotonic() > give_up:
                        break
                elif time.monotonic() - last >= quiet:
                    break
                time.sleep(0.002)
            nul = all(f.endswith(b"\0") and f.count(b"\0") == 1 for f in fragments)
            text = b"".join(f.rstrip(b"\0") for f in fragments).decode("latin-1")
            print(len(fragments), 1 if nul else 0, json.dumps(text), flush=True)
    finally:
        queue.remove()


if __name__ == "__main__":
    main()
