"""Reader of X11 PCF bitmap fonts (the .pcf or .pcf.gz files of Debian's
xfonts packages): glyph bitmaps by code point, placed in the font's cell."""
import gzip
import struct

PCF_PROPERTIES = 1
PCF_ACCELERATORS = 2
PCF_METRICS = 4
PCF_BITMAPS = 8
PCF_BDF_ENCODINGS = 32
PCF_BDF_ACCELERATORS = 256
PCF_COMPRESSED_METRICS = 0x100


class Font:
    """glyphs: code point -> (rows, width); rows are lists of 0/1 pixels of the cell
    (cell_width wide, ascent + descent high), the baseline ascent rows from the top."""

    def __init__(self, path):
        data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
        if data[:4] != b"\x01fcp":
            raise ValueError(path + ": not a PCF font")
        (count,) = struct.unpack_from("<i", data, 4)
        tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
            tables[kind] = (fmt, offset)
        self.data = data
        self.metrics = self._metrics(*tables[PCF_METRICS])
        self.bitmaps = self._bitmaps(*tables[PCF_BITMAPS])
        self.encoding = self._encodings(*tables[PCF_BDF_ENCODINGS])
        acc = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
        self.ascent, self.descent = self._accel(*acc)

    def _order(self, fmt):
        return ">" if fmt & 4 else "<"

    def _metrics(self, fmt, off):
        (fmt,) = struct.unpack_from("<i", self.data, off)
        o = self._order(fmt)
        out = []
        if fmt & PCF_COMPRESSED_METRICS:
            (n,) = struct.unpack_from(o + "h", self.data, off + 4)
            for i in range(n):
                b = self.data[off + 6 + 5 * i: off + 11 + 5 * i]
                out.append(tuple(x - 0x80 for x in b))
        else:
            (n,) = struct.unpack_from(o + "i", self.data, off + 4)
            for i in range(n):
                out.append(struct.unpack_from(o + "hhhhh", self.data, off + 8 + 12 * i))
        return out   # (lsb, rsb, width, ascent, descent)

    def _bitmaps(self, fmt, off):
        (fmt,) = struct.unpack_from("<i", self.data, off)
        o = self._order(fmt)
        (n,) = struct.unpack_from(o + "i", self.data, off + 4)
        offsets = struct.unpack_from(o + "%di" % n, self.data, off + 8)
        base = off + 8 + 4 * n + 16
        self.pad = 1 << (fmt & 3)
        self.msbit = bool(fmt & 8)
        self.msbyte = bool(fmt & 4)
        self.unit = 1 << ((fmt >> 4) & 3)
        return [base + x for x in offsets]

    def _encodings(self, fmt, off):
        (fmt,) = struct.unpack_from("<i", self.data, off)
        o = self._order(fmt)
        min2, max2, min1, max1, _default = struct.unpack_from(o + "hhhhh", self.data, off + 4)
        cols = max2 - min2 + 1
        n = cols * (max1 - min1 + 1)
        idx = struct.unpack_from(o + "%dH" % n, self.data, off + 14)
        enc = {}
        for i, g in enumerate(idx):
            if g != 0xFFFF:
                enc[((min1 + i // cols) << 8) | (min2 + i % cols)] = g
        return enc

    def _accel(self, fmt, off):
        (fmt,) = struct.unpack_from("<i", self.data, off)
        o = self._order(fmt)
        asc, desc = struct.unpack_from(o + "ii", self.data, off + 4 + 8)
        return asc, desc

    def has(self, code):
        return code in self.encoding

    def glyph(self, code, cell_width):
        """The glyph in a cell of cell_width x (ascent + descent): rows of 0/1."""
        g = self.encoding[code]
        lsb, rsb, _width, asc, desc = self.metrics[g]
        w, h = rsb - lsb, asc + desc
        row_bytes = ((w + 7) // 8 + self.pad - 1) // self.pad * self.pad
        start = self.bitmaps[g]
        cell = [[0] * cell_width for _ in range(self.ascent + self.descent)]
        for r in range(h):
            raw = bytearray(self.data[start + r * row_bytes: start + (r + 1) * row_bytes])
            if self.msbit != self.msbyte and self.unit > 1:
                for u in range(0, len(raw), self.unit):
                    raw[u:u + self.unit] = raw[u:u + self.unit][::-1]
            y = self.ascent - asc + r
            for c in range(w):
                byte = raw[c // 8]
                bit = (byte >> (7 - c % 8)) & 1 if self.msbit else (byte >> (c % 8)) & 1
                x = lsb + c
                if bit and 0 <= y < len(cell) and 0 <= x < cell_width:
                    cell[y][x] = 1
        return cell
