"""What a test's web_server does first, to be imported by it.

A test writes a small web_server script that the unit starts; it puts this
folder on sys.path and imports this module, which ends the script on
SIGTERM and waits for the web bridge's two System V queues under the
board's /home/sys_cfg ('R' the unit sends on, 'P' it reads). Then:

  board_s              one board second in host seconds
  le16(v), u16(b, at)  little-endian 16-bit values
  head(src, dst, typ, seq, length)   a message head (its 12 bytes)
  short(h, payload)    head, the 8-byte filler and the payload
  put(mtype, text)     posts on 'P', waiting while the queue is full
  beat()               the bridge's heartbeat, at most once a board second
  send, recv           the queues themselves
  root                 the board root
"""
import os
import signal
import sys
import time

import sysv_ipc

root = os.environ["ZEV_BOARD_ROOT"]
board_s = 1.0 / int(os.environ.get("ZEV_TIME_SCALE", "1"))
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

_path = os.path.join(root, "home", "sys_cfg")
while True:
    try:
        send = sysv_ipc.MessageQueue(sysv_ipc.ftok(_path, ord("R"), silence_warning=True), max_message_size=8192)
        recv = sysv_ipc.MessageQueue(sysv_ipc.ftok(_path, ord("P"), silence_warning=True), max_message_size=8192)
        break
    except sysv_ipc.ExistentialError:
        time.sleep(0.01)


def le16(v):
    return bytes([v & 0xFF, (v >> 8) & 0xFF])


def u16(b, at):
    return b[at] | (b[at + 1] << 8)


def head(src, dst, typ, seq, length):
    return le16(src) + le16(dst) + le16(typ) + le16(seq) + le16(0) + le16(length)


def short(h, payload):
    return h + b"\x55" * 8 + payload


def put(mtype, text):
    # the bridge takes one message of each kind per 20 ms poll: a full queue empties at its pace
    while True:
        try:
            recv.send(text, block=False, type=mtype)
            return
        except sysv_ipc.BusyError:
            time.sleep(board_s / 50)


_next_beat = 0.0


def beat():
    # The bridge restarts web_server after 1651 polls (33 board seconds) without a heartbeat and takes
    # one per poll. Calls more often than a board second add nothing but a queue that fills while the
    # unit's web task is slow on a loaded host; a full queue skips the beat (the bridge has not run).
    global _next_beat
    now = time.monotonic()
    if now < _next_beat:
        return
    try:
        recv.send(short(head(21, 0, 0, 0, 0), b""), block=False, type=0x10103)
        _next_beat = now + board_s
    except sysv_ipc.BusyError:
        pass
