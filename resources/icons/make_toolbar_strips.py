#!/usr/bin/env python3
"""Draws the toolbar's 16x16 image strips: tools100.png (the standard set) and
tools110.png ... tools170.png, each image a cell of its strip, left to right.
Run from this folder; only the standard library is used."""
import math
from pngfile import png

N = 16
CLEAR = (0, 0, 0, 0)
INK = (32, 32, 32, 255)
GREY = (128, 128, 128, 255)
PAPER = (255, 255, 255, 255)
BLUE = (40, 90, 200, 255)
RED = (200, 30, 30, 255)
GREEN = (30, 140, 50, 255)
YELLOW = (240, 200, 40, 255)
ORANGE = (235, 140, 30, 255)
TAN = (220, 180, 110, 255)


class Cell:
    def __init__(self):
        self.px = [[CLEAR] * N for _ in range(N)]

    def dot(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def box(self, x0, y0, x1, y1, edge, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                if border:
                    self.dot(x, y, edge)
                elif fill:
                    self.dot(x, y, fill)

    def oval(self, cx, cy, rx, ry, edge, fill=None):
        for y in range(N):
            for x in range(N):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1.0 and fill:
                    self.dot(x, y, fill)
                if abs(math.sqrt(d) - 1.0) < 0.5 / min(rx, ry) + 0.05:
                    self.dot(x, y, edge)

    def arrow(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y1, c)
        a = math.atan2(y1 - y0, x1 - x0)
        for side in (-0.6, 0.6):
            self.line(x1, y1, round(x1 - 4 * math.cos(a + side)), round(y1 - 4 * math.sin(a + side)), c)

    def page(self, x0=3, y0=1, x1=12, y1=14, lines=True):
        self.box(x0, y0, x1, y1, INK, PAPER)
        if lines:
            for y in range(y0 + 3, y1 - 1, 2):
                self.line(x0 + 2, y, x1 - 2, y, GREY)


def scissors(c):
    c.line(3, 1, 10, 10, INK); c.line(12, 1, 5, 10, INK)
    c.oval(4, 12, 2.2, 2.2, RED); c.oval(11, 12, 2.2, 2.2, RED)

def copy(c):
    c.page(1, 1, 9, 11); c.page(6, 4, 14, 14)

def paste(c):
    c.box(2, 2, 12, 14, INK, TAN); c.box(5, 1, 9, 3, INK, GREY); c.page(7, 6, 14, 15)

def undo(c):
    c.arrow(12, 11, 3, 5, BLUE); c.line(12, 11, 13, 7, BLUE)

def redo(c):
    c.arrow(3, 11, 12, 5, BLUE); c.line(3, 11, 2, 7, BLUE)

def delete(c):
    for d in (0, 1):
        c.line(3 + d, 3, 12 + d, 12, RED); c.line(12 + d, 3, 3 + d, 12, RED)

def new(c):
    c.page(lines=False); c.line(9, 1, 12, 4, INK)

def folder(c):
    c.box(1, 4, 14, 13, INK, YELLOW); c.box(1, 2, 6, 4, INK, YELLOW)

def disk(c):
    c.box(1, 1, 14, 14, INK, BLUE); c.box(4, 1, 11, 6, INK, PAPER); c.box(4, 9, 11, 14, INK, GREY)

def preview(c):
    c.page(1, 1, 10, 14); c.oval(10, 9, 3, 3, INK, PAPER); c.line(12, 12, 15, 15, INK)

def properties(c):
    c.page(); c.box(5, 4, 6, 5, GREEN, GREEN); c.box(5, 8, 6, 9, GREEN, GREEN)

def question(c, color=BLUE):
    c.oval(7.5, 7.5, 7, 7, color, PAPER)
    c.line(5, 5, 7, 3, color); c.line(7, 3, 10, 4, color); c.line(10, 4, 10, 7, color)
    c.line(10, 7, 8, 9, color); c.dot(8, 10, color); c.dot(8, 12, color)

def magnifier(c, x=6, y=6):
    c.oval(x, y, 4, 4, INK, PAPER); c.line(x + 3, y + 3, x + 8, y + 8, INK); c.line(x + 4, y + 3, x + 9, y + 8, INK)

def replace(c):
    magnifier(c, 5, 5); c.arrow(15, 2, 10, 2, RED)

def printer(c):
    c.box(3, 1, 12, 6, INK, PAPER); c.box(1, 6, 14, 11, INK, GREY); c.box(3, 10, 12, 14, INK, PAPER)

def net(c):
    c.line(4, 4, 11, 4, INK); c.line(4, 4, 8, 12, INK); c.line(11, 4, 8, 12, INK)
    for x, y in ((4, 4), (11, 4), (8, 12)):
        c.oval(x, y, 2.5, 2.5, INK, YELLOW)

def text(c):
    c.page(); c.line(5, 4, 10, 4, INK)

def case_disk(c):
    disk(c); c.box(5, 9, 10, 14, RED, PAPER)

def case_folder(c):
    folder(c); c.box(6, 6, 11, 11, RED, PAPER)

def hand(c):
    c.oval(7.5, 7.5, 7, 7, RED, RED); c.box(4, 6, 11, 9, PAPER, PAPER)

def nature(c):
    c.oval(7.5, 7.5, 7, 5, INK, YELLOW)

def decision(c):
    c.box(1, 3, 14, 12, INK, (120, 170, 240, 255))

def utility(c):
    for y in range(2, 14):
        w = 6 - abs(y - 7.5) * 0.9
        c.line(round(7.5 - w), y, round(7.5 + w), y, (230, 120, 160, 255))
    c.line(7, 1, 1, 8, INK); c.line(8, 1, 14, 8, INK); c.line(1, 8, 7, 14, INK); c.line(14, 8, 8, 14, INK)

def link(c):
    c.arrow(2, 13, 13, 2, INK)

def table(c, mark=None):
    c.box(1, 2, 14, 13, INK, PAPER)
    for x in (5, 10): c.line(x, 2, x, 13, GREY)
    for y in (5, 9): c.line(1, y, 14, y, GREY)
    if mark: mark(c)

def normalise(c):
    table(c); c.line(2, 7, 13, 7, GREEN); c.line(2, 8, 13, 8, GREEN)

def fill_missing(c):
    table(c); c.box(6, 6, 9, 8, ORANGE, ORANGE)

def incorporate(c):
    table(c); c.arrow(15, 0, 9, 6, RED)

def dice(c):
    c.box(2, 2, 13, 13, INK, PAPER)
    for x, y in ((5, 5), (10, 10), (7, 7), (5, 10), (10, 5)):
        c.box(x, y, x + 1, y + 1, INK, INK)

def remove_table(c):
    table(c); delete(c)

def equation(c):
    c.line(2, 5, 6, 5, INK); c.line(2, 8, 6, 8, INK); c.arrow(7, 7, 10, 7, BLUE); c.box(11, 3, 15, 12, INK, PAPER)

def fade(c):
    for x in range(2, 14):
        g = 40 + x * 15
        c.line(x, 3, x, 12, (g, g, g, 255))

def check(c):
    c.line(2, 8, 6, 12, GREEN); c.line(6, 12, 13, 3, GREEN); c.line(3, 8, 6, 11, GREEN); c.line(6, 11, 13, 4, GREEN)

def reverse(c):
    c.arrow(4, 8, 13, 8, INK); c.arrow(11, 8, 2, 8, RED)

def absorb(c):
    c.oval(7.5, 7.5, 6, 6, INK, YELLOW); c.oval(7.5, 7.5, 2.5, 2.5, INK, ORANGE)

def eraser(c):
    c.box(2, 6, 13, 11, INK, (240, 150, 170, 255)); c.line(6, 6, 6, 11, INK)

def lightning(c):
    c.line(10, 1, 5, 8, ORANGE); c.line(5, 8, 10, 8, ORANGE); c.line(10, 8, 5, 15, ORANGE)
    c.line(9, 1, 4, 8, ORANGE)

def update(c):
    c.oval(7.5, 7.5, 5.5, 5.5, GREEN); c.arrow(12, 3, 13, 7, GREEN)

def disconnect(c):
    c.line(1, 8, 6, 8, INK); c.arrow(9, 8, 14, 8, INK); c.line(7, 5, 8, 11, RED)

def tile(c):
    c.box(1, 2, 7, 13, INK, PAPER); c.box(8, 2, 14, 13, INK, PAPER)
    c.line(1, 3, 7, 3, BLUE); c.line(8, 3, 14, 3, BLUE)

def cascade(c):
    for i in (0, 3, 6):
        c.box(1 + i, 1 + i, 9 + i, 9 + i, INK, PAPER); c.line(1 + i, 2 + i, 9 + i, 2 + i, BLUE)

def report(c):
    c.page(); c.oval(11, 11, 3, 3, INK, YELLOW)

def blank(c):
    c.box(4, 4, 11, 11, GREY)


STRIPS = {
    100: [scissors, copy, paste, undo, redo, delete, new, folder, disk, preview, properties, question,
          magnifier, replace, printer],
    110: [net, text, case_disk, case_folder, blank, blank, blank, blank],
    120: [hand, nature, decision, utility, link, blank, blank, blank],
    140: [normalise, fill_missing, blank, incorporate, table, dice, blank, remove_table],
    150: [blank, blank, equation, fade, check, blank, blank, blank],
    160: [reverse, absorb, eraser, lightning, update, disconnect, blank, blank],
    170: [tile, blank, cascade, report, question, blank, blank, blank],
}



for number, drawers in STRIPS.items():
    cells = []
    for draw in drawers:
        cell = Cell()
        draw(cell)
        cells.append(cell)
    rows = [[px for cell in cells for px in cell.px[y]] for y in range(N)]
    with open("tools%d.png" % number, "wb") as f:
        f.write(png(N * len(cells), N, rows))
