#!/usr/bin/python3
"""The network-management side of the TCP link, scripted: a registration
service on 127.0.0.1:<reg port> (or on the address given third) and a plain
server on 127.0.0.1:<server port>.

The registration service reads the 67-byte registration frame of each
connection, keeps it, sends the answer set with "answer" (none: it holds the
connection open and says nothing) and closes. The plain server takes one
connection at a time.

Commands on stdin, one per line, one line of answer each on stdout:
    answer <hex>|none     the answer to the coming registrations      -> ok
    reg <secs>            the next registration frame received         -> hex, or "-"
    flush                 forget the registration frames not yet taken -> ok
    regs                  registrations received so far                -> count
    accept <n> <secs>     wait until the server has had n connections  -> "up", or "-"
    conns                 connections to the server so far             -> count
    w <hex>               write to the server's connection             -> ok, or "-" without one
    r <count> <secs>      read from it until count bytes or the time   -> hex, or "-"
    eof <secs>            wait until the unit closes it                -> "closed", or "open"
    close                 close it                                     -> ok
    q                     end
"""
import queue
import select
import socket
import sys
import threading
import time

REG_LEN = 67


def listener(port, address="127.0.0.1"):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((address, port))
    sock.listen(8)
    return sock


class Peer:
    def __init__(self, reg_port, server_port, reg_address="127.0.0.1"):
        self.lock = threading.Lock()
        self.answer = None
        self.frames = queue.Queue()
        self.regs = 0
        self.conns = 0
        self.conn = None
        self.conn_ready = threading.Condition(self.lock)
        self.reg_sock = listener(reg_port, reg_address)
        self.server_sock = listener(server_port)
        threading.Thread(target=self.serve_registrations, daemon=True).start()
        threading.Thread(target=self.serve_server, daemon=True).start()

    def serve_registrations(self):
        while True:
            conn, _ = self.reg_sock.accept()
            threading.Thread(target=self.registration, args=(conn,), daemon=True).start()

    def registration(self, conn):
        conn.settimeout(5)
        got = b""
        try:
            while len(got) < REG_LEN:
                chunk = conn.recv(REG_LEN - len(got))
                if not chunk:
                    break
                got += chunk
        except OSError:
            pass
        with self.lock:
            self.regs += 1
            answer = self.answer
        self.frames.put(got)
        try:
            if answer is not None:
                conn.sendall(answer)
            else:
                conn.settimeout(10)
                while conn.recv(256):
                    pass
        except OSError:
            pass
        conn.close()

    def serve_server(self):
        while True:
            conn, _ = self.server_sock.accept()
            with self.lock:
                if self.conn is not None:
                    self.conn.close()
                self.conn = conn
                self.conns += 1
                self.conn_ready.notify_all()

    def current(self):
        with self.lock:
            return self.conn

    def accept(self, count, secs):
        limit = time.monotonic() + secs
        with self.lock:
            while self.conns < count:
                left = limit - time.monotonic()
                if left <= 0:
                    return False
                self.conn_ready.wait(left)
        return True

    def read(self, want, secs):
        conn = self.current()
        if conn is None:
            return b""
        limit = time.monotonic() + secs
        got = b""
        while len(got) < want:
            left = limit - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([conn], [], [], left)
            if not ready:
                break
            try:
                chunk = conn.recv(want - len(got))
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        return got

    def wait_eof(self, secs):
        conn = self.current()
        if conn is None:
            return True
        limit = time.monotonic() + secs
        while time.monotonic() < limit:
            ready, _, _ = select.select([conn], [], [], max(0.0, limit - time.monotonic()))
            if ready:
                try:
                    if not conn.recv(4096):
                        return True
                except OSError:
                    return True
        return False

    def close(self):
        with self.lock:
            if self.conn is not None:
                self.conn.close()
                self.conn = None


def main():
    peer = Peer(int(sys.argv[1]), int(sys.argv[2]), *sys.argv[3:4])
    print("ready", flush=True)
    for request in sys.stdin:
        words = request.split()
        if not words:
            continue
        cmd = words[0]
        if cmd == "answer":
            with peer.lock:
                peer.answer = None if words[1] == "none" else bytes.fromhex(words[1])
            out = "ok"
        elif cmd == "reg":
            try:
                out = peer.frames.get(timeout=float(words[1])).hex() or "-"
            except queue.Empty:
                out = "-"
        elif cmd == "flush":
            while not peer.frames.empty():
                peer.frames.get()
            out = "ok"
        elif cmd == "regs":
            with peer.lock:
                out = str(peer.regs)
        elif cmd == "accept":
            out = "up" if peer.accept(int(words[1]), float(words[2])) else "-"
        elif cmd == "conns":
            with peer.lock:
                out = str(peer.conns)
        elif cmd == "w":
            conn = peer.current()
            if conn is None:
                out = "-"
            else:
                try:
                    conn.sendall(bytes.fromhex(words[1]))
                    out = "ok"
                except OSError:
                    out = "-"
        elif cmd == "r":
            out = peer.read(int(words[1]), float(words[2])).hex() or "-"
        elif cmd == "eof":
            out = "closed" if peer.wait_eof(float(words[1])) else "open"
        elif cmd == "close":
            peer.close()
            out = "ok"
        elif cmd == "q":
            break
        else:
            out = "?"
        print(out, flush=True)


if __name__ == "__main__":
    main()
