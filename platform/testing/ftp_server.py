#!/usr/bin/python3
"""A scripted FTP server (pyftpdlib) for the tests of the unit's FTP client.

Usage: ftp_server.py PORT ROOT LOG MODE

Serves ROOT on 127.0.0.1:PORT to the user "unit" with the password
"secret", passive mode only. Every command line received is appended to
LOG as "VERB argument" (the argument as received), one a line, flushed.
Prints "ready" once it listens.

MODE chooses a fault:
  normal     the server as it should be
  user230    USER is answered "230" at once: no password is asked
  multiline  the answers to USER, PASS and TYPE are multi-line replies
  pasvhost   the PASV reply names 10.9.8.7 as the data host (the port is real)
  cutdata    the first RETR sends only the first half of the file, then
             closes the data connection (later ones send the file whole)
  mutetype   the first TYPE is never answered (later ones are)
  silent     accepts control connections and never says a word
Runs until killed.
"""
import logging
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FileProducer, FTPHandler
from pyftpdlib.servers import FTPServer

PORT = int(sys.argv[1])
ROOT = sys.argv[2]
LOG = sys.argv[3]
MODE = sys.argv[4]
_lock = threading.Lock()


def record(line):
    with _lock, open(LOG, "a") as log:
        log.write(line + "\n")


def silent():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", PORT))
    listener.listen(8)
    print("ready", flush=True)
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)   # kept open, never answered
        record("CONNECT")


class Truncated:
    """A file object that ends halfway through, once."""

    def __init__(self, f, limit):
        self.f = f
        self.left = limit
        self.name = f.name
        self.closed = False

    def read(self, n):
        if self.left <= 0:
            return b""
        data = self.f.read(min(n, self.left))
        self.left -= len(data)
        return data

    def seek(self, *a):
        return self.f.seek(*a)

    def tell(self):
        return self.f.tell()

    def close(self):
        self.closed = True
        self.f.close()


class Handler(FTPHandler):
    cut_done = False
    type_muted = False

    def pre_process_command(self, line, cmd, arg):
        record(line)
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_USER(self, line):
        if MODE == "user230":
            self.username = line
            self.authenticated = True
            self.fs = self.abstracted_fs(self.authorizer.get_home_dir(line), self)
            self.respond("230 Logged in without a password.")
            return
        if MODE == "multiline":
            self.username = line
            self.respond("331-Hello there.\r\n331-Second line.\r\n331 Password required.")
            return
        return FTPHandler.ftp_USER(self, line)

    def handle_auth_success(self, home, password, msg_login):
        if MODE == "multiline":
            self.authenticated = True
            self.password = password
            self.fs = self.abstracted_fs(home, self)
            self.respond("230-Welcome.\r\n230-Mind the step.\r\n230 Login successful.")
            return
        return FTPHandler.handle_auth_success(self, home, password, msg_login)

    def ftp_TYPE(self, line):
        if MODE == "mutetype" and not Handler.type_muted:
            Handler.type_muted = True
            return None
        if MODE == "multiline" and line.upper() in ("I", "L8", "L 8"):
            self._current_type = "i"
            self.respond("200-Binary it is.\r\n200 Type set to: Binary.")
            return
        return FTPHandler.ftp_TYPE(self, line)

    def respond(self, resp, logfun=None):
        if MODE == "pasvhost" and resp.startswith("227 "):
            port = resp[resp.rindex("(") + 1:resp.rindex(")")].split(",")
            resp = "227 Entering passive mode (10,9,8,7,%s,%s)." % (port[4], port[5])
        return FTPHandler.respond(self, resp) if logfun is None else FTPHandler.respond(self, resp, logfun)

    def ftp_RETR(self, file):
        if MODE == "cutdata" and not Handler.cut_done:
            Handler.cut_done = True
            rest = self._restart_position
            f = self.run_as_current_user(self.fs.open, file, "rb")
            size = os.path.getsize(file)
            if rest:
                f.seek(rest)
            self._restart_position = 0
            half = max(1, (size - rest) // 2)
            producer = FileProducer(Truncated(f, half), self._current_type)
            self.push_dtp_data(producer, isproducer=True, file=f, cmd="RETR")
            return file
        return FTPHandler.ftp_RETR(self, file)


def main():
    logging.basicConfig(level=logging.WARNING)
    if MODE == "silent":
        silent()
        return
    authorizer = DummyAuthorizer()
    authorizer.add_user("unit", "secret", ROOT, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.passive_ports = None
    Handler.banner = "ready for the unit"
    Handler.use_sendfile = False   # the cut RETR reads through its own file object
    Handler.auth_failed_timeout = 0   # a refused password is answered at once
    server = FTPServer(("127.0.0.1", PORT), Handler)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
