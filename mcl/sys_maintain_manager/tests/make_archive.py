#!/usr/bin/env python3
"""Packs a package folder with hostile extra members, as no honest packer would:
    make_archive.py tar.gz|zip OUT FOLDER [EXTRA ...]
The folder's files go in as "./NAME" (tar) or "NAME" (zip); each EXTRA adds
one member: file:NAME:TEXT, link:NAME:TARGET, hard:NAME:TARGET, chr:NAME,
fifo:NAME, zeros:NAME:BYTES, many:COUNT (COUNT small files m0, m1, ...)."""
import io
import os
import sys
import tarfile
import zipfile


class Zeros(io.RawIOBase):
    def __init__(self, size):
        self.left = size

    def readable(self):
        return True

    def readinto(self, buf):
        n = min(len(buf), self.left)
        buf[:n] = bytes(n)
        self.left -= n
        return n


def main():
    kind, out, folder = sys.argv[1], sys.argv[2], sys.argv[3]
    extras = [e.split(":", 2) for e in sys.argv[4:]]
    files = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(root, name)
            files.append((os.path.relpath(path, folder), path))
    if kind == "tar.gz":
        with tarfile.open(out, "w:gz", format=tarfile.GNU_FORMAT) as tar:
            for rel, path in files:
                tar.add(path, arcname="./" + rel)
            for extra in extras:
                info = tarfile.TarInfo(extra[1] if len(extra) > 1 else "")
                data = None
                if extra[0] == "file":
                    data = extra[2].encode()
                elif extra[0] == "link":
                    info.type, info.linkname = tarfile.SYMTYPE, extra[2]
                elif extra[0] == "hard":
                    info.type, info.linkname = tarfile.LNKTYPE, extra[2]
                elif extra[0] == "chr":
                    info.type, info.devmajor, info.devminor = tarfile.CHRTYPE, 1, 3
                elif extra[0] == "fifo":
                    info.type = tarfile.FIFOTYPE
                elif extra[0] == "zeros":
                    info.size = int(extra[2])
                    tar.addfile(info, io.BufferedReader(Zeros(info.size)))
                    continue
                elif extra[0] == "many":
                    for i in range(int(extra[1])):
                        member = tarfile.TarInfo("m%d" % i)
                        member.size = 1
                        tar.addfile(member, io.BytesIO(b"m"))
                    continue
                if data is not None:
                    info.size = len(data)
                    tar.addfile(info, io.BytesIO(data))
                else:
                    tar.addfile(info)
    else:
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
            for rel, path in files:
                z.write(path, rel)
            for extra in extras:
                if extra[0] == "file":
                    z.writestr(zipfile.ZipInfo(extra[1]), extra[2])
                elif extra[0] == "link":
                    info = zipfile.ZipInfo(extra[1])
                    info.create_system = 3
                    info.external_attr = (0o120777 << 16)
                    z.writestr(info, extra[2])
                elif extra[0] == "many":
                    for i in range(int(extra[1])):
                        z.writestr("m%d" % i, "m")
                elif extra[0] == "zeros":
                    with z.open(extra[1], "w", force_zip64=True) as f:
                        chunk = bytes(1 << 20)
                        for _ in range(int(extra[2]) >> 20):
                            f.write(chunk)
                else:
                    raise SystemExit("no such zip member kind " + extra[0])


main()
