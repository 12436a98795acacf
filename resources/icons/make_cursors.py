#!/usr/bin/env python3
"""Draws the net window's tool cursors, 32x32 each: a cross whose middle is the hot spot
(7, 7) and, below and right of it, a sign of the tool, black with a white rim so that it
shows on any background. Writes cursorNN.png for the cursor numbers the tool modes use.
Run from this folder; only the standard library is used."""
import math
from pngfile import png

N = 32
HOT = 7
CLEAR = (0, 0, 0, 0)
INK = (0, 0, 0, 255)
RIM = (255, 255, 255, 255)


class Cursor:
    def __init__(self):
        self.ink = set()

    def dot(self, x, y):
        if 0 <= x < N and 0 <= y < N:
            self.ink.add((x, y))

    def line(self, x0, y0, x1, y1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))

    def box(self, x0, y0, x1, y1):
        self.line(x0, y0, x1, y0)
        self.line(x1, y0, x1, y1)
        self.line(x1, y1, x0, y1)
        self.line(x0, y1, x0, y0)

    def oval(self, cx, cy, rx, ry):
        for i in range(120):
            a = 2 * math.pi * i / 120
            self.dot(round(cx + rx * math.cos(a)), round(cy + ry * math.sin(a)))

    def diamond(self, cx, cy, r):
        self.line(cx - r, cy, cx, cy - r)
        self.line(cx, cy - r, cx + r, cy)
        self.line(cx + r, cy, cx, cy + r)
        self.line(cx, cy + r, cx - r, cy)

    def arrow(self, x0, y0, x1, y1):
        """A line from (x0, y0) with its head at (x1, y1) (horizontal or vertical heads)."""
        self.line(x0, y0, x1, y1)
        dx = (x1 > x0) - (x1 < x0)
        dy = (y1 > y0) - (y1 < y0)
        for k in range(1, 4):
            self.dot(x1 - dx * k - dy * k, y1 - dy * k - dx * k)
            self.dot(x1 - dx * k + dy * k, y1 - dy * k + dx * k)

    def cross(self):
        self.line(HOT, 0, HOT, 2 * HOT)
        self.line(0, HOT, 2 * HOT, HOT)

    def rows(self):
        rim = set()
        for (x, y) in self.ink:
            for ox in (-1, 0, 1):
                for oy in (-1, 0, 1):
                    rim.add((x + ox, y + oy))
        out = []
        for y in range(N):
            row = []
            for x in range(N):
                row.append(INK if (x, y) in self.ink else RIM if (x, y) in rim else CLEAR)
            out.append(row)
        return out


# ---- Signs ----

def nature(c, twice=False):
    c.oval(22, 22, 7, 5)
    if twice:
        c.oval(25, 26, 5, 3)


def decision(c, twice=False):
    c.box(15, 17, 29, 26)
    if twice:
        c.box(18, 21, 30, 29)


def utility(c, twice=False):
    c.diamond(22, 22, 7)
    if twice:
        c.diamond(26, 26, 4)


def link(c):
    c.oval(15, 22, 2, 2)
    c.arrow(17, 22, 30, 22)


def disconnect(c):
    c.line(13, 22, 19, 22)
    c.arrow(24, 22, 30, 22)
    c.line(20, 26, 23, 18)


def reverse(c):
    c.arrow(14, 19, 29, 19)
    c.arrow(29, 27, 14, 27)


def absorb(c):
    c.oval(25, 24, 5, 5)
    c.arrow(12, 16, 20, 16)
    c.line(20, 16, 21, 19)


def delay(c):
    c.arrow(13, 24, 30, 24)
    c.line(19, 19, 19, 29)
    c.line(22, 19, 22, 29)


def info(c):
    c.oval(22, 22, 8, 8)
    c.line(22, 19, 22, 27)
    c.dot(22, 16)
    c.dot(21, 19)
    c.line(20, 27, 24, 27)


CURSORS = {
    13: disconnect,
    18: decision,
    19: lambda c: decision(c, True),
    20: nature,
    21: lambda c: nature(c, True),
    22: utility,
    23: lambda c: utility(c, True),
    24: link,
    27: info,
    28: absorb,
    30: reverse,
    32: delay,
}



for number, sign in CURSORS.items():
    cursor = Cursor()
    cursor.cross()
    sign(cursor)
    with open("cursor%d.png" % number, "wb") as f:
        f.write(png(N, N, cursor.rows()))
