#!/usr/bin/python3
"""Diagnostic tool of the adapter debug queue, on python3-sysv-ipc.

Creates the queue (key ftok(<var folder>, 1)) with the given mode and owner
(run as root, the tool makes it as that user), sends each command line (mtype
1, a line feed added) and collects the reply fragments (mtype 2) until the
replies stop once the command was taken. A command given as
[text, count] waits for its count of fragments first (up to the take limit), so a
unit that a busy host stalls within a reply does not move its rest to the next
command; the quiet time after them still catches any extra fragment. Prints per
command one line:
    <fragment count> <all ended by NUL: 1/0> <JSON text of the joined replies>
The queue is removed at the end.
"""
import json
import os
import sys
import time

import sysv_ipc


def main():
    var_dir, mode, owner, quiet = sys.argv[1], int(sys.argv[2], 8), int(sys.argv[3]), float(sys.argv[4])
    take_limit = float(sys.argv[5])
    commands = []
    for arg in sys.argv[6:]:
        given = json.loads(arg)
        commands.append((given[0], given[1]) if isinstance(given, list) else (given, 0))
    key = sysv_ipc.ftok(var_dir, 1, silence_warning=True)
    if owner >= 0 and os.geteuid() == 0:
        # the queue is the other user's from its creation: given away after it, a
        # unit that looked at it in between would take its commands
        os.setgroups([])
        os.setgid(owner)
        os.setuid(owner)
        owner = -1
    queue = sysv_ipc.MessageQueue(key, sysv_ipc.IPC_CREX, mode=mode)
    try:
        if owner >= 0:
            queue.uid = owner
        for command, expected in commands:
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
                    if not taken:
                        give_up = time.monotonic() + take_limit
                    taken = True
                    last = time.monotonic()
                    continue
                except sysv_ipc.BusyError:
                    pass
                if not taken:
                    if queue.current_messages == 0:
                        taken = True
                        last = time.monotonic()
                        give_up = last + take_limit
                    elif time.monotonic() > give_up:
                        break
                elif len(fragments) < expected:
                    if time.monotonic() > give_up:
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
