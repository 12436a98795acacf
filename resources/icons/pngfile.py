"""Writes RGBA pixels as a PNG file's bytes, with the standard library only: the icon
scripts of this folder share it."""
import struct
import zlib


def png(width, height, rows):
    """The PNG of `rows`, each a list of (r, g, b, a) pixels, top row first."""
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
